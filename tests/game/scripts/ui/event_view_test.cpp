/*
 * Checks the busy overlay that several pending operations can share. A show hands out a ticket,
 * the overlay displays the title of the latest holder still open, and closing the last ticket
 * takes it down. Tickets carry a serial and a generation, so late, repeated or outdated closes can
 * be tried against newer holders. The other tests cover the layout, the random tip, which the
 * fixture can fix in advance, and separate views that stay outside the counting.
 */
#include "game/scripts/ui/event_view.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::event_view;
using velmora_test::lines_of;

// The tests replace the tip's random source through the fixture: tips holds the numbers to hand
// out and draws records the ranges asked for.
class event_view_test : public velmora_test::dialog_fixture {
protected:
    // The busy text the shared overlay shows now ("" when it is not shown).
    static std::string shown_title() {
        auto overlay = event_view::shared();
        return overlay ? overlay->ui.event_text->text() : std::string();
    }
    // Whether the shared overlay is up on screen and in the registry.
    static bool overlay_up() {
        auto overlay = event_view::shared();
        return overlay && ui::core::view_controller().is_modal(*overlay) &&
               engine::views().is_modal(*overlay->pdata());
    }
};

TEST_F(event_view_test, nested_holders_show_their_titles_in_turn) {
    EXPECT_EQ(event_view::count(), 0u);
    auto a = event_view::show("A");
    ASSERT_TRUE(overlay_up());
    // Kept so that the same object can be compared with later ones and still be examined after it
    // has been closed.
    auto overlay = event_view::shared();
    EXPECT_EQ(shown_title(), "A");
    EXPECT_EQ(overlay->text, "A");
    EXPECT_EQ(event_view::count(), 1u);

    auto b = event_view::show("B");
    EXPECT_EQ(event_view::shared(), overlay) << "one shared overlay for every holder";
    EXPECT_EQ(shown_title(), "B");
    EXPECT_EQ(event_view::titles(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(modal_views().size(), 1u);

    event_view::close(b);
    // Closing the newest holder brings back the title beneath it; the overlay itself stays, as one
    // holder is left.
    EXPECT_EQ(shown_title(), "A");
    EXPECT_EQ(event_view::count(), 1u);
    EXPECT_TRUE(overlay_up());

    event_view::close(a);
    EXPECT_EQ(event_view::count(), 0u);
    // With the last holder gone the shared pointer is empty, so the next show has to build a new
    // overlay.
    EXPECT_EQ(event_view::shared(), nullptr);
    EXPECT_FALSE(has_modal_views());
    EXPECT_TRUE(engine::views().modal_views().empty());
    // Closed, never finalized: the overlay has no delegate to tell.
    EXPECT_FALSE(overlay->finalized());
}

TEST_F(event_view_test, a_holder_closing_out_of_turn_leaves_the_latest_title_up) {
    auto a = event_view::show("A");
    auto b = event_view::show("B");
    auto c = event_view::show("C");
    // The oldest holder leaves first. Its title is taken out of the list, and the shown one stays
    // "C" because that is still the latest.
    event_view::close(a);
    EXPECT_EQ(shown_title(), "C");
    EXPECT_EQ(event_view::titles(), (std::vector<std::string>{"B", "C"}));
    event_view::close(c);
    EXPECT_EQ(shown_title(), "B");
    event_view::close(b);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(event_view_test, without_a_title_it_shows_the_update_text) {
    // The ticket is dropped here, which does not close the holder: the list at the end still has
    // both titles.
    event_view::show();
    EXPECT_EQ(shown_title(), "Updating...");
    EXPECT_EQ(text("KEY_PROFILE_RENEW"), "Updating...");
    event_view::show(text("KEY_LOCATION_RENEW"));
    EXPECT_EQ(shown_title(), "Updating location");
    EXPECT_EQ(event_view::titles(), (std::vector<std::string>{"Updating...", "Updating location"}));
}

TEST_F(event_view_test, the_screen_shows_the_overlay_over_a_blurred_background) {
    // Fixes the drawn tip, as its text is part of the expected lines.
    tips = {15};
    event_view::show(text("KEY_LOGIN_PROCESSING"));
    const auto lines = lines_of(screen());
    const std::vector<std::string> expected = {
        "root view: none",
        "modal view 1 (blurred background): widget_view \"ui.event_view\"",
        "  frame #event_view [ui/modal_wide_window:filtered]",
        "    busy_spinner #spinner",
        "    text_label #event_text \"Logging in\"",
        "    text_label #tip \"Tip: Weapons make your heat cool down faster.\"",
    };
    EXPECT_EQ(lines, expected) << screen();
    EXPECT_EQ(engine::views().events().back(), "show modal widget_view \"ui.event_view\" blurred");
}

TEST_F(event_view_test, layout_of_a_busy_view) {
    auto v = event_view::create("Busy");
    const auto& cfg = ui::config();
    const auto& frame = *v->ui.frame;
    // The view is not shown here, so the layout has to be worked out by hand before the rectangles
    // are read.
    frame.update_layout();
    const engine::rect r = frame.geometry();
    // The screen is one unit wide and high. The frame takes the full width and its preferred
    // height, and what is left is split evenly: a height of 0.4 would put its top at 0.3.
    EXPECT_DOUBLE_EQ(r.origin.x, 0);
    EXPECT_DOUBLE_EQ(r.size.x, 1);
    EXPECT_DOUBLE_EQ(r.size.y, frame.preferred_size().y);
    EXPECT_DOUBLE_EQ(r.origin.y, (1 - r.size.y) / 2) << "centred vertically";

    const auto& label = *v->ui.event_text;
    EXPECT_EQ(*label.text_style(), *ui::text_styles().get("normal_hl").build());
    EXPECT_EQ(label.text_alignment(), engine::align::center);
    EXPECT_EQ(label.hsize_policy(), engine::size_policy::minimum);
    EXPECT_FALSE(label.word_wrap());

    const auto& tip = *v->ui.tip;
    EXPECT_EQ(*tip.text_style(), *ui::text_styles().get("hint_grey_normal").build());
    EXPECT_EQ(tip.rows(), 3);
    EXPECT_EQ(tip.text_alignment(), engine::align::center);

    // The empty band of 0.015 above the busy row, then spinner and text together in the middle.
    auto spinner = frame.find<engine::busy_spinner>("spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->hsize_policy(), engine::size_policy::minimum);
    const engine::edges m = frame.margins();
    const engine::rect s = spinner->screen_rect(), t = label.screen_rect();
    // The spinner's top is the frame's top plus the margin, the empty band and one row spacing
    // after that band.
    EXPECT_NEAR(s.top(), r.top() + m.top + 0.015 + cfg.vspacing, 1e-9);
    EXPECT_NEAR(t.left(), s.right() + cfg.hspacing, 1e-9);
    // Equal gaps on both sides mean the pair is centred as a whole. The check that the gap is
    // above zero rules out a row stretched to the full width.
    const double left_gap = s.left() - (r.left() + m.left);
    const double right_gap = (r.right() - m.right) - t.right();
    EXPECT_NEAR(left_gap, right_gap, 1e-9);
    EXPECT_GT(left_gap, 0);
    EXPECT_NEAR(tip.screen_rect().top(), s.bottom() + cfg.vspacing, 1e-9);
}

TEST_F(event_view_test, a_close_without_an_open_holder_does_nothing) {
    // A default ticket belongs to no holder, so closing it changes neither the count nor the
    // engine's event list.
    event_view::close(event_view::ticket{});
    EXPECT_EQ(event_view::count(), 0u);
    EXPECT_FALSE(has_modal_views());
    EXPECT_TRUE(engine::views().events().empty());

    auto a = event_view::show("A");
    event_view::close(a);
    event_view::close(a);  // a stray second close of the same holder
    EXPECT_EQ(event_view::count(), 0u);

    // A later show and close open and close the overlay normally.
    auto b = event_view::show("B");
    auto c = event_view::show("C");
    event_view::close(b);
    // With a bare counter this second close would take the count from 1 to 0 and remove the
    // overlay under C. The ticket names its own holder, so C stays.
    event_view::close(b);  // cannot end C's holder
    EXPECT_EQ(event_view::count(), 1u);
    EXPECT_EQ(shown_title(), "C");
    event_view::close(c);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(event_view_test, force_close_drops_every_holder_and_starts_a_new_generation) {
    auto a = event_view::show("A");
    auto b = event_view::show("B");
    auto c = event_view::show("C");
    // Read before the force close, to show that it moves the generation on by exactly one however
    // many holders it drops.
    const auto before = event_view::generation();
    auto overlay = event_view::shared();

    event_view::force_close();
    EXPECT_EQ(event_view::count(), 0u);
    EXPECT_EQ(event_view::shared(), nullptr);
    EXPECT_FALSE(has_modal_views());
    EXPECT_FALSE(engine::views().is_modal(*overlay->pdata()));
    EXPECT_EQ(event_view::generation(), before + 1);

    // A request that was pending before the force close answers after a new one started.
    auto d = event_view::show("D");
    auto fresh = event_view::shared();
    EXPECT_NE(fresh, overlay) << "a later show builds a new overlay";
    EXPECT_EQ(event_view::titles(), (std::vector<std::string>{"D"}));
    // The tickets from before the force close are closed after D has opened. None of them may
    // match D, though their serials may have been handed out again.
    for (const auto& late : {a, b, c}) event_view::close(late);
    EXPECT_EQ(event_view::count(), 1u);
    EXPECT_TRUE(overlay_up());
    EXPECT_EQ(shown_title(), "D");

    event_view::close(d);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(event_view_test, tickets_of_a_game_before_the_reset_close_nothing_after_it) {
    // The reset's own order: force close, then the session records go.
    auto early = event_view::show("A");
    // The force close comes before the records are reset, and the generation has to survive that
    // reset, or old tickets would look like new ones.
    event_view::force_close();
    velmora2::reset_session_records();

    // The overlay of the next game counts its holders from the start again...
    EXPECT_EQ(event_view::count(), 0u);
    auto next = event_view::show("B");
    // The serials start over, so both tickets have the same one. The generation is what tells them
    // apart when the early one is closed.
    EXPECT_EQ(next.serial, early.serial);
    EXPECT_GT(event_view::generation(), early.generation);
    // ...but a late reply of the game before closes none of them.
    event_view::close(early);
    EXPECT_EQ(event_view::count(), 1u);
    EXPECT_TRUE(overlay_up());
    event_view::close(next);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(event_view_test, force_close_with_nothing_shown_is_harmless) {
    event_view::force_close();
    EXPECT_FALSE(has_modal_views());
    // The force close without holders must not leave the count below zero: one show brings it to
    // exactly 1.
    auto t = event_view::show();
    EXPECT_EQ(event_view::count(), 1u);
    event_view::close(t);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(event_view_test, closer_ignores_the_arguments_of_a_completion_callback) {
    auto t = event_view::show("Sending");
    // The same closer fits callbacks of different shapes, so it can serve as both the completion
    // and the error handler of one request.
    std::function<void(int, const std::string&)> on_complete = event_view::closer(t);
    std::function<void()> on_error = event_view::closer(t);
    on_complete(200, "reply");
    EXPECT_FALSE(has_modal_views());
    on_error();  // the same holder's second callback closes nothing
    EXPECT_EQ(event_view::count(), 0u);
}

TEST_F(event_view_test, the_tip_is_drawn_from_1_to_18) {
    for (int n = 1; n <= 18; ++n) {
        tips = {n};
        auto v = event_view::create();
        EXPECT_EQ(v->tip_number, n);
        EXPECT_EQ(v->ui.tip->text(), text("KEY_GAME_TIP_" + std::to_string(n)));
        EXPECT_EQ(v->ui.tip->text().rfind("Tip: ", 0), 0u) << v->ui.tip->text();
    }
    // Exactly one draw per view, and each asked for the range 1 to 18, so the source is told the
    // bounds and the view does not draw again.
    ASSERT_EQ(draws.size(), 18u);
    for (const auto& d : draws) EXPECT_EQ(d, (std::pair<int, int>{1, 18}));
}

TEST_F(event_view_test, a_source_out_of_range_is_held_to_the_tips_there_are) {
    // The two numbers lie just outside the range: 0 is raised to 1 and 19 lowered to 18.
    tips = {0, 19};
    EXPECT_EQ(event_view::create()->tip_number, 1);
    EXPECT_EQ(event_view::create()->tip_number, 18);
}

TEST_F(event_view_test, the_default_source_stays_within_1_to_18) {
    // Passing null puts the built-in source back in place of the fixture's. Its numbers are not
    // fixed, so the test checks the range and the matching text over many draws.
    event_view::set_random_source(nullptr);
    for (int i = 0; i < 200; ++i) {
        auto v = event_view::create();
        ASSERT_GE(v->tip_number, 1);
        ASSERT_LE(v->tip_number, 18);
        ASSERT_EQ(v->ui.tip->text(), text("KEY_GAME_TIP_" + std::to_string(v->tip_number)));
    }
}

TEST_F(event_view_test, the_shared_overlay_keeps_its_tip_while_it_stays_up) {
    // The second number must stay unused while the first overlay is up: B's show adds a holder but
    // no draw, and 9 appears only once a new overlay is built.
    tips = {4, 9};
    auto a = event_view::show("A");
    auto b = event_view::show("B");
    event_view::close(b);
    EXPECT_EQ(event_view::shared()->tip_number, 4);
    EXPECT_EQ(draws.size(), 1u);
    event_view::close(a);
    event_view::show();
    EXPECT_EQ(event_view::shared()->tip_number, 9) << "a new overlay draws a new tip";
}

TEST_F(event_view_test, a_separate_busy_view_is_neither_counted_nor_shown) {
    // create only builds a view. It takes no ticket and shows nothing, and without a title its
    // text is empty, where show would fill in the update text.
    auto plain = event_view::create();
    EXPECT_EQ(plain->ui.event_text->text(), "");
    auto v = event_view::create("Purchasing");
    EXPECT_EQ(v->text, "Purchasing");
    EXPECT_EQ(v->ui.event_text->text(), "Purchasing");
    EXPECT_EQ(event_view::count(), 0u);
    EXPECT_FALSE(has_modal_views());

    v->set_text("Almost done");
    EXPECT_EQ(v->text, "Almost done");
    EXPECT_EQ(v->ui.event_text->text(), "Almost done");

    // Its caller shows and closes it; the shared overlay is another view.
    ui::core::view_controller().show_modal_view(v);
    auto t = event_view::show();
    EXPECT_NE(event_view::shared(), v);
    event_view::close(t);
    // Closing the last holder of the shared overlay leaves the caller's own view up; the caller
    // must close it through the controller.
    EXPECT_TRUE(ui::core::view_controller().is_modal(*v));
    ui::core::view_controller().close_modal_view(v);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(event_view_test, back_does_not_close_the_overlay) {
    event_view::show();
    // The back action must not end the wait, since the holder is still open and its own close is
    // to come.
    engine::views().back();
    EXPECT_TRUE(overlay_up());
    EXPECT_EQ(event_view::count(), 1u);
    EXPECT_FALSE(event_view::shared()->finalized());
}

TEST_F(event_view_test, an_overlay_taken_down_by_someone_else_is_built_anew) {
    auto a = event_view::show("A");
    auto old = event_view::shared();
    // This goes round the ticket count, so A's holder is left behind without a view on screen.
    ui::core::view_controller().close_modal_view(old);  // not through the overlay's own close
    auto b = event_view::show("B");
    EXPECT_NE(event_view::shared(), old);
    EXPECT_TRUE(overlay_up());
    // The next show finds the old overlay gone and starts over with its own title. A's entry is
    // not carried into the new list.
    EXPECT_EQ(event_view::titles(), (std::vector<std::string>{"B"}));
    event_view::close(a);  // gone with the old overlay
    EXPECT_TRUE(overlay_up());
    event_view::close(b);
    EXPECT_FALSE(has_modal_views());
}

}  // namespace
