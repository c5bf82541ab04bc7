// Quests on the main screen's map: pins from the availability time, the carousel opened by a
// tap, a collected reward completed on the server and dropped with the boost bonuses, and the
// one expiry of an activated timed quest (a quiet completion, or the failed notice and then the
// completion), also when a newer failed notice replaces a waiting one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/quest_failed_view.hpp"
#include "game/scripts/ui/quests_view.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;

// The brace lists in the tests follow this field order: {2, 4, 15, 0, 30} is 4 of commodity 2, 15
// respect, no gold and 30 cash.
struct reward {
    int commodity_id = 0;
    std::int64_t amount = 0, rp = 0, gold = 0, cash = 0;
};

// The times are absolute server times. By default the quest is activated and without progress,
// which means a quiet expiry; `progress` set to true leads to the failed notice instead.
velmora2::quest_record quest(std::string id, double from, double expires, bool activated = true, bool progress = false,
                             reward r = {}) {
    velmora2::quest_record q;
    q.id = std::move(id);
    q.class_name = "TimedQuest";
    q.available_from = from;
    q.expires_at = expires;
    q.activated = activated;
    q.progress_started = progress;
    q.character = "Hipster";
    q.location = {52.52, 13.40};
    q.reward = {r.commodity_id, r.amount, r.rp, r.gold, r.cash};
    return q;
}

class main_view_quests_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        log_in_player(3, 40);
        server_state([](velmora2::player_state& s) { s.respect_points = 0; });
    }
    // Replaces the player's whole quest list, so a quest left out of a new offer is no longer in
    // the state. The list is moved out inside the lambda, which therefore has to run just once.
    static void offer(std::vector<velmora2::quest_record> quests) {
        server_state([&](velmora2::player_state& s) { s.quests = std::move(quests); });
    }
    // The server clock at `t`, and one frame.
    static void at(double t) {
        // Setting the clock fires nothing by itself; the timed routines run in the frame that
        // follows.
        velmora2::native::clock().set(t);
        frames(1);
    }
    static velmora2::player& me() { return *velmora2::Player_GetInstance(); }
    bool on_map(const std::string& id) const { return view->ui.dealers_overlay->has_quest(id); }
    template <class T>
    static std::shared_ptr<T> modal() {
        // Returns the first match in the list, or null when no such view is open, so callers check
        // it or rely on the view having just been opened.
        for (const auto& v : modal_views())
            if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
        return nullptr;
    }
    // Each drop reads as its hint and its text, such as "Cash +30", in the order the overlay lists
    // them.
    std::vector<std::string> drops() const {
        std::vector<std::string> out;
        for (const auto* l : view->ui.dealers_overlay->dropped_loot()) out.push_back(l->hint + " " + l->text);
        return out;
    }
    // The quest ids completed on the server so far, in order.
    std::vector<std::string> completed() const {
        // Picks requests by path alone, so a refused or unanswered completion counts too. A body
        // without the quest or its id gives "?", which makes the comparison fail readably instead
        // of dereferencing null.
        std::vector<std::string> out;
        for (const auto& r : server->requests()) {
            if (r.wire.path != proto::complete_quest_path) continue;
            const auto* q = r.body.child(proto::quest);
            const auto* id = q ? q->child(proto::id) : nullptr;
            out.push_back(id ? id->text_form() : "?");
        }
        return out;
    }
    static std::size_t count_opened(std::string_view kind) {
        std::size_t n = 0;
        // Adds 1 for each match. The record covers screens that have since been closed, so it can
        // prove that a notice was shown just once or not at all.
        for (const auto& s : velmora_test::opened_screens()) n += s == kind;
        return n;
    }
    // Each queued reply serves one completion, so it must be called before the step that sends
    // them, with enough replies for the test.
    void answer_completions(int n) {
        for (int i = 0; i < n; ++i) server->reply(std::string(proto::complete_quest_path));
    }
};

TEST_F(main_view_quests_test, a_pin_shows_from_the_availability_time_not_before) {
    build();
    // The start of availability is inclusive: "now" begins at exactly the current time and shows
    // at once, as "later" does at 100 seconds but not at 99.5.
    offer({quest("now", start_time, start_time + 500), quest("later", start_time + 100, start_time + 500)});
    EXPECT_TRUE(on_map("now"));
    EXPECT_FALSE(on_map("later"));
    at(start_time + 99.5);
    EXPECT_FALSE(on_map("later"));
    at(start_time + 100);
    EXPECT_TRUE(on_map("later"));
    // The quests the player has at `init` come up the same way.
    offer({quest("now", start_time, start_time + 500), quest("later", start_time + 100, start_time + 500),
           quest("next", start_time + 200, start_time + 500)});
    // The clock already stands at 100 seconds, so the new screen has to put up "now" and "later"
    // while being built and arm a timer only for "next".
    build();
    EXPECT_TRUE(on_map("now") && on_map("later"));
    EXPECT_FALSE(on_map("next"));
    at(start_time + 200);
    frames(1);  // one timed routine a frame: the first screen's timer for "next" ran first
    EXPECT_TRUE(on_map("next"));
}

