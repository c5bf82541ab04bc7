// The advisor dialogs of the UI kit: the confirm window, the notice window, the custom error
// view and the error modal, and the advisor dialog layout they share.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/assertion.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal/confirm_window.hpp"
#include "game/scripts/ui/modal/custom_error_view.hpp"
#include "game/scripts/ui/modal/error.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/notice_window.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::confirm_window;
using ui::custom_error_view;
using ui::information_view;
using ui::notice_window;
using velmora_test::lines_of;

// Dialogs come up here in two ways. Those built with `create` go through `shown`, whose delegate
// counts their ends in `finished_calls`; those with a `show` of their own, or passed to
// `show_dialog`, need no such help. The layout checks read screen rectangles in units of the
// screen, from 0 to 1.
class dialogs_test : public velmora_test::dialog_fixture {
protected:
    // Shows a created dialog as its callers do: show it, then install the closing delegate.
    template <class T>
    std::shared_ptr<T> shown(std::shared_ptr<T> v) {
        // The dialog goes up first and gets its delegate second, the order its callers use. Once a
        // result is set, the dialog is closed and `finished_calls` goes up by one.
        ui::core::view_controller().show_modal_view(v);
        install_closing_delegate(v);
        return v;
    }

    // The one notice window that `show` put up.
    static std::shared_ptr<notice_window> the_notice() {
        auto views = modal_views();
        // Null when no modal or more than one is open, so a found window is also the sole one.
        if (views.size() != 1) return nullptr;
        return std::dynamic_pointer_cast<notice_window>(views.front());
    }

    // Gives the advisor's picture the preferred size `size`.
    static void set_character_size(engine::vec2 size) {
        // The size decides how the dialog is laid out, so the tests set it before they build one.
        engine::widget_toolkit().set_texture_provider(
            [size](std::string_view id) -> std::optional<engine::texture_info> {
                // `rfind` from position 0 tests for a prefix, so the id matches with its
                // ":filtered" suffix too. Other ids get no answer from this provider.
                if (id.rfind("ui/characters/ch_advisor_modal", 0) != 0) return std::nullopt;
                engine::texture_info t;
                t.size = size;
                return t;
            });
    }

    static void expect_centred(const ui::advisor_dialog& d) {
        // The rectangles below are results of the layout, which has to be brought up to date
        // before they are read.
        d.root->update_layout();
        const engine::rect c = d.character->screen_rect(), f = d.frame->screen_rect();
        EXPECT_NEAR(c.bottom(), f.top(), 1e-12) << "character and frame touch";
        // Equal gaps on both sides: a width of 0.3 gives left 0.35 and right 0.65, and 1 - 0.65 is
        // 0.35 again. The vertical check does the same for character and frame taken as one block.
        EXPECT_NEAR(c.left(), 1 - c.right(), 1e-12) << "character centred horizontally";
        EXPECT_NEAR(c.top(), 1 - f.bottom(), 1e-12) << "the pair centred vertically";
        // Centred placement leaves the picture at its own size; it is the bottom placement that
        // shrinks it.
        EXPECT_EQ(c.size, d.character->preferred_size());
        EXPECT_DOUBLE_EQ(f.left(), 0);
        EXPECT_DOUBLE_EQ(f.size.x, 1);
    }
};

// --- confirm window -------------------------------------------------------------------------

TEST_F(dialogs_test, result_constants_keep_the_games_numbers) {
    // Compared as plain integers, so that reordering or inserting enumerators shows up here.
    EXPECT_EQ(static_cast<int>(confirm_window::RESULT_CANCEL), 0);
    EXPECT_EQ(static_cast<int>(confirm_window::RESULT_CONFIRM), 1);
    EXPECT_EQ(static_cast<int>(notice_window::RESULT_CANCEL), 0);
    EXPECT_EQ(static_cast<int>(custom_error_view::BUTTON_TRY_AGAIN), 6);
}

