/*
 * Drives the chat layer against a recording connection, with no server and no network. A test
 * connects, moves the connection through start and login by hand, then feeds stanzas in with
 * receive and reads what went out from sent; delegates note down what the layer tells them in
 * between. The layer under test is the one shared object behind jabber(), so connecting again
 * replaces its connection while delegates, extensions and the id counter carry on. The stanza and
 * address helpers are static and are tested without the fixture.
 */
#include "game/scripts/social/jabber.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/assertion.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/xmpp_ext/archive.hpp"
#include "game/scripts/social/xmpp_ext/xep_0045.hpp"
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::stanza;
using social::jabber;
using social::jabber_layer;

// A delegate that writes down what it hears: "received <body or name>", "sent <name>",
// "auth true|false".
struct listening_delegate {
    // The handlers capture this and the layer keeps the address of d, so an object of this type
    // must not be copied or moved after construction.
    explicit listening_delegate(std::string name) : name(std::move(name)) {
        d.stanza_received = [this](const stanza& s) {
            const std::string* body = jabber_layer::body_text(s);
            // A stanza without a body is noted by its element name, so a presence reads "received
            // presence".
            heard.push_back("received " + (body ? *body : s.name));
        };
        d.stanza_sent = [this](const stanza& s) {
            heard.push_back("sent " + s.name);
            // Runs inside the layer's report, after the note is written, so a test can look at the
            // connection at that very moment.
            if (on_sent) on_sent(s);
        };
        d.auth_state_changed = [this](bool on) { heard.push_back(on ? "auth true" : "auth false"); };
        registration = jabber().add_delegate(&d);
    }
    std::string name;
    std::vector<std::string> heard;
    std::function<void(const stanza&)> on_sent;
    social::jabber_delegate d;
    util::delegate_registration registration;
};

class jabber_test : public velmora_test::headless {
protected:
    // Gives back the connection belonging to this connect. The reference does not own it: a later
    // connect lets go of the object, and a test that still needs it has to hold a shared pointer.
    static engine::recording_chat_connection& connect_and_log_in(const std::string& uid = "17") {
        jabber().connect("Rook", uid, "pw");
        return velmora_test::chat_logged_in();
    }
};

TEST_F(jabber_test, connect_installs_a_configured_connection_and_passes_its_reports_on) {
    EXPECT_FALSE(jabber().domain_name());
    EXPECT_FALSE(jabber().jid());
    listening_delegate a("a"), b("b");
    jabber().connect("Rook", "17", "pw");
    auto& c = velmora_test::chat_connection();
    EXPECT_EQ(jabber().domain_name(), "chat.velmora");
    EXPECT_EQ(jabber().username(), "Rook");
    EXPECT_EQ(jabber().uid(), "17");
    EXPECT_EQ(jabber().jid(), "17@chat.velmora");
    // The layer hands out the very object that the platform made, not a wrapper, so the checks on
    // c below are checks on what the layer configured.
    EXPECT_EQ(jabber().listener().get(), &c);
    EXPECT_EQ(c.jid(), "17@chat.velmora");
    EXPECT_EQ(c.nickname(), "Rook");
    EXPECT_TRUE(c.password_is("pw"));
    EXPECT_EQ(c.state(), engine::chat_state::connecting);
    EXPECT_EQ(c.stanza_handler_count(), 0u) << "the catch-all comes with the session";
    c.start();
    c.start();  // a second start report registers nothing more
    EXPECT_EQ(c.stanza_handler_count(), 1u);
    c.log_in();
    c.receive(velmora_test::private_message(41, "hi"));
    // Both delegates must hear the same things in the same order, login before message. The name
    // in the failure text tells which of the two differs.
    for (auto* d : {&a, &b}) EXPECT_EQ(d->heard, (std::vector<std::string>{"auth true", "received hi"})) << d->name;
    // The password given to connect is "pw", and no debug line may contain it.
    for (const auto& t : log_texts(engine::log_level::debug)) EXPECT_EQ(t.find("pw"), std::string::npos) << t;
}

TEST_F(jabber_test, a_second_connect_closes_the_first_so_nothing_is_delivered_twice) {
    listening_delegate a("a");
    auto& first = connect_and_log_in();
    // Without this pointer, first would dangle after the next connect. It also keeps both objects
    // alive at once, so comparing their addresses further down is meaningful.
    auto keep_first = engine::chat().latest();  // the platform lets go of it with the next one
    jabber().connect("Rook", "18", "pw");
    EXPECT_EQ(first.state(), engine::chat_state::closed);
    auto& second = velmora_test::chat_logged_in();
    ASSERT_NE(&first, &second);
    // The closed connection still accepts a stanza here, but "old" must not reach the delegate;
    // only "new" shows up in the list.
    first.receive(velmora_test::private_message(41, "old"));
    second.receive(velmora_test::private_message(41, "new"));
    // The "auth false" in the middle comes from closing the first connection, so delegates see the
    // end of one login before the start of the next.
    EXPECT_EQ(a.heard, (std::vector<std::string>{"auth true", "auth false", "auth true", "received new"}));
    EXPECT_EQ(jabber().jid(), "18@chat.velmora");
}