TEST_F(main_view_quests_test, a_collected_reward_is_completed_on_the_server_and_dropped_with_the_boost_bonuses) {
    struct row {
        const char* name;
        reward r;
        const char* boost;  // none, or the boost running at a factor of `m`
        double m;
        std::vector<std::string> drops;
    };
    // The bonus drop shows the amount times the factor, not just the extra: 15 * 1.5 = 22.5 gives
    // "+22". For cash, 30 * 0.01 = 0.3 gives "+0", and that drop is still shown.
    const std::vector<row> rows{
        {"goods, respect and cash", {2, 4, 15, 0, 30}, nullptr, 0, {"Cash +30", "Pills +4", "Respect +15"}},
        {"respect under a respect boost of 1.5", {0, 0, 15, 0, 0}, "RespectBoostBonus", 1.5, {"Respect +15", "Bonus +22"}},
        {"cash under a boost that rounds the bonus to 0", {0, 0, 0, 0, 30}, "CashBoostBonus", 0.01, {"Cash +30", "Bonus +0"}},
        {"gold alone drops nothing", {0, 0, 0, 5, 0}, nullptr, 0, {}},
    };
    build();
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A new id for each row keeps a quest completed in an earlier row from being mistaken for
        // this one.
        const std::string id = "q" + std::to_string(++n);
        server_state([&](velmora2::player_state& s) {
            // Without this a boost from the row before would add a bonus to a row that expects
            // none.
            s.bonuses.clear();
            if (r.boost) s.bonuses.push_back({r.boost, {{"x", r.m, start_time - 10, start_time + 600}}, start_time - 10, start_time + 600});
            s.quests = {quest(id, start_time, start_time + 900, true, false, r.r)};
        });
        ASSERT_TRUE(on_map(id));
        // Taken before the reward so that the check after the loot is collected can show that the
        // drops credit nothing locally.
        const auto money = me().getMoney();
        view->ui.dealers_overlay->QuestSelected.notify(id);
        auto carousel = modal<ui::quests_view>();
        ASSERT_TRUE(carousel);
        EXPECT_EQ(carousel->current_quest()->getId(), id);
        answer_completions(1);
        carousel->collect_reward();
        // While the answer is outstanding the busy overlay is up and nothing has dropped; the loot
        // appears only once the server has accepted.
        EXPECT_EQ(ui::event_view::count(), 1u);
        EXPECT_TRUE(drops().empty());
        run_network();
        EXPECT_EQ(ui::event_view::count(), 0u);
        EXPECT_EQ(drops(), r.drops);
        // The reply carries no player data, so the quest has to leave the map and the player on
        // the client's own account.
        EXPECT_FALSE(on_map(id));
        EXPECT_FALSE(me().getQuest(id));
        EXPECT_EQ(completed().back(), id);
        view->ui.dealers_overlay->collectLoot();
        EXPECT_EQ(me().getMoney(), money);  // the drops only show what the server credits
        // Locks taken on the player along the way must be released by now, or they would carry
        // over into the next row.
        EXPECT_EQ(me().lock_count(), 0);
    }
    // Each row sends one completion, including the gold row, which drops nothing.
    EXPECT_EQ(completed().size(), rows.size());
}

