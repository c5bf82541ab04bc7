// The game start's navigator: each opener reaches its screen, the side menu closes where the
// game's flows ask it to, and the main screen's questions go to the tutorial machine, the
// upgrades tracker and the tutorial overlays, as a player meets them in a game start.

#include "game/scripts/shell_navigator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/couriers.hpp"
#include "game/scripts/ui/inbox.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/levelup.hpp"
#include "game/scripts/ui/runners_busy.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/store_view.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/player.hpp"
#include "tests/game/scripts/shell_fixture.hpp"
#include "tests/support/records.hpp"

namespace {

namespace p = velmora2::native::protocol;

// The helpers look the screens up again on each call, so none of them may be used before start()
// has set the game up. The `nav` under test is the test's own object, separate from the navigator
// the game start hands to the window frame, and both act on the same global screens.
class shell_navigator_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        engine::facebook().set_available(false);  // no login screen: the entry starts the game
    }

    // The entry and the login of a player of `level`, run until the game is set up.
    void start(int level = 5) {
        // The location and the login answer have to be in place before the entry runs, since
        // run_network() then carries the login through to the finished set-up. A failed ASSERT
        // here only leaves this helper, so the test body would still go on.
        report_location();
        server->reply(std::string(p::login_path), login_reply("p1", "Rook", level));
        velmora2::run_entry();
        run_network();
        ASSERT_TRUE(velmora2::game_set_up());
    }

    static ui::main_view& main() { return *velmora2::main_screen(); }
    static ui::status_panel& panel() { return *velmora2::window_frame().status_panel; }
    static ui::core::side_menu& menu_window() { return *velmora2::window_frame().window; }
    static std::shared_ptr<ui::core::stacked_window> stack() { return velmora2::window_frame().stack; }
    // The topmost modal is last in this list, which is why the tests read modals().back() right
    // after an opener.
    static std::vector<ui::core::view_ptr> modals() { return ui::core::view_controller().modal_views(); }

    // Opens the side menu and runs its slide to the end.
    void open_menu() {
        // Thirty ticks of 1/60 second give the slide half a second, and the ASSERT makes sure a
        // later "menu is closed" check starts from an open menu.
        panel().show_profile_info();
        tick(1.0 / 60, 30);
        ASSERT_TRUE(menu_window().is_open());
    }
    // Runs a slide to its end; answers whether the menu is open then.
    bool menu_open_after_slide() {
        tick(1.0 / 60, 30);
        return menu_window().is_open();
    }

    // Openers are called on it directly, without going through the menu or footer buttons.
    velmora2::shell_navigator nav;
};

// Level 5 matters here: at level 1 the crew opener shows a locked notice instead of pushing its
// window.
TEST_F(shell_navigator_test, each_window_opener_pushes_its_screen_and_closes_the_side_menu) {
    start(5);
    struct row {
        void (velmora2::shell_navigator::*open)();
        std::string_view kind;
    };
    // The store has to stay the last row, because the check after the loop needs it on top of the
    // stack.
    for (row r : {row{&velmora2::shell_navigator::show_crew, "ui.crew_view"},
                  row{&velmora2::shell_navigator::show_equipment, "ui.equipment_view"},
                  row{&velmora2::shell_navigator::show_store, ui::store_view::kind_name}}) {
        SCOPED_TRACE(std::string(r.kind));
        while (stack()->size() > 0) stack()->pop_window();
        // The stack is emptied and given a tick before the menu opens, so the size of 1 below can
        // only come from this row's opener.
        tick(1.0 / 60);
        open_menu();
        (nav.*r.open)();
        ASSERT_EQ(stack()->size(), 1u);
        EXPECT_EQ(stack()->top()->get_type(), r.kind);
        EXPECT_FALSE(menu_open_after_slide()) << "the menu slides shut after the push";
    }
    // The store on top: the store opener switches it instead of pushing a second one.
    nav.show_store();
    // Had the opener pushed again, the size would be 2.
    EXPECT_EQ(stack()->size(), 1u);
}

TEST_F(shell_navigator_test, the_store_for_a_gold_prompt_is_pushed_and_brings_the_screen_back_once_popped) {
    start();
    int restores = 0;
    // Both callbacks raise the same counter, so the number of restores shows how many stores have
    // reported being popped.
    nav.push_store([&] { ++restores; });
    nav.push_store([&] { ++restores; });
    ASSERT_EQ(stack()->size(), 2u) << "pushed whatever is on top";
    auto store = std::dynamic_pointer_cast<ui::store_view>(stack()->top());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->mode, ui::store_view::mode_type::gold_packs);
    stack()->pop_window();
    // Two stores were pushed and one popped: the one still on the stack has not run its callback,
    // so the count is 1 and not 2.
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(velmora2::window_frame().navigator != nullptr, true) << "the game start hands it to the frame";
}

TEST_F(shell_navigator_test, the_crew_opener_shows_the_locked_notice_below_the_crew_level) {
    start(1);
    nav.show_crew();
    // Nothing may reach the window stack here; the notice is a modal, which is a separate list.
    EXPECT_EQ(stack()->size(), 0u);
    ASSERT_FALSE(modals().empty());
    EXPECT_EQ(modals().back()->get_type(), "ui.crew_locked");
}

