// A small window frame with a dialog over it, driven the way a player would: what the screen
// dump says, which button a touch at a point clicks, and Back.

#include <gtest/gtest.h>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/core/lib.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "tests/support/headless.hpp"

namespace demo {

namespace lib = ui::core::lib;

class main_screen : public ui::core::window {
public:
    static constexpr ui::core::view_type kind_name = "demo.main_screen";
    engine::widget_ptr build_ui() {
        return lib::picture({{"texture", "ui/card_bg"}, {"origin", engine::vec2{0, 0}}, {"size", engine::vec2{1, 1}}});
    }
    std::string title() const override { return ""; }
};

// Stands in for an ordinary pushed window. The number given to build() arrives as the argument of
// build_ui, so build(42) ends up as the label text "Account ID: 42".
class account_window : public ui::core::window {
public:
    static constexpr ui::core::view_type kind_name = "demo.account_window";
    engine::widget_ptr build_ui(int account_id) {
        // The handler captures the bare this, so the window object has to outlive clicks on its
        // button. The fixture's account member keeps it alive here.
        auto feedback = lib::text_button({{"id", "feedback"},
                                          {"text", "Send Feedback"},
                                          {"texture", "ui/settings/btn_green_normal:filtered"},
                                          {"width", 0.5},
                                          {"hsize_policy", engine::size_policy::fixed},
                                          {"on_clicked", [this](engine::button&) { ++feedback_clicks; }}});
        // The empty widgets with the maximum policy take up the spare room: one above and one
        // below centre the rows vertically, one on either side centres the button. They have no id
        // or text, and neither they nor the layouts show up in the expected screen dump.
        auto column = lib::vertical_layout(
            {{"spacing", 0.01},
             {"items", lib::list{lib::widget({{"vsize_policy", engine::size_policy::maximum}}),
                                 lib::text_label({{"id", "account_id"}, {"text", "Account ID: " + std::to_string(account_id)}}),
                                 lib::horizontal_layout({{"items", lib::list{lib::widget({{"hsize_policy", "maximum"}}), feedback,
                                                                             lib::widget({{"hsize_policy", "maximum"}})}}}),
                                 lib::widget({{"vsize_policy", engine::size_policy::maximum}})}}});
        // The tint appears in the dump in hex: 35, 39, 45 become 23, 27, 2D, and the alpha left
        // out here becomes FF, giving #23272DFF.
        return lib::picture({{"texture", "ui/solid_background:filtered"},
                             {"color", engine::color_rgba(35, 39, 45)},
                             {"size", engine::vec2{1, 1}},
                             {"layout", column}});
    }
    std::string title() const override { return "Account"; }
    // Counts clicks that really reached the button, which is how the tests tell a tap that landed
    // from one the dialog blocked.
    int feedback_clicks = 0;
};

// A dialog whose result is an int. The OK handler passes its code to done(), and whoever opened
// the dialog through show_dialog receives it as an optional.
class message_box : public ui::core::dialog<int> {
public:
    static constexpr ui::core::view_type kind_name = "demo.message_box";
    static constexpr int BUTTON_OK = 1;

    engine::widget_ptr build_ui(const std::string& text) {
        auto ok = lib::text_button({{"id", "ok"},
                                    {"text", "OK"},
                                    {"texture", "ui/btn_lower_normal:filtered"},
                                    {"hsize_policy", "minimum"},
                                    {"on_clicked", [this](engine::button&) { done(BUTTON_OK); }}});
        // The frame runs from 0.1 to 0.9 across and from 0.3 to 0.7 down, so it sits in the
        // middle, over the centred feedback button of the window below.
        return lib::frame(
            {{"texture", "ui/window_modal_large:filtered"},
             {"origin", engine::vec2{0.1, 0.3}},
             {"size", engine::vec2{0.8, 0.4}},
             {"layout", lib::vertical_layout({{"spacing", 0.01},
                                              {"items", lib::list{lib::text_label({{"id", "info_label"},
                                                                                   {"text", text},
                                                                                   {"vsize_policy", "maximum"}}),
                                                                  lib::horizontal_layout({{"layout_alignment_flags", engine::align::hcenter},
                                                                                          {"items", lib::list{ok}}})}}})}});
    }
};

}  // namespace demo

namespace {

using ui::core::view;

class screen_test : public velmora_test::headless {
protected:
    // Builds from the inside out, since the stack needs its first window and the side menu needs
    // the stack. The account window is pushed last, so a test starts with main underneath and
    // account on top.
    void SetUp() override {
        velmora_test::headless::SetUp();
        main = view::builder<demo::main_screen>().build();
        stack = ui::core::stacked_window::builder(main).build();
        frame = ui::core::side_menu::builder(stack).build();
        ui::core::view_controller().instance().set_root_view(frame->pdata());
        account = view::builder<demo::account_window>().build(42);
        stack->push_window(account);
    }