TEST_F(main_view_quests_test, the_respect_drops_show_one_level_up_for_the_rise_the_server_credited) {
    build();
    server_state([](velmora2::player_state& s) {
        s.bonuses = {{"RespectBoostBonus", {{"x", 1.5, start_time - 10, start_time + 600}}, start_time - 10, start_time + 600}};
        s.quests = {quest("a", start_time, start_time + 900, true, false, {0, 0, 40, 0, 0})};
    });
    view->ui.dealers_overlay->QuestSelected.notify("a");
    // The server credits the respect: the player rises from level 3 to 4 with the answer.
    auto credited = player_node("p1", "Rook", 4, 40, 500, 40);
    // The answer's player node repeats the running respect boost, with the same factor and times
    // as the state set above, so that taking in the answer doesn't end the boost.
    credited.children.push_back(xml_node::element(
        std::string(proto::bonuses),
        {xml_node::element(std::string(proto::bonus),
                           {leaf(proto::bonus_type, "RespectBoostBonus"), leaf(proto::start_time, start_time - 10),
                            leaf(proto::end_time, start_time + 600),
                            xml_node::element(std::string(proto::modifiers),
                                              {xml_node::element(std::string(proto::modifier),
                                                                 {leaf(proto::modifier_name, "x"), leaf(proto::modifier_value, 1.5),
                                                                  leaf(proto::start_time, start_time - 10),
                                                                  leaf(proto::end_time, start_time + 600)})})})}));
    server->reply(std::string(proto::complete_quest_path), {credited});
    modal<ui::quests_view>()->collect_reward();
    run_network();
    // 40 * 1.5 = 60 for the bonus, again the boosted amount in full.
    EXPECT_EQ(drops(), (std::vector<std::string>{"Respect +40", "Bonus +60"}));
    EXPECT_EQ(nav->count("show_levelup"), 0u);  // shown as the drops are collected
    engine::sounds().clear_record();
    // Nothing calls `collectLoot` here; 90 frames are enough for the drops to be collected on
    // their own.
    frames(90);
    EXPECT_TRUE(drops().empty());
    EXPECT_EQ(nav->calls.back(), "show_levelup 4");
    // Two respect drops were collected, but the rise from 3 to 4 is shown once, with the level the
    // server sent.
    EXPECT_EQ(nav->count("show_levelup"), 1u);
    EXPECT_EQ(me().lock_count(), 0);
}

TEST_F(main_view_quests_test, cancel_no_quest_and_a_refusal_leave_the_quest_where_it_was) {
    build();
    // An id the player has no quest for gives a message and opens no carousel.
    view->ui.dealers_overlay->QuestSelected.notify("none");
    EXPECT_EQ(nav->messages, (std::vector<std::string>{"No active quests"}));
    EXPECT_FALSE(modal<ui::quests_view>());

    offer({quest("a", start_time, start_time + 900, true, false, {0, 0, 10, 0, 0}),
           quest("b", start_time, start_time + 900, true, false, {0, 0, 20, 0, 0})});
    // The second quest is picked, to show that the carousel opens at the tapped pin and not at the
    // first quest.
    view->ui.dealers_overlay->QuestSelected.notify("b");
    auto carousel = modal<ui::quests_view>();
    ASSERT_TRUE(carousel);
    EXPECT_EQ(carousel->current_quest()->getId(), "b");
    frames(30);  // the carousel appears
    // One page back from "b" reaches "a"; the frames after it let the paging finish before the
    // current quest is read.
    carousel->page(-1);
    frames(30);
    EXPECT_EQ(carousel->current_quest()->getId(), "a");
    carousel->back();
    EXPECT_EQ(carousel->result(), ui::quests_view::RESULT_CANCEL);
    run_network();
    // Leaving the carousel with Back must not send a completion, even after paging through it.
    EXPECT_TRUE(completed().empty());

    view->ui.dealers_overlay->QuestSelected.notify("a");
    server->error(std::string(proto::complete_quest_path), proto::error_no_quest, "no open quest a");
    modal<ui::quests_view>()->collect_reward();
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_TRUE(drops().empty());
    // The quest is removed only on a successful answer, so after the refusal both its pin and the
    // player's entry are still there.
    EXPECT_TRUE(on_map("a"));
    EXPECT_TRUE(me().getQuest("a"));
}

