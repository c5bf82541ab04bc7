// The messages tab: Contacted from the inbox store (newest first, unknown and blocked players
// left out), Friends through the Facebook graph and the server's friends ranking (the user and
// blocked players dropped, the Facebook row after them; the connect row without a login),
// Blocked from the blacklist, the contact rows' badge and time text, and live updates while each
// list is shown. Chat messages come from the recording chat server, rankings from the scripted
// game server, Facebook from the headless service.

#include "game/scripts/ui/widgets/inbox_messages_tab.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "game/scripts/social/social_ids.hpp"
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"
#include "tests/game/scripts/ui/inbox_fixture.hpp"
#include "tests/support/leaderboards.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using tab_type = ui::widgets::inbox_messages_tab;
using velmora_test::ranked_row;

class inbox_messages_tab_test : public velmora_test::inbox_fixture {
protected:
    void SetUp() override {
        inbox_fixture::SetUp();
        // The game session is logged in on top of the chat set up by the base fixture, since the
        // friends ranking is asked from the game server.
        native_session::log_in(login_reply(player_id));
    }

    std::shared_ptr<tab_type> open() {
        // The tab is kept in the member because show(), items() and row() all work on it; open()
        // has to be called before any of them.
        tab = tab_type::create(parent);
        return tab;
    }
    static void press(engine::button& b) { b.click(); }
    // A category's value is also the index of its button, so the order of the buttons and of the
    // constants must stay the same.
    void show(int category) { press(*tab->ui.buttons[static_cast<std::size_t>(category)]); }

    static void connect_facebook() {
        velmora2::social_ids().login(velmora2::facebook_network, {});
        answer_facebook_login();
    }
    // Kept apart from connect_facebook() so that a test can start the login with the row's own
    // button and then give the answer here.
    static void answer_facebook_login() {
        auto& fb = engine::facebook();
        fb.report_login_state(1, "TOKEN", std::nullopt);
        engine::graph_reply me;
        me.data = util::table{{"id", "777"}};
        fb.answer_graph(fb.graph_requests().size() - 1, me);
    }
    static std::optional<std::size_t> friends_graph_request() {
        const auto& all = engine::facebook().graph_requests();
        // Searches from the newest request back. The index is lowered in the condition itself, so
        // the unsigned counter ends at 0 without wrapping, even for an empty list.
        for (std::size_t i = all.size(); i-- > 0;)
            if (all[i].path == "me/friends") return i;
        return std::nullopt;
    }
    static void answer_friends_graph(const std::vector<std::string>& ids) {
        engine::graph_reply reply;
        reply.data = util::value::make_table();
        auto& list = reply.data["data"];
        list = util::value::make_table();
        std::int64_t n = 0;
        // The list is numbered from 1: the ids "fb88" and "fb41" become data[1].id and data[2].id.
        for (const auto& id : ids) list[++n] = util::table{{"id", id}};
        // The request is looked up without a check, so Friends must have been opened with a login
        // before this is called.
        engine::facebook().answer_graph(*friends_graph_request(), reply);
    }
    void friends_are(const std::vector<ranked_row>& rows) {
        // The reply is scripted before the request is made; it reaches the tab when run_network()
        // is called.
        native_session::server->reply(std::string(proto::friends_path), velmora_test::friends_reply(rows, player_id));
    }
    std::size_t friends_requests() const {
        std::size_t n = 0;
        for (const auto& r : native_session::server->requests()) n += r.wire.path == proto::friends_path;
        return n;
    }
    // The list's items: rows by player id, the other items by name.
    std::vector<std::string> items() const {
        std::vector<std::string> out;
        for (const auto& item : tab->ui.messages_layout->items()) {
            if (!item.widget) continue;
            // The widget's own name is the default. It gives way to the player id when the widget
            // is the root of one of the tab's contact rows, so the result shows rows and other
            // items in one order.
            std::string name = item.widget->id();
            for (const auto& [id, row] : tab->ui.messages)
                if (row->ui.root == item.widget) name = std::to_string(id);
            out.push_back(name);
        }
        return out;
    }
    // Throws for a player who is not listed, which ends the test instead of creating an empty row.
    const ui::widgets::recent_contact_button& row(std::int64_t id) const { return *tab->ui.messages.at(id); }

    std::shared_ptr<tab_type> tab;
};

