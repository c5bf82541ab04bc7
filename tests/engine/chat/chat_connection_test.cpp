/*
 * Drives an in-process chat connection through its whole life and checks what its handlers hear.
 * The game's side sets the login details and handlers, connects and sends, while start, log_in,
 * receive, reply_to and lose play the server's part. The order matters: stanzas pass in either
 * direction only between a successful login and the close. The connection tests share a fixture
 * whose event list records the login and start reports in order of arrival. The last two tests
 * need no connection and check stanza measuring and time stamps alone.
 */
#include "engine/chat/chat_connection.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/headless.hpp"

namespace {

using engine::chat_state;
using engine::stanza;

class chat_connection_test : public velmora_test::headless {
protected:
    // Opens a new connection through the service and hands back its recording form by reference.
    // The pointer returned by open() is dropped, so the reference relies on the service keeping
    // the connection. With with_login false the jid and password stay unset, which is the state in
    // which connect refuses.
    engine::recording_chat_connection& fresh(bool with_login = true) {
        engine::chat().open();
        auto* c = engine::chat().latest_recording();
        if (with_login) {
            c->set_jid("17@chat.velmora");
            c->set_nickname("Rook");
            c->set_password("secret");
        }
        c->set_auth_state_handler([this](bool ok) { events.push_back(ok ? "auth true" : "auth false"); });
        c->set_connection_started_handler([this] { events.push_back("started"); });
        return *c;
    }
    static stanza chat_message(std::string from, std::string body) {
        return stanza::element("message", {{"from", std::move(from)}, {"type", "chat"}},
                               {stanza::element("body", {}, {stanza::text_node(std::move(body))})});
    }
    // Shared by the connections a test makes with fresh(), so a test that loops over cases has to
    // clear it between them.
    std::vector<std::string> events;
};

TEST_F(chat_connection_test, connect_needs_a_jid_and_a_password_and_reports_later) {
    // A refused connect leaves no trace: the state stays idle and the attempt is not counted.
    auto& idle = fresh(false);
    EXPECT_FALSE(idle.connect());
    EXPECT_EQ(idle.state(), chat_state::idle);
    EXPECT_EQ(idle.connect_count(), 0u);

    auto& c = fresh();
    ASSERT_TRUE(c.connect());
    EXPECT_EQ(c.state(), chat_state::connecting);
    EXPECT_TRUE(events.empty()) << "nothing is reported inside connect";
    EXPECT_FALSE(c.connect()) << "a second connect while connecting";
    // The server's side is played by hand from here, which is why the events were still empty
    // straight after connect.
    c.start();
    c.log_in();
    EXPECT_EQ(c.state(), chat_state::connected);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "auth true"}));
    EXPECT_TRUE(c.password_is("secret"));
    // The connection has to keep the password for the login, but must not write it into an error
    // or debug line.
    for (const auto& t : log_texts(engine::log_level::error)) EXPECT_EQ(t.find("secret"), std::string::npos) << t;
    for (const auto& t : log_texts(engine::log_level::debug)) EXPECT_EQ(t.find("secret"), std::string::npos) << t;
    EXPECT_EQ(engine::chat().opened(), 2u);
    EXPECT_EQ(engine::chat().latest()->domain_name(), "chat.velmora");
}

TEST_F(chat_connection_test, stanzas_reach_the_handlers_whose_filters_match_only_while_connected) {
    auto& c = fresh();
    std::vector<std::string> heard;
    struct filter_case {
        std::string name, ns, type, label;
    };
    // An empty filter field matches anything, so the first row hears whatever is delivered. The
    // other rows set one field each, to test name, namespace and type apart from one another.
    const std::vector<filter_case> filters = {{"", "", "", "all"},
                                              {"message", "", "", "messages"},
                                              {"", "", "groupchat", "groupchat"},
                                              {"presence", "", "", "presences"},
                                              {"", "urn:x", "", "urn:x"}};
    for (const auto& f : filters)
        c.add_stanza_handler(f.name, f.ns, f.type,
                             [&heard, label = f.label](const stanza&) { heard.push_back(label); });
    // A stanza that comes before the login is dropped, not queued: after the login, "hi" is heard
    // once and "early" is not.
    c.receive(chat_message("1@chat.velmora", "early"));
    EXPECT_TRUE(heard.empty()) << "not connected yet";
    c.connect();
    c.start();
    c.log_in();
    c.receive(chat_message("1@chat.velmora", "hi"));
    EXPECT_EQ(heard, (std::vector<std::string>{"all", "messages"}));
    heard.clear();
    // No filter names the element x, so "messages" and "presences" stay silent. The type matches
    // "groupchat" and the xmlns matches "urn:x", and the handlers run in the order they were
    // added.
    auto x = stanza::element("x", {{"xmlns", "urn:x"}, {"type", "groupchat"}});
    c.receive(x);
    EXPECT_EQ(heard, (std::vector<std::string>{"all", "groupchat", "urn:x"}));
}

