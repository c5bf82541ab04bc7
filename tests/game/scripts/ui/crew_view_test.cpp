// The crew screen against the simulated game server: hiring and boosting each skill with
// enough and too little cash or gold, failing requests, a delivery from the hire to the new
// crew member notice and into the crew, the tabs and badges, the rebuilt delivery queue and
// the crew locked notice.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/facebook/facebook_service.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/crew_locked.hpp"
#include "game/scripts/ui/crew_member_confirmation.hpp"
#include "game/scripts/ui/crew_view.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/velmora2/equipment_view_state.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/server_time.hpp"
#include "native/network/crew_upgrades.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/game/scripts/ui/simulated_world_fixture.hpp"

namespace velmora_test {
namespace {

using ui::upgrade_widget;
namespace proto = velmora2::native::protocol;

// One row per skill tab, shared by the tests that repeat the same steps for each skill. The tab is
// counted from 1 while `crew->skills` is indexed from 0, so tests subtract 1 before clicking;
// level_id is used directly as the key into `crew->rows`.
struct kind_case {
    int tab;           // 1 COURIERS, 2 ITEM, 3 WALLET
    int skill_id;
    int level_id;      // the first level the player can hire
    std::int64_t cost;
};
// The costs are the border between success and refusal: a world started with 800 cash can just
// hire COURIERS 2, and one started with 799 gets the cash prompt. If the level prices in the game
// data change, these numbers must change with them.
const kind_case kinds[] = {{1, 1, 2, 800}, {2, 2, 2, 1500}, {3, 3, 2, 1000}};

// Hands every request on to another server and keeps their paths, in order.
class path_recorder : public velmora2::native::server {
public:
    explicit path_recorder(std::shared_ptr<velmora2::native::server> to) : to_(std::move(to)) {}
    // The path has to be copied before the request is forwarded, because `r` is moved into the
    // wrapped server and must not be read afterwards. The reply goes straight from that server to
    // the caller, so recording changes neither results nor order.
    void submit(velmora2::native::wire_request r, deliver_fn deliver) override {
        paths.push_back(r.path);
        to_->submit(std::move(r), std::move(deliver));
    }
    // Counts exact path matches, so a request sent twice by mistake shows up as 2 instead of
    // passing as merely sent.
    std::size_t count(std::string_view path) const { return static_cast<std::size_t>(std::count(paths.begin(), paths.end(), path)); }
    std::vector<std::string> paths;

private:
    // Shared ownership keeps the wrapped server alive for as long as the recorder is installed as
    // the network's server.
    std::shared_ptr<velmora2::native::server> to_;
};

class crew_view_test : public simulated_world_fixture {
protected:
    // Opens the screen as the game does and then takes whatever is on top of the window stack. The
    // result is null when something else is there; the EXPECT only records that failure and does
    // not stop the test, so a caller that wants to stop has to assert on the result.
    std::shared_ptr<ui::crew_view> open_crew() {
        ui::crew_view::open();
        auto top = std::dynamic_pointer_cast<ui::crew_view>(velmora2::window_frame().stack->top());
        EXPECT_TRUE(top);
        return top;
    }
    // Looks the player up on every call instead of keeping a pointer, because several tests
    // destroy the player and start a new world between passes.
    int owned(int skill_id) const { return velmora2::Player_GetInstance()->getSkillLevel(skill_id); }
};

TEST_F(crew_view_test, each_skill_lists_owned_available_and_ends_with_the_first_locked_level) {
    start_world(100000, 50);
    auto crew = open_crew();
    ASSERT_TRUE(crew);
    EXPECT_EQ(crew->title(), text("KEY_CREW_TITLE"));
    EXPECT_EQ(crew->tag(), "ui.crew_view");
    struct expected {
        int tab;
        std::vector<int> states;
    };
    // The state numbers run in level order: 3 is owned, 1 can be hired, 0 is locked. The list is
    // compared whole, so a missing level fails and so does an extra row after the first locked
    // one.
    const expected table[] = {
        {1, {3, 1, 1, 0}},     // COURIERS: level 4 needs player level 6
        {2, {3, 1, 1, 0}},     // ITEM: level 4 needs 7
        {3, {3, 1, 1, 1, 0}},  // WALLET: level 5 needs 6
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.tab);
        crew->skills[static_cast<std::size_t>(e.tab - 1)]->button->click();
        std::vector<int> states;
        for (const auto& [id, row] : crew->rows) states.push_back(*row->state);
        EXPECT_EQ(states, e.states);
        // Level ids start at 1 without gaps, so the number of states is also the id of the last
        // row: four states for COURIERS make row 4 the locked one.
        EXPECT_TRUE(crew->rows.at(static_cast<int>(e.states.size()))->upgrade->locked());
    }
}

TEST_F(crew_view_test, a_hire_with_exactly_enough_cash_puts_the_row_in_delivery_for_each_skill) {
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.tab);
        // The cash equals the price to the unit, so a check that demanded more than the price
        // would refuse here. The balance of 0 checked below shows that the whole price was taken,
        // once.
        start_world(k.cost, 0);
        auto crew = open_crew();
        crew->skills[static_cast<std::size_t>(k.tab - 1)]->button->click();
        auto row = crew->rows.at(k.level_id);
        row->buttons.buy->click();
        // The busy overlay has to be up between the click and the answer, and gone after
        // `run_network()`. Checking both sides catches an overlay that never opens as well as one
        // that stays.
        EXPECT_EQ(ui::event_view::count(), 1u);
        run_network();
        EXPECT_EQ(ui::event_view::count(), 0u);
        EXPECT_EQ(*row->state, upgrade_widget::STATE_IN_DELIVERY);
        ASSERT_TRUE(row->pending_skill);
        EXPECT_EQ(row->pending_skill->getSkillId(), k.skill_id);
        EXPECT_EQ(velmora2::Player_GetInstance()->getMoney(), 0);
        EXPECT_FALSE(row->upgrade->new_mark());
        // The screen goes before the player does, since closing it rebuilds the delivery queue
        // from the player's pending members. Destroying the player then lets the next pass start
        // from a fresh world.
        velmora2::window_frame().stack->pop_window();
        velmora2::Player_Destroy();
    }
}

