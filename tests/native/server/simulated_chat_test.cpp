/*
 * Drives the simulated chat through client connections and a clock that the tests move by hand.
 * Calls such as connect and send bring no answer at once: frame() advances the clock and ticks,
 * and during that tick the login result, the room's history, live talk and private messages reach
 * the client's handlers. Tests then compare what a client heard with the chat's own rules and
 * players. What the simulated players say on their own depends on the time, so two servers asked
 * about the same span must agree.
 */
#include "native/server/simulated_chat.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/chat/chat_connection.hpp"
#include "engine/core/json.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::stanza;
using velmora2::native::simulated_chat;

constexpr double start_time = 1.7e9;

class simulated_chat_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        // A fixed time before the chat is created keeps the tests independent of the machine's
        // clock and gives the same talk in each run.
        velmora2::native::clock().set(start_time);
        chat = simulated_chat::create(velmora2::native::default_data_dir(), std::string("pw"));
    }
    // A client: its connection, what it heard ("auth true", "started", stanzas).
    struct client {
        std::shared_ptr<engine::chat_connection> c;
        std::vector<std::string> events;
        std::vector<stanza> heard;
    };
    // The handlers hold a raw pointer to the client, so it lives on the heap, where its address
    // survives the return. A test must keep the client alive for as long as it runs frames. The
    // handlers are set before connect so that no event is missed.
    std::unique_ptr<client> log_in(std::string jid = "17@chat.velmora", std::string password = "pw") {
        auto k = std::make_unique<client>();
        k->c = chat->open_connection();
        k->c->set_jid(std::move(jid));
        k->c->set_password(std::move(password));
        auto* raw = k.get();
        k->c->set_auth_state_handler([raw](bool ok) { raw->events.push_back(ok ? "auth true" : "auth false"); });
        // The stanza handler is added from inside the started event, so a client hears stanzas
        // from the start of its connection.
        k->c->set_connection_started_handler([raw] {
            raw->events.push_back("started");
            raw->c->add_stanza_handler("", "", "", [raw](const stanza& s) { raw->heard.push_back(s); });
        });
        k->c->connect();
        return k;
    }
    // The clock moves first, so the tick already sees the new time.
    void frame(double dt = 1.0 / 60) {
        velmora2::native::clock().advance(dt);
        tick(dt);
    }
    // Small steps of half a second, 20 frames for 10 seconds. One large jump would not do, since
    // the chat delivers only a few messages after a jump.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.5) frame(0.5);
    }
    // The pointers lead into k.heard, so they are valid only until that list is cleared or grows.
    // Finish with them before running more frames.
    static std::vector<const stanza*> of_type(const client& k, std::string_view type) {
        std::vector<const stanza*> out;
        for (const auto& s : k.heard)
            if (s.attribute_or_empty("type") == type) out.push_back(&s);
        return out;
    }
    // Gives the first direct child of that name, or null when there is none; the tests use both
    // results.
    static const stanza* child(const stanza& s, std::string_view name) {
        for (const auto& c : s.children)
            if (c.name == name) return &c;
        return nullptr;
    }

    std::shared_ptr<simulated_chat> chat;
};

