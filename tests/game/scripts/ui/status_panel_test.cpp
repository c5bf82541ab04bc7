/*
 * Drives the status panel through the window frame the fixture builds, then reads its figures,
 * bars, badges and layout straight from the panel's widgets. A typical test logs a player in,
 * which delivers the player's state and then runs `init`, advances the frame loop, and compares.
 * Later states go through `set_player` and reach the panel by the player's signals, with no second
 * `init`. Figures such as the gold and the runner count change at once, while bar texts, the inbox
 * badge, the title and the side menu need frames to settle. So the number of frames before a check
 * is part of what is tested: 8 frames of 1/8 s make the one second a bar takes to run up.
 */
#include "game/scripts/ui/status_panel.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/ui/store_view.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/status_panel_fixture.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/records.hpp"

namespace {

using velmora_test::status_panel_fixture;

class status_panel_test : public status_panel_fixture {
protected:
    // The two bars keep `current_value` in different units: the cash bar holds the money itself
    // (500), the respect bar the fraction of the rank (50 points of the first 100 give 0.5). It is
    // the target and changes as soon as a refresh is accepted; the text catches up over the
    // following frames.
    ui::widgets::animated_stat_bar_controller& rp() { return *panel->rp_bar_controller; }
    ui::widgets::animated_stat_bar_controller& cash() { return *panel->cash_bar_controller; }
    std::vector<std::string> opened() const { return velmora_test::opened_screens(); }
};

// The fixture's set-up builds the panel but leaves `init` to `log_in_player`, so here there is
// neither a player nor a running bar. Ten frames are 1.25 s, longer than a run-up, so a wrongly
// queued animation would have shown by then. `new_conversations` has to stay without a value,
// which is different from a count of 0.
TEST_F(status_panel_test, before_a_player_exists_the_figures_stay_empty_and_update_does_nothing) {
    frames(10);
    EXPECT_EQ(rp().ui.text->text(), "0");
    EXPECT_EQ(cash().ui.text->text(), "0");
    EXPECT_EQ(panel->ui.gold->text(), "0");
    EXPECT_FALSE(panel->new_conversations.has_value());
    panel->on_player_stats_changed();
    EXPECT_TRUE(rp().anim_queue.empty());
}

// Two of the three runners are busy, so the count reads free over total, 1/3. Respect uses the
// span of the rank: level 2 runs from 100 to 300 points, so 150 is 50 of 200, or 25%. Half a
// second in, the cash is at 750 and the respect at 12.5%, which is cut to 12%.
TEST_F(status_panel_test, after_init_the_bars_run_up_within_a_second_and_the_figures_show) {
    log_in_player(player(2, 150, 1500, 1234, 2, 3, 2));
    EXPECT_EQ(panel->ui.gold->text(), "1234");
    EXPECT_EQ(panel->ui.couriers->text(), "1/3");
    EXPECT_EQ(cash().ui.hint->text(), "Max: 5 000");
    EXPECT_EQ(rp().ui.hint->text(), "Lookout");
    EXPECT_EQ(rp().ui.more_hint->text(), "2");
    frames(4);  // half way
    EXPECT_EQ(cash().ui.text->text(), "750");
    EXPECT_EQ(rp().ui.text->text(), "12%");
    frames(4);
    EXPECT_EQ(cash().ui.text->text(), "1500");
    EXPECT_EQ(rp().ui.text->text(), "25%");
    // The filled part is scaled by `progress_limit`, so a full wallet stops at that limit. Here
    // 1500 of 5000 gives 0.3 of it.
    EXPECT_DOUBLE_EQ(cash().ui.progress->value(), 1500.0 / 5000 * cash().progress_limit);
    EXPECT_TRUE(cash().anim_queue.empty());
}

// One player and the respect texts expected for it; `text` is the per cent and `hint` the rank's
// name, empty when the level has no record.
struct rank_case {
    const char* name;
    int level;
    std::int64_t rp;
    const char* text;
    const char* hint;
};
// googletest finds this overload through the argument's type and prints the case by name; without
// it a failure would show the struct's raw bytes.
void PrintTo(const rank_case& c, std::ostream* os) { *os << c.name; }

// `WithParamInterface` adds just the parameter. `TestWithParam` would bring in a second
// `testing::Test` base next to the one the fixture already has.
class rank_progress : public status_panel_test, public ::testing::WithParamInterface<rank_case> {};

TEST_P(rank_progress, reads_the_truncated_per_cent_of_the_rank_span) {
    const auto& c = GetParam();
    log_in_player(player(c.level, c.rp));
    frames(8);
    EXPECT_EQ(rp().ui.text->text(), c.text);
    EXPECT_EQ(rp().ui.hint->text(), c.hint);
    EXPECT_EQ(rp().ui.more_hint->text(), std::to_string(c.level));
}

// The rows walk the edges of the calculation. In doubles 0.29 * 100 is 28.999999999999996, so
// plain truncation would lose a point and show 28%. At level 2, 299 points are 199 of 200, 99.5%,
// and must not be rounded up to a full bar. Points below the rank's start or past its end are held
// to 0% and 100%; 5000 points at level 2 would otherwise read 2450%. Level 12 has no next
// threshold to divide by and level 13 no record at all, and both count as full.
INSTANTIATE_TEST_SUITE_P(
    cases, rank_progress,
    ::testing::Values(rank_case{"start_of_the_first_rank", 1, 0, "0%", "Corner Kid"},
                      rank_case{"twenty_nine_of_a_hundred_is_not_28", 1, 29, "29%", "Corner Kid"},
                      rank_case{"truncated_not_rounded", 2, 299, "99%", "Lookout"},
                      rank_case{"below_the_rank_threshold_stays_at_0", 3, 0, "0%", "Runner"},
                      rank_case{"past_the_next_threshold_stays_at_100", 2, 5000, "100%", "Lookout"},
                      rank_case{"last_rank_is_full", 12, 200000, "100%", "Legend"},
                      rank_case{"level_without_a_record_is_full_and_unnamed", 13, 0, "100%", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar turns the cash into a whole number of its text: a figure beyond any a game has (the
// largest 64-bit whole number) is refused by the core and never gets that far.
TEST_F(status_panel_test, cash_beyond_any_figure_in_a_reply_never_reaches_the_bar) {
    // A good state comes first, so that the refusal can be told from a panel that never had a
    // figure: both the player's money and the bar must keep the 1500.
    log_in_player(player(2, 150, 1500));
    frames(8);
    log_in(login_reply("p1", "Rook", 2, 150, std::numeric_limits<std::int64_t>::max(), 10));
    frames(8);
    EXPECT_EQ(velmora2::Player_GetInstance()->getMoney(), 1500);
    EXPECT_EQ(cash().ui.text->text(), "1500");
}

// The bar's own conversion is checked as well, should a value the core never lets through reach
// it: not finite shows 0, beyond the 64-bit whole numbers the nearest one; the first such value
// is logged and the ones after it are not, as the bar formats on every frame of a run.
TEST_F(status_panel_test, the_cash_text_of_a_value_out_of_range_falls_back_and_is_logged_once) {
    struct c {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // In range, the value is cut towards zero, so 12.9 gives 12 and -0.5 gives 0 without a sign.
    // The edge is uneven: 2^63 is one more than the largest 64-bit whole number and must be
    // capped, while -2^63 is exactly the smallest and converts as it is. The largest one has no
    // exact double, so a check against it has to treat 2^63 itself as too big. Converting such a
    // double unchecked is undefined behaviour in C++.
    for (const auto& k : {c{1500, "1500"}, c{12.9, "12"}, c{-0.5, "0"}, c{-4, "-4"}, c{0x1p62, "4611686018427387904"},
                          c{std::numeric_limits<double>::quiet_NaN(), "0"}, c{inf, "0"}, c{-inf, "0"}, c{1e300, "9223372036854775807"},
                          c{0x1p63, "9223372036854775807"}, c{-0x1p63, "-9223372036854775808"}, c{-1e19, "-9223372036854775808"}}) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(cash().display_value(k.value, 5000), k.text);
    }
    // `rfind(prefix, 0) == 0` is a starts-with test, and its true or false adds 1 or 0. The many
    // bad values above must leave a single line.
    std::size_t logged = 0;
    for (const auto& t : log_texts(engine::log_level::error)) logged += t.rfind("status panel: the cash bar got ", 0) == 0;
    EXPECT_EQ(logged, 1u);
}

// The respect bar's per cent is converted checked the same way: a per cent that is not finite
// shows 0%, one beyond the 64-bit whole numbers the nearest one; logged the first time only.
TEST_F(status_panel_test, the_respect_per_cent_of_a_value_out_of_range_falls_back_and_is_logged_once) {
    struct c {
        double value, max_value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The result has to be checked, not just the inputs. 1e300 of 1e-300 are both finite but their
    // quotient overflows to infinity, so it shows 0%. 2^60 fits 64 bits, yet times 100 it is about
    // 1.15e20 and is capped. A maximum of 0 or below gives 0% rather than a division by zero or a
    // negative per cent. A finite negative value keeps its sign, since holding the per cent to 0
    // and 100 is not done at this step.
    for (const auto& k : {c{29, 100, "29%"}, c{150, 600, "25%"}, c{600, 600, "100%"}, c{0, 0, "0%"}, c{5, -1, "0%"},
                          c{-3, 100, "-3%"}, c{5, nan, "0%"}, c{5, inf, "0%"}, c{nan, 100, "0%"}, c{inf, 100, "0%"},
                          c{-inf, 100, "0%"}, c{1e300, 1e-300, "0%"}, c{1e300, 100, "9223372036854775807%"},
                          c{-1e300, 100, "-9223372036854775808%"}, c{0x1p60, 1, "9223372036854775807%"}}) {
        SCOPED_TRACE(std::to_string(k.value) + " of " + std::to_string(k.max_value));
        EXPECT_EQ(rp().display_value(k.value, k.max_value), k.text);
    }
    std::size_t logged = 0;
    for (const auto& t : log_texts(engine::log_level::error)) logged += t.rfind("status panel: the respect bar got ", 0) == 0;
    EXPECT_EQ(logged, 1u);
}

// Wallet level 9 holds 1000000, which needs two separators. The hint groups its digits by threes
// with spaces, while the running figure on the bar stays ungrouped, as in "1500".
TEST_F(status_panel_test, a_wallet_of_one_million_groups_its_digits) {
    log_in_player(player(12, 200000, 999, 0, 9));
    EXPECT_EQ(cash().ui.hint->text(), "Max: 1 000 000");
}

// No frames run between a new state and its check: the count is rewritten inside the signal, not
// on the next frame. The last state has no runners at all and still has to read as a plain 0/0.
TEST_F(status_panel_test, the_runner_count_follows_the_courier_signal) {
    log_in_player(player(1, 0, 500, 10, 1, 3, 0));
    EXPECT_EQ(panel->ui.couriers->text(), "3/3");
    set_player(player(1, 0, 500, 10, 1, 3, 2));
    EXPECT_EQ(panel->ui.couriers->text(), "1/3");
    set_player(player(1, 0, 500, 10, 1, 0, 0));
    EXPECT_EQ(panel->ui.couriers->text(), "0/0");
}

// The lock is a counter, so two holders can overlap and the first release changes nothing. The
// refresh that was held is not lost: the last release reads the player's present money and sends
// the bar from 500 to 900.
TEST_F(status_panel_test, held_cash_refreshes_wait_for_the_last_release) {
    log_in_player();
    frames(8);
    panel->lock_cash_updates();
    panel->lock_cash_updates();
    auto s = state();
    s.money = 900;
    set_player(s);
    EXPECT_EQ(cash().current_value, 500);
    panel->unlock_cash_updates();
    EXPECT_EQ(cash().current_value, 500);
    panel->unlock_cash_updates();
    EXPECT_EQ(cash().current_value, 900);
    frames(8);
    EXPECT_EQ(cash().ui.text->text(), "900");
    panel->unlock_cash_updates();  // without a lock: logged, nothing changes
    // The counter must not drop to -1, or the next lock would bring it to 0 and hold nothing.
    EXPECT_EQ(panel->cash_updates_lock, 0);
    // The whole error log is counted, so this also shows that the balanced locks and releases
    // before it logged nothing.
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u);
}

// The respect bar has its own lock. While it is held, 50 new points leave the target at 0; the
// release then applies them as 50 of 100, or 0.5.
TEST_F(status_panel_test, held_respect_refreshes_leave_the_rank_bar_alone) {
    log_in_player();
    panel->lock_rp_updates();
    auto s = state();
    s.respect_points = 50;
    set_player(s);
    EXPECT_EQ(rp().current_value, 0);
    panel->unlock_rp_updates();
    EXPECT_DOUBLE_EQ(rp().current_value, 0.5);
}

// The badge adds two sources: conversations with unread messages from the inbox, and pending items
// counted by the panel. Two messages and 3 items make 5, but the button still shows 0 until a
// frame runs, as changes are gathered there.
TEST_F(status_panel_test, unseen_news_never_go_below_zero_and_the_badge_follows_on_the_next_frame) {
    log_in_player();
    social::jabber().connect("Rook", "p1", "pw");
    velmora2::inbox::init();
    auto& chat = velmora_test::chat_logged_in();
    chat.receive(velmora_test::private_message(41, "one"));
    chat.receive(velmora_test::private_message(41, "two"));
    panel->add_pending_notifications(3);
    EXPECT_EQ(panel->ui.conversations->pending_count(), 0);
    frames(1);
    EXPECT_EQ(panel->ui.conversations->pending_count(), 5);
    // Four steps down from 3 go 2, 1, 0 and 0 again. If the count went to -1, the badge would read
    // 1 and hide one of the two unread conversations.
    for (int i = 0; i < 4; ++i) panel->add_pending_notifications(-1);
    EXPECT_EQ(panel->ui.new_pending_items, 0);
    frames(1);
    EXPECT_EQ(panel->ui.conversations->pending_count(), 2);
    EXPECT_EQ(panel->new_conversations, 2);
}

// The panel is told of a push or pop by the stack's delegate, so the test never calls it directly.
// Any window above the main screen puts the back button in place of the side-menu button.
TEST_F(status_panel_test, push_and_pop_switch_the_mode_the_ornament_and_the_title) {
    log_in_player();
    EXPECT_TRUE(panel->ui.back->hidden());
    EXPECT_FALSE(panel->ui.profile->hidden());
    auto crew = ui::core::view::builder<velmora_test::footer_window>().build(std::string("Crew"));
    velmora2::window_frame().stack->push_window(crew);
    EXPECT_FALSE(panel->ui.back->hidden());
    EXPECT_TRUE(panel->ui.profile->hidden());
    EXPECT_TRUE(panel->ui.background->ornament_enabled());
    EXPECT_EQ(panel->ui.title->current().title, "Crew");
    EXPECT_EQ(panel->ui.title->current().icon, "ui/ico_cash:filtered");
    EXPECT_TRUE(panel->ui.title->animating());
    // The title is still moving after 1/16 s and must be at rest after 1/8 s, so the step is half
    // of the usual frame.
    tick(0.0625);
    EXPECT_TRUE(panel->ui.title->animating());
    tick(0.0625);
    EXPECT_FALSE(panel->ui.title->animating());

    ASSERT_TRUE(tap(*panel->ui.back));
    EXPECT_EQ(velmora2::window_frame().stack->size(), 0u);
    EXPECT_TRUE(panel->ui.back->hidden());
    EXPECT_FALSE(panel->ui.profile->hidden());
    EXPECT_FALSE(panel->ui.background->ornament_enabled());
    // The main screen was built with an empty name, for which the footer window gives no icon; the
    // title shows both as empty strings.
    EXPECT_EQ(panel->ui.title->current(), (engine::animated_title_label::state{"", ""}));
    // A mode the panel does not know must leave the buttons as they are.
    panel->set_mode(7);
    EXPECT_TRUE(panel->ui.back->hidden());
}

// One tap and what it should open. The target is a function of the panel because the cases are
// created before a panel exists; each test looks the widget up in its own panel.
struct tap_case {
    const char* name;
    std::function<engine::widget&(ui::status_panel&)> target;
    std::int64_t money;
    const char* opened;  // the last opening
    const char* modal;   // the kind on top of the modal views, or empty
    int frames = 1;      // before the tap: the running protection swaps the shield in after 0.5 s
};
void PrintTo(const tap_case& c, std::ostream* os) { *os << c.name; }

class taps : public status_panel_test, public ::testing::WithParamInterface<tap_case> {};

TEST_P(taps, open_the_screen_behind_the_figure) {
    const auto& c = GetParam();
    auto s = player(1, 0, c.money);
    // The protection began 10 s before the test's clock and lasts 100 s more, so it is running
    // from the first frame. That lets one player serve both heat cases: after 1 frame (0.125 s)
    // the heat-drop button is still there, after 8 (1 s) the shield has replaced it.
    s.bonuses.push_back({"PoliceProtectionBonus", {}, start_time - 10, start_time + 100});
    log_in_player(s);
    frames(c.frames);
    ASSERT_FALSE(c.target(*panel).hidden()) << c.name;
    // Sounds from the login and the frames before the tap are dropped, so the loop at the end
    // judges what the tap and the closing played.
    engine::sounds().clear_record();
    ASSERT_TRUE(tap(c.target(*panel))) << c.name;
    ASSERT_FALSE(opened().empty());
    EXPECT_EQ(opened().back(), c.opened);
    // An empty `modal` means the screen goes on the window stack instead, so there is no modal
    // view to close.
    if (*c.modal) {
        ASSERT_EQ(modal_views().size(), 1u);
        EXPECT_EQ(modal_views().front()->get_type(), c.modal);
        // Back finishes it and its delegate closes it.
        engine::views().back();
        EXPECT_FALSE(has_modal_views());
    }
    // The check runs for all cases, but it matters for the two heat ones: their modal is opened as
    // silent and must not start this loop.
    for (const auto& played : engine::sounds().played()) EXPECT_NE(played.id, "ui/SFX_Busted_Loop.wav");
}

// Wallet level 1 holds 2000, so 1999 and 2000 are the two sides of the cash button's choice
// between the vault and the notice that it is full. The shield case alone sets its frames, for the
// late swap.
INSTANTIATE_TEST_SUITE_P(
    cases, taps,
    ::testing::Values(
        tap_case{"inbox_opens_the_news_tab", [](ui::status_panel& p) -> engine::widget& { return *p.ui.conversations; },
                 500, "ui.inbox news", "ui.inbox"},
        tap_case{"respect_plus_opens_the_respect_modal",
                 [](ui::status_panel& p) -> engine::widget& { return *p.rp_bar_controller->ui.more; }, 500,
                 "ui.respect_modal", "ui.respect_modal"},
        tap_case{"runners_more_opens_the_runners_list",
                 [](ui::status_panel& p) -> engine::widget& { return *p.ui.couriers_more; }, 500, "ui.couriers",
                 "ui.couriers"},
        tap_case{"cash_plus_below_the_capacity_opens_the_vault",
                 [](ui::status_panel& p) -> engine::widget& { return *p.cash_bar_controller->ui.more; }, 1999,
                 "ui.vault level 1", "ui.vault"},
        tap_case{"cash_plus_at_the_capacity_opens_the_vault_full_notice",
                 [](ui::status_panel& p) -> engine::widget& { return *p.cash_bar_controller->ui.more; }, 2000,
                 "ui.vault_full level 1", "ui.vault_full"},
        tap_case{"heat_drop_opens_the_heat_modal_silently",
                 [](ui::status_panel& p) -> engine::widget& { return *p.police_exposure_controller->ui.heat_drop; }, 500,
                 "ui.heat_modal silent", "ui.heat_modal"},
        tap_case{"shield_opens_the_heat_modal_silently",
                 [](ui::status_panel& p) -> engine::widget& { return *p.police_exposure_controller->ui.shield_pane; },
                 500, "ui.heat_modal silent", "ui.heat_modal", 8},
        tap_case{"gold_more_pushes_the_store",
                 [](ui::status_panel& p) -> engine::widget& { return *p.ui.gold_more; }, 500, "ui.store_view gold_packs",
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The gold button stays visible in the store itself, so it has to look at the top of the stack
// before it pushes. The size must still be 1 after the second tap.
TEST_F(status_panel_test, gold_while_the_store_is_on_top_pushes_no_second_store) {
    log_in_player();
    ASSERT_TRUE(tap(*panel->ui.gold_more));
    auto& stack = velmora2::window_frame().stack;
    ASSERT_EQ(stack->size(), 1u);
    EXPECT_EQ(stack->top()->get_type(), "ui.store_view");
    EXPECT_EQ(panel->ui.title->current().title, "Bank");
    ASSERT_TRUE(tap(*panel->ui.gold_more));
    EXPECT_EQ(stack->size(), 1u);
}

// Opening and closing both take time, and the panel's own frames move the window. The gesture and
// the animation closure exist only for as long as they are needed: the closure is gone once the
// slide ends, the gesture once the menu has shut.
TEST_F(status_panel_test, the_side_menu_button_opens_the_side_menu_once_and_it_slides_shut) {
    panel->show_profile_info();  // no player yet
    EXPECT_EQ(panel->profile_bar(), nullptr);
    log_in_player();
    engine::sounds().clear_record();
    ASSERT_TRUE(tap(*panel->ui.profile));
    EXPECT_EQ(engine::sounds().heard(), std::vector<std::string>{"ui/SFX_Menu_Woosh_Open.wav"});
    auto& window = velmora2::window_frame().window;
    ASSERT_NE(panel->profile_bar(), nullptr);
    EXPECT_EQ(panel->profile_bar()->get_type(), "ui.profile_bar");
    EXPECT_TRUE(window->is_open());
    ASSERT_NE(panel->move_gesture(), nullptr);
    EXPECT_TRUE(static_cast<bool>(panel->animation_closure()));
    // Two frames make 0.25 s; one would be 0.125 s and leave the slide unfinished.
    frames(2);  // the panel's frame runs the 0.15 s slide
    EXPECT_DOUBLE_EQ(window->window_offset().x, 0.8);
    EXPECT_FALSE(static_cast<bool>(panel->animation_closure()));
    // The bar is kept to show that a second request while the menu is open reuses it, and later
    // that closing finalized this very bar.
    auto first = panel->profile_bar();
    panel->show_profile_info();
    EXPECT_EQ(panel->profile_bar(), first);
    panel->hide_profile_info();
    EXPECT_EQ(engine::sounds().heard().back(), "ui/SFX_Menu_Close.wav");
    // The closing sound plays at once, but the window counts as open until the slide back is over;
    // the bar is dropped after that, not when the closing starts.
    EXPECT_TRUE(window->is_open());
    frames(2);
    EXPECT_FALSE(window->is_open());
    EXPECT_EQ(panel->profile_bar(), nullptr);
    EXPECT_EQ(panel->move_gesture(), nullptr);
    EXPECT_TRUE(first->finalized());
    EXPECT_DOUBLE_EQ(window->window_offset().x, 0);
    panel->hide_profile_info(true);  // none open: nothing
}

// The expected counts are asked of the tracker rather than written down, so a change in the game
// data does not break the test. The assertion that their sum is above 0 keeps it from passing with
// nothing to count.
TEST_F(status_panel_test, new_upgrades_mark_the_side_menu_button_and_count_on_the_footer) {
    namespace tracker = velmora2::upgrades_tracker;
    log_in_player(player(3));
    tracker::init();
    const int crew_new = tracker::new_items({3, "skills", std::nullopt}).second;
    const int equipment_new = tracker::new_items({3, "items", std::nullopt}).second;
    ASSERT_GT(crew_new + equipment_new, 0) << "the game data has upgrades up to level 3";
    // The panel's `init` ran before the tracker was set up here, so the signal is sent by hand to
    // make it read the counts again.
    tracker::list_updated().notify();
    // The side-menu button carries a mark, not a total: 1 for any number of new upgrades, while
    // the footer gets the crew and equipment counts separately.
    EXPECT_EQ(panel->ui.profile->pending_count(), tracker::has_new_items({3, std::nullopt, std::nullopt}) ? 1 : 0);
    EXPECT_EQ(main->crew_count, crew_new);
    EXPECT_EQ(main->equipment_count, equipment_new);

    // Visiting every subcategory at level 3 leaves nothing new, and the panel follows.
    auto p = velmora2::Player_GetInstance();
    // No signal is sent by hand this time; the visits themselves have to bring the panel and the
    // footer to 0.
    for (const auto& [category, subs] : tracker::cache())
        for (const auto& entry : subs) tracker::visited_subcategory(*p, category, entry.first);
    EXPECT_EQ(panel->ui.profile->pending_count(), 0);
    EXPECT_EQ(main->crew_count, 0);
    EXPECT_EQ(main->equipment_count, 0);
}

// The pane's own behaviour (level words, cool-down, shield) has its own tests; here, that the
// panel builds it over the player's heat and passes the heat preview on.
TEST_F(status_panel_test, the_pane_shows_the_players_heat_and_takes_the_heat_preview) {
    auto s = player();
    s.police_exposure = {60, 100, 1, start_time};
    log_in_player(s);
    frames(1);
    auto& pane = panel->police_exposure_controller->ui;
    // The fill is above 0 even without heat, because of the bar's padding; the exact figures are
    // checked in the next test. The preview is a separate value, and setting it to 0 must clear it
    // fully.
    const double heat = pane.exposure->heat();
    EXPECT_GT(heat, 0);
    panel->set_heat_delta(25);
    EXPECT_NE(pane.exposure->heat_delta(), 0);
    panel->set_heat_delta(0);
    EXPECT_DOUBLE_EQ(pane.exposure->heat_delta(), 0);
}

// In the panel's own layout the bar is wide enough for its padding at both ends, so its fill
// runs from low to high: a sliver at no heat, half at half heat, all but the far padding at
// full heat, and a heat preview adds to it.
TEST_F(status_panel_test, the_heat_bar_fills_from_low_to_high_between_its_paddings) {
    log_in_player();
    frames(1);
    auto& pane = *panel->police_exposure_controller;
    const double w = pane.ui.exposure->size().x;
    const double p = pane.exposure_padding;
    ASSERT_GT(p, 0);
    EXPECT_GT(w, 4 * p) << "the fill needs room between the heat icon and the heat-drop button";
    EXPECT_DOUBLE_EQ(pane.ui.heat_drop->size().x, pane.ui.heat_drop->preferred_size().x)
        << "the button keeps its width at the bar's end";

    struct heat_case {
        double points;  // of 100
        double shown;
    };
    // Starting below any possible fill lets the first case pass the same rising check as the
    // others.
    double last = -1;
    for (const heat_case& c : {heat_case{0, p / w}, heat_case{50, 0.5}, heat_case{100, (w - p) / w}}) {
        auto s = player();
        s.police_exposure = {c.points, 100, 0, start_time};
        set_player(s);
        frames(1);
        const double shown = pane.ui.exposure->heat();
        EXPECT_NEAR(shown, c.shown, 1e-12) << c.points << " points";
        EXPECT_GT(shown, last) << c.points << " points";
        last = shown;
    }
    EXPECT_LT(pane.ui.exposure->heat(), 1);

    auto s = player();
    s.police_exposure = {10, 100, 0, start_time};
    set_player(s);
    frames(1);
    panel->set_heat_delta(20);
    // A preview is a length, not a position, so it is scaled to the room between the paddings
    // without adding one: 20 of 100 points are 0.2 * (w - 2p) / w. With the 10 points already
    // there it ends at 30 and stays short of the far padding.
    EXPECT_NEAR(pane.ui.exposure->heat_delta(), (w - 2 * p) * 0.2 / w, 1e-12);
    EXPECT_GT(pane.ui.exposure->heat_delta(), 0);
    EXPECT_LT(pane.ui.exposure->heat() + pane.ui.exposure->heat_delta(), (w - p) / w);
}

// The pointer is placed from the label's rectangle on the screen: its right edge across, its
// middle down.
TEST_F(status_panel_test, the_courier_pointer_aims_at_the_right_edge_of_the_runner_count) {
    log_in_player();
    auto r = panel->ui.couriers->screen_rect();
    auto p = panel->get_courier_pointer_pos();
    EXPECT_NEAR(p.x, r.origin.x + r.size.x, 1e-9);
    EXPECT_NEAR(p.y, r.origin.y + r.size.y / 2, 1e-9);
}

// An empty error log comes first: building the panel with no player must not complain. The screen
// is 1 wide, and a bar's highlight covers its 0.23 and the plus button beside it, so a wider
// button widens the highlight too.
TEST_F(status_panel_test, the_panel_spans_the_width_and_its_bars_take_their_widths) {
    EXPECT_EQ(log_texts(engine::log_level::error), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(panel->size.x, 1);
    EXPECT_GT(panel->size.y, 0);
    EXPECT_EQ(panel->get_size(), panel->size);
    double plus = rp().ui.more->preferred_size().x;
    EXPECT_DOUBLE_EQ(rp().ui.highlight->size().x, 0.23 + plus);
    EXPECT_DOUBLE_EQ(cash().ui.highlight->size().x, 0.23 + plus);
}

// The top row spans the panel over the rows below: the side-menu (or back) button above the
// respect bar's start, the police pane from the runner count's plus button on, and the inbox
// button at the row's end, above the plus buttons of cash and gold.
TEST_F(status_panel_test, the_top_row_spreads_across_the_panel_over_the_rows_below) {
    log_in_player();
    frames(1);
    const double margin = 0.01;
    auto left = [](const engine::widget& w) { return w.screen_rect().origin.x; };
    auto right = [](const engine::widget& w) { return w.screen_rect().origin.x + w.screen_rect().size.x; };
    const engine::widget& pane = *panel->police_exposure_controller->ui.root;
    const engine::widget& inbox = *panel->ui.conversations;

    // Run once per mode, because the back button takes the side-menu button's place and the row
    // must keep its alignment and equal gaps with either.
    auto check_row = [&](const engine::widget& control, const char* mode) {
        SCOPED_TRACE(mode);
        EXPECT_NEAR(left(control), margin, 1e-9);
        EXPECT_NEAR(left(control), left(*rp().ui.highlight), 1e-9);
        EXPECT_NEAR(left(pane), left(*panel->ui.couriers_more), 1e-9);
        EXPECT_NEAR(right(inbox), 1 - margin, 1e-9);
        EXPECT_NEAR(right(inbox), right(*cash().ui.more), 1e-9);
        EXPECT_NEAR(right(inbox), right(*panel->ui.gold_more), 1e-9);
        EXPECT_NEAR(left(pane) - right(control), left(inbox) - right(pane), 1e-9) << "the same spacing on both sides";
        EXPECT_GT(left(pane) - right(control), 0);
    };
    check_row(*panel->ui.profile, "side-menu button");
    auto crew = ui::core::view::builder<velmora_test::footer_window>().build(std::string("Crew"));
    velmora2::window_frame().stack->push_window(crew);
    // The pushed window changes which button is shown, and a frame is run before the positions are
    // read again.
    frames(1);
    check_row(*panel->ui.back, "back button");
}

// The player outlives the panel here, so a connection left behind would call into a finalized
// panel at the next change of stats. `init` makes one connection to this signal, and `finalize`
// has to bring the count back to 0.
TEST_F(status_panel_test, a_full_reset_drops_the_player_connections_with_the_panel) {
    log_in_player();
    auto proxy = velmora2::Player_GetInstance()->getStatsChangedSignalProxy();
    EXPECT_EQ(proxy.size(), 1u);
    panel->finalize();
    EXPECT_EQ(proxy.size(), 0u);
}

}  // namespace