TEST_F(crew_view_test, short_cash_opens_the_cash_prompt_and_a_locked_row_only_shakes) {
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.tab);
        start_world(k.cost - 1, 0);
        auto crew = open_crew();
        crew->skills[static_cast<std::size_t>(k.tab - 1)]->button->click();
        // Taken before either refused click and compared at the end, so one number covers both the
        // cash prompt and the locked row.
        auto requests = simulated->world().pending_made;
        crew->rows.at(k.level_id)->buttons.buy->click();
        EXPECT_TRUE(played("ui/SFX_Cash_Out.wav"));
        auto prompt = modal<ui::not_enough_cash>();
        ASSERT_TRUE(prompt);
        // With a cash of cost - 1 exactly 1 is missing, for example 800 - 799. The search allows
        // for other text around the number in the label.
        EXPECT_NE(prompt->ui.amount->text().find("1"), std::string::npos);
        prompt->back();

        // The last row is the first locked level, as the list ends there. The ASSERT guards that,
        // because the shake checks below mean nothing on a row that can be hired.
        auto locked = crew->rows.rbegin()->second;
        ASSERT_EQ(*locked->state, upgrade_widget::STATE_NOT_AVAILABLE);
        // Forgets the cash-out sound of the first click; otherwise the check that the locked row
        // does not play it would fail on the old sound.
        mark_sounds();
        locked->buttons.buy->click();
        EXPECT_EQ(locked->upgrade->shakes(), 1);
        EXPECT_TRUE(played("ui/UI_Error.wav"));
        EXPECT_FALSE(played("ui/SFX_Cash_Out.wav"));
        EXPECT_FALSE(has_modal_views());
        // Lets anything wrongly queued reach the server before the counter is compared. Without
        // this a request still waiting would go unnoticed.
        run_network();
        EXPECT_EQ(simulated->world().pending_made, requests);
        velmora2::window_frame().stack->pop_window();
        velmora2::Player_Destroy();
    }
}

