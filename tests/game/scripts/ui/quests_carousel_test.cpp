// The quests carousel (ui/quests_view) against the scripted server: the quests on show and the
// page it opens on, the activation once at first show (a frame later, under the busy overlay),
// the appear animation, paging held back by running animations, skip (the missing-gold prompt
// when gold is short), give and collect with the busy overlay closed on every answer, the
// auto-close at the earliest counted expiry, the activation's error message, and work that
// arrives after the carousel ended.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/network/game_online_controller.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/quests_view.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/server_time.hpp"
#include "native/network/network.hpp"
#include "tests/game/scripts/ui/widgets/quests/quests_fixture.hpp"
#include "tests/support/recording_navigator.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using ui::quests_view;
using mode = ui::quest_mode;

// Opens carousels on a recording navigator and keeps what their finish handler reports. Three
// things move separately: frames() runs routines and animations, run_network() delivers answers,
// and the clock is set by hand. A test can therefore place an answer or an expiry at an exact
// point of the flow.
class quests_carousel_test : public velmora_test::quests_fixture {
protected:
    // Each finished carousel adds one entry to results and one to chosen, so the sizes also tell
    // how often a finish happened. An empty string in chosen means that no quest was selected. The
    // returned pointer is null when there is no quest to show.
    std::shared_ptr<quests_view> open(std::optional<std::string> id) {
        auto v = quests_view::show(*nav, std::move(id), [this](quests_view& view) {
            results.push_back(view.result());
            chosen.push_back(view.selected_quest ? view.selected_quest->getId() : "");
        });
        return v;
    }
    // The ids in page order. Positions here start at 0, while current_quest_index starts at 1.
    static std::vector<std::string> page_ids(const quests_view& v) {
        std::vector<std::string> out;
        for (const auto& p : v.quest_controllers) out.push_back(p->ptr->getId());
        return out;
    }
    // The requests to a path so far, as body lines.
    std::vector<std::string> sent(std::string_view path) const {
        std::vector<std::string> out;
        for (const auto& r : server->requests())
            if (r.wire.path == path) out.push_back(velmora_test::body_line(r.body));
        return out;
    }
    // Frames until the carousel's animations are over.
    static void settle(const quests_view& v) {
        // The limit of 200 rounds makes an animation that never ends fail in the checks that
        // follow, instead of hanging the test.
        for (int i = 0; i < 200 && !v.anim.empty(); ++i) frames();
    }
    // Returns the first open modal of type T, or null when there is none, so it serves both as a
    // lookup and as a check that a modal is gone.
    template <class T>
    static std::shared_ptr<T> modal() {
        for (const auto& v : modal_views())
            if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
        return nullptr;
    }
    // The scroll position as a share of the distance that can be scrolled: 0 on the first page, 1
    // on the last, 0.5 on the second of three. A single page has no overflow, and 0 is returned
    // rather than dividing by zero.
    static double relative_scroll(const quests_view& v) {
        const double reach = v.ui.scroll->overflow().x;
        return reach > 0 ? v.ui.scroll->scroll_position().x / reach : 0;
    }

    std::shared_ptr<velmora_test::recording_navigator> nav = std::make_shared<velmora_test::recording_navigator>();
    std::vector<std::optional<quests_view::result_code>> results;
    std::vector<std::string> chosen;
};