TEST_F(simulated_chat_test, the_login_is_answered_on_the_next_frame) {
    struct login_case {
        const char* name;
        std::string jid, password;
        std::vector<std::string> events;
    };
    // A refused client still gets "started" before "auth false". The password alone is not enough:
    // the domain must match, and there must be a name before the @.
    const std::vector<login_case> cases = {
        {"the shared password", "17@chat.velmora", "pw", {"started", "auth true"}},
        {"a wrong password", "17@chat.velmora", "nope", {"started", "auth false"}},
        {"another domain", "17@elsewhere", "pw", {"started", "auth false"}},
        {"no local part", "@chat.velmora", "pw", {"started", "auth false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = log_in(c.jid, c.password);
        EXPECT_TRUE(k->events.empty()) << "nothing inside connect";
        frame();
        EXPECT_EQ(k->events, c.events);
        // Also holds for the client that asked for another domain: the connection reports the
        // server's own.
        EXPECT_EQ(k->c->domain_name(), "chat.velmora");
    }
}

TEST_F(simulated_chat_test, joining_the_room_brings_its_history_then_its_live_talk) {
    auto k = log_in();
    frame();
    const std::string room = chat->room_jid();
    ASSERT_EQ(room, "global@muc.chat.velmora");
    // Presence sent to the room's address plus a nickname is how XMPP joins a room. The nickname
    // here is the player's id, and the other speakers use theirs too.
    k->c->send(stanza::element("presence", {{"to", room + "/17"}},
                               {stanza::element("x", {{"xmlns", "http://jabber.org/protocol/muc"}})}));
    EXPECT_TRUE(k->heard.empty()) << "the room answers on a later frame";
    frame();
    const auto history = of_type(*k, "groupchat");
    ASSERT_EQ(history.size(), static_cast<std::size_t>(chat->rules().history));
    std::string previous;
    for (const auto* m : history) {
        const std::string from(m->attribute_or_empty("from"));
        ASSERT_EQ(from.rfind(room + "/", 0), 0u) << from;
        const auto id = std::stoll(from.substr(room.size() + 1));
        ASSERT_NE(chat->player(id), nullptr);
        ASSERT_NE(child(*m, "nick"), nullptr);
        EXPECT_EQ(*child(*m, "nick")->inner_text(), chat->player(id)->nickname);
        ASSERT_NE(child(*m, "delay"), nullptr);
        const std::string stamp(child(*m, "delay")->attribute_or_empty("stamp"));
        // The form YYYY-MM-DDThh:mm:ssZ has 20 characters. With its fixed width and largest unit
        // first, text order is time order, so the comparisons below work on plain strings.
        EXPECT_EQ(stamp.size(), 20u);
        EXPECT_EQ(stamp.back(), 'Z');
        EXPECT_GE(stamp, previous) << "oldest first";
        EXPECT_LE(stamp, engine::xmpp_stamp(velmora2::native::clock().now())) << "said before the join";
        previous = stamp;
    }
    ASSERT_FALSE(k->heard.empty());
    EXPECT_EQ(k->heard.back().name, "presence") << "its own presence ends the join";

    k->heard.clear();
    run(chat->rules().room_every_seconds * 10);
    const auto live = of_type(*k, "groupchat");
    EXPECT_FALSE(live.empty());
    for (const auto* m : live) EXPECT_EQ(child(*m, "delay"), nullptr) << "live talk has no delay";

    // The message and the leaving presence go out before the same frame, so the echo must come
    // first and the leaving second. Handling them the other way round would lose the player's last
    // words.
    k->c->send(stanza::element("message", {{"to", room}, {"type", "groupchat"}, {"ns", "jabber:client"}},
                               {stanza::element("body", {}, {stanza::text_node("mine")})}));
    k->c->send(stanza::element("presence", {{"to", room + "/17"}, {"type", "unavailable"}}));
    // Clearing after the sends loses nothing, since the answers arrive only with the next frame.
    k->heard.clear();
    frame();
    ASSERT_EQ(k->heard.size(), 2u);
    EXPECT_EQ(k->heard[0].attribute_or_empty("from"), room + "/17") << "the room echoes the player's own message";
    EXPECT_EQ(*k->heard[0].children[0].inner_text(), "mine");
    EXPECT_EQ(k->heard[1].attribute_or_empty("type"), "unavailable");
    k->heard.clear();
    run(chat->rules().room_every_seconds * 10);
    EXPECT_TRUE(of_type(*k, "groupchat").empty()) << "nothing after leaving";
}

TEST_F(simulated_chat_test, the_worlds_players_write_and_answer) {
    auto k = log_in();
    frame();
    // One private message falls in each window of this length. The run may begin in the middle of
    // a window, but three lengths still cover two whole ones, hence at least two messages.
    run(chat->rules().private_every_seconds * 3);
    auto written = of_type(*k, "chat");
    ASSERT_GE(written.size(), 2u);
    for (const auto* m : written) {
        const std::string from(m->attribute_or_empty("from"));
        EXPECT_NE(from.find("@chat.velmora/"), std::string::npos) << from;
        const stanza* profile = child(*m, "profile");
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->attribute_or_empty("xmlns"), "vq2:profile_data");
        // The digits before the @ are the writer's id, which leads to the player whose nickname
        // and level the profile must repeat.
        const auto id = std::stoll(from.substr(0, from.find('@')));
        ASSERT_NE(chat->player(id), nullptr);
        EXPECT_EQ(profile->attribute_or_empty("nickname"), chat->player(id)->nickname);
        EXPECT_EQ(profile->attribute_or_empty("level"), std::to_string(chat->player(id)->level));
        EXPECT_EQ(m->attribute_or_empty("to"), "17@chat.velmora");
    }

    const auto& someone = chat->rules().players.front();
    k->heard.clear();
    k->c->send(stanza::element("message", {{"to", std::to_string(someone.id) + "@chat.velmora"}, {"type", "chat"}},
                               {stanza::element("body", {}, {stanza::text_node("deal?")})}));
    // 999 is not one of the players, so an error from that address comes back on the next frame.
    // The real player's reply takes longer, up to answer_after_max seconds; the run below adds one
    // second to that.
    k->c->send(stanza::element("message", {{"to", "999@chat.velmora"}, {"type", "chat"}},
                               {stanza::element("body", {}, {stanza::text_node("anyone?")})}));
    frame();
    ASSERT_EQ(of_type(*k, "error").size(), 1u);
    EXPECT_EQ(of_type(*k, "error")[0]->attribute_or_empty("from"), "999@chat.velmora");
    run(chat->rules().answer_after_max + 1);
    bool answered = false;
    // The sender is matched with the @ included, as id 41 would otherwise also match 4101.
    for (const auto* m : of_type(*k, "chat"))
        if (m->attribute_or_empty("from").starts_with(std::to_string(someone.id) + "@")) {
            const auto& answers = chat->rules().answers;
            answered = std::find(answers.begin(), answers.end(), *child(*m, "body")->inner_text()) != answers.end();
        }
    EXPECT_TRUE(answered);
}

TEST_F(simulated_chat_test, the_same_time_brings_the_same_words_and_a_jump_brings_few) {
    // Created without a password while the fixture's chat has one, so the talk must not depend on
    // it either.
    auto other = simulated_chat::create(velmora2::native::default_data_dir(), std::nullopt);
    const auto a = chat->room_lines_between(start_time, start_time + 3600, 1000);
    const auto b = other->room_lines_between(start_time, start_time + 3600, 1000);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].time, b[i].time);
        EXPECT_EQ(a[i].text, b[i].text);
        // Ids are compared, not pointers, because each server holds its own list of players.
        EXPECT_EQ(a[i].speaker->id, b[i].speaker->id);
        // A line at the very start of the span is left out, so a call that begins where the last
        // one ended does not repeat it.
        EXPECT_GT(a[i].time, start_time);
        if (i) {
            EXPECT_GT(a[i].time, a[i - 1].time);
        }
    }
    const double every = chat->rules().private_every_seconds;
    EXPECT_EQ(chat->private_lines_between(0, 100 * every, 1000).size(), 100u) << "one private message a window";

    auto k = log_in();
    frame();
    // One jump of a whole day before a single frame. At one message a minute, catching up in full
    // would bring 1440 of them; at most two may arrive.
    velmora2::native::clock().advance(86400);
    frame();
    EXPECT_LE(of_type(*k, "chat").size(), 2u) << "a day's jump brings a couple, not a flood";
}