TEST_F(crew_view_test, a_refused_hire_or_boost_shows_the_sync_error_and_keeps_the_row) {
    start_world(100000, 50);
    auto crew = open_crew();
    auto row = crew->rows.at(2);
    // From here a scripted server answers in place of the simulated one, so the refusal comes even
    // though the player has cash enough. The simulated world never sees this hire, which is why
    // the same row can be hired again further down.
    network_swap();
    server->error(std::string(proto::buy_upgrade_path), proto::error_price_changed, "changed");
    row->buttons.buy->click();
    run_network();
    EXPECT_EQ(*row->state, upgrade_widget::STATE_AVAILABLE);
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_TRUE(played("ui/UI_Error.wav"));
    auto box = modal<ui::information_view>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->ui.info_label->text(), text("KEY_NETWORK_STATE_ERROR_SYNC"));
    EXPECT_TRUE(callbacks->calls.empty());
    // Closes the first error box, so that the box looked up at the end of the test can only be the
    // one from the refused boost.
    box->finalize();

    // A hire that went through, then a refused boost: the row stays in delivery.
    velmora2::native::network::set_server(simulated);
    row->buttons.buy->click();
    run_network();
    ASSERT_EQ(*row->state, upgrade_widget::STATE_IN_DELIVERY);
    network_swap();
    server->error(std::string(proto::boost_path), proto::error_not_enough_gold, "short");
    row->buttons.boost->click();
    run_network();
    EXPECT_EQ(*row->state, upgrade_widget::STATE_IN_DELIVERY);
    EXPECT_TRUE(modal<ui::information_view>());
}

// The sounds of each refused request, in the order heard: the hire's and the boost's box comes
// before their error sound, the taking in's error sound before its box.
TEST_F(crew_view_test, each_refused_request_plays_its_sounds_in_order) {
    const std::string notice = "ui/SFX_Notice.wav", error = "ui/UI_Error.wav";
    // One refused request and the complete list of sounds it makes. The list is compared as a
    // whole, so an additional sound fails as much as a wrong order.
    struct refusal_case {
        const char* name;
        std::vector<std::string> heard;
    };
    const refusal_case cases[] = {
        {"hire", {notice, error}},
        {"boost", {"ui/SFX_Premium_Purchase.wav", notice, error}},
        {"take in", {error, notice}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        start_world(100000, 50);
        auto crew = open_crew();
        auto row = crew->rows.at(2);  // COURIERS 2: 300 s
        // A boost or a taking in needs a member already in delivery, so both cases first make a
        // hire that the simulated server accepts. Only the hire case leaves the row available.
        if (name != "hire") {
            row->buttons.buy->click();
            run_network();
            ASSERT_EQ(*row->state, upgrade_widget::STATE_IN_DELIVERY);
        }
        if (name == "take in") {
            tick(300);
            velmora2::window_frame().stack->pop_window();  // the queue is rebuilt: the member is due
            tick(0.1);
        }
        // Swapped in only after the preparations, so the one request that gets refused is the one
        // under test. Each case scripts the error for its own path.
        network_swap();
        if (name == "hire") server->error(std::string(proto::buy_upgrade_path), proto::error_price_changed, "changed");
        if (name == "boost") server->error(std::string(proto::boost_path), proto::error_not_enough_gold, "short");
        if (name == "take in") server->error(std::string(proto::equip_upgrade_path), proto::error_not_delivered, "early");
        mark_sounds();
        if (name == "hire") row->buttons.buy->click();
        if (name == "boost") row->buttons.boost->click();
        if (name == "take in") {
            auto member = modal<ui::crew_member_confirmation>();
            ASSERT_TRUE(member);
            member->ui.notice.close_button->click();
            mark_sounds();  // the close button's own sound is not the refusal's
        }
        // The boost's purchase sound is played at the click, while the notice and the error need
        // the refusal, which arrives only here. This is why that sound leads its list.
        run_network();
        EXPECT_EQ(sounds(), c.heard);
        auto box = modal<ui::information_view>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->ui.info_label->text(), text("KEY_NETWORK_STATE_ERROR_SYNC"));
        box->finalize();
        EXPECT_FALSE(has_modal_views());
        if (name == "take in") {
            // The refused taking in must leave the player at level 1. The row is not checked in
            // this case, as its screen was closed earlier to make the notice appear.
            EXPECT_EQ(owned(1), 1);
        } else {
            EXPECT_EQ(*row->state, name == "hire" ? upgrade_widget::STATE_AVAILABLE : upgrade_widget::STATE_IN_DELIVERY);
            // Only the hire and boost cases still have the screen on the stack; the take in case
            // popped it above, and a second pop would have no screen of its own to close.
            velmora2::window_frame().stack->pop_window();
        }
        // Puts the simulated server back so that the scripted refusal does not carry over into the
        // next case.
        velmora2::native::network::set_server(simulated);
        velmora2::Player_Destroy();
    }
}