TEST_F(quests_carousel_test, it_pages_over_the_quests_on_show_opening_on_the_one_asked_for_or_the_first) {
    auto later = quest("later");
    // Becomes available 50 seconds after the test's starting time, so it is offered but takes up
    // no page between "a" and "b".
    later.available_from = start_time + 50;
    offer({quest("a"), later, quest("b"), quest("c")});
    struct row {
        std::optional<std::string> asked;
        std::size_t page;
    };
    // Pages count from 1, so "b" is page 2 of a, b, c. No id, the id of a quest not yet available
    // and an unknown id all lead to page 1.
    for (const auto& r : {row{"b", 2}, row{std::nullopt, 1}, row{"later", 1}, row{"unknown", 1}, row{"c", 3}}) {
        SCOPED_TRACE(r.asked.value_or("none"));
        auto v = open(r.asked);
        ASSERT_TRUE(v);
        EXPECT_EQ(page_ids(*v), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(v->current_quest_index, r.page);
        EXPECT_EQ(v->current_quest()->getId(), page_ids(*v)[r.page - 1]);
        // Page 2 of 3 stands at (2 - 1) / 2 = 0.5 and page 3 at 1. This is checked before
        // settle(), so the carousel has to open at its page and not scroll there.
        EXPECT_NEAR(relative_scroll(*v), (static_cast<double>(r.page) - 1) / 2, 1e-9);
        settle(*v);
        // The buttons stay hidden until the appear animation has run, hence the settle() just
        // before.
        EXPECT_EQ(v->ui.prev->hidden(), r.page == 1);
        EXPECT_EQ(v->ui.next->hidden(), r.page == 3);
        v->back();
    }
    EXPECT_EQ(results, (std::vector<std::optional<quests_view::result_code>>(5, quests_view::RESULT_CANCEL)));
    EXPECT_TRUE(sent(proto::activate_quest_path).empty()) << "all were activated";
    EXPECT_FALSE(has_modal_views());

    // Nothing on show: the message, and nothing finishes.
    offer({later});
    // With nothing to show there is no carousel and no call of the finish handler: results stays
    // at the five entries from the loop above.
    EXPECT_FALSE(open("later"));
    EXPECT_EQ(nav->messages, (std::vector<std::string>{"No active quests"}));
    EXPECT_EQ(results.size(), 5u);
    EXPECT_FALSE(has_modal_views());
    expect_no_errors();
}

TEST_F(quests_carousel_test, the_starting_quest_is_activated_a_frame_later_under_the_busy_overlay_and_then_appears) {
    // The false marks the quest as not yet activated. Elsewhere in these tests a further true
    // marks it as completed.
    offer({quest("a", {task(1, "SellCommoditiesTask", 2, 4)}, false)});
    auto v = open("a");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->ui.close->hidden() && v->ui.prev->hidden() && v->ui.next->hidden());
    EXPECT_FALSE(v->ui.root->enabled()) << "no touch reaches it before its routine";
    EXPECT_TRUE(sent(proto::activate_quest_path).empty());
    EXPECT_FALSE(v->expires_at) << "not activated when counted";

    auto activated = quest("a", {task(1, "SellCommoditiesTask", 2, 4)});
    activated.expires_at = start_time + 900;
    // The answer is laid ready before frames() lets the routine send its request, and it arrives
    // only with run_network(). That leaves room to look at the carousel while it waits.
    server->reply(std::string(proto::activate_quest_path), {player_xml(40, {activated})});
    frames();  // the routine runs
    EXPECT_TRUE(v->ui.root->enabled());
    EXPECT_EQ(ui::event_view::count(), 1u);
    EXPECT_TRUE(v->anim.empty()) << "the appear animation waits for the answer";
    run_network();
    EXPECT_EQ(sent(proto::activate_quest_path), (std::vector<std::string>{"request(questId=a)"}));
    EXPECT_EQ(ui::event_view::count(), 0u);
    // The expiry was empty at opening and is taken from the activated quest in the answer, not
    // from the one first offered.
    EXPECT_EQ(v->expires_at, std::optional<double>(start_time + 900));
    EXPECT_FALSE(v->anim.empty());
    settle(*v);
    // The intro with Continue, the buttons popped in; one page shows neither prev nor next.
    const auto& page = *v->current_page();
    EXPECT_FALSE(v->ui.close->hidden());
    EXPECT_DOUBLE_EQ(v->ui.close->scale().x, 1.0);
    EXPECT_TRUE(v->ui.prev->hidden() && v->ui.next->hidden());
    EXPECT_EQ(page.state, mode::MODE_FIRST_TIME_SHOW);
    EXPECT_FALSE(page.ui.continue_pane->hidden());
    EXPECT_FALSE(page.ui.continue_button->hidden());
    EXPECT_DOUBLE_EQ(relative_scroll(*v), 0);

    // Continue turns it to its task rows; no request.
    EXPECT_TRUE(tap(*page.ui.continue_button));
    settle(*v);
    EXPECT_EQ(page.state, mode::MODE_IN_PROGRESS);
    EXPECT_FALSE(page.ui.tasks->hidden());
    EXPECT_TRUE(page.ui.continue_pane->hidden());
    EXPECT_EQ(server->requests().size(), 2u);  // the login and the activation
    v->close();
    expect_no_errors();
}

