/*
 * Tests the group chat extension by the stanzas it sends. The fixture loads it into the chat layer
 * and logs in over a recording connection; the tests then call muc() and inspect the newest
 * stanza. They cover room messages, joining with and without an answer handler, and leaving, and a
 * last test uses the extension outside the layer.
 */
#include "game/scripts/social/xmpp_ext/xep_0045.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/assertion.hpp"
#include "game/scripts/social/jabber.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::stanza;
using social::jabber;

class muc_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        jabber().load_ext("xep_0045");
        jabber().connect("Rook", "17", "pw");
        connection = &velmora_test::chat_logged_in();
    }
    // Needs at least one stanza sent already. It gives a reference, so a test that sends more
    // keeps a copy.
    const stanza& last() const { return connection->sent().back().content; }
    engine::recording_chat_connection* connection = nullptr;
};

TEST_F(muc_test, room_messages_carry_the_client_namespace_and_no_id) {
    auto nick = stanza::element("nick", {{"xmlns", "http://jabber.org/protocol/nick"}}, {stanza::text_node("Rook")});
    ASSERT_TRUE(jabber().muc()->send("global@muc.chat.velmora", "yo", {nick}));
    const auto& m = last();
    EXPECT_EQ(m.name, "message");
    // Comparing the whole map also proves that no id was added.
    EXPECT_EQ(m.attributes, (std::map<std::string, std::string, std::less<>>{
                                {"to", "global@muc.chat.velmora"}, {"type", "groupchat"}, {"ns", "jabber:client"}}));
    ASSERT_EQ(m.children.size(), 2u);
    EXPECT_EQ(m.children[0], nick);
    EXPECT_EQ(*social::jabber_layer::body_text(m), "yo");
}

TEST_F(muc_test, join_and_leave_address_the_same_occupant) {
    const std::string room = "global@muc.chat.velmora";
    const std::string occupant = room + "/" + *jabber().uid();
    jabber().muc()->join(occupant);
    const auto join = last();
    EXPECT_EQ(join.name, "presence");
    EXPECT_EQ(join.attributes, (std::map<std::string, std::string, std::less<>>{{"to", occupant}}));
    ASSERT_EQ(join.children.size(), 1u);
    EXPECT_EQ(join.children[0], stanza::element("x", {{"xmlns", "http://jabber.org/protocol/muc"}}));
    EXPECT_EQ(join.attribute("id"), nullptr) << "no handler, no id";

    int answered = 0;
    jabber().muc()->join(occupant, [&](const stanza&) { ++answered; });
    // A handler brings an id, so that the answer can be matched to it. The reply below goes to the
    // newest stanza by its index.
    EXPECT_EQ(last().attribute_or_empty("id"), "0");
    connection->reply_to(connection->sent().size() - 1);
    EXPECT_EQ(answered, 1);

    // Only the room is passed, yet the presence must go to room/uid, the address used to join.
    jabber().muc()->leave(room);
    EXPECT_EQ(last().attributes,
              (std::map<std::string, std::string, std::less<>>{{"to", occupant}, {"type", "unavailable"}}));
    EXPECT_TRUE(last().children.empty());
}

TEST(muc_alone_test, used_before_its_init_is_a_programmer_error) {
    // Built directly, with no layer to initialise it, so the call must raise the assertion.
    social::xmpp_ext::muc m;
    EXPECT_THROW(m.leave("global@muc.chat.velmora"), util::assertion_error);
}

}  // namespace