TEST_F(dialogs_test, no_choice_is_no_result) {
    auto w = confirm_window::create("Title", "Text");
    EXPECT_FALSE(w->result().has_value()) << "not a cancel before the player chose";
    // Ended from outside without a choice: it stays without a result, and a later choice is
    // not taken.
    w->finalize();
    EXPECT_FALSE(w->result().has_value());
    // A choice made after `finalize` is dropped, so a dialog that was ended from outside cannot
    // answer late.
    w->done(confirm_window::RESULT_CONFIRM);
    EXPECT_FALSE(w->result().has_value());
}

TEST_F(dialogs_test, each_kind_answers_its_own_result_type) {
    // The handler of a dialog is typed by its kind: another kind's result does not compile.
    static_assert(std::is_same_v<ui::core::result_handler<confirm_window>,
                                 std::function<void(std::optional<confirm_window::result_code>)>>);
    static_assert(std::is_same_v<ui::core::result_handler<custom_error_view>,
                                 std::function<void(std::optional<ui::message_box_button>)>>);
    // Both windows have a `RESULT_CANCEL` of 0, yet the types differ, so a handler written for one
    // kind cannot be passed to the other by mistake.
    static_assert(!std::is_same_v<confirm_window::result_code, notice_window::result_code>);
    static_assert(!std::is_convertible_v<ui::core::result_handler<notice_window>, ui::core::result_handler<confirm_window>>);
    auto w = confirm_window::create("Title", "Text");
    std::optional<confirm_window::result_code> seen;
    ui::core::show_dialog(w, [&](std::optional<confirm_window::result_code> r) { seen = r; });
    // Back counts as a choice here: the handler gets a cancel and not an empty result.
    engine::views().back();
    EXPECT_EQ(seen, confirm_window::RESULT_CANCEL);
}

TEST_F(dialogs_test, confirm_window_with_default_labels) {
    auto w = shown(confirm_window::create("Reset progress", "Really?"));
    // The dump shows the widget tree: the indent is the depth and the order is that of the
    // children. A widget that is added, moved or renamed changes these lines.
    const std::vector<std::string> expected = {
        "root view: none",
        "modal view 1 (blurred background): widget_view \"ui.confirm_window\"",
        "  picture #character [ui/characters/ch_advisor_modal:filtered]",
        "  frame #frame [ui/modal_wide_window:filtered]",
        "    picture #icon [ui/backlight_busted:filtered]",
        "      picture [ui/ico_warning_modal:filtered]",
        "    text_label #title \"Reset progress\"",
        "    image_button #close [ui/btn_close:filtered]",
        "    picture #separator [ui/gold_line_large:filtered]",
        "    frame #text_box [ui/frame_modal_light:filtered]",
        "      text_label #speaker \"Advisor, Sal Moretti\"",
        "      text_label #text \"Really?\"",
        "    picture #button_separator [ui/gold_line_large:filtered]",
        "    text_button #confirm \"Confirm\" [ui/settings/btn_red_normal:filtered]",
        "    text_button #cancel \"Cancel\" [ui/settings/btn_green_normal:filtered]",
    };
    EXPECT_EQ(lines_of(screen()), expected) << screen();
    EXPECT_EQ(text("KEY_CONFIRM"), "Confirm");
    EXPECT_EQ(text("KEY_CANCEL"), "Cancel");
    EXPECT_LT(w->ui.confirm->screen_rect().right(), w->ui.cancel->screen_rect().left()) << "confirm on the left";
    const auto regular = ui::text_styles().get("button_regular").build();
    // The styles are compared by value through the pointers, so two separately built styles count
    // as equal.
    EXPECT_EQ(*w->ui.confirm->text_style(), *regular);
    EXPECT_EQ(*w->ui.cancel->text_style(), *regular);
    EXPECT_EQ(w->ui.dialog.text->rows(), 4);
    EXPECT_EQ(w->ui.dialog.close_button->click_sound(), "ui/UI_Back.wav");
    EXPECT_FALSE(w->result().has_value());
    expect_centred(w->ui.dialog);
}

TEST_F(dialogs_test, confirm_window_with_its_callers_labels) {
    auto w = confirm_window::create(text("KEY_BLOCK_TITLE"), text("KEY_BLOCK_TEXT"), "Block", "Keep");
    EXPECT_EQ(w->ui.confirm->text(), "Block");
    EXPECT_EQ(w->ui.cancel->text(), "Keep");
    // The labels are optional one by one: with only the first given, the second keeps its default.
    auto only_confirm = confirm_window::create("T", "X", "Go");
    EXPECT_EQ(only_confirm->ui.confirm->text(), "Go");
    EXPECT_EQ(only_confirm->ui.cancel->text(), "Cancel");
}