TEST_F(main_view_quests_test, an_expired_quest_without_progress_goes_quietly_under_the_busy_overlay) {
    build();
    offer({quest("a", start_time, start_time + 300)});
    answer_completions(1);
    at(start_time + 299);
    EXPECT_TRUE(on_map("a"));
    // The expiry is inclusive: at 299 seconds the pin is still up, at exactly 300 it goes.
    at(start_time + 300);
    EXPECT_FALSE(on_map("a"));
    EXPECT_FALSE(me().getQuest("a"));
    // The pin and the quest are gone before the server has answered; only the overlay stays until
    // then.
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(completed(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(count_opened("ui.quest_failed_view"), 0u);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(main_view_quests_test, an_expired_quest_with_progress_shows_the_failed_notice_then_completes) {
    build();
    // The last argument marks progress as started, the one difference from the quiet expiry above.
    offer({quest("a", start_time, start_time + 300, true, true)});
    at(start_time + 300);
    EXPECT_FALSE(on_map("a"));
    frames(1);  // the game event starts
    auto notice = modal<ui::quest_failed_view>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->quest->getId(), "a");
    // The completion isn't sent while the notice is open; closing it sends the request.
    EXPECT_TRUE(completed().empty());
    answer_completions(1);
    notice->back();
    EXPECT_EQ(ui::event_view::count(), 1u);
    // The game event outlasts its notice: it stays current until the completion is answered, which
    // holds back the next event in the queue.
    EXPECT_TRUE(velmora2::game_events().current_event());
    run_network();
    EXPECT_EQ(completed(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_FALSE(velmora2::game_events().current_event());
    EXPECT_EQ(me().lock_count(), 0);
}

TEST_F(main_view_quests_test, an_activated_quest_present_at_login_expires_once) {
    offer({quest("a", start_time, start_time + 300)});
    build();
    ASSERT_TRUE(on_map("a"));
    // Its activation heard again arms nothing more.
    view->quests().on_quest_activated(me().getQuest("a"));
    // The quest was already taken up when the screen was built, so hearing of it again must not
    // arm a second timer.
    view->quests().on_quest_added(me().getQuest("a"));
    // Two replies for one expected completion: a second request would be answered as well and show
    // up in `completed()` instead of failing for lack of a reply.
    answer_completions(2);
    at(start_time + 300);
    // Timed routines run one a frame, so the extra frames give a wrongly armed second timer its
    // chance to fire.
    frames(5);
    run_network();
    EXPECT_EQ(completed(), (std::vector<std::string>{"a"}));

    // A quest collected before its expiry is left alone by its timer.
    offer({quest("b", start_time + 300, start_time + 600)});
    answer_completions(1);
    // Holds the quest object beyond its removal from the player, so its state can still be read
    // after the reward is collected.
    auto b = me().getQuest("b");
    at(start_time + 300);
    view->ui.dealers_overlay->QuestSelected.notify("b");
    modal<ui::quests_view>()->collect_reward();
    run_network();
    // The answer carried no player, so the quest object has not heard of its completion yet.
    EXPECT_FALSE(b->isCompleted());
    // The timer of "b" comes due here. It can't rely on `isCompleted()`, which is still false, and
    // yet must not complete the quest a second time.
    at(start_time + 600);
    frames(5);
    run_network();
    EXPECT_EQ(completed(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(count_opened("ui.quest_failed_view"), 0u);
}

TEST_F(main_view_quests_test, a_quest_that_expired_while_the_player_was_away_shows_one_notice_at_login) {
    // The quest ended 60 seconds before the login, so it gets no pin, and its expiry is handled
    // right after the screen is built.
    offer({quest("a", start_time - 900, start_time - 60, true, true)});
    build();
    frames(3);
    EXPECT_FALSE(on_map("a"));
    EXPECT_FALSE(me().getQuest("a"));
    auto notice = modal<ui::quest_failed_view>();
    ASSERT_TRUE(notice);
    answer_completions(1);
    notice->back();
    run_network();
    // Frames after the answer would bring up a second notice or completion if the expiry had been
    // armed twice.
    frames(5);
    EXPECT_EQ(completed(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(count_opened("ui.quest_failed_view"), 1u);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(main_view_quests_test, a_failed_notice_replaced_while_waiting_still_completes_its_quest) {
    build();
    // A notice of higher priority holds the game event queue.
    auto blocker = velmora2::game_events().build("BLOCKER", 90, [](const velmora2::game_event_ptr&) { return true; });
    velmora2::game_events().queue(blocker);
    frames(1);
    // The blocker stays current until `finalize` is called on it below, so the failed notices can
    // only wait behind it.
    ASSERT_EQ(velmora2::game_events().current_event(), blocker);

    // Both have progress, so both want a notice; expiring 100 seconds apart, the notice of "a" is
    // already waiting when that of "b" arrives.
    offer({quest("a", start_time, start_time + 300, true, true), quest("b", start_time, start_time + 400, true, true)});
    answer_completions(2);
    at(start_time + 300);
    EXPECT_FALSE(on_map("a"));
    EXPECT_TRUE(completed().empty());  // its notice waits
    // The notice of "b" takes the place of the waiting one. The player will never see or close the
    // notice of "a", so its completion must be sent now or it would be lost.
    at(start_time + 400);
    EXPECT_FALSE(on_map("b"));
    run_network();
    EXPECT_EQ(completed(), (std::vector<std::string>{"a"}));  // replaced: completed at once

    // Frees the queue; within the next two frames the blocker gives way and the remaining notice
    // opens.
    blocker->finalize();
    frames(2);
    auto notice = modal<ui::quest_failed_view>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->quest->getId(), "b");
    notice->back();
    run_network();
    EXPECT_EQ(completed(), (std::vector<std::string>{"a", "b"}));
    // Only the notice of "b" was opened, though both quests were completed, each once and in the
    // order they expired.
    EXPECT_EQ(count_opened("ui.quest_failed_view"), 1u);
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_FALSE(velmora2::game_events().current_event());
}

}  // namespace