TEST_F(jabber_test, disconnect_closes_the_connection_and_keeps_the_fields) {
    listening_delegate a("a");
    auto& c = connect_and_log_in();
    jabber().disconnect();
    EXPECT_EQ(c.state(), engine::chat_state::closed);
    EXPECT_FALSE(jabber().listener());
    // The address stays readable after the connection is gone, so having a jid does not mean that
    // sending is possible; the send below still asserts.
    EXPECT_EQ(jabber().jid(), "17@chat.velmora");
    EXPECT_EQ(a.heard, (std::vector<std::string>{"auth true", "auth false"})) << "the delegates hear the end";
    jabber().disconnect();  // nothing more
    EXPECT_EQ(a.heard.size(), 2u);
    EXPECT_THROW(jabber().send(stanza::element("presence")), util::assertion_error);
}

TEST_F(jabber_test, sending_without_a_connection_is_a_programmer_error) {
    EXPECT_THROW(jabber().send(stanza::element("presence")), util::assertion_error);
    EXPECT_THROW(jabber().send_message("1@chat.velmora", "hi"), util::assertion_error);
}

TEST_F(jabber_test, ids_come_from_one_counter_only_for_stanzas_with_a_handler) {
    auto& c = connect_and_log_in();
    // Even a handler that does nothing counts as one, and that alone decides whether a stanza gets
    // an id.
    auto noop = [](const stanza&) {};
    jabber().send(stanza::element("iq"), noop);
    jabber().send(stanza::element("presence"));
    jabber().send(stanza::element("iq"), noop);
    ASSERT_EQ(c.sent().size(), 3u);
    EXPECT_EQ(c.sent()[0].content.attribute_or_empty("id"), "0");
    EXPECT_EQ(c.sent()[1].content.attribute("id"), nullptr);
    // The presence in between took no number, so the second iq gets 1 and not 2.
    EXPECT_EQ(c.sent()[2].content.attribute_or_empty("id"), "1");
    EXPECT_TRUE(c.sent()[0].with_reply);
    EXPECT_TRUE(c.sent()[1].with_reply) << "a stanza without a handler goes with one that does nothing";
    // The counter holds the next free number: 0 and 1 are used, 2 is up next.
    EXPECT_EQ(jabber().stanza_counter(), 2u);
    int replies = 0;
    jabber().send(stanza::element("iq", {{"to", "chat.velmora"}}), [&](const stanza&) { ++replies; });
    // The index counts every stanza sent, not the ids. Entry 3 is the fourth stanza, and its id is
    // 2.
    c.reply_to(3);
    EXPECT_EQ(replies, 1);
    // The counter belongs to the process: a new login goes on counting.
    connect_and_log_in("18");
    // Ids 0, 1 and 2 went out on the first connection, so the first iq of the new one carries 3.
    // Starting over at 0 would let ids repeat within the process.
    jabber().send(stanza::element("iq"), noop);
    EXPECT_EQ(velmora_test::chat_connection().sent().back().content.attribute_or_empty("id"), "3");
}

TEST_F(jabber_test, every_delegate_sees_a_chat_message_before_the_connection_sends_it) {
    auto& c = connect_and_log_in();
    listening_delegate a("a"), b("b");
    std::vector<std::size_t> sent_before;
    // The size is taken during the report: 0 means that the connection has not been given the
    // message yet. The body is already its last child, so a delegate sees the finished message and
    // not a draft.
    a.on_sent = [&](const stanza& s) {
        sent_before.push_back(c.sent().size());
        ASSERT_FALSE(s.children.empty());
        EXPECT_EQ(s.children.back().name, "body");
    };
    auto profile = velmora_test::profile_of({});
    auto extra = stanza::element("nick", {{"xmlns", "http://jabber.org/protocol/nick"}}, {stanza::text_node("Rook")});
    jabber().send_message("41@chat.velmora", "hello", {profile, extra});
    // One entry with the value 0 shows both that the report came once and that it came before the
    // send.
    EXPECT_EQ(sent_before, (std::vector<std::size_t>{0}));
    EXPECT_EQ(b.heard, (std::vector<std::string>{"sent message"}));
    ASSERT_EQ(c.sent().size(), 1u);
    const auto& m = c.sent()[0].content;
    EXPECT_EQ(m.name, "message");
    EXPECT_EQ(m.attribute_or_empty("type"), "chat");
    EXPECT_EQ(m.attribute_or_empty("to"), "41@chat.velmora");
    // send_message passes no reply handler, so by the rule for ids the message goes out without
    // one.
    EXPECT_EQ(m.attribute("id"), nullptr);
    EXPECT_EQ(m.attribute("from"), nullptr) << "the connection supplies it";
    ASSERT_EQ(m.children.size(), 3u);
    // The extra elements keep the order they were given in, and the body follows them.
    EXPECT_EQ(m.children[0], profile);
    EXPECT_EQ(m.children[1], extra);
    EXPECT_EQ(*jabber_layer::body_text(m), "hello");
}