TEST_F(quests_carousel_test, a_page_switch_waits_for_the_animations_and_activates_a_page_seen_first) {
    // "a" is completed and so shows Collect, which the switch has to hide first; "b" is not
    // activated, which makes the switch send a request.
    offer({quest("a", {}, true, true), quest("b", {task(1, "EarnCashTask", 0, 50)}, false)});
    auto v = open("a");
    ASSERT_FALSE(v->anim.empty());
    // The argument is a step forward or back, not a page number. A step asked for during an
    // animation is dropped and not kept: after settle() the buttons still match page 1.
    v->page(1);
    EXPECT_EQ(v->current_quest_index, 1u) << "the appear animation runs";
    settle(*v);
    EXPECT_FALSE(v->ui.next->hidden());
    EXPECT_TRUE(v->ui.prev->hidden());

    auto b = quest("b", {task(1, "EarnCashTask", 0, 50)});
    // Differs from the reward offered first, so that the 99 in the first slot proves the panel was
    // filled from the answer.
    b.reward = {0, 0, 99, 0, 0};
    auto a = quest("a", {}, true, true);
    server->reply(std::string(proto::activate_quest_path), {player_xml(40, {a, b})});
    ASSERT_TRUE(tap(*v->ui.next));
    v->page(1);  // held back: the switch runs
    const auto& first = *v->quest_controllers[0];
    // Hide collect (0.1 + 0.1 + 0.1 s), prepare page 2, then the scroll over 0.2 s.
    frames(7);
    EXPECT_DOUBLE_EQ(*first.ui.collect_pane->requested_height(), 0);
    frames(3);
    EXPECT_NEAR(relative_scroll(*v), 0.5, 1e-9);
    // Halfway through the scroll the index still names page 1; it changes once the scroll is
    // complete.
    EXPECT_EQ(v->current_quest_index, 1u);
    frames(2);
    EXPECT_DOUBLE_EQ(relative_scroll(*v), 1.0);
    EXPECT_EQ(v->current_quest_index, 2u);
    EXPECT_TRUE(v->ui.next->hidden());
    EXPECT_FALSE(v->ui.prev->hidden());
    // Page 2 had not been seen: activated now, the reward panel still showing page 1's.
    EXPECT_EQ(ui::event_view::count(), 1u);
    EXPECT_EQ(v->reward_controller->quest->getId(), "a");
    run_network();
    EXPECT_EQ(sent(proto::activate_quest_path), (std::vector<std::string>{"request(questId=b)"}));
    EXPECT_EQ(ui::event_view::count(), 0u);
    settle(*v);
    EXPECT_EQ(v->reward_controller->quest->getId(), "b");
    EXPECT_EQ(v->reward_controller->ui.slot_value[0]->text(), "99");
    EXPECT_EQ(v->current_page()->state, mode::MODE_FIRST_TIME_SHOW) << "its intro first";
    // "a" is completed and does not count, so this expiry is the one of "b", taken up when its
    // activation was answered.
    EXPECT_EQ(v->expires_at, std::optional<double>(start_time + 600));

    // Back and forth again: no second activation.
    v->page(-1);
    settle(*v);
    EXPECT_EQ(v->current_quest_index, 1u);
    // The switch away had hidden Collect, so coming back must show it again at full scale.
    EXPECT_FALSE(first.ui.collect->hidden());
    EXPECT_DOUBLE_EQ(first.ui.collect->scale().x, 1.0);
    v->page(1);
    settle(*v);
    EXPECT_EQ(v->current_quest_index, 2u);
    EXPECT_EQ(sent(proto::activate_quest_path).size(), 1u);
    v->page(1);  // no page 3
    EXPECT_TRUE(v->anim.empty());
    EXPECT_EQ(v->current_quest_index, 2u);
}

