// The chat layer over the real chat connection: two layers in one process (the game's and a
// peer's), each logged in to a Prosody server on loopback through libstrophe.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/chat/strophe_chat.hpp"
#include "engine/core/file_store.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/social/xmpp_ext/archive.hpp"
#include "game/scripts/social/xmpp_ext/xep_0045.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/prosody.hpp"
#include "tests/support/strophe.hpp"

namespace {

using engine::stanza;
using social::jabber;
using social::jabber_layer;
using velmora_test::prosody_server;
using velmora_test::pump_only_until;
using velmora_test::pump_until;

constexpr const char* password = "shared-chat-password";

// A delegate of a layer that keeps what it hears.
struct listener {
    // The handlers capture this and the layer is given the address of d, so a listener has to stay
    // where it was built: a copy or a move would leave the handlers writing into the old object.
    explicit listener(jabber_layer& layer) {
        d.stanza_received = [this](const stanza& s) { received.push_back(s); };
        d.stanza_sent = [this](const stanza& s) { sent.push_back(s); };
        d.auth_state_changed = [this](bool on) { auth.push_back(on); };
        registration = layer.add_delegate(&d);
    }
    // How many received messages carry this body.
    int bodies(const std::string& text) const {
        // Counting, and not just finding, lets a test tell one delivery from two. Presences and
        // other stanzas without a body give a null pointer and add nothing.
        int n = 0;
        for (const auto& s : received) {
            const std::string* b = jabber_layer::body_text(s);
            n += b && *b == text ? 1 : 0;
        }
        return n;
    }
    // The result points into received, which may reallocate on the next stanza, so use it before
    // pumping again.
    const stanza* message(const std::string& text) const {
        for (const auto& s : received) {
            const std::string* b = jabber_layer::body_text(s);
            if (b && *b == text) return &s;
        }
        return nullptr;
    }
    // The latest report decides. Before the first report the list is empty, and the check in front
    // keeps back() from being called on it.
    bool online() const { return !auth.empty() && auth.back(); }
    std::vector<stanza> received, sent;
    std::vector<bool> auth;
    social::jabber_delegate d;
    util::delegate_registration registration;
};

class jabber_strophe_test : public velmora_test::headless {
protected:
    // The skip returns from here with server and chat still null; GoogleTest then leaves out the
    // test body but still runs TearDown, which therefore has to cope with null pointers.
    void SetUp() override {
        headless::SetUp();
        if (!prosody_server::installed()) GTEST_SKIP() << "prosody is not installed (./dev installs it)";
        velmora_test::prosody_options o;
        // The account names are decimal because they double as player ids: account 41 on this
        // domain is what player_id turns back into 41.
        o.accounts = {{"17", password}, {"41", password}};
        server = std::make_unique<prosody_server>(o);
        // The server comes first because its domain, port and CA file go into the chat. The domain
        // is mapped to loopback, so no name lookup has to know it.
        chat = engine::strophe_chat::create(
            {{server->domain(), "127.0.0.1", server->port()}, server->ca_file().string()});
        // The maker holds its own shared_ptr to the chat. Resetting the member alone would not
        // destroy it, which is why TearDown clears the maker too.
        engine::chat().set_maker([c = chat] { return c->open_connection(); });
    }
    // Users go before what they use: first the maker with its reference to the chat, then both
    // layers with their connections, then the chat itself, and the server last.
    void TearDown() override {
        engine::chat().set_maker(nullptr);
        peer.reset();
        velmora2::reset_process_records();  // the game's layer lets go of its connection
        chat.reset();
        server.reset();
        headless::TearDown();
    }

    bool pump(auto done) { return pump_until(*chat, done); }

    std::unique_ptr<prosody_server> server;
    std::shared_ptr<engine::strophe_chat> chat;
    std::unique_ptr<jabber_layer> peer = std::make_unique<jabber_layer>();
};

TEST_F(jabber_strophe_test, two_layers_exchange_private_messages_with_the_profile_element) {
    // The listeners join before connect, otherwise the login report could pass unheard and
    // online() would stay false. As locals of the test body they are also gone before TearDown
    // destroys the peer.
    listener game(jabber()), other(*peer);
    jabber().connect("Rook", "17", password);
    peer->connect("Marlo", "41", password);
    ASSERT_TRUE(pump([&] { return game.online() && other.online(); })) << server->output();
    EXPECT_EQ(jabber().jid(), "17@chat.test");

    // The same value is sent and later compared whole, so the name, the namespace and every
    // attribute have to survive being written out and parsed again.
    const stanza profile = stanza::element(
        "profile", {{"xmlns", "vq2:profile_data"}, {"nickname", "Marlo"}, {"level", "4"}, {"avatarUrl", "https://a/b.png"}});
    ASSERT_TRUE(peer->send_message("17@chat.test", "hello Rook", {profile}));
    ASSERT_TRUE(pump([&] { return game.bodies("hello Rook") > 0; })) << server->output();
    const stanza& got = *game.message("hello Rook");
    EXPECT_TRUE(jabber_layer::is_chat_message(got));
    EXPECT_EQ(jabber_layer::jid_without_resource(got.attribute_or_empty("from")), "41@chat.test");
    // The sender's address is passed as it arrived; player_id takes it with or without a resource.
    EXPECT_EQ(jabber().player_id(got.attribute_or_empty("from")), 41);
    const stanza* p = jabber_layer::get_stanza_child(got, "profile", "vq2:profile_data");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, profile);