TEST_F(dialogs_test, confirm_window_results_for_every_way_out) {
    // The four ways out of the window. Just one of them confirms; the close button and back mean
    // the same as Cancel.
    enum class way { confirm, cancel, close, back };
    const std::pair<way, confirm_window::result_code> cases[] = {
        {way::confirm, confirm_window::RESULT_CONFIRM},
        {way::cancel, confirm_window::RESULT_CANCEL},
        {way::close, confirm_window::RESULT_CANCEL},
        {way::back, confirm_window::RESULT_CANCEL},
    };
    for (auto [how, expected] : cases) {
        // `show_dialog` brings its own closing, so the fixture's delegate is not used and the
        // handler below does the counting. The count starts anew for each way.
        finished_calls = 0;
        std::optional<confirm_window::result_code> seen;
        auto w = ui::core::show_dialog(confirm_window::create("Title", "Text"),
                                       [&](std::optional<confirm_window::result_code> r) {
                                           ++finished_calls;
                                           // The window is gone by the time the handler runs, so a
                                           // handler can open the next dialog without stacking it
                                           // on this one.
                                           EXPECT_FALSE(has_modal_views()) << "closed before its result is read";
                                           seen = r;
                                       });
        switch (how) {
            case way::confirm: tap(*w->ui.confirm); break;
            case way::cancel: tap(*w->ui.cancel); break;
            case way::close: tap(*w->ui.dialog.close_button); break;
            case way::back: engine::views().back(); break;
        }
        EXPECT_EQ(seen, expected) << static_cast<int>(how);
        EXPECT_EQ(finished_calls, 1);
        EXPECT_FALSE(w->valid());
        EXPECT_FALSE(has_modal_views());
        // Both the game's view controller and the engine keep track of modals, and the window must
        // be gone from both.
        EXPECT_TRUE(engine::views().modal_views().empty());
    }
}

TEST_F(dialogs_test, the_close_button_plays_the_back_sound) {
    auto w = shown(confirm_window::create("Title", "Text"));
    tap(*w->ui.dialog.close_button);
    // Stops the test on an empty record, which the next line would index.
    ASSERT_EQ(engine::sounds().played().size(), 1u);
    EXPECT_EQ(engine::sounds().played()[0], (engine::sound_pool::play_record{"ui/UI_Back.wav", false, false}));
    EXPECT_EQ(engine::sounds().heard(), (std::vector<std::string>{"ui/UI_Back.wav"}));
}

TEST_F(dialogs_test, a_muted_pool_records_the_close_sound_unheard) {
    // With the sound loaded and the pool muted both flags of the record are true; in the test
    // before, with neither done, both are false.
    engine::sounds().load("ui/UI_Back.wav");
    engine::sounds().mute();
    auto w = shown(confirm_window::create("Title", "Text"));
    tap(*w->ui.dialog.close_button);
    ASSERT_EQ(engine::sounds().played().size(), 1u);
    EXPECT_EQ(engine::sounds().played()[0], (engine::sound_pool::play_record{"ui/UI_Back.wav", true, true}));
    // `played` records the request even when muted, while `heard` leaves it out.
    EXPECT_TRUE(engine::sounds().heard().empty());
}

// --- notice window --------------------------------------------------------------------------