TEST_F(crew_view_test, boosting_each_skill_with_exact_or_short_gold) {
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.tab);
        auto skill = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkillById(k.skill_id);
        // Read from the skill database rather than written down, so the exact and the short case
        // stay one gold apart when the data changes.
        std::int64_t price = skill->getLevel(k.level_id)->getBoostGold();
        for (bool enough : {false, true}) {
            // The cash covers the hire alone and the gold sits on the border of the boost. The
            // click follows soon after the hire, and the price is rounded up, so it is still the
            // full one: 3 gold over 300 s would need 100 s to drop to 2.
            start_world(k.cost, enough ? price : price - 1);
            auto crew = open_crew();
            crew->skills[static_cast<std::size_t>(k.tab - 1)]->button->click();
            auto row = crew->rows.at(k.level_id);
            row->buttons.buy->click();
            run_network();
            mark_sounds();
            row->buttons.boost->click();
            if (!enough) {
                EXPECT_TRUE(played("ui/SFX_Cash_Out.wav"));
                ASSERT_TRUE(modal<ui::not_enough_gold>());
                modal<ui::not_enough_gold>()->back();
                EXPECT_EQ(*row->state, upgrade_widget::STATE_IN_DELIVERY);
            } else {
                // Checked before the network runs, which shows that the purchase sound belongs to
                // the click and does not wait for the answer.
                EXPECT_EQ(sounds().front(), "ui/SFX_Premium_Purchase.wav");
                run_network();
                EXPECT_EQ(*row->state, upgrade_widget::STATE_OWNED);
                EXPECT_EQ(velmora2::Player_GetInstance()->getGold(), 0);
                // The new-member event is raised; it shows as soon as no modal view is open.
                auto& q = velmora2::game_events();
                // The event may already have been made current or may still wait in the queue,
                // depending on the frames run so far. Both are accepted, and null is left only
                // when nothing was raised.
                auto raised = q.current_event() ? q.current_event() : q.events().empty() ? nullptr : q.events().front();
                ASSERT_TRUE(raised);
                EXPECT_EQ(raised->id, "CREW_MEMBER_DELIVERED");
            }
            velmora2::window_frame().stack->pop_window();
            // The queue is emptied before the modal views are dismissed: an event shows once no
            // modal view is open, so a waiting one could otherwise appear during the cleanup.
            velmora2::game_events().reset();
            // Cleared as the full reset clears them: a notice that simply ended would take its
            // member in under a busy overlay.
            while (has_modal_views()) ui::core::view_controller().dismiss_modal_view(modal_views().front());
            velmora2::Player_Destroy();
        }
    }
}

