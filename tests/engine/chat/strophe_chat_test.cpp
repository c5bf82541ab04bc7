/*
 * Checks how chat stanzas are written to and read from XML, how log lines are redacted, and how
 * real logins behave against a local Prosody server. The first tests need no server and call the
 * conversion functions directly. The others share a fixture: start() launches the server and
 * builds a chat from its address and CA file, connect() opens a client through that chat, and
 * pump() drives the chat until a condition holds. A test therefore sends, pumps until the awaited
 * stanza or event is there, and only then checks the stanzas heard, the events and the logs.
 */
#include "engine/chat/strophe_chat.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/headless.hpp"
#include "tests/support/prosody.hpp"
#include "tests/support/strophe.hpp"

namespace {

using engine::chat_state;
using engine::stanza;
using velmora_test::prosody_server;
using velmora_test::pump_until;

// Every default account of the fixture uses this one password, and the log checks search for this
// same text. It has to stay distinctive enough not to turn up in a log line by chance.
constexpr const char* password = "kite-and-string";

// --- the stanza forms, without a server ------------------------------------------------------

TEST(strophe_stanza_form, a_record_goes_out_and_comes_back_with_names_attributes_texts_and_children) {
    // The nickname and the body carry the characters that XML must escape in attributes and in
    // text, quotes of both kinds included, and the body ends in a three-byte UTF-8 character. The
    // children cover an element with attributes only, one with text only and one with a nested
    // element.
    const stanza message = stanza::element(
        "message", {{"to", "41@chat.test"}, {"type", "chat"}, {"id", "m1"}},
        {stanza::element("profile", {{"xmlns", "vq2:profile_data"}, {"nickname", "Q\"<&>'"}, {"level", "4"}}),
         stanza::element("body", {}, {stanza::text_node("a < b & \"c\" 'd' > e \xE2\x82\xAC")}),
         stanza::element("x", {{"xmlns", "http://jabber.org/protocol/muc#user"}},
                         {stanza::element("item", {{"role", "participant"}})})});
    const auto xml = engine::stanza_to_xml(message);
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->find("<evil"), std::string::npos);
    EXPECT_NE(xml->find("a &lt; b &amp;"), std::string::npos) << *xml;
    const auto back = engine::stanza_from_xml(*xml);
    ASSERT_TRUE(back) << *xml;
    // Equality covers the whole tree, so a lost attribute, a changed text or a child in another
    // order fails here.
    EXPECT_EQ(*back, message) << *xml;
}