    // Works out the tap point from the laid-out widget, so the tests need no fixed coordinates and
    // follow layout changes. The id must exist in that view's tree, because the found child is
    // used without a check.
    engine::vec2 centre_of(const std::string& id, const engine::native_view& v) {
        return v.root_widget()->find_child(id)->screen_rect().center();
    }

    std::shared_ptr<demo::main_screen> main;
    std::shared_ptr<ui::core::stacked_window> stack;
    std::shared_ptr<ui::core::side_menu> frame;
    // Held here as well as by the stack, so a test can still call valid() and read the click
    // counter after the window was popped.
    std::shared_ptr<demo::account_window> account;
};

TEST_F(screen_test, the_dump_of_a_window_with_a_dialog_over_it_reads_like_the_screen) {
    auto box = view::builder<demo::message_box>().build("Progress saved.");
    ui::core::view_controller().show_modal_view(box);
    // The covered main screen is absent from the dump and the stack reports one pushed window,
    // because its first window is not counted. The blur note comes from show_modal_view being
    // called without its second argument.
    EXPECT_EQ(ui::core::view_controller().instance().screen_dump(),
              "root view: side_menu_window \"ui.core.side_menu\" (menu closed)\n"
              "  window_stack \"ui.core.stacked_window\" (1 pushed)\n"
              "    window_view \"demo.account_window\"\n"
              "      picture [ui/solid_background:filtered] tint #23272DFF\n"
              "        text_label #account_id \"Account ID: 42\"\n"
              "        text_button #feedback \"Send Feedback\" [ui/settings/btn_green_normal:filtered]\n"
              "modal view 1 (blurred background): widget_view \"demo.message_box\"\n"
              "  frame [ui/window_modal_large:filtered]\n"
              "    text_label #info_label \"Progress saved.\"\n"
              "    text_button #ok \"OK\" [ui/btn_lower_normal:filtered]\n");
}

TEST_F(screen_test, a_tap_clicks_the_button_drawn_there_and_the_dialog_closes_through_its_delegate) {
    auto& engine_views = ui::core::view_controller().instance();
    // Taken once, before the dialog opens, and reused for three taps. The same point must give a
    // click, then nothing, then a click again, so the dialog is the one thing that differs.
    engine::vec2 feedback = centre_of("feedback", *account->pdata());
    engine_views.tap(feedback);
    EXPECT_EQ(account->feedback_clicks, 1);

    std::vector<std::string> seen;
    // A dialog finished without a result would be recorded as -1, so the text "finished with 1"
    // proves that BUTTON_OK travelled through done() to this callback.
    auto box = ui::core::show_dialog(view::builder<demo::message_box>().build("Progress saved."),
                                     [&](std::optional<int> r) { seen.push_back("finished with " + std::to_string(r.value_or(-1))); });

    engine_views.tap(feedback);  // the dialog covers the window: nothing is clicked
    EXPECT_EQ(account->feedback_clicks, 1);
    engine_views.tap(centre_of("ok", *box->pdata()));
    // A single entry also shows that the earlier tap outside the OK button did not finish the
    // dialog.
    EXPECT_EQ(seen, (std::vector<std::string>{"finished with 1"}));
    // The test never closes or finalizes the box itself: finishing a dialog opened by show_dialog
    // does both.
    EXPECT_FALSE(box->valid());
    EXPECT_FALSE(ui::core::view_controller().has_modal_views());
    engine_views.tap(feedback);
    EXPECT_EQ(account->feedback_clicks, 2);
}

TEST_F(screen_test, back_on_the_root_pops_the_pushed_window_through_the_frames_delegate) {
    // The shell's Back rule in small: the side menu's on_back hands Back to the stack.
    auto record = std::make_shared<ui::core::view_delegate>();
    // Runs when the engine sends Back to the root view, which is the side menu. Without this
    // handler the key would stop there and the stack would not hear of it.
    record->on_back = [this](view&) { stack->back(); };
    ui::core::delegate_builder(record).build(*frame);
    // An empty delegate has no on_back, so the stack uses its own fallback, which pops the top
    // window.
    ui::core::delegate_builder(ui::core::view_delegate{}).build(*stack);
    ui::core::view_controller().instance().back();
    // Zero means that no pushed window is left; main is still there as the first window, as the
    // dump below shows.
    EXPECT_EQ(stack->size(), 0u);
    EXPECT_FALSE(account->valid());
    tick(0.016);  // the popped window's native view is gone from the screen
    EXPECT_EQ(ui::core::view_controller().instance().screen_dump(),
              "root view: side_menu_window \"ui.core.side_menu\" (menu closed)\n"
              "  window_stack \"ui.core.stacked_window\" (0 pushed)\n"
              "    window_view \"demo.main_screen\"\n"
              "      picture [ui/card_bg]\n");
}

}  // namespace