TEST_F(quests_carousel_test, continue_pressed_during_an_animation_waits_behind_it_while_a_switch_is_refused) {
    offer({quest("a", {task(1, "EarnCashTask", 0, 50)}), quest("b")});
    auto v = open("a");
    auto& page = *v->current_page();
    page.set_mode(mode::MODE_FIRST_TIME_SHOW);  // as a page seen first shows its intro
    frames(2);
    ASSERT_EQ(v->anim.size(), 1u);
    page.ui.continue_button->click();
    EXPECT_EQ(v->anim.size(), 2u) << "queued behind the appear animation";
    v->page(1);
    EXPECT_EQ(v->anim.size(), 2u) << "no switch while animations are queued";
    // Runs both queued animations. Continue takes effect in its turn, while the index stays at 1
    // because the refused switch was not remembered.
    settle(*v);
    EXPECT_EQ(page.state, mode::MODE_IN_PROGRESS);
    EXPECT_FALSE(page.ui.tasks->hidden());
    EXPECT_EQ(v->current_quest_index, 1u);
}

TEST_F(quests_carousel_test, skip_with_too_little_gold_closes_the_carousel_and_asks_for_the_difference) {
    // 3 gold against a price of 8, the last argument of task(), leaves 8 - 3 = 5 missing, the
    // amount the prompt has to name.
    server_state([](velmora2::player_state& s) { s.gold = 3; });
    offer({quest("a", {task(1, "SellCommoditiesTask", 2, 4, 0, false, 8)})});
    auto v = open("a");
    settle(*v);
    // Drops the sounds of the opening, so the list compared below holds only what the skip set
    // off.
    engine::sounds().clear_record();
    v->current_page()->task_controllers[0]->ui.skip->click();
    EXPECT_EQ(results, (std::vector<std::optional<quests_view::result_code>>{quests_view::RESULT_CANCEL}));
    EXPECT_FALSE(modal<quests_view>());
    auto prompt = modal<ui::not_enough_gold>();
    ASSERT_TRUE(prompt);
    EXPECT_DOUBLE_EQ(prompt->gold_missing, 5);
    std::vector<std::string> sounds;
    for (const auto& r : engine::sounds().played()) sounds.push_back(r.id);
    EXPECT_EQ(sounds, (std::vector<std::string>{"ui/UI_Click_01.wav", "ui/SFX_Cash_Out.wav", "ui/SFX_Notice.wav"}));
    // The shortage is noticed before anything is sent, so the server never sees a skip that the
    // player cannot pay for.
    EXPECT_TRUE(sent(proto::skip_quest_task_path).empty());
    prompt->back();
    EXPECT_FALSE(modal<quests_view>()) << "the carousel does not come back by itself";
}