    // The answer goes to the full address the message came from. It is copied into a string before
    // the next pump, while got still points at a valid element.
    ASSERT_TRUE(jabber().send_message(std::string(got.attribute_or_empty("from")), "hello Marlo"));
    ASSERT_TRUE(pump([&] { return other.bodies("hello Marlo") > 0; }));
    EXPECT_EQ(game.bodies("hello Rook"), 1) << "one catch-all handler";
    EXPECT_EQ(other.bodies("hello Marlo"), 1);
    // The check protects back(), which must not be called on an empty list.
    ASSERT_FALSE(game.sent.empty());
    EXPECT_EQ(*jabber_layer::body_text(game.sent.back()), "hello Marlo");
}

TEST_F(jabber_strophe_test, the_group_chat_extension_joins_the_global_room_and_its_reply_handler_hears_the_room) {
    // The extension has to be loaded before muc() is used below, since the accessor gives null
    // until then.
    jabber().load_ext("xep_0045");
    listener game(jabber()), other(*peer);
    jabber().connect("Rook", "17", password);
    peer->connect("Marlo", "41", password);
    ASSERT_TRUE(pump([&] { return game.online() && other.online(); })) << server->output();
    const std::string room = server->room_jid();

    // The peer speaks in the room first, through a bare layer send: its history keeps it.
    peer->send(stanza::element("presence", {{"to", room + "/41"}},
                               {stanza::element("x", {{"xmlns", "http://jabber.org/protocol/muc"}})}));
    // Anything received shows that the server has answered the presence. The message waits for it
    // because a room expects its speakers to have joined.
    ASSERT_TRUE(pump([&] { return !other.received.empty(); }));
    peer->send(stanza::element("message", {{"to", room}, {"type", "groupchat"}},
                               {stanza::element("body", {}, {stanza::text_node("said before")})}));
    ASSERT_TRUE(pump([&] { return other.bodies("said before") > 0; }));

    std::vector<std::string> replies;
    ASSERT_TRUE(jabber().muc()->join(room + "/17", [&](const stanza& r) {
        replies.push_back(std::string(r.attribute_or_empty("from")));
    }));
    // Occupant 41 is already in the room, yet the handler must hear exactly one stanza, from the
    // game's own address ending in /17.
    ASSERT_TRUE(pump([&] { return !replies.empty(); })) << server->output();
    EXPECT_EQ(replies, (std::vector<std::string>{room + "/17"})) << "the room's answer to the join";
    const stanza* before = game.message("said before");
    ASSERT_NE(before, nullptr) << "the room's history";
    // The delay element is what marks a replayed message, so its presence shows that this one came
    // from the history and not live.
    EXPECT_NE(jabber_layer::get_stanza_child(*before, "delay", "urn:xmpp:delay"), nullptr);

    ASSERT_TRUE(jabber().muc()->send(room, "now"));
    // A room sends a message back to its sender as well, so both sides are waited for.
    ASSERT_TRUE(pump([&] { return other.bodies("now") > 0 && game.bodies("now") > 0; }));
    EXPECT_EQ(other.message("now")->attribute_or_empty("from"), room + "/17");
}

TEST_F(jabber_strophe_test, a_lost_server_runs_the_login_loss_path_and_the_next_login_hears_each_message_once) {
    jabber().load_ext("xep_0082");
    jabber().load_ext("archive");
    listener game(jabber()), other(*peer);
    jabber().connect("Rook", "17", password);
    peer->connect("Marlo", "41", password);
    ASSERT_TRUE(pump([&] { return game.online() && other.online(); })) << server->output();

    // Between two frames: the archive has the message in its cache, not yet on disk.
    ASSERT_TRUE(peer->send_message("17@chat.test", "kept"));
    ASSERT_TRUE(pump_only_until(*chat, [&] { return game.bodies("kept") > 0; })) << server->output();
    const std::string file = social::xmpp_ext::archive::file_path("41@chat.test");
    // The file has to be absent here, or finding it after the loss would prove nothing about what
    // wrote it.
    EXPECT_FALSE(engine::files().exists(file));

    server->kill();
    // Each layer has a connection of its own and learns of the loss by itself, hence the wait for
    // both.
    ASSERT_TRUE(pump_only_until(*chat, [&] { return !game.online() && !other.online(); }));
    EXPECT_EQ(game.auth, (std::vector<bool>{true, false}));
    ASSERT_TRUE(engine::files().exists(file)) << "the loss wrote the archive";
    EXPECT_NE(engine::files().read(file)->find("kept"), std::string::npos);

    // The layer neither retries nor reconnects: the next login does.
    server->restart();
    // The listeners are not registered again: the delegates stay with the layer through the loss,
    // and the auth list simply goes on from {true, false}.
    jabber().connect("Rook", "17", password);
    peer->connect("Marlo", "41", password);
    ASSERT_TRUE(pump([&] { return game.online() && other.online(); })) << server->output();
    EXPECT_EQ(game.auth, (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(peer->send_message("17@chat.test", "once"));
    ASSERT_TRUE(pump([&] { return game.bodies("once") > 0; }));
    // The wait above ends at the first copy. Pumping on gives a second copy time to arrive, so
    // that the count of 1 means something.
    velmora_test::pump_a_while(*chat);
    EXPECT_EQ(game.bodies("once"), 1) << "no second catch-all handler after the new login";
    EXPECT_EQ(jabber().listener()->stanza_handler_count(), 1u);
}

}  // namespace