TEST_F(simulated_chat_test, a_bad_rules_file_leaves_a_quiet_chat_that_still_logs_in) {
    std::string error;
    // The id is text where a number is needed. The error counts players from 1, and the rules come
    // back without any players.
    auto rules = velmora2::native::parse_chat_rules(engine::read_json(R"({"players": [{"id": "x"}]})").value, error);
    EXPECT_NE(error.find("player 1"), std::string::npos) << error;
    EXPECT_TRUE(rules.players.empty());
    velmora_test::temp_dir empty;
    // The folder is empty, so chat.json cannot be read. That logs one error, and the chat is still
    // created.
    auto quiet = simulated_chat::create(empty.path(), std::nullopt);
    ASSERT_EQ(log_texts(engine::log_level::error).size(), 1u);
    EXPECT_NE(log_texts(engine::log_level::error)[0].find("chat.json"), std::string::npos);
    // log_in opens its connections on this member, so the quiet chat has to take its place first.
    chat = quiet;
    // This chat was created without a password, so it accepts whichever one the client gives.
    auto k = log_in("17@chat.velmora", "anything");
    frame();
    EXPECT_EQ(k->events, (std::vector<std::string>{"started", "auth true"}));
    // Ten minutes in 1200 frames: with no players there is nobody to write.
    run(600);
    EXPECT_TRUE(k->heard.empty());
}

}  // namespace