TEST_F(dialogs_test, notice_window_with_only_a_text) {
    notice_window::show("No video right now.");
    auto n = the_notice();
    ASSERT_NE(n, nullptr);
    const std::vector<std::string> expected = {
        "root view: none",
        "modal view 1 (blurred background): widget_view \"ui.notice_window\"",
        "  picture #character [ui/characters/ch_advisor_modal:filtered]",
        "  frame #frame [ui/modal_wide_window:filtered]",
        "    picture #icon [ui/backlight_storagefull:filtered]",
        "      picture [ui/ico_news:filtered]",
        "    text_label #title \"Oops!\"",
        "    image_button #close [ui/btn_close:filtered]",
        "    picture #separator [ui/gold_line_large:filtered]",
        "    frame #text_box [ui/frame_modal_light:filtered]",
        "      text_label #speaker \"Advisor, Sal Moretti\"",
        "      text_label #text \"No video right now.\"",
    };
    EXPECT_EQ(lines_of(screen()), expected) << screen();
    EXPECT_EQ(text("KEY_NOTICE_WINDOW_TITLE"), "Oops!");
    // A notice has no choice to offer, so neither the button row nor the second separator is
    // built; the close button and back are the ways out.
    EXPECT_EQ(n->ui.dialog.button_row, nullptr);
    EXPECT_EQ(n->ui.dialog.text->rows(), 4);
    expect_centred(n->ui.dialog);
}

TEST_F(dialogs_test, notice_window_with_its_own_character) {
    // The third and fourth arguments replace the advisor's picture and name; the rest of the
    // layout stays the same.
    notice_window::show(text("IAPP_OFFER_VIDEO_UNAVAILABLE"), text("KEY_NOTICE_WINDOW_TITLE"),
                        "ui/characters/ch_runner_modal_3:filtered", text("IAPP_OFFER_VIDEO_GUY"));
    auto n = the_notice();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->ui.dialog.character->texture(), "ui/characters/ch_runner_modal_3:filtered");
    EXPECT_EQ(n->ui.dialog.speaker->text(), text("IAPP_OFFER_VIDEO_GUY"));
    EXPECT_EQ(n->ui.dialog.text->text(), text("IAPP_OFFER_VIDEO_UNAVAILABLE"));
}

TEST_F(dialogs_test, notice_window_closes_itself_by_close_and_back) {
    // No delegate is installed here: the window has to close and finalize itself, by the button as
    // well as by back.
    for (bool by_back : {false, true}) {
        notice_window::show("Text", "Title");
        auto n = the_notice();
        ASSERT_NE(n, nullptr);
        if (by_back) engine::views().back();
        else tap(*n->ui.dialog.close_button);
        EXPECT_EQ(n->result(), notice_window::RESULT_CANCEL);
        EXPECT_TRUE(n->finalized());
        EXPECT_FALSE(has_modal_views()) << by_back;
        EXPECT_TRUE(engine::views().modal_views().empty());
    }
}

// --- custom error view ----------------------------------------------------------------------

class server_not_recognised : public dialogs_test {
protected:
    void SetUp() override {
        dialogs_test::SetUp();
        // The custom button brings its own style, label, texture and click handler, while the
        // second entry is a bare id that takes its look from the standard table. The handler
        // captures the fixture to count the clicks.
        ui::custom_button browser{ui::text_styles().get("normal"), text("KEY_BTN_BROWSER"), "ui/btn_share:filtered",
                                  information_view::BUTTON_USER0, [this](engine::button&) { ++browser_clicks; }};
        // The order of the list is the order on screen, from left to right.
        view = shown(custom_error_view::create(text("KEY_NETWORK_SERVER_NOT_RECOGNIZED_ERROR"),
                                               {browser, information_view::BUTTON_TRY_AGAIN}));
    }
    std::shared_ptr<custom_error_view> view;
    int browser_clicks = 0;
};