TEST_F(crew_view_test, a_delivery_from_the_hire_to_the_notice_and_into_the_crew) {
    start_world(100000, 0);
    auto crew = open_crew();
    auto row = crew->rows.at(2);
    row->buttons.buy->click();
    run_network();
    ASSERT_EQ(*row->state, upgrade_widget::STATE_IN_DELIVERY);
    // The later steps move the clock by halves of this span, so a changed delivery time stops the
    // test here instead of failing in less obvious ways below.
    double span = row->pending_skill->getDeliveryEndTime() - row->pending_skill->getDeliveryStartTime();
    ASSERT_EQ(span, 300);

    // The screen hears each frame before the clock moves on in it, so a row shows the time of
    // the frame before: one empty frame brings it up to date.
    tick(150);
    tick(0);
    // The tolerance of 1e-3 is 0.3 s of a 300 s delivery, enough for the frame between click and
    // reply.
    EXPECT_NEAR(row->delivery_bar->value(), 0.5, 1e-3);  // the hire's reply came a frame after it
    EXPECT_EQ(row->buttons.boost->price(), "2");  // ceil(3 x 150 / 300)
    tick(150);
    tick(0);
    // Reaching the end time only changes what the row shows. The member stays pending and the
    // owned level stays at 1 until the notice has been closed and the server has answered.
    EXPECT_EQ(*row->state, upgrade_widget::STATE_CONFIRM);
    tick(0.1, 3);
    EXPECT_FALSE(has_modal_views());  // nothing announced while the screen is open
    row->buttons.confirm->click();
    EXPECT_FALSE(has_modal_views());

    velmora2::window_frame().stack->pop_window();  // the queue is rebuilt: the member is due
    // Closing the screen raises the event at once, but the notice needs the following frame to
    // show. The count of 1 rules out a second announcement for the same member.
    ASSERT_EQ(velmora2::game_events().events().size(), 1u);
    tick(0.1);
    auto notice = modal<ui::crew_member_confirmation>();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(played("ui/SFX_Notice.wav"));
    EXPECT_TRUE(notice->ui.share_button);
    EXPECT_EQ(notice->ui.speech->text(), velmora2::StringsDatabase().get(637));
    notice->ui.notice.close_button->click();
    // Closing the notice sends the request that takes the member in, with the busy overlay up
    // until the reply. Level, pending list and courier count are therefore checked only after
    // `run_network()`.
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_TRUE(played("ui/SFX_Cash_Full.wav"));
    EXPECT_EQ(owned(1), 2);
    EXPECT_EQ(velmora2::Player_GetInstance()->getPendingSkills().size(), 0u);
    EXPECT_EQ(velmora2::Player_GetInstance()->getCouriersCount(), 3);
    // The event has to end with the notice, or it would remain current and hold back the ones
    // behind it.
    EXPECT_FALSE(velmora2::game_events().current_event());

    // A newly opened screen builds its rows from the player, so this shows that the new level
    // reached the player's state and not just the old row.
    auto again = open_crew();
    EXPECT_EQ(*again->rows.at(2)->state, upgrade_widget::STATE_OWNED);
}