TEST_F(quests_carousel_test, skip_and_give_close_the_busy_overlay_on_every_answer_and_a_finished_quest_turns_to_collect) {
    // The numbers after the class name and its first argument are the target, the amount achieved,
    // the completed flag and the price of skipping: bring 6 for 4 gold, and a sale with 1 of 4
    // achieved that costs 6.
    const auto bring = task(1, "BringCommoditiesTask", 1, 6, 0, false, 4);
    const auto sale = task(2, "SellCommoditiesTask", 2, 4, 1, false, 6);
    offer({quest("a", {bring, sale}), quest("b", {task(1, "BringCommoditiesTask", 1, 20)})});
    auto v = open("a");
    settle(*v);
    auto& page = *v->current_page();
    auto& bring_row = dynamic_cast<ui::task_bring_commodities_controller&>(*page.task_controllers[0]);
    // A row on the page that is not showing, held to see that a give on page "a" refreshes it too.
    auto& other_row = dynamic_cast<ui::task_bring_commodities_controller&>(*v->quest_controllers[1]->task_controllers[0]);
    // The row offers no more than its task needs: 6, although 10 units are in storage. The other
    // row needs 20, so after the give it is limited by the 4 units left.
    EXPECT_EQ(bring_row.amount, 6);

    // Refused, both: the overlay closes, the rows read the tasks as they are, the page stays.
    server->error(std::string(proto::update_quest_task_path), proto::error_not_enough_goods, "short");
    server->error(std::string(proto::skip_quest_task_path), proto::error_price_changed, "moved");
    ASSERT_TRUE(tap(*bring_row.bring_ui.give));
    // The count is 1 while a request is on its way and must return to 0 with the answer, be it a
    // refusal or a success. A missed close would leave the overlay lying over the carousel.
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    page.task_controllers[1]->ui.skip->click();
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_TRUE(v->anim.empty());
    EXPECT_EQ(page.state, mode::MODE_IN_PROGRESS);
    EXPECT_TRUE(modal<quests_view>());

    // Give: 6 of the 10 units go; every bring row of every page reads the storage again.
    auto given = bring;
    given.achieved = 6;
    given.completed = true;
    // The trailing 4 is the storage after the give, 10 - 6 units. Gold stays at 40, since giving
    // costs none.
    server->reply(std::string(proto::update_quest_task_path),
                  {player_xml(40, {quest("a", {given, sale}), quest("b", {task(1, "BringCommoditiesTask", 1, 20)})}, 4)});
    ASSERT_TRUE(tap(*bring_row.bring_ui.give));
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_FALSE(v->anim.empty()) << "the bar moves";
    EXPECT_FALSE(bring_row.ui.tick->hidden());
    EXPECT_EQ(other_row.amount, 4) << "refreshed from the storage";
    settle(*v);
    EXPECT_EQ(bring_row.bring_ui.progress->text(), "6/6");

    // Skip the sale for its price: the quest is done, the page turns to Collect.
    auto skipped = sale;
    skipped.completed = true;
    // The price of 6 takes the gold from 40 to 34. The quest comes back completed as a whole, and
    // that turns the page to Collect, not the single finished task.
    server->reply(std::string(proto::skip_quest_task_path),
                  {player_xml(34, {quest("a", {given, skipped}, true, true), quest("b", {task(1, "BringCommoditiesTask", 1, 20)})}, 4)});
    page.task_controllers[1]->ui.skip->click();
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    settle(*v);
    EXPECT_EQ(page.state, mode::MODE_COMPLETED);
    EXPECT_FALSE(page.ui.collect_pane->hidden());
    EXPECT_TRUE(page.ui.tasks->hidden());
    // Two equal requests on each path, the refused one and the accepted one: a refusal changes
    // neither the amount nor the price that is sent the next time.
    EXPECT_EQ(sent(proto::update_quest_task_path),
              (std::vector<std::string>(2, "request(questId=a,taskId=1,amount=6)")));
    EXPECT_EQ(sent(proto::skip_quest_task_path), (std::vector<std::string>(2, "request(questId=a,taskId=2,price=6)")));

    ASSERT_TRUE(tap(*page.ui.collect));
    EXPECT_EQ(results, (std::vector<std::optional<quests_view::result_code>>{quests_view::RESULT_COLLECT_REWARD}));
    // Collecting hands the quest to the caller through selected_quest, along with the result.
    EXPECT_EQ(chosen, (std::vector<std::string>{"a"}));
    EXPECT_FALSE(has_modal_views());
    EXPECT_TRUE(callbacks->calls.empty()) << "refusals are handled";
}

TEST_F(quests_carousel_test, the_earliest_counted_expiry_closes_the_carousel_whichever_page_shows) {
    auto plain = quest("plain");
    plain.class_name = "Quest";
    auto soon = quest("soon");
    soon.expires_at = start_time + 100;
    auto unseen = quest("unseen", {}, false);
    unseen.expires_at = start_time + 50;  // not activated when counted: no closing
    auto done = quest("done", {}, true, true);
    done.expires_at = start_time + 20;  // completed when counted: no closing
    offer({plain, soon, unseen, done});
    auto v = open("plain");
    // "done" at +20 and "unseen" at +50 would come earlier but do not count, so the earliest
    // expiry that does is that of "soon" at +100.
    EXPECT_EQ(v->expires_at, std::optional<double>(start_time + 100));
    settle(*v);
    // "soon" is completed meanwhile: its time was counted all the same.
    auto soon_done = soon;
    soon_done.completed = true;
    offer({plain, soon_done, unseen, done});
    // Just before the time nothing may happen; at exactly +100 the carousel must close, so the
    // expiry time itself already counts as expired.
    velmora2::native::clock().set(start_time + 99.9);
    frames();
    EXPECT_TRUE(results.empty());
    velmora2::native::clock().set(start_time + 100);
    frames();
    EXPECT_EQ(results, (std::vector<std::optional<quests_view::result_code>>{quests_view::RESULT_EXPIRED}));
    // An expiry selects no quest, which the handler notes as an empty string.
    EXPECT_EQ(chosen, (std::vector<std::string>{""}));
    EXPECT_FALSE(has_modal_views());
}