TEST_F(server_not_recognised, shows_its_buttons_in_list_order) {
    const std::vector<std::string> expected = {
        "root view: none",
        "modal view 1 (blurred background): widget_view \"ui.custom_error_view\"",
        "  picture #character [ui/characters/ch_advisor_modal:filtered]",
        "  frame #frame [ui/modal_wide_window:filtered]",
        "    picture #icon [ui/backlight_busted:filtered]",
        "      picture [ui/ico_warning_modal:filtered]",
        "    text_label #title \"Oh, snap!\"",
        "    picture #separator [ui/gold_line_large:filtered]",
        "    frame #text_box [ui/frame_modal_light:filtered]",
        "      text_label #speaker \"Advisor, Sal Moretti\"",
        "      text_label #text " + engine::dump_text::quoted(text("KEY_NETWORK_SERVER_NOT_RECOGNIZED_ERROR")),
        "    picture #button_separator [ui/gold_line_large:filtered]",
        "    text_button \"Browser\" [ui/btn_share:filtered]",
        "    text_button \"Try again\" [ui/btn_lower_normal:filtered]",
    };
    EXPECT_EQ(lines_of(screen()), expected) << screen();
    ASSERT_EQ(view->ui.buttons.size(), 2u);
    // A button's tag carries its id: 6 is Try again, the number the view later reports as its
    // result, and 7 belongs to the custom Browser button.
    EXPECT_EQ(view->ui.buttons[0]->tag(), 7);
    EXPECT_EQ(view->ui.buttons[1]->tag(), 6);
    EXPECT_EQ(*view->ui.buttons[0]->text_style(), *ui::text_styles().get("normal").build());
    EXPECT_EQ(*view->ui.buttons[1]->text_style(), *ui::text_styles().get("button_regular").build());
    EXPECT_LT(view->ui.buttons[0]->screen_rect().right(), view->ui.buttons[1]->screen_rect().left());
    // There is no close button, and back is ignored as well, so the player can leave only through
    // a button that gives a result.
    EXPECT_EQ(view->ui.dialog.close_button, nullptr);
    EXPECT_EQ(view->ui.dialog.title->rows(), 1);
    EXPECT_EQ(view->ui.dialog.text->rows(), 3);
}

TEST_F(server_not_recognised, the_browser_button_leaves_it_open_without_a_result) {
    // A button with its own handler runs just that: it sets no result, so the delegate has nothing
    // to close and the view stays up for another try.
    tap(*view->ui.buttons[0]);
    EXPECT_EQ(browser_clicks, 1);
    EXPECT_FALSE(view->result().has_value());
    EXPECT_TRUE(view->valid());
    EXPECT_TRUE(ui::core::view_controller().is_modal(*view));
    EXPECT_EQ(finished_calls, 0);
}

TEST_F(server_not_recognised, try_again_reports_6_and_closes_it) {
    // A standard button has no handler of its own; its id becomes the result, and that closes the
    // view.
    tap(*view->ui.buttons[1]);
    EXPECT_EQ(view->result(), custom_error_view::BUTTON_TRY_AGAIN);
    EXPECT_EQ(finished_calls, 1);
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(browser_clicks, 0);
}

TEST_F(server_not_recognised, back_does_nothing) {
    // The confirm window turns back into a cancel, but this view has no cancel to report, so the
    // key changes nothing.
    engine::views().back();
    EXPECT_TRUE(view->valid());
    EXPECT_FALSE(view->result().has_value());
    EXPECT_TRUE(ui::core::view_controller().is_modal(*view));
    EXPECT_EQ(finished_calls, 0);
}

TEST_F(dialogs_test, custom_error_view_reports_each_standard_button) {
    for (const auto& [id, look] : information_view::button_config()) {
        // The button under test stands second, after OK. When the loop reaches OK itself, the list
        // holds the same id twice, and both entries still become buttons.
        auto v = shown(custom_error_view::create("Error", {information_view::BUTTON_OK, id}));
        ASSERT_EQ(v->ui.buttons.size(), 2u);
        EXPECT_EQ(v->ui.buttons[1]->text(), look.text);
        EXPECT_EQ(v->ui.buttons[1]->texture(), look.texture);
        // The tap also closes the view, so the next round starts without an open modal.
        tap(*v->ui.buttons[1]);
        EXPECT_EQ(v->result(), id);
        EXPECT_FALSE(has_modal_views());
    }
}