TEST_F(crew_view_test, the_crew_tutorial_moves_on_after_a_hire_at_stage_7_and_a_boosted_member_at_stage_9) {
    start_world(100000, 50);
    auto& machine = velmora2::tutorial();
    // Starting puts the tutorial at stage 1, so reaching stage n takes n - 1 steps: `at(7)` makes
    // six. The twelve stages are empty and leave room to move on from stage 9.
    auto at = [&machine](std::size_t stage) {
        machine.start("CREW", std::vector<velmora2::tutorial_stage>(12));
        for (std::size_t i = 1; i < stage; ++i) machine.next_stage();
    };
    // The index counts from 0 and is empty without a running tutorial, so this may be called only
    // after a start.
    auto stage = [&machine] { return *machine.stage_index() + 1; };
    auto crew = open_crew();
    auto row = crew->rows.at(2);
    // The hire at stage 7: the next stage comes half a second after the answer.
    at(7);
    row->buttons.buy->click();
    run_network();
    ASSERT_EQ(*row->state, upgrade_widget::STATE_IN_DELIVERY);
    EXPECT_EQ(stage(), 7u);
    // 0.6 s is just past the half second of delay. The check before it, still at stage 7, shows
    // that the move is not made directly on the answer.
    tick(0.6);
    EXPECT_EQ(stage(), 8u);
    // The boost at stage 9: the notice at once, without a game event; taking the member in
    // moves the tutorial on.
    at(9);
    row->buttons.boost->click();
    run_network();
    EXPECT_EQ(*row->state, upgrade_widget::STATE_OWNED);
    // An event here as well as the direct notice would announce the same member twice.
    EXPECT_TRUE(velmora2::game_events().events().empty());
    auto notice = modal<ui::crew_member_confirmation>();
    ASSERT_TRUE(notice);
    notice->ui.notice.close_button->click();
    run_network();
    EXPECT_EQ(stage(), 10u);
    // Another tutorial's stage 7 leaves it where it is.
    machine.start("HEAT", std::vector<velmora2::tutorial_stage>(12));
    // Six steps from stage 1 give stage 7, the same number that reacted in the CREW tutorial, so
    // only the tutorial's name differs. The wait of 0.6 s below gives a wrongly delayed move the
    // time to happen.
    for (int i = 1; i < 7; ++i) machine.next_stage();
    crew->rows.at(3)->buttons.buy->click();
    run_network();
    tick(0.6);
    EXPECT_EQ(stage(), 7u);
}

// However the new crew member notice closes, the member joins the crew once and is not
// announced again; the share also posts the story and, when it succeeds, plays the purchase sound.
TEST_F(crew_view_test, close_back_and_share_each_take_the_member_into_the_crew) {
    for (std::string ending : {"close", "back", "share"}) {
        SCOPED_TRACE(ending);
        start_world(100000, 0);
        // The recorder stands in front of the simulated server, so requests still change the world
        // while they are counted.
        auto recorder = std::make_shared<path_recorder>(simulated);
        velmora2::native::network::set_server(recorder);
        auto crew = open_crew();
        crew->rows.at(2)->buttons.buy->click();  // COURIERS 2: 300 s
        run_network();
        tick(300);
        velmora2::window_frame().stack->pop_window();  // the queue is rebuilt: the member is due
        tick(0.1);
        auto notice = modal<ui::crew_member_confirmation>();
        ASSERT_TRUE(notice);
        // The number of requests before the share is also the index of the new one: with 0 before,
        // the story is request 0, and `answer_graph(posts, ok)` answers exactly that.
        const auto posts = engine::facebook().graph_requests().size();
        mark_sounds();
        if (ending == "close") notice->ui.notice.close_button->click();
        if (ending == "back") engine::views().back();
        if (ending == "share") {
            ASSERT_TRUE(tap(*notice->ui.share_button));
        }
        EXPECT_FALSE(modal<ui::crew_member_confirmation>());
        if (ending == "share") {
            ASSERT_EQ(engine::facebook().graph_requests().size(), posts + 1);
            EXPECT_EQ(engine::facebook().graph_requests().back().path, "me/feed");
            engine::graph_reply ok;
            ok.ok = true;
            engine::facebook().answer_graph(posts, ok);
        }
        run_network();
        // Exactly one request whichever way the notice closes. The share both posts and closes, so
        // it is the ending most prone to sending twice.
        EXPECT_EQ(recorder->count(proto::equip_upgrade_path), 1u);
        EXPECT_TRUE(played("ui/SFX_Cash_Full.wav"));
        // The two sides must agree, so this demands the purchase sound for the share and forbids
        // it for the other two endings.
        EXPECT_EQ(played("ui/SFX_Premium_Purchase.wav"), ending == "share");
        EXPECT_EQ(ui::event_view::count(), 0u);
        EXPECT_EQ(owned(1), 2);
        EXPECT_TRUE(velmora2::Player_GetInstance()->getPendingSkills().empty());
        EXPECT_FALSE(velmora2::game_events().current_event());

        ui::crew_view::update_upgrades_delivery_queue();  // the next rebuild has nothing to announce
        tick(0.1, 2);
        EXPECT_FALSE(modal<ui::crew_member_confirmation>());
    }
}