TEST_F(quests_carousel_test, a_failed_activation_closes_the_carousel_and_shows_the_error_left_unclaimed) {
    // "a" is already activated, so opening on it sends nothing and the one activation request
    // comes from the switch to "b".
    offer({quest("a"), quest("b", {}, false)});
    auto v = open("a");
    settle(*v);
    server->error(std::string(proto::activate_quest_path), 42, "nope");
    v->page(1);
    // The activation goes out only when the switch is over, so the animations have to finish
    // before the network is run.
    settle(*v);
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(sent(proto::activate_quest_path), (std::vector<std::string>{"request(questId=b)"}));
    EXPECT_EQ(results, (std::vector<std::optional<quests_view::result_code>>{quests_view::RESULT_CANCEL}));
    EXPECT_EQ(nav->messages, (std::vector<std::string>{"Unknown error\n Code:42\nDescription: nope"}));
    // The error reaches the general callback as well as the navigator's message. The refusals of
    // skip and give, by contrast, leave the callbacks empty.
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"critical_server_error(nope)"}));
}

TEST_F(quests_carousel_test, work_arriving_after_the_carousel_ended_leaves_it_alone) {
    // Back before the first-show routine: it sends nothing.
    offer({quest("a", {task(1, "SellCommoditiesTask", 2, 4, 0, false, 2)}, false)});
    auto v = open("a");
    v->back();
    // The routine would have run in the first of these frames, so a request it still sent would
    // show up below.
    frames(3);
    run_network();
    EXPECT_TRUE(sent(proto::activate_quest_path).empty());
    EXPECT_EQ(ui::event_view::count(), 0u);

    // A skip answered after an expiry closed the carousel: the overlay closes, nothing else.
    auto timed = quest("t", {task(1, "SellCommoditiesTask", 2, 4, 0, false, 2)});
    timed.expires_at = start_time + 30;
    offer({timed});
    v = open("t");
    settle(*v);
    // The row belongs to the carousel, which v keeps alive after it has finished, so the reference
    // can still be used after the expiry.
    auto& row = *v->current_page()->task_controllers[0];
    // The answer is lost on the way; the request waits to be sent again.
    server->connection_failure(std::string(proto::skip_quest_task_path));
    row.ui.skip->click();
    run_network(3);
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"network_state_error()"}));
    // A lost connection is not an answer: the request is still pending, and the overlay stays open
    // for it.
    EXPECT_EQ(ui::event_view::count(), 1u);
    velmora2::native::clock().set(start_time + 30);
    frames();
    EXPECT_EQ(results.back(), quests_view::RESULT_EXPIRED);
    // Noted before the late answer arrives. That answer brings the task back completed with a
    // price of 0, so a row that was still being refreshed would no longer match.
    const std::string price = row.ui.skip_price->text();
    const bool skip_shown = !row.ui.skip->hidden();
    server->reply(std::string(proto::skip_quest_task_path),
                  {player_xml(38, {quest("t", {task(1, "SellCommoditiesTask", 2, 4, 4, true, 0)}, true, true)})});
    // Sends the pending skip once more, and this time the prepared reply answers it.
    velmora2::native::network::repeat_last_request();
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_TRUE(v->anim.empty());
    EXPECT_EQ(row.ui.skip_price->text(), price) << "the finished carousel's rows stay as they were";
    EXPECT_EQ(!row.ui.skip->hidden(), skip_shown);
    // One entry from the first carousel's Back and one from the second's expiry; the late answer
    // must not finish anything again.
    EXPECT_EQ(results.size(), 2u);
}

}  // namespace