TEST_F(chat_connection_test, a_handler_added_while_a_stanza_is_delivered_hears_the_next_one) {
    auto& c = fresh();
    c.connect();
    c.log_in();
    int first = 0, second = 0;
    // Declared ahead of the handler because the lambda captures it by reference, and the id is
    // known only once add_stanza_handler has returned.
    engine::chat_connection::handler_id self = 0;
    self = c.add_stanza_handler("", "", "", [&](const stanza&) {
        ++first;
        // The handler removes itself while it runs and then still reads its captures, so the
        // connection must keep the running function alive and bear a change to its handler list
        // during delivery.
        c.remove_stanza_handler(self);
        c.add_stanza_handler("", "", "", [&](const stanza&) { ++second; });
    });
    c.receive(chat_message("1@chat.velmora", "one"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    c.receive(chat_message("1@chat.velmora", "two"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(chat_connection_test, a_reply_handler_runs_once_for_its_id) {
    auto& c = fresh();
    EXPECT_FALSE(c.send(stanza::element("presence"))) << "dropped before the login";
    EXPECT_TRUE(c.sent().empty());
    c.connect();
    c.log_in();
    int replies = 0;
    // The handler is tied to the id "7" of the stanza sent, and the recorded entry notes that a
    // reply is awaited.
    ASSERT_TRUE(c.send(stanza::element("iq", {{"id", "7"}, {"to", "chat.velmora"}}), [&](const stanza& r) {
        ++replies;
        EXPECT_EQ(r.attribute_or_empty("type"), "result");
    }));
    ASSERT_TRUE(c.send(stanza::element("presence")));
    ASSERT_EQ(c.sent().size(), 2u);
    EXPECT_TRUE(c.sent()[0].with_reply);
    EXPECT_FALSE(c.sent()[1].with_reply);
    c.reply_to(0);
    // The first answer used up the handler, so the same answer again finds nothing to run.
    c.reply_to(0);
    EXPECT_EQ(replies, 1);
}

TEST_F(chat_connection_test, only_the_addressee_can_answer_a_stanza_sent_with_a_reply_handler) {
    struct answer_case {
        const char* to;    // of the stanza sent; empty: none
        const char* from;  // of the answer; empty: none
        bool runs;
    };
    const std::vector<answer_case> cases = {
        {"global@muc.chat.velmora/17", "global@muc.chat.velmora/17", true},
        {"global@muc.chat.velmora/17", "global@muc.chat.velmora", true},  // the room answers an error
        {"41@chat.velmora", "41@chat.velmora/phone", true},
        {"chat.velmora", "chat.velmora", true},
        {"", "", true},
        {"", "17@chat.velmora", true},
        {"", "17@chat.velmora/home", true},
        {"", "chat.velmora", true},
        {"global@muc.chat.velmora/17", "66@chat.velmora/phone", false},  // another player guessing the id
        {"41@chat.velmora", "", false},
        {"chat.velmora", "66@chat.velmora", false},
        {"", "66@chat.velmora/phone", false},
        {"", "muc.chat.velmora", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.to) + " answered by " + k.from);
        // Since the id is 7 in each case, a new connection keeps a handler left unanswered by one
        // case from being run by the next.
        auto& c = fresh();
        c.connect();
        c.log_in();
        int replies = 0;
        auto sent = stanza::element("iq", {{"id", "7"}, {"type", "get"}});
        // Tests the first character, so an empty string leaves the attribute out instead of
        // sending it empty.
        if (*k.to) sent.set("to", k.to);
        ASSERT_TRUE(c.send(sent, [&](const stanza&) { ++replies; }));
        auto answer = stanza::element("iq", {{"id", "7"}, {"type", "result"}});
        if (*k.from) answer.set("from", k.from);
        c.receive(answer);
        EXPECT_EQ(replies, k.runs ? 1 : 0);
        // The free function has to give the same verdict as the connection, with the player's own
        // jid passed in.
        EXPECT_EQ(engine::is_reply_from(k.to, k.from, "17@chat.velmora"), k.runs);
    }
}

TEST_F(chat_connection_test, closing_ends_every_report_and_a_closed_connection_stays_closed) {
    struct close_case {
        const char* name;
        bool logged_in;
        void (*close)(engine::recording_chat_connection&);
        std::vector<std::string> events;
    };
    // A close after a successful login is reported as "auth false", whether asked for or suffered.
    // Disconnecting before the login has been answered reports nothing, while a failed login
    // reports once and closes the connection too.
    const std::vector<close_case> cases = {
        {"disconnect after the login", true, [](auto& c) { c.disconnect(); }, {"auth true", "auth false"}},
        {"disconnect while connecting", false, [](auto& c) { c.disconnect(); }, {}},
        {"the connection is lost", true, [](auto& c) { c.lose(); }, {"auth true", "auth false"}},
        {"the login fails", false, [](auto& c) { c.log_in(false); }, {"auth false"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        events.clear();
        auto& c = fresh();
        int heard = 0;
        c.add_stanza_handler("", "", "", [&](const stanza&) { ++heard; });
        c.connect();
        if (k.logged_in) c.log_in();
        k.close(c);
        EXPECT_EQ(c.state(), chat_state::closed);
        EXPECT_EQ(events, k.events);
        // From here each call comes too late: the server's side must raise no further event, and
        // connect and send must refuse. A new chat needs a new connection.
        c.start();
        c.log_in();
        c.receive(chat_message("1@chat.velmora", "late"));
        c.disconnect();
        EXPECT_EQ(events, k.events) << "nothing after the close";
        EXPECT_EQ(heard, 0);
        EXPECT_FALSE(c.connect());
        EXPECT_FALSE(c.send(stanza::element("presence")));
    }
}

TEST_F(chat_connection_test, the_service_makes_what_is_installed) {
    std::shared_ptr<engine::recording_chat_connection> made;
    // The maker keeps its product in a local captured by reference, so the test can check that
    // open() returns that very object.
    engine::chat().set_maker([&made] {
        made = std::make_shared<engine::recording_chat_connection>(engine::chat_server{"elsewhere", "in-process", 0});
        return made;
    });
    auto c = engine::chat().open();
    EXPECT_EQ(c, made);
    EXPECT_EQ(c->domain_name(), "elsewhere");
    // A null maker brings back the default one, and the lambda that refers to the local above is
    // no longer called.
    engine::chat().set_maker(nullptr);
    EXPECT_EQ(engine::chat().open()->domain_name(), "chat.velmora");
}

TEST(stanza_test, size_is_counted_up_to_the_limit_and_deep_nesting_is_over_any_limit) {
    auto body = stanza::element("body", {}, {stanza::text_node(std::string(100, 'a'))});
    auto m = stanza::element("message", {{"to", "1@x"}}, {body});
    // The size is the sum of names, attribute names, attribute values and text, with no markup: 7
    // + 2 + 3 + 4 + 100 = 116.
    EXPECT_EQ(engine::stanza_size(m, 1000), std::string("message").size() + 2 + 3 + 4 + 100);
    // Past the limit only "more than the limit" is promised, so the exact size is not compared.
    EXPECT_GT(engine::stanza_size(m, 10), 10u);
    stanza deep = stanza::element("x");
    // Each wrap adds a one-letter name, so it is the depth and not the text that must push the
    // result over the limit.
    for (int i = 0; i < engine::max_stanza_depth + 1; ++i) deep = stanza::element("x", {}, {deep});
    EXPECT_GT(engine::stanza_size(deep, 1 << 20), std::size_t(1 << 20));
    EXPECT_EQ(*m.children.front().inner_text(), std::string(100, 'a'));
    EXPECT_EQ(m.inner_text(), nullptr) << "its first child is an element";
    EXPECT_EQ(m.attribute_or_empty("type"), "");
}

TEST(stanza_test, xmpp_stamps_are_utc_with_every_leading_zero) {
    struct stamp_case {
        double seconds;
        const char* stamp;
    };
    // Seconds count from 1970 and may be negative. 951782400 is midnight of a leap day, and
    // 3661.75 more gives 01:01:01 with the fraction dropped. Years 0000 to 9999 fit the four
    // digits; one second beyond them, or a NaN, gives the 1970 stamp.
    const std::vector<stamp_case> cases = {
        {0, "1970-01-01T00:00:00Z"},
        {951782400 + 3661.75, "2000-02-29T01:01:01Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {-62167219200.0, "0000-01-01T00:00:00Z"},
        {253402300799.0, "9999-12-31T23:59:59Z"},
        {253402300800.0, "1970-01-01T00:00:00Z"},
        {std::numeric_limits<double>::quiet_NaN(), "1970-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::xmpp_stamp(c.seconds), c.stamp) << c.seconds;
}

}  // namespace