TEST_F(dialogs_test, custom_error_view_title_row_and_button_padding) {
    auto v = custom_error_view::create("Error", {information_view::BUTTON_OK});
    const auto& d = v->ui.dialog;
    // The view was created but not shown, so the layout is run by hand before the positions are
    // read.
    d.root->update_layout();
    // The icon stands centred in the height of the title row.
    const engine::rect icon = d.icon->screen_rect(), title = d.title->screen_rect();
    // The row is as high as the taller of icon and title, hence the smaller top and the larger
    // bottom.
    const double row_top = std::min(icon.top(), title.top()), row_bottom = std::max(icon.bottom(), title.bottom());
    EXPECT_NEAR(icon.top() - row_top, row_bottom - icon.bottom(), 1e-12);
    // Compared with a fresh label instead of a fixed value, so the check follows the toolkit's
    // default.
    EXPECT_EQ(d.title->text_alignment(), engine::text_label().text_alignment()) << "the label's default alignment";
    // 0.002 above and below the button row.
    const auto& cfg = ui::config();
    const engine::rect ok = v->ui.buttons[0]->screen_rect();
    // Above the button lie the padding of 0.002 and two column spacings; below it lie the padding,
    // one spacing and the frame's bottom margin, which is subtracted to reach the inner edge.
    EXPECT_NEAR(ok.top() - d.button_separator->screen_rect().bottom(), 0.002 + 2 * cfg.vspacing, 1e-12);
    const engine::edges m = d.frame->margins();
    EXPECT_NEAR(d.frame->screen_rect().bottom() - m.bottom - ok.bottom(), 0.002 + cfg.vspacing, 1e-12);
}

TEST_F(dialogs_test, custom_error_view_takes_only_looked_standard_ids) {
    // This id has no entry in the table of looks, so as a bare id it cannot become a button and
    // trips the assertion. An id of this kind has to come as a custom button with its own look, as
    // Browser does.
    EXPECT_THROW(custom_error_view::create("Error", {information_view::BUTTON_USER1}), util::assertion_error);
}

// --- error modal ----------------------------------------------------------------------------

TEST_F(dialogs_test, error_modal_layout) {
    // `show` both creates the modal and puts it up, while `create` in the next test only builds
    // it.
    auto e = ui::error::show(text("KEY_LOGIN_ERROR_USER_NOT_ALLOWED"));
    const std::vector<std::string> expected = {
        "root view: none",
        "modal view 1 (blurred background): widget_view \"ui.error\"",
        "  frame #error [ui/window_modal_large:filtered]",
        "    text_label #text " + engine::dump_text::quoted(text("KEY_LOGIN_ERROR_USER_NOT_ALLOWED")),
    };
    EXPECT_EQ(lines_of(screen()), expected) << screen();
    // Position first, then size: 0.15 + 0.7 leaves 0.15 on the right and 0.4 + 0.2 leaves 0.4
    // below, so the frame is centred both ways.
    EXPECT_EQ(e->ui.frame->geometry(), (engine::rect{{0.15, 0.4}, {0.7, 0.2}}));
    EXPECT_EQ(*e->ui.label->text_style(), *ui::text_styles().get("small_hl").build());
    EXPECT_EQ(e->ui.label->text_alignment(), engine::align::center);
    e->set_text("Another text");
    EXPECT_EQ(e->ui.label->text(), "Another text");
}

TEST_F(dialogs_test, error_modal_created_without_a_text) {
    auto e = ui::error::create();
    EXPECT_EQ(e->ui.label->text(), "");
    EXPECT_FALSE(has_modal_views()) << "not shown";
    // The label exists even without a text, so one can be set later.
    e->set_text("Later");
    EXPECT_EQ(e->ui.label->text(), "Later");
}

TEST_F(dialogs_test, back_on_an_error_modal_shown_by_its_show_closes_and_finalizes_it) {
    auto e = ui::error::show("Not allowed.");
    ASSERT_TRUE(has_modal_views());
    // There is no handler and no delegate, so the modal itself has to do both steps, closing and
    // finalizing.
    engine::views().back();
    EXPECT_TRUE(e->finalized());
    EXPECT_FALSE(e->valid());
    EXPECT_FALSE(has_modal_views()) << "game events may run again";
    EXPECT_TRUE(engine::views().modal_views().empty());
    engine::views().back();  // nothing left to take it
    EXPECT_FALSE(has_modal_views());
}

TEST_F(dialogs_test, back_on_an_error_modal_with_a_closing_delegate) {
    auto e = shown(ui::error::create("Text"));
    engine::views().back();
    EXPECT_EQ(finished_calls, 1);
    EXPECT_FALSE(has_modal_views());
    // The modal can close itself on back and the delegate closes it too; the log must show a
    // single close, not one from each.
    EXPECT_EQ(std::count(engine::views().events().begin(), engine::views().events().end(),
                         "close modal widget_view \"ui.error\""),
              1);
}