TEST_F(crew_view_test, the_queue_is_cleared_at_build_and_rebuilt_on_close) {
    start_world(100000, 0);
    auto crew = open_crew();
    crew->skills[2]->button->click();
    crew->rows.at(2)->buttons.buy->click();  // WALLET 2: 300 s
    crew->rows.at(3)->buttons.buy->click();  // WALLET 3: 900 s
    run_network();
    auto& timed = velmora2::timed_events();
    velmora2::window_frame().stack->pop_window();
    ASSERT_TRUE(timed.queue_exists(ui::crew_view::delivery_queue));
    // Closing queued both deliveries as timed events, but neither has ended, so no game event may
    // exist yet.
    EXPECT_TRUE(velmora2::game_events().events().empty());

    open_crew();
    // WALLET 2 reaches its 300 s while the screen is open. Its timed event was dropped when the
    // screen was built, so nothing fires; the rebuild on closing then finds the member already
    // due.
    tick(300);
    tick(0.1);
    EXPECT_FALSE(has_modal_views());  // cleared while the screen is open
    velmora2::window_frame().stack->pop_window();
    tick(0.1);
    auto first = modal<ui::crew_member_confirmation>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level_id, 2);
    first->back();
    run_network();
    EXPECT_EQ(owned(3), 2);
    // 300 s and 600 s make up the 900 s of WALLET 3. The screen is not opened again, so this
    // notice has to come from the timed event queued when the screen last closed.
    tick(600);  // the timed event of level 3 fires at its end time
    tick(0.1, 2);
    auto second = modal<ui::crew_member_confirmation>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->level_id, 3);
}

TEST_F(crew_view_test, a_notice_closed_by_the_full_reset_sends_nothing) {
    start_world(100000, 0);
    velmora2::player_state s = state();
    // The delivery ended one second before the session's start time, so the member is already due
    // and the rebuild announces it without the clock having to move far.
    s.pending_skills = {{7, 2, 2, native_session::start_time - 10, native_session::start_time - 1, 3}};
    set_player(s);
    // The rebuild works without a crew screen, straight from the player's pending members.
    ui::crew_view::update_upgrades_delivery_queue();
    tick(0.1);
    auto notice = modal<ui::crew_member_confirmation>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(velmora2::equipment_view_state::session::skill(3), 1);  // an ITEM notice records the level's value
    auto before = velmora2::native::network::queued_count();
    ui::core::view_controller().dismiss_modal_view(notice);  // what the full reset does to open modals
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(velmora2::native::network::queued_count(), before);
    // The queue length alone would miss a request that was sent at once and is no longer waiting,
    // so a running one is ruled out too.
    EXPECT_FALSE(velmora2::native::network::has_running_request());
}