TEST(strophe_stanza_form, an_inherited_namespace_is_left_out_and_the_group_chat_ns_is_the_stream_default) {
    const auto in = engine::stanza_from_xml(
        "<message xmlns='jabber:client' from='global@muc.chat.test/41' type='groupchat'>"
        "<body>hi</body><delay xmlns='urn:xmpp:delay' stamp='2026-01-02T03:04:05Z'/></message>");
    ASSERT_TRUE(in);
    // The default namespace of the message is not kept as an attribute, neither on the message
    // that declares it nor on the body that inherits it. The delay element declares a different
    // one, so there it stays readable.
    EXPECT_EQ(in->attribute("xmlns"), nullptr);
    ASSERT_EQ(in->children.size(), 2u);
    EXPECT_EQ(in->children[0].attribute("xmlns"), nullptr) << "the body inherits jabber:client";
    ASSERT_TRUE(in->children[0].inner_text());
    EXPECT_EQ(*in->children[0].inner_text(), "hi");
    EXPECT_EQ(in->children[1].attribute_or_empty("xmlns"), "urn:xmpp:delay");
    EXPECT_EQ(in->children[1].attribute_or_empty("stamp"), "2026-01-02T03:04:05Z");

    // Outgoing group messages carry an "ns" attribute that names the stream's default namespace.
    // The writer must drop it, because it would otherwise go out as an ordinary attribute.
    const auto out = engine::stanza_to_xml(
        stanza::element("message", {{"to", "global@muc.chat.test"}, {"type", "groupchat"}, {"ns", "jabber:client"}}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->find("ns="), std::string::npos) << *out;
}

TEST(strophe_stanza_form, what_would_change_the_structure_is_refused_and_what_xml_cannot_carry_is_replaced) {
    // Pairs a stanza with the text printed when the writer wrongly accepts it.
    struct refused_case {
        const char* label;
        stanza s;
    };
    // Names cannot be escaped in XML the way texts can, so the writer has to refuse a bad one.
    // Written out as it stands, "body><evil" would open two elements, and "a b" would read as
    // element "a" followed by an attribute. The child case shows that names are checked below the
    // root too.
    const std::vector<refused_case> refused = {
        {"element name", stanza::element("body><evil")},
        {"child name", stanza::element("message", {}, {stanza::element("a b")})},
        {"attribute name", stanza::element("message", {{"to\"><evil x=\"", "1"}})},
        {"empty name", stanza::element("")},
        {"digit first", stanza::element("1x")},
    };
    for (const auto& k : refused) EXPECT_FALSE(engine::stanza_to_xml(k.s)) << k.label;

    // Starts with one element and wraps it max_stanza_depth + 1 times, which gives
    // max_stanza_depth + 2 levels in all.
    stanza deep = stanza::element("x");
    for (int i = 0; i < engine::max_stanza_depth + 1; ++i) deep = stanza::element("x", {}, {deep});
    EXPECT_FALSE(engine::stanza_to_xml(deep));

    // The bytes 01 and 07 are control characters that XML 1.0 does not allow, and C3 opens a
    // two-byte UTF-8 sequence that the following space breaks off. Each becomes U+FFFD (EF BF BD),
    // while the tab and the newline are legal and come back unchanged. The stanza is still sent,
    // unlike one with a bad name.
    const auto out = engine::stanza_to_xml(
        stanza::element("body", {{"a", "x\x01y"}}, {stanza::text_node(std::string("bell\x07 broken\xC3 ok\tnew\n"))}));
    ASSERT_TRUE(out);
    const auto back = engine::stanza_from_xml(*out);
    ASSERT_TRUE(back) << *out;
    EXPECT_EQ(back->attribute_or_empty("a"), "x\xEF\xBF\xBDy");
    ASSERT_TRUE(back->inner_text());
    EXPECT_EQ(*back->inner_text(), "bell\xEF\xBF\xBD broken\xEF\xBF\xBD ok\tnew\n");
}

TEST(strophe_stanza_form, reading_refuses_what_is_not_one_element_or_nests_too_deep) {
    // An element left open at the end of the input gives no stanza, not a partial one.
    EXPECT_FALSE(engine::stanza_from_xml("<message><body>"));
    EXPECT_FALSE(engine::stanza_from_xml("not xml"));
    // Opens and closes max_stanza_depth + 2 elements. The text is well formed, so depth is the
    // only reason to refuse it.
    std::string deep;
    for (int i = 0; i < engine::max_stanza_depth + 2; ++i) deep += "<x>";
    for (int i = 0; i < engine::max_stanza_depth + 2; ++i) deep += "</x>";
    EXPECT_FALSE(engine::stanza_from_xml(deep));
}

TEST(strophe_log, the_authentication_exchange_is_cut_out_of_a_log_line) {
    // One log line as it comes in and as it must be written to the log.
    struct redact_case {
        const char* line;
        const char* redacted;
    };
    // The content of an authentication element is replaced while its tags and whatever follows
    // stay, as with <r>x</r> after the response. A namespace prefix such as sasl: does not hide
    // the element, and one that is never closed is cut to the end of the line. An empty element
    // has nothing to cut. The word "auth" in a body, or a longer name such as <authors>, must not
    // match.
    const std::vector<redact_case> cases = {
        {"SENT: <auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\">AHVzZXIAc2VjcmV0</auth>",
         "SENT: <auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\">[redacted]</auth>"},
        {"RECV: <challenge xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">cj1hYmM=</challenge>",
         "RECV: <challenge xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">[redacted]</challenge>"},
        {"SENT: <response xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">Yz1iaXdz</response><r>x</r>",
         "SENT: <response xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">[redacted]</response><r>x</r>"},
        {"RECV: <success xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">dj1zZWNyZXQ=</success>",
         "RECV: <success xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">[redacted]</success>"},
        {"SENT: <sasl:auth mechanism=\"PLAIN\">AHUAcHc=</sasl:auth>", "SENT: <sasl:auth mechanism=\"PLAIN\">[redacted]</sasl:auth>"},
        {"SENT: <iq><query xmlns=\"jabber:iq:auth\"><password>pw</password></query></iq>",
         "SENT: <iq><query xmlns=\"jabber:iq:auth\"><password>[redacted]</password></query></iq>"},
        {"SENT: <auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">AHVz", "SENT: <auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">[redacted]"},
        {"RECV: <success xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"/>", "RECV: <success xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"/>"},
        {"SENT: <message><body>auth response</body></message>", "SENT: <message><body>auth response</body></message>"},
        {"SENT: <authors>x</authors>", "SENT: <authors>x</authors>"},
    };
    for (const auto& k : cases) EXPECT_EQ(engine::redact_authentication(k.line), k.redacted) << k.line;
}

// --- against a Prosody server -------------------------------------------------------------------

using client = velmora_test::chat_client;
using velmora_test::chat_message;

// Looks at direct children only and returns the first with that name, or null if there is none.
// The pointer leads into `s`, so it is valid only as long as `s` lives unchanged.
const stanza* child(const stanza& s, std::string_view name) {
    for (const auto& c : s.children)
        if (c.name == name) return &c;
    return nullptr;
}

// Holds one server, one chat and the clients opened through it, all created afresh for each test.
class strophe_chat_test : public velmora_test::headless {
protected:
    // A skip here keeps the test body from running, but googletest still calls TearDown. It then
    // finds null pointers and an empty list, which it handles without a special case.
    void SetUp() override {
        headless::SetUp();
        if (!prosody_server::installed()) GTEST_SKIP() << "prosody is not installed (./dev installs it)";
    }

    // Goes in the reverse order of creation: the clients hold connections of the chat, and the
    // chat talks to the server. The base class is torn down last because it was set up first.
    void TearDown() override {
        clients.clear();
        chat.reset();
        server.reset();
        headless::TearDown();
    }

    // Without accounts of its own a test gets 17, 41 and 99, all with the shared password. The
    // server must exist before the chat, since config() reads the domain, port and CA file from
    // it.
    void start(velmora_test::prosody_options o = {}) {
        if (o.accounts.empty()) o.accounts = {{"17", password}, {"41", password}, {"99", password}};
        server = std::make_unique<prosody_server>(std::move(o));
        chat = engine::strophe_chat::create(config());
    }

    engine::strophe_chat_config config() const {
        return {{server->domain(), "127.0.0.1", server->port()}, server->ca_file().string()};
    }

    // A client of `chat` for the account, connecting; with `wait`, until its login has ended
    // one way or the other.
    client& connect(const std::string& local, const std::string& pw = password, bool wait = true,
                    engine::strophe_chat* via = nullptr) {
        // A test can pass a second chat in `via`. The wait below then pumps that one, because
        // pumping the fixture's chat would not move its connections.
        engine::strophe_chat& through = via ? *via : *chat;
        // The list stores pointers, so the returned reference stays valid when a later connect()
        // makes the list grow. It ends when `clients` is cleared.
        auto& c = *clients.emplace_back(velmora_test::open_client(through, server->jid(local), pw));
        // Opening a client must return before the login has made any progress. The events come
        // only while the chat is pumped.
        EXPECT_EQ(c.connection->state(), chat_state::connecting);
        EXPECT_TRUE(c.events.empty()) << "nothing is reported inside connect";
        // A refused login ends the wait as well as a successful one, so the caller has to check
        // which of the two it got.
        if (wait) {
            EXPECT_TRUE(pump_until(through, [&c] { return c.logged_in() || c.ended(); }))
                << "no end of the login of " << local << "; the server said:\n"
                << server->output();
        }
        return c;
    }

    // Drives the fixture's own chat only; `rounds` limits the wait, so a condition that never
    // comes true fails the test instead of hanging it.
    bool pump(auto done, int rounds = velmora_test::pump_rounds) { return pump_until(*chat, done, rounds); }

    bool logs_contain(engine::log_level level, const std::string& part) const {
        for (const auto& t : log_texts(level))
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    // Searches for the fixture's shared password. A test that logs in with a different one has to
    // look for that itself.
    void expect_no_secret_in_the_logs() const {
        for (auto level : {engine::log_level::debug, engine::log_level::info, engine::log_level::error})
            for (const auto& t : log_texts(level)) EXPECT_EQ(t.find(password), std::string::npos) << t;
    }

    // All three are empty until start() and connect() fill them. Members are destroyed in reverse
    // order of declaration, so this order also lets the clients go before the chat and the chat
    // before the server.
    std::unique_ptr<prosody_server> server;
    std::shared_ptr<engine::strophe_chat> chat;
    std::vector<std::unique_ptr<client>> clients;
};

TEST_F(strophe_chat_test, a_login_reports_started_then_logged_in_and_sends_the_initial_presence) {
    start();
    auto& a = connect("17");
    ASSERT_TRUE(a.logged_in()) << server->output();
    // Comparing the whole list fixes the order and also rules out a repeated or additional event.
    EXPECT_EQ(a.events, (std::vector<std::string>{"started", "auth true"}));
    EXPECT_EQ(a.connection->domain_name(), "chat.test");
    // The server answers the initial presence with the account's own presence.
    EXPECT_TRUE(pump([&] {
        // The part after the slash is the resource, which differs from login to login, so only the
        // beginning of the address is compared.
        return a.find([](const stanza& s) {
            return s.name == "presence" && s.attribute_or_empty("from").starts_with("17@chat.test/");
        });
    })) << server->output();
    EXPECT_EQ(chat->live_connections(), 1u);
    expect_no_secret_in_the_logs();
}

TEST_F(strophe_chat_test, private_messages_go_both_ways_with_their_attributes_texts_and_children) {
    start();
    auto& a = connect("17");
    auto& b = connect("41");
    ASSERT_TRUE(a.logged_in() && b.logged_in()) << server->output();
    // Uses the same special characters as the form test, but this time they pass through the real
    // server's parser and writer as well.
    const std::string body = "a < b & \"c\" 'd' > e \xE2\x82\xAC";
    const stanza profile = stanza::element("profile", {{"xmlns", "vq2:profile_data"},
                                                       {"nickname", "Q\"<&>'"},
                                                       {"level", "4"},
                                                       {"avatarUrl", "https://files.example.com/a.png?x=1&y=2"}});
    ASSERT_TRUE(b.connection->send(chat_message("17@chat.test", body, {profile})));
    ASSERT_TRUE(pump([&] { return a.message_with_body(body); })) << server->output();
    const stanza& got = *a.message_with_body(body);
    EXPECT_EQ(got.name, "message");
    // The sender gives no address of its own here; the server puts the full one on the message,
    // resource included.
    EXPECT_TRUE(got.attribute_or_empty("from").starts_with("41@chat.test/")) << got.attribute_or_empty("from");
    EXPECT_TRUE(got.attribute_or_empty("to").starts_with("17@chat.test"));
    EXPECT_EQ(got.attribute_or_empty("type"), "chat");
    ASSERT_NE(child(got, "profile"), nullptr);
    // The server passes on an element it does not know as it is, so the profile must equal the one
    // sent, down to the "&" in the address.
    EXPECT_EQ(*child(got, "profile"), profile);
    EXPECT_EQ(child(got, "body")->children, (std::vector<stanza>{stanza::text_node(body)}));
    EXPECT_EQ(child(got, "delay"), nullptr) << "delivered at once";

    // Answers to the full address taken from the message, so the reply goes to that one login of
    // 41.
    ASSERT_TRUE(a.connection->send(chat_message(got.attribute_or_empty("from").data(), "and back")));
    ASSERT_TRUE(pump([&] { return b.message_with_body("and back"); })) << server->output();
    // The sender must not hear its own private message.
    EXPECT_EQ(a.message_with_body("and back"), nullptr);
    EXPECT_EQ(a.handlers_registered, 1);
    EXPECT_EQ(b.handlers_registered, 1);
}

TEST_F(strophe_chat_test, a_message_to_an_absent_player_arrives_at_the_next_login_with_a_delay_stamp) {
    start();
    auto& b = connect("41");
    ASSERT_TRUE(b.logged_in());
    ASSERT_TRUE(b.connection->send(chat_message("17@chat.test", "while you were away")));
    // The server must have dealt with the message before 17 logs in. Otherwise the message could
    // still be on its way, be delivered live and arrive without a delay stamp.
    ASSERT_TRUE(velmora_test::server_has_handled(*chat, b, server->domain())) << server->output();

    auto& a = connect("17");
    ASSERT_TRUE(a.logged_in());
    ASSERT_TRUE(pump([&] { return a.message_with_body("while you were away"); })) << server->output();
    const stanza& got = *a.message_with_body("while you were away");
    EXPECT_TRUE(got.attribute_or_empty("from").starts_with("41@chat.test/"));
    const stanza* delay = child(got, "delay");
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->attribute_or_empty("xmlns"), "urn:xmpp:delay");
    // The time itself cannot be known in advance, so only the length is compared: 20 characters, a
    // UTC time in whole seconds.
    EXPECT_EQ(delay->attribute_or_empty("stamp").size(), std::string("2026-01-02T03:04:05Z").size())
        << delay->attribute_or_empty("stamp");
}

// The presence that joins the global room under a nickname.
stanza join(const prosody_server& server, const std::string& nick) {
    // The nickname is the resource part of the room address, so joining as 17 means a presence
    // sent to the room's address followed by "/17". Sending it again with another nickname asks
    // for a change of name.
    return stanza::element("presence", {{"to", server.room_jid() + "/" + nick}},
                           {stanza::element("x", {{"xmlns", "http://jabber.org/protocol/muc"}})});
}

// Goes to the room's bare address, without a nickname, so that it reaches all occupants. The "ns"
// attribute is the one the writer leaves out.
stanza room_message(const prosody_server& server, const std::string& text) {
    return stanza::element("message", {{"to", server.room_jid()}, {"type", "groupchat"}, {"ns", "jabber:client"}},
                           {stanza::element("body", {}, {stanza::text_node(text)})});
}

// Whether `c` is in the room: its own presence (status 110) came back.
bool joined(const client& c, const prosody_server& server, const std::string& nick) {
    // Matches by room address, nickname and a missing type, so an error or an "unavailable"
    // presence does not count as joined.
    return c.find([&](const stanza& s) {
        return s.name == "presence" && s.attribute_or_empty("from") == server.room_jid() + "/" + nick &&
               s.attribute_or_empty("type").empty();
    }) != nullptr;
}

TEST_F(strophe_chat_test, the_global_room_sends_its_history_with_delay_stamps_then_live_messages) {
    start();
    auto& a = connect("17");
    ASSERT_TRUE(a.logged_in());
    ASSERT_TRUE(a.connection->send(join(*server, "17")));
    ASSERT_TRUE(pump([&] { return joined(a, *server, "17"); })) << server->output();
    // Waits for each echo before sending the next text, which settles the order of the two in the
    // room's history.
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(a.connection->send(room_message(*server, text)));
        ASSERT_TRUE(pump([&] { return a.message_with_body(text); })) << "the room echoes " << text;
    }

    auto& b = connect("41");
    ASSERT_TRUE(b.logged_in());
    ASSERT_TRUE(b.connection->send(join(*server, "41")));
    ASSERT_TRUE(pump([&] { return joined(b, *server, "41"); })) << server->output();
    for (const char* text : {"first", "second"}) {
        const stanza* m = b.message_with_body(text);
        ASSERT_NE(m, nullptr) << "history: " << text;
        // The history names the occupant who spoke, not the room alone, so a late joiner can still
        // tell who said what.
        EXPECT_EQ(m->attribute_or_empty("from"), server->room_jid() + "/17");
        EXPECT_EQ(m->attribute_or_empty("type"), "groupchat");
        const stanza* delay = child(*m, "delay");
        ASSERT_NE(delay, nullptr) << text;
        EXPECT_EQ(delay->attribute_or_empty("xmlns"), "urn:xmpp:delay");
        EXPECT_FALSE(delay->attribute_or_empty("stamp").empty());
    }
    // Compares the addresses of two stanzas in the list of what `b` heard. A lower address means
    // an earlier arrival, which holds because the list keeps them in order.
    EXPECT_LT(b.message_with_body("first"), b.message_with_body("second")) << "oldest first";

    ASSERT_TRUE(a.connection->send(room_message(*server, "live")));
    ASSERT_TRUE(pump([&] { return b.message_with_body("live"); }));
    // The delay stamp is what tells history from live messages: the same sender and room give none
    // once `b` is inside.
    EXPECT_EQ(child(*b.message_with_body("live"), "delay"), nullptr);
}

TEST_F(strophe_chat_test, the_room_refuses_a_nickname_that_is_not_the_account_so_nobody_speaks_as_another) {
    start();
    auto& a = connect("17");
    auto& impostor = connect("99");
    ASSERT_TRUE(a.logged_in() && impostor.logged_in());
    ASSERT_TRUE(a.connection->send(join(*server, "17")));
    ASSERT_TRUE(pump([&] { return joined(a, *server, "17"); }));

    struct attempt {
        const char* label;
        std::string nick;
    };
    // Covers the account name of somebody not in the room, a nickname already taken by an
    // occupant, and a name that belongs to no account of this server.
    for (const attempt& k : {attempt{"join as another account", "41"}, attempt{"join as an occupant", "17"},
                             attempt{"join under a free name", "Rook"}}) {
        SCOPED_TRACE(k.label);
        // Forgets the error from the previous attempt, which would otherwise satisfy the wait
        // below at once.
        impostor.heard.clear();
        ASSERT_TRUE(impostor.connection->send(join(*server, k.nick)));
        ASSERT_TRUE(pump([&] {
            return impostor.find([](const stanza& s) {
                return s.name == "presence" && s.attribute_or_empty("type") == "error";
            });
        })) << server->output();
        const stanza* error = child(*impostor.find([](const stanza& s) {
            return s.name == "presence" && s.attribute_or_empty("type") == "error";
        }), "error");
        ASSERT_NE(error, nullptr);
        // For "17" the nickname is also in use, so a plain conflict would be a possible answer.
        // Expecting not-acceptable in all three cases shows that the name rule decides first.
        EXPECT_NE(child(*error, "not-acceptable"), nullptr) << "the room rule comes before a nickname conflict";
        EXPECT_FALSE(joined(impostor, *server, k.nick));
    }
    // Not an occupant: the room refuses its message, and the occupant never hears it.
    impostor.heard.clear();
    ASSERT_TRUE(impostor.connection->send(room_message(*server, "I am 41")));
    ASSERT_TRUE(pump([&] {
        return impostor.find([](const stanza& s) { return s.name == "message" && s.attribute_or_empty("type") == "error"; });
    }));
    // Serves as a marker: the room handles messages in order, so if it had passed on the refused
    // one, `a` would have heard it before this one.
    ASSERT_TRUE(a.connection->send(room_message(*server, "after the impostor")));
    ASSERT_TRUE(pump([&] { return a.message_with_body("after the impostor"); }));
    EXPECT_EQ(a.message_with_body("I am 41"), nullptr);

    // Its own name is its own: it joins and speaks as 99.
    ASSERT_TRUE(impostor.connection->send(join(*server, "99")));
    ASSERT_TRUE(pump([&] { return joined(impostor, *server, "99"); }));
    // And cannot change to another account's name once inside.
    impostor.heard.clear();
    ASSERT_TRUE(impostor.connection->send(join(*server, "41")));
    ASSERT_TRUE(pump([&] {
        return impostor.find([](const stanza& s) { return s.name == "presence" && s.attribute_or_empty("type") == "error"; });
    }));
    // The list was cleared before the attempt, so a presence under 41 could only come from this
    // change of name.
    EXPECT_FALSE(joined(impostor, *server, "41"));
}

TEST_F(strophe_chat_test, a_server_without_tls_is_refused_before_any_authentication) {
    velmora_test::prosody_options clear;
    clear.tls = false;
    start(clear);
    // Drops what starting the server and the chat may have logged, so the checks below see this
    // login alone.
    engine::logs().clear_entries();
    auto& a = connect("17");
    EXPECT_TRUE(a.ended());
    // There is no "started" before the refusal, which shows that the login ended before it got
    // going.
    EXPECT_EQ(a.events, (std::vector<std::string>{"auth false"}));
    EXPECT_TRUE(logs_contain(engine::log_level::error, "chat: the login of 17@chat.test at 127.0.0.1:"))
        << server->output();
    // The server never saw a login attempt: no authentication on the clear stream.
    EXPECT_EQ(server->output().find("Authenticated"), std::string::npos) << server->output();
    EXPECT_EQ(server->output().find("authentication"), std::string::npos) << server->output();
    expect_no_secret_in_the_logs();
}

// Each case breaks one link of the check: first the signing authority, then the name in the
// certificate. The other link stays right, so the refusal can only come from the one under test.
TEST_F(strophe_chat_test, a_certificate_that_does_not_verify_for_the_chat_domain_is_refused) {
    struct certificate_case {
        const char* label;
        std::vector<std::string> names;  // of the server's certificate; empty: the right ones
        bool other_authority;
    };
    const std::vector<certificate_case> cases = {
        {"signed by an authority the client does not trust", {}, true},
        {"made out for another name", {"other.test"}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        // The clients and the chat of the previous round belong to the old server, which start()
        // is about to replace, so they go first.
        clients.clear();
        chat.reset();
        velmora_test::prosody_options o;
        o.certificate_names = k.names;
        start(o);
        // start() has already made a chat with the right CA file. It is replaced here so that the
        // first case can trust a different authority.
        auto cfg = config();
        if (k.other_authority) cfg.ca_file = server->other_authority().string();
        chat = engine::strophe_chat::create(cfg);
        engine::logs().clear_entries();
        auto& a = connect("17");
        EXPECT_TRUE(a.ended());
        EXPECT_EQ(a.events, (std::vector<std::string>{"auth false"}));
        EXPECT_TRUE(logs_contain(engine::log_level::error, "chat: the server's certificate is refused"));
        EXPECT_EQ(server->output().find("Authenticated"), std::string::npos) << server->output();
        }
}

TEST_F(strophe_chat_test, a_wrong_password_is_refused_and_reported_without_the_password) {
    start();
    engine::logs().clear_entries();
    auto& a = connect("17", "not-the-password");
    EXPECT_TRUE(a.ended());
    EXPECT_EQ(a.events, (std::vector<std::string>{"auth false"}));
    EXPECT_TRUE(logs_contain(engine::log_level::error, "chat: the login of 17@chat.test"));
    // The shared check knows only the fixture's password, so the one tried here is searched for
    // directly.
    for (const auto& t : log_texts(engine::log_level::error)) EXPECT_EQ(t.find("not-the-password"), std::string::npos);
}

TEST_F(strophe_chat_test, a_server_that_is_not_there_ends_the_login_with_the_reason) {
    // The server has to run once so that the chat is built with a real port; only then is it
    // killed.
    start();
    server->kill();  // its port: nobody listens there now
    engine::logs().clear_entries();
    auto& a = connect("17");
    EXPECT_TRUE(a.ended());
    EXPECT_EQ(a.events, (std::vector<std::string>{"auth false"}));
    // The text in brackets is the system's own wording for the failed connect, so the player's log
    // names the actual cause.
    EXPECT_TRUE(logs_contain(engine::log_level::error, "failed: the connection could not be made (Connection refused)"))
        << ::testing::PrintToString(log_texts(engine::log_level::error));
}

TEST_F(strophe_chat_test, a_lost_server_reports_the_login_ended_and_the_next_login_works_again) {
    start();
    auto& a = connect("17");
    ASSERT_TRUE(a.logged_in());
    // Taken before the server goes down, to show at the end that the old connection received
    // nothing more, even after a new login of the same account.
    const auto heard_before = a.heard.size();
    server->kill();
    ASSERT_TRUE(pump([&] { return a.ended(); }));
    // A lost connection is reported with the same "auth false" as a refused login; only the "auth
    // true" before it tells the two apart.
    EXPECT_EQ(a.events, (std::vector<std::string>{"started", "auth true", "auth false"}));
    EXPECT_TRUE(logs_contain(engine::log_level::error, "chat: the connection to 127.0.0.1:"));
    EXPECT_FALSE(a.connection->send(chat_message("41@chat.test", "into the void")));
    EXPECT_EQ(chat->live_connections(), 0u);

    // The chat is not rebuilt and keeps the port it was created with, so the server has to come
    // back on the same one.
    server->restart();
    auto& again = connect("17");
    ASSERT_TRUE(again.logged_in()) << server->output();
    auto& b = connect("41");
    ASSERT_TRUE(b.connection->send(chat_message("17@chat.test", "welcome back")));
    ASSERT_TRUE(pump([&] { return again.message_with_body("welcome back"); }));
    EXPECT_EQ(a.heard.size(), heard_before) << "the lost connection hears nothing more";
}

TEST_F(strophe_chat_test, a_reply_handler_hears_the_answer_of_the_addressee_only) {
    start();
    auto& a = connect("17");
    auto& b = connect("41");
    ASSERT_TRUE(a.logged_in() && b.logged_in());
    std::vector<std::string> replies;
    // The handler waits for an answer to id q1 from chat.test. Both the id and the sender have to
    // match.
    ASSERT_TRUE(a.connection->send(
        stanza::element("iq", {{"to", "chat.test"}, {"type", "get"}, {"id", "q1"}},
                        {stanza::element("query", {{"xmlns", "http://jabber.org/protocol/disco#info"}})}),
        [&](const stanza& r) { replies.push_back(std::string(r.attribute_or_empty("type"))); }));
    // Another player guesses the id: an ordinary stanza to the handlers, not the answer.
    ASSERT_TRUE(b.connection->send(stanza::element("message", {{"to", "17@chat.test"}, {"type", "chat"}, {"id", "q1"}},
                                                   {stanza::element("body", {}, {stanza::text_node("guess")})})));
    // Waits for both stanzas because they come from different senders and may arrive in either
    // order.
    ASSERT_TRUE(pump([&] { return !replies.empty() && a.message_with_body("guess"); }));
    // Exactly one entry: the guess carried the same id but went to the ordinary handlers, so it
    // did not use up the reply handler either.
    EXPECT_EQ(replies, (std::vector<std::string>{"result"}));
}

TEST_F(strophe_chat_test, the_library_debug_log_is_off_unless_asked_and_then_cuts_out_the_authentication) {
    start();
    engine::logs().clear_entries();
    auto& quiet = connect("17");
    ASSERT_TRUE(quiet.logged_in());
    // Must be checked before the second chat is made, since that one writes to the same log.
    EXPECT_TRUE(log_texts(engine::log_level::debug).empty());

    auto cfg = config();
    cfg.debug_log = true;
    auto verbose = engine::strophe_chat::create(cfg);
    auto& a = connect("41", password, true, verbose.get());
    ASSERT_TRUE(a.logged_in());
    const auto debug = log_texts(engine::log_level::debug);
    bool saw_stanzas = false, saw_redacted = false;
    for (const auto& t : debug) {
        saw_stanzas = saw_stanzas || t.find("SENT") != std::string::npos;
        saw_redacted = saw_redacted || t.find("[redacted]") != std::string::npos;
        // Finds the opening tag in the line and then its closing ">". What follows must be the 10
        // characters of "[redacted]", unless the tag closes itself with "/>" and so has no
        // content.
        for (const char* secret : {"<auth", "<response", "<challenge", "<success"}) {
            const auto at = t.find(secret);
            if (at == std::string::npos) continue;
            const auto close = t.find('>', at);
            ASSERT_NE(close, std::string::npos) << t;
            EXPECT_TRUE(t[close - 1] == '/' || t.compare(close + 1, 10, "[redacted]") == 0) << t;
        }
    }
    // Without these two, the loop above would also pass on an empty log.
    EXPECT_TRUE(saw_stanzas);
    EXPECT_TRUE(saw_redacted);
    expect_no_secret_in_the_logs();
    // `verbose` is a local and ends with this test, before TearDown runs, so the client opened
    // through it has to be dropped here.
    clients.clear();
}

TEST_F(strophe_chat_test, disconnect_closes_politely_and_a_dropped_connection_is_closed_too) {
    start();
    auto& a = connect("17");
    auto& b = connect("41");
    ASSERT_TRUE(a.logged_in() && b.logged_in());
    engine::logs().clear_entries();
    a.connection->disconnect();
    // No pump since disconnect(), so the end is reported within the call and not when the stream
    // has closed.
    EXPECT_EQ(a.events, (std::vector<std::string>{"started", "auth true", "auth false"}));
    a.connection.reset();  // while its stream closes: that close is not asked for again
    b.connection.reset();  // the game let go of it while logged in
    // A connection still counts as live after its handle is gone, until its stream has closed, so
    // the chat must be pumped on.
    ASSERT_TRUE(pump([&] { return chat->live_connections() == 0; })) << "the streams close";
    EXPECT_TRUE(pump([&] { return server->output().find("Client disconnected") != std::string::npos; }))
        << server->output();
    // A close that was asked for is not an error. front() is reached only when the check fails,
    // and then the list is not empty.
    EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << log_texts(engine::log_level::error).front();
}

}  // namespace