TEST_F(dialogs_test, an_error_modal_that_cannot_be_closed_ignores_back) {
    auto e = ui::error::show("Not allowed.");
    // Affects the back key only: the game can still take the modal down by itself, as the end of
    // the test does.
    e->set_closable(false);
    engine::views().back();
    engine::views().back();
    EXPECT_TRUE(e->valid());
    EXPECT_FALSE(e->finalized());
    EXPECT_TRUE(has_modal_views());
    // Closing it from the game still works (the full reset does so).
    ui::core::view_controller().close_modal_view(*e);
    // The second half of a dismissal: the modal is closed first and finalized afterwards.
    e->finalize();
    EXPECT_FALSE(has_modal_views());
}

// --- advisor dialog layout -------------------------------------------------------------------

TEST_F(dialogs_test, advisor_frame_column_and_text_box) {
    ui::advisor_dialog_look look;
    look.icon = "ui/ico_warning_modal:filtered";
    look.backlight = "ui/backlight_busted:filtered";
    look.title = "Title";
    look.speaker = "Speaker";
    look.text = "Text";
    // Asks for the button row and the separator above it, both of which are read below.
    look.buttons = true;
    auto d = ui::build_advisor_dialog(look);
    d.place();
    const auto& cfg = ui::config();
    EXPECT_EQ(d.root->geometry(), (engine::rect{{0, 0}, {1, 1}}));
    // The children are in drawing order, so the frame, being last, covers the character where they
    // overlap.
    EXPECT_EQ(d.root->children().front(), d.character) << "the frame lies over the character";
    EXPECT_EQ(d.root->children().back(), d.frame);
    // The edges are given as left, right, top, bottom.
    EXPECT_EQ(d.frame->margins(), (engine::edges{2 * cfg.hspacing, 2 * cfg.hspacing, 2 * cfg.vspacing, 2 * cfg.vspacing}));
    EXPECT_DOUBLE_EQ(d.column->spacing(), cfg.vspacing);
    EXPECT_DOUBLE_EQ(d.title_row->spacing(), cfg.hspacing);
    EXPECT_DOUBLE_EQ(d.button_row->spacing(), cfg.hspacing);
    EXPECT_EQ(*d.title->text_style(), *ui::text_styles().get("modal_window_title").build());
    EXPECT_EQ(d.title->text_alignment(), engine::align::left | engine::align::vcenter);
    EXPECT_EQ(*d.speaker->text_style(), *ui::text_styles().get("modal_character_name").build());
    EXPECT_EQ(*d.text->text_style(), *ui::text_styles().get("small_hl").build());
    // The look did not ask for a close button, and none is built by default.
    EXPECT_EQ(d.close_button, nullptr);

    const engine::edges borders = d.text_box->default_margins();
    // The box takes just the left and top borders of its texture and uses them for the opposite
    // sides too, with the horizontal one halved.
    EXPECT_EQ(d.text_box->margins(), (engine::edges{borders.left / 2, borders.left / 2, borders.top, borders.top}));
    // Separators span the column at their own preferred height, the second as high as the first.
    const engine::rect s1 = d.separator->screen_rect(), s2 = d.button_separator->screen_rect();
    // The frame spans the full width of 1 and loses two spacings of margin on each side, which
    // makes four.
    EXPECT_NEAR(s1.size.x, 1 - 4 * cfg.hspacing, 1e-12);
    EXPECT_DOUBLE_EQ(s1.size.y, engine::widget_toolkit().texture("ui/gold_line_large:filtered").size.y);
    EXPECT_EQ(s2.size, s1.size);
    // Fixed, so that spare height in the column does not stretch the line.
    EXPECT_EQ(d.separator->vsize_policy(), engine::size_policy::fixed);
    // The backlit icon keeps its size in the title row.
    EXPECT_EQ(d.icon->screen_rect().size, engine::widget_toolkit().texture("ui/ico_warning_modal:filtered").size);
}