TEST_F(jabber_test, a_delegate_without_the_operation_is_skipped_with_a_log_line) {
    auto& c = connect_and_log_in();
    social::jabber_delegate mute;  // no handlers at all
    // Added after the login, so the message below is the first report this delegate could miss,
    // and exactly one error line is expected.
    auto r = jabber().add_delegate(&mute);
    listening_delegate a("a");
    c.receive(velmora_test::private_message(41, "hi"));
    EXPECT_EQ(a.heard, (std::vector<std::string>{"received hi"}));
    EXPECT_EQ(log_texts(engine::log_level::error), (std::vector<std::string>{"responder not found"}));
    // Adding the same delegate twice is refused with an assertion, while removing one that is not
    // registered is allowed.
    EXPECT_THROW((void)jabber().add_delegate(&mute), util::assertion_error);
    r.release();
    jabber().remove_delegate(&mute);  // not there: allowed
    EXPECT_FALSE(jabber().has_delegate(&mute));
}

TEST_F(jabber_test, oversized_stanzas_are_dropped_both_ways_with_one_log_line) {
    auto& c = connect_and_log_in();
    listening_delegate a("a");
    // The body alone reaches the limit, so the stanza with its tags and attributes is sure to be
    // over it.
    const std::string huge(jabber_layer::max_stanza_bytes, 'x');
    c.receive(velmora_test::private_message(41, huge));
    // Too large is an ordinary refusal: the result is false and nothing is thrown, unlike sending
    // without a connection. The delegate does not hear of the attempt either.
    EXPECT_FALSE(jabber().send_message("41@chat.velmora", huge));
    EXPECT_TRUE(a.heard.empty());
    EXPECT_TRUE(c.sent().empty());
    const auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& e : errors) EXPECT_EQ(e.find("xxxx"), std::string::npos) << "no content in the log";
    // The 200 bytes left free make room for the element around the body, so the whole stanza stays
    // within the limit.
    const std::string fits(jabber_layer::max_stanza_bytes - 200, 'y');
    c.receive(velmora_test::private_message(41, fits));
    EXPECT_EQ(a.heard.size(), 1u);
}

TEST_F(jabber_test, extensions_load_once_under_their_full_names_and_aliases) {
    auto& j = jabber();
    EXPECT_EQ(j.date_time(), nullptr);
    // The last name repeats the first. It must neither add a fourth entry nor log an error.
    for (auto name : {"xep_0082", "xep_0045", "archive", "xep_0082"}) j.load_ext(name);
    j.load_ext("xep_9999");
    // Short names are listed under their full names, with "proto." or "client." in front, in the
    // order of loading.
    EXPECT_EQ(j.loaded_extensions(), (std::vector<std::string>{"proto.xep_0082", "proto.xep_0045", "client.archive"}));
    ASSERT_NE(j.date_time(), nullptr);
    ASSERT_NE(j.muc(), nullptr);
    ASSERT_NE(j.archive(), nullptr);
    // The full name and the typed accessor lead to the same object, not to two instances.
    EXPECT_EQ(j.ext("proto.xep_0082"), j.date_time());
    EXPECT_EQ(j.ext("proto.xep_0045"), j.muc());
    EXPECT_EQ(j.ext("client.archive"), j.archive());
    EXPECT_EQ(j.date_time()->number(), "XEP-0082");
    EXPECT_EQ(j.muc()->number(), "XEP-0045");
    EXPECT_FALSE(j.archive()->number());
    const auto debug = log_texts(engine::log_level::debug);
    EXPECT_NE(std::find(debug.begin(), debug.end(), "XMPP: loading ext xep_0045"), debug.end());
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u) << "the unknown name";

    // A later extension under a taken alias takes it, with an error line.
    struct other_muc final : social::jabber_extension {
        std::string_view name() const override { return "proto.other_muc"; }
        std::optional<std::string_view> alias() const override { return "muc"; }
        void init(jabber_layer&) override {}
    };
    auto other = std::make_unique<other_muc>();
    // The address is taken before the move, because load_ext takes over the ownership and leaves
    // other empty.
    auto* raw = other.get();
    j.load_ext(std::move(other));
    EXPECT_EQ(j.aliased("muc"), raw);
    // The alias now leads to an object of another type, so muc() has to give null. Callers must be
    // ready for that even after xep_0045 was loaded.
    EXPECT_EQ(j.muc(), nullptr) << "the typed accessor finds no group chat extension there";
    EXPECT_EQ(log_texts(engine::log_level::error).back(), "jabber: ext alias=muc conflict");
}