TEST_F(inbox_messages_tab_test, contacted_lists_known_unblocked_contacts_newest_first_with_badge_and_time) {
    receive(63, "old one", std::string("2023-12-30T09:00:00Z"));
    receive(41, "an hour", std::string("2024-01-01T10:30:00Z"));
    receive(41, "two hours later?", std::string("2024-01-01T10:30:00Z"));
    receive(70, "blocked one");
    receive(52, "just now");
    // Player 70 is blocked after the message has been stored, so the list has to filter when it is
    // built and not only when messages come in.
    velmora2::inbox::add_to_blacklist(70);
    // Reading 52's message clears its badge but keeps the contact on top: the order follows the
    // time, not the unread state.
    velmora2::inbox::mark_as_read(52);
    open();
    EXPECT_EQ(tab->active_category, tab_type::CATEGORY_CONTACTED);
    EXPECT_EQ(tab->listed(), (std::vector<std::int64_t>{52, 41, 63}));
    struct expected_row {
        std::int64_t id;
        std::string message, when;
        bool badge;
        int count;
    };
    // Player 41 has two unread messages with the same time stamp, so the count is 2 and the one
    // received last is the one shown.
    for (const auto& e : {expected_row{52, "just now", "moments ago", false, 0}, expected_row{41, "two hours later?", "1h ago", true, 2}}) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(row(e.id).ui.short_message->text(), e.message);
        EXPECT_EQ(row(e.id).ui.when->text(), e.when);
        EXPECT_EQ(!row(e.id).ui.message_counter->hidden(), e.badge);
        if (e.badge) {
            // The count is compared just for a visible badge; a hidden one counts as no badge
            // whatever number it holds.
            EXPECT_EQ(row(e.id).ui.message_counter->count(), e.count);
        }
    }
    EXPECT_EQ(row(63).ui.when->text().find("ago"), std::string::npos) << "two days back shows the date";
    EXPECT_EQ(row(41).ui.nickname->text(), velmora2::ProfileDatabase().get("41")->getNickname());
    EXPECT_EQ(row(41).ui.status->texture(), "ui/messaging/ico_offline_inbox:filtered");
    EXPECT_EQ(count(*tab->root(), "facebook_row_item"), 0u) << "no Facebook row in Contacted";

    press(*row(41).ui.root);
    ASSERT_EQ(parent->pushed.size(), 1u);
    EXPECT_TRUE(parent->pushed[0].hide_nav_bar);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::widgets::inbox_private_chat>(parent->pushed[0].menu));
}

TEST_F(inbox_messages_tab_test, blocked_lists_the_blacklist_without_messages) {
    receive(70, "hi");
    receive(71, "hey");
    known(72, "Silent");
    // Three kinds of blocked player: 70 has written, 72 has a profile but no messages, and 99 is
    // unknown to the database. Player 71 has written but is not blocked, so it must not turn up.
    for (std::int64_t id : {70, 72, 99}) velmora2::inbox::add_to_blacklist(id);
    open();
    show(tab_type::CATEGORY_BLOCKED);
    auto ids = tab->listed();
    // Sorted because the check is about who is listed, not about the order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{70, 72})) << "a player the database does not know is left out";
    // Player 70 did write "hi", so the empty text shows that this category leaves the message out
    // on purpose.
    EXPECT_TRUE(row(70).ui.short_message->text().empty());
    EXPECT_TRUE(row(70).ui.message_counter->hidden());
    EXPECT_EQ(tab->ui.buttons[2]->texture(), tab_type::active_button_texture);
    EXPECT_EQ(tab->ui.buttons[0]->texture(), tab_type::inactive_button_texture);
}

TEST_F(inbox_messages_tab_test, friends_without_facebook_show_the_connect_row_and_a_connect_loads_them) {
    open();
    show(tab_type::CATEGORY_FRIENDS);
    EXPECT_EQ(items(), (std::vector<std::string>{"facebook_row_item"}));
    ASSERT_TRUE(tab->ui.facebook);
    EXPECT_FALSE(tab->ui.facebook->invites);
    EXPECT_FALSE(friends_graph_request());

    press(*tab->ui.facebook->button);
    // The click started the login and this answers it. The list then loads by itself, without
    // Friends being chosen again.
    answer_facebook_login();
    EXPECT_EQ(items(), (std::vector<std::string>{"loading"})) << "connected: the list loads";
    // The ranking holds four players. 17 is the user and 70 is blocked by the time the answer
    // comes, which leaves 88 and 41 in the ranking's order with the invite row after them.
    friends_are({{"88", 1, 90}, {"17", 2, 50}, {"70", 3, 40}, {"41", 4, 10}});
    receive(41, "friend's message");
    velmora2::inbox::add_to_blacklist(70);
    answer_friends_graph({"fb88", "fb41", "fb70"});
    run_network();
    EXPECT_EQ(items(), (std::vector<std::string>{"88", "41", "facebook_row_item"})) << "the user and the blocked dropped";
    ASSERT_TRUE(tab->ui.facebook);
    EXPECT_TRUE(tab->ui.facebook->invites);
    EXPECT_TRUE(row(88).ui.short_message->text().empty()) << "no conversation, no message";
    EXPECT_TRUE(row(88).ui.when->text().empty());
    EXPECT_EQ(row(41).ui.short_message->text(), "friend's message");

    show(tab_type::CATEGORY_CONTACTED);
    // Coming back builds the rows from the friends already kept, so the request count stays at 1.
    show(tab_type::CATEGORY_FRIENDS);
    EXPECT_EQ(items(), (std::vector<std::string>{"88", "41", "facebook_row_item"}));
    EXPECT_EQ(friends_requests(), 1u) << "kept for the tab's life";
}