TEST_F(shell_navigator_test, the_modal_openers_show_their_screens) {
    start(5);
    nav.show_leaderboard();
    EXPECT_EQ(velmora_test::opened_screens().back(), "ui.top_hustlers");
    // The leaderboard is closed first because the level-up part below expects no modal at all once
    // its own screen finishes.
    ui::core::view_controller().close_modal_view(*modals().back());

    // Clearing the record makes sure the last sound played comes from show_levelup and not from an
    // earlier screen.
    engine::sounds().clear_record();
    nav.show_levelup(3);
    EXPECT_EQ(engine::sounds().played().back().id, "ui/SFX_LevelUp.wav");
    auto levelup = std::dynamic_pointer_cast<ui::levelup>(modals().back());
    ASSERT_TRUE(levelup);
    EXPECT_EQ(levelup->level_id, 3);
    EXPECT_TRUE(levelup->fb_share_available);
    levelup->back();
    EXPECT_TRUE(modals().empty()) << "closed when it finishes";

    nav.show_runners_list();
    ASSERT_FALSE(modals().empty());
    EXPECT_EQ(modals().back()->get_type(), "ui.couriers");
    modals().back()->back();

    // The state is changed on a local variable and handed back through receive_player_state, so
    // the game learns of the new skill level the way it learns of any received player state.
    auto state = velmora2::Player_GetInstance()->state();
    state.skill_levels[3] = 1;  // "WALLET"
    velmora2::native::receive_player_state(std::move(state));
    nav.show_vault();
    EXPECT_EQ(modals().back()->get_type(), "ui.vault");
    // rfind with position 0 tests for a prefix: the entry must begin with this text, while the
    // level number after it is left open.
    EXPECT_EQ(velmora_test::opened_screens().back().rfind("ui.vault level ", 0), 0u);
}

TEST_F(shell_navigator_test, runners_busy_leads_to_the_runners_list_on_manage) {
    start();
    // Back cancels: the prompt closes and nothing follows.
    nav.show_runners_busy();
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::runners_busy>(modals().back()));
    // Back goes through the engine's views here, not straight to the prompt, so its routing to the
    // topmost modal is covered too.
    engine::views().back();
    EXPECT_TRUE(modals().empty());
    // Manage closes the prompt and opens the runners list.
    nav.show_runners_busy();
    auto prompt = std::dynamic_pointer_cast<ui::runners_busy>(modals().back());
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(tap(*prompt->ui.manage));
    // Exactly one modal proves the prompt closed: with the prompt still there, the list would make
    // it two.
    ASSERT_EQ(modals().size(), 1u);
    EXPECT_EQ(modals().back()->get_type(), "ui.couriers");
}

TEST_F(shell_navigator_test, messages_go_to_the_shells_message_box_and_chats_to_the_inbox) {
    start();
    int handled = 0;
    engine::sounds().clear_record();
    nav.show_message("Hello [b]", [&] { ++handled; });
    auto box = std::dynamic_pointer_cast<ui::information_view>(modals().back());
    ASSERT_TRUE(box);
    // The square brackets must come through unchanged in the label's text.
    EXPECT_EQ(box->ui.info_label->text(), "Hello [b]");
    EXPECT_EQ(engine::sounds().played().back().id, "ui/SFX_Notice.wav");
    // Showing the box must not run the handler; it runs once, when finalize() closes the box.
    EXPECT_EQ(handled, 0);
    box->finalize();
    EXPECT_TRUE(modals().empty());
    EXPECT_EQ(handled, 1) << "after the box closed";

    nav.open_chat("p7");
    auto chat = std::dynamic_pointer_cast<ui::inbox>(modals().back());
    ASSERT_TRUE(chat);
    tick(1.0 / 60, 30);  // the inbox's header slides in, then its tabs are made
    EXPECT_EQ(chat->active_category, ui::inbox::TAB_RECENT);
}

// The footer's marks were written 0 at every stats change, over the counts the status panel set.
TEST_F(shell_navigator_test, the_footer_keeps_the_new_item_marks_of_the_tracker_through_a_stats_change) {
    start(4);
    const bool skills = velmora2::upgrades_tracker::has_new_items({4, "skills", std::nullopt});
    ASSERT_TRUE(skills) << "a fresh tracker has new crew levels up to level 4";
    // The navigator's answers are compared with the tracker's own, for both categories, so the two
    // cannot drift apart.
    EXPECT_EQ(nav.has_new_items("skills", 4), skills);
    EXPECT_EQ(nav.has_new_items("items", 4), velmora2::upgrades_tracker::has_new_items({4, "items", std::nullopt}));
    panel().on_new_items_list_updated();
    EXPECT_GT(main().ui.btn_crew->new_items_count(), 0);
    // Five more gold is enough to cause a stats change while the level stays 4, so the tracker's
    // answer for that level is not affected by a level-up.
    auto state = velmora2::Player_GetInstance()->state();
    state.gold += 5;
    velmora2::native::receive_player_state(std::move(state));
    // Before the change any count above 0 will do; after it the mark must be exactly 1.
    EXPECT_EQ(main().ui.btn_crew->new_items_count(), 1) << "the stats change keeps the mark";
}