TEST_F(crew_view_test, tabs_switch_clear_their_badge_and_record_the_visit) {
    // The player starts at level 3 and is raised to 4 by a new state, so the upgrades of level 4
    // are there to be reported as new when the screen opens.
    start_world(100000, 0, 3);
    velmora2::player_state s = state();
    s.level = 4;
    set_player(s);
    auto crew = open_crew();
    ASSERT_EQ(crew->skills.size(), 3u);
    // The first tab is shown on opening and counts as visited, so its badge is already 0. The new
    // mark on its row stays, as the rows keep theirs apart from the badge.
    EXPECT_EQ(crew->skills[0]->notification_badge->count(), 0);
    EXPECT_EQ(crew->skills[1]->notification_badge->count(), 1);
    EXPECT_EQ(crew->skills[2]->notification_badge->count(), 1);
    EXPECT_TRUE(crew->rows.at(2)->upgrade->new_mark());
    EXPECT_TRUE(crew->skills[0]->overlay->hidden());

    crew->skills[1]->button->click();
    EXPECT_EQ(crew->selected_index, 1);
    EXPECT_EQ(crew->shown_skill->getType(), "ITEM");
    EXPECT_EQ(crew->skills[1]->notification_badge->count(), 0);
    EXPECT_EQ(crew->skills[2]->notification_badge->count(), 1);  // not recomputed
    EXPECT_TRUE(crew->skills[1]->overlay->hidden());
    EXPECT_FALSE(crew->skills[0]->overlay->hidden());
    EXPECT_FALSE(crew->skills[2]->overlay->hidden());
    // The visit is recorded per level and skill: ITEM, skill 2, is no longer new at level 4, while
    // WALLET, skill 3, remains new until its own tab is opened.
    EXPECT_FALSE(velmora2::upgrades_tracker::has_new_items({4, "skills", 2}));
    EXPECT_TRUE(velmora2::upgrades_tracker::has_new_items({4, "skills", 3}));

    // A stats change refreshes the tiles and leaves the rows.
    auto row = crew->rows.at(2);
    s = state();
    // Raises the owned ITEM level to 2 behind the screen's back. The tile has to follow, while the
    // row must stay the same object with its old state, which a rebuild of the rows would replace.
    s.skill_levels[2] = 2;
    set_player(s);
    EXPECT_FALSE(crew->skills[1]->state.levels[2]->hidden());
    EXPECT_EQ(crew->rows.at(2), row);
    EXPECT_EQ(*row->state, upgrade_widget::STATE_AVAILABLE);
}

TEST_F(crew_view_test, the_crew_locks_below_the_unlock_level_for_every_opener) {
    EXPECT_EQ(ui::crew_unlock_level(), 4);
    start_world(0, 0, 3);
    ui::crew_view::open();
    auto locked = modal<ui::crew_locked>();
    ASSERT_TRUE(locked);
    // The locked notice is a modal view in place of the screen, so the window stack must stay
    // empty.
    EXPECT_EQ(velmora2::window_frame().stack->size(), 0u);
    EXPECT_NE(screen().find(text("KEY_CREW_LOCKED_FOOTER")), std::string::npos);
    locked->ui.notice.close_button->click();
    EXPECT_FALSE(has_modal_views());
    ui::crew_view::open();
    modal<ui::crew_locked>()->back();
    EXPECT_FALSE(has_modal_views());

    velmora2::player_state s = state();
    // Level 4 is the unlock level itself, so this pins the border: 3 is refused and 4 gets in.
    s.level = 4;
    set_player(s);
    ui::crew_view::open();
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(velmora2::window_frame().stack->size(), 1u);
}

TEST_F(crew_view_test, rows_show_what_each_level_adds) {
    // The new player owns level 1 of each skill, so row 1 shows a full value and later rows show
    // an increase with a plus sign. Thousands are separated by a space, as in "+7 000".
    start_world(100000, 0);
    auto crew = open_crew();
    EXPECT_EQ(crew->rows.at(1)->value_label->text(), "2");   // runners, owned: the whole value
    EXPECT_EQ(crew->rows.at(2)->value_label->text(), "+1");  // 3 runners over 2
    crew->skills[2]->button->click();
    EXPECT_EQ(crew->rows.at(1)->value_label->text(), "2 000");
    EXPECT_EQ(crew->rows.at(3)->value_label->text(), "+7 000");
    crew->skills[1]->button->click();
    // ITEM levels have no amount to show, so their labels are empty, on the owned row as on the
    // others.
    for (const auto& [id, row] : crew->rows) EXPECT_EQ(row->value_label->text(), "");
}

}  // namespace
}  // namespace velmora_test