TEST_F(dialogs_test, centred_placement_for_any_character_size) {
    // One wide and flat, one large and one medium size; none of them may be scaled.
    for (engine::vec2 size : {engine::vec2{0.1, 0.05}, engine::vec2{0.6, 0.4}, engine::vec2{0.3, 0.2}}) {
        set_character_size(size);
        auto w = confirm_window::create("Title", "Text");
        expect_centred(w->ui.dialog);
        EXPECT_EQ(w->ui.dialog.character->screen_rect().size, size);
    }
}

TEST_F(dialogs_test, bottom_placement_shrinks_a_tall_character_to_the_space_above_the_frame) {
    // Taller than the room above any frame, so the picture has to shrink.
    set_character_size({0.5, 0.9});
    auto v = custom_error_view::create("Error", {information_view::BUTTON_OK});
    const auto& d = v->ui.dialog;
    d.root->update_layout();
    const engine::rect c = d.character->screen_rect(), f = d.frame->screen_rect();
    const double hf = f.size.y;
    EXPECT_NEAR(f.bottom(), 0.95, 1e-12) << "0.05 above the bottom";
    EXPECT_DOUBLE_EQ(f.size.x, 1);
    EXPECT_NEAR(c.top(), 0, 1e-12) << "shrunk to exactly the space above the frame";
    // The room is what remains above the frame and its gap of 0.05. With a frame 0.45 high it
    // would be 0.5, and the picture would go from 0.5 by 0.9 to about 0.278 by 0.5.
    EXPECT_NEAR(c.size.y, 1 - hf - 0.05, 1e-12);
    EXPECT_NEAR(c.size.x / c.size.y, 0.5 / 0.9, 1e-12) << "aspect kept";
    EXPECT_NEAR(c.bottom(), f.top(), 1e-12);
    EXPECT_NEAR(c.left(), 1 - c.right(), 1e-12);
    // The shrunk size is set as a fixed one and the picture is stretched into it; with its
    // preferred size it would not fit.
    EXPECT_EQ(d.character->hsize_policy(), engine::size_policy::fixed);
    EXPECT_EQ(d.character->vsize_policy(), engine::size_policy::fixed);
    EXPECT_EQ(d.character->mode(), engine::picture_mode::stretch);
}

TEST_F(dialogs_test, bottom_placement_keeps_a_short_character_and_leaves_the_space_above) {
    set_character_size({0.3, 0.2});
    auto v = custom_error_view::create("Error", {information_view::BUTTON_OK});
    const auto& d = v->ui.dialog;
    d.root->update_layout();
    const engine::rect c = d.character->screen_rect(), f = d.frame->screen_rect();
    EXPECT_NEAR(f.bottom(), 0.95, 1e-12);
    EXPECT_EQ(c.size, (engine::vec2{0.3, 0.2}));
    EXPECT_NEAR(c.bottom(), f.top(), 1e-12);
    // A picture that fits is not enlarged to fill the room, so space stays free at the top.
    EXPECT_GT(c.top(), 0.1);
    // Half of the width left over: (1 - 0.3) / 2.
    EXPECT_NEAR(c.left(), 0.35, 1e-12);
}

TEST_F(dialogs_test, bottom_placement_with_a_frame_as_high_as_the_screen_leaves_the_character_no_room) {
    set_character_size({0.3, 0.2});
    ui::advisor_dialog_look look;
    look.title = "Title";
    look.text = "Text";
    // Enough rows to make the frame higher than the 0.95 of the screen that lies above the bottom
    // gap.
    look.text_rows = 200;
    look.placement = ui::advisor_placement::bottom;
    auto d = ui::build_advisor_dialog(look);
    d.place();
    d.root->update_layout();
    // Makes sure the case is really met; with a lower frame the character would still have some
    // room.
    ASSERT_GT(d.frame->screen_rect().size.y, 0.95);
    const engine::rect c = d.character->screen_rect();
    // The room, 1 - height - 0.05, is negative here, for example -0.25 for a height of 1.2. The
    // size stops at zero instead of following it.
    EXPECT_EQ(c.size, (engine::vec2{0, 0}));
    // With no width left, the centred picture shrinks to a point on the middle line.
    EXPECT_NEAR(c.left(), 0.5, 1e-12);
}

}  // namespace