TEST_F(inbox_messages_tab_test, a_friends_reply_for_another_list_or_a_closed_tab_is_dropped_and_an_empty_one_loads_again) {
    connect_facebook();
    open();
    show(tab_type::CATEGORY_FRIENDS);
    friends_are({{"88", 1, 90}});
    answer_friends_graph({"fb88"});
    // The category changes between the graph's answer and the server's, so the ranking arrives
    // while Blocked is shown. It must neither appear there nor be kept for later.
    show(tab_type::CATEGORY_BLOCKED);
    run_network();
    EXPECT_TRUE(tab->friends.empty());
    EXPECT_TRUE(items().empty());

    // Nothing was kept from the dropped reply, so this visit loads again and makes the second
    // request.
    show(tab_type::CATEGORY_FRIENDS);
    friends_are({});
    answer_friends_graph({});
    run_network();
    EXPECT_EQ(items(), (std::vector<std::string>{"facebook_row_item"})) << "no friends: the invite row alone";
    EXPECT_EQ(friends_requests(), 2u) << "with count 0 too";

    // An empty result does not count as loaded either: the return to Friends asks a third time.
    show(tab_type::CATEGORY_CONTACTED);
    show(tab_type::CATEGORY_FRIENDS);
    friends_are({{"88", 1, 90}});
    answer_friends_graph({"fb88"});
    // Closed while the third request is on its way. The reply finds a closed tab, so the list
    // stays at "loading".
    tab->on_close();
    run_network();
    EXPECT_EQ(items(), (std::vector<std::string>{"loading"}));
    EXPECT_EQ(friends_requests(), 3u);
}

TEST_F(inbox_messages_tab_test, live_updates_move_contacted_rows_update_friends_in_place_and_leave_blocked_alone) {
    connect_facebook();
    receive(41, "first", std::string("2024-01-01T09:00:00Z"));
    receive(63, "second", std::string("2024-01-01T10:00:00Z"));
    known(88, "Pal");
    open();
    EXPECT_EQ(tab->listed(), (std::vector<std::int64_t>{63, 41}));

    engine::device_clock().advance(30);
    // Player 41 moves from below 63 to the top. The badge counts 2 because the message received
    // before the tab opened is still unread.
    receive(41, "back on top");
    EXPECT_EQ(tab->listed(), (std::vector<std::int64_t>{41, 63}));
    EXPECT_EQ(row(41).ui.short_message->text(), "back on top");
    EXPECT_EQ(row(41).ui.when->text(), "moments ago");
    EXPECT_EQ(row(41).ui.message_counter->count(), 2);
    receive(90, "a newcomer");
    EXPECT_EQ(tab->listed(), (std::vector<std::int64_t>{90, 41, 63})) << "a new known player on top";

    show(tab_type::CATEGORY_FRIENDS);
    friends_are({{"88", 1, 90}, {"41", 2, 10}});
    answer_friends_graph({"fb88", "fb41"});
    run_network();
    ASSERT_EQ(tab->listed(), (std::vector<std::int64_t>{88, 41}));
    // In Friends a message changes the row's text where it stands, and the message from 63, who is
    // not in the ranking, adds no row.
    receive(41, "to a friend");
    receive(63, "not a friend");
    EXPECT_EQ(tab->listed(), (std::vector<std::int64_t>{88, 41})) << "rows stay in the ranking's order; no one added";
    EXPECT_EQ(row(41).ui.short_message->text(), "to a friend");
    EXPECT_EQ(items().back(), "facebook_row_item");

    velmora2::inbox::add_to_blacklist(70);
    receive(70, "blocked talks");
    // Blocked leaves out players the database does not know, so 70 is given a profile before that
    // category is shown.
    known(70, "Blocked");
    show(tab_type::CATEGORY_BLOCKED);
    receive(63, "while blocked shows");
    receive(41, "again");
    EXPECT_EQ(tab->listed(), (std::vector<std::int64_t>{70})) << "no one is listed as blocked who is not";
}

}  // namespace