TEST_F(shell_navigator_test, with_a_tutorial_stage_running_the_game_start_ends_in_map_mode) {
    // The tutorial is started before the entry, so a stage is already current when the game start
    // decides how to end. Its two stages do nothing.
    velmora2::tutorial().start("INITIAL", {{[] {}, {}}, {[] {}, {}}});
    start();
    EXPECT_TRUE(nav.tutorial_running());
    EXPECT_FALSE(main().commodities_shown());
    // Exactly one lock is held on showing the map.
    EXPECT_EQ(main().show_map_lock().locks(), 1);
}

TEST_F(shell_navigator_test, a_page_change_moves_the_initial_tutorial_on_at_its_stage_4_and_page_0) {
    start();
    struct row {
        std::string name;
        std::size_t stage;
        int page;
        std::size_t after;
    };
    // Only the first row moves on. Each other row differs from it in a single condition (page,
    // stage or tutorial name) and must stay where it is.
    for (const row& r : {row{"INITIAL", 4, 0, 5}, row{"INITIAL", 4, 1, 4}, row{"INITIAL", 3, 0, 3}, row{"HEAT", 4, 0, 4}}) {
        SCOPED_TRACE(r.name + " " + std::to_string(r.stage) + " page " + std::to_string(r.page));
        auto& machine = velmora2::tutorial();
        // Eight empty stages leave room after stage 4, so moving on cannot run off the end of the
        // tutorial.
        machine.start(r.name, std::vector<velmora2::tutorial_stage>(8));
        // start() leaves the machine at stage 1, so reaching stage 4 takes three next_stage()
        // calls (i = 1, 2, 3).
        for (std::size_t i = 1; i < r.stage; ++i) machine.next_stage();
        main().ui.commodities->TabChanged.notify(r.page);
        // stage_index() counts from 0 while the table counts from 1: after the first row the index
        // is 4, which gives stage 5.
        EXPECT_EQ(*machine.stage_index() + 1, r.after);
        // Without the reset the last row's tutorial would still be running when the case without a
        // tutorial is checked below.
        machine.reset();
    }
    // No tutorial: a page change only moves the pager.
    main().ui.commodities->TabChanged.notify(0);
    EXPECT_FALSE(velmora2::tutorial().current_stage());
}

TEST_F(shell_navigator_test, a_tutorial_start_closes_the_side_menu) {
    start();
    velmora2::tutorials().list["CREW"] = {{[] {}, {}}};
    open_menu();
    // The start is only queued here, so the tick that follows is needed before the machine has a
    // name to check.
    main().reactions().start_tutorial("CREW", velmora2::tutorials().list["CREW"]);
    tick(1.0 / 60);
    EXPECT_EQ(velmora2::tutorial().name(), "CREW") << "started from the game event queue";
    EXPECT_FALSE(menu_open_after_slide());
}

TEST_F(shell_navigator_test, the_card_tutorials_get_the_tutorial_overlays) {
    start();
    auto tap = std::dynamic_pointer_cast<ui::tap_view>(main().start_switch_to_selling_tutorial());
    ASSERT_TRUE(tap);
    // The expected point is asked from the card itself, so the check holds for whatever layout the
    // market has.
    const engine::vec2 at = main().market().cards().at(1)->selling_switch_point();
    EXPECT_EQ(tap->point, at);
    // acos(-1) is pi, so the expected angle is pi / 4, or 45 degrees.
    EXPECT_DOUBLE_EQ(tap->angle, std::acos(-1.0) / 4);
    const auto finger = tap->finger->requested_origin();
    const engine::vec2 size{tap->finger->requested_width().value_or(0), tap->finger->requested_height().value_or(0)};
    // The finger picture is placed so that the spot 28.8% across and 6.4% down it lies on the
    // point. For a 100 by 100 picture and the point (200, 300) the origin would be (171.2, 293.6).
    EXPECT_NEAR(finger.x + 0.288 * size.x, at.x, 1e-12) << "the fingertip on the point";
    EXPECT_NEAR(finger.y + 0.064 * size.y, at.y, 1e-12);

    auto swipe = std::dynamic_pointer_cast<ui::swipe_view>(main().start_card_swipe_tutorial(0));
    ASSERT_TRUE(swipe);
    const engine::rect card = main().market().cards().at(1)->screen_rect();
    // The swipe runs from right to left, from 80% to 40% of the card's width: on a card at x = 10
    // that is 200 wide, from 170 to 90.
    EXPECT_NEAR(swipe->from.x, card.origin.x + 0.8 * card.size.x, 1e-12);
    EXPECT_NEAR(swipe->to.x, card.origin.x + 0.4 * card.size.x, 1e-12);
    EXPECT_EQ(swipe->finger->texture(), "ui/tutorial/tutorial_finger_ill:filtered");
    EXPECT_EQ(swipe->arrow->texture(), "ui/tutorial/tutorial_arrow:filtered");
    main().end_card_swipe_tutorial();
}

}  // namespace