TEST_F(jabber_test, the_layer_survives_a_full_reset_with_its_extensions) {
    jabber().load_ext("archive");
    velmora2::reset_session_records();
    EXPECT_NE(jabber().archive(), nullptr);
}

TEST(jabber_helpers_test, stanza_children_and_jids) {
    // Two children share the name x and differ only in their namespace, so a lookup by name and
    // one by name and namespace give different results.
    auto s = stanza::element("message", {},
                             {stanza::element("x", {{"xmlns", "other"}}), stanza::element("x", {{"xmlns", "urn:x"}}),
                              stanza::element("body", {}, {stanza::text_node("b")})});
    EXPECT_EQ(jabber_layer::get_stanza_child(stanza::element("message"), "body"), nullptr);
    EXPECT_EQ(jabber_layer::get_stanza_child(s, "nick"), nullptr);
    // With no namespace given, the first child of that name wins, whatever its own namespace is.
    EXPECT_EQ(jabber_layer::get_stanza_child(s, "x"), &s.children[0]);
    EXPECT_EQ(jabber_layer::get_stanza_child(s, "x", "urn:x"), &s.children[1]);
    EXPECT_EQ(jabber_layer::get_stanza_child(s, "x", "none"), nullptr);

    struct jid_case {
        const char* jid;
        const char* bare;
        std::optional<std::string> resource;
    };
    const std::vector<jid_case> cases = {
        {"17@chat.velmora", "17@chat.velmora", std::nullopt},
        {"17@chat.velmora/phone", "17@chat.velmora", "phone"},
        {"global@muc.chat.velmora/17/extra", "global@muc.chat.velmora", "17/extra"},
        {"/x", "", "x"},
        {"", "", std::nullopt},
    };
    // The split is at the first slash, so "17/extra" stays whole as a resource. Without a slash
    // the resource is nullopt and not an empty string, and "/x" has an empty bare part.
    for (const auto& c : cases) {
        EXPECT_EQ(jabber_layer::jid_without_resource(c.jid), c.bare) << c.jid;
        EXPECT_EQ(jabber_layer::resource_from_jid(c.jid), c.resource) << c.jid;
    }
}

TEST_F(jabber_test, only_a_strict_decimal_id_of_this_chat_is_a_player) {
    EXPECT_FALSE(jabber().player_id("41@chat.velmora")) << "no domain before the first connect";
    jabber().connect("Rook", "17", "pw");
    struct id_case {
        const char* jid;
        std::optional<std::int64_t> id;
    };
    // The largest accepted id has 18 digits; ten to the eighteenth is refused although it would
    // still fit in 64 bits. Leading zeros and signs are refused as well, so each player has just
    // one spelling. The domain must match as a whole: a longer one, or the room subdomain, does
    // not count.
    const std::vector<id_case> cases = {
        {"41@chat.velmora", 41},
        {"41@chat.velmora/phone", 41},
        {"999999999999999999@chat.velmora", 999999999999999999},
        {"1000000000000000000@chat.velmora", std::nullopt},
        {"041@chat.velmora", std::nullopt},
        {"0@chat.velmora", std::nullopt},
        {"-41@chat.velmora", std::nullopt},
        {"+41@chat.velmora", std::nullopt},
        {"4 1@chat.velmora", std::nullopt},
        {"41x@chat.velmora", std::nullopt},
        {"@chat.velmora", std::nullopt},
        {"41@evil.example", std::nullopt},
        {"41@chat.velmora.evil", std::nullopt},
        {"41@muc.chat.velmora", std::nullopt},
        {"41", std::nullopt},
        {"chat.velmora", std::nullopt},
        {"41@chat.velmora@chat.velmora", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(jabber().player_id(c.jid), c.id) << c.jid;
    // The way back: the id and the current domain give an address that player_id accepts again.
    EXPECT_EQ(jabber().player_jid(41), "41@chat.velmora");
}

}  // namespace
