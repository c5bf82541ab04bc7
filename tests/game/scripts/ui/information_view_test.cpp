/*
 * Checks the message box: its buttons and their ids, its layout, how it ends and the sounds of the
 * sync error box. A tap on a standard button stores that button's id as the result and finalizes
 * the box, while taking it off the screen is left to a delegate. For that reason most tests open
 * the box through show(), which installs a closing delegate, and those that call create() directly
 * look at a box that nothing closes.
 */
#include "game/scripts/ui/information_view.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::information_view;
using velmora_test::lines_of;

// Adds to the dialog fixture a way to find the buttons of a box and a way to open one that closes
// itself when it ends.
class information_view_test : public velmora_test::dialog_fixture {
protected:
    // The box's buttons, left to right.
    static std::vector<std::shared_ptr<engine::text_button>> buttons_of(const information_view& box) {
        // The buttons are children of the frame beside the label, and the cast picks them out.
        // They come in the order they were added, so a second row follows the first.
        std::vector<std::shared_ptr<engine::text_button>> out;
        for (const auto& child : box.ui.frame->children())
            if (auto b = std::dynamic_pointer_cast<engine::text_button>(child)) out.push_back(b);
        return out;
    }

    // The box is made a modal view first and then given its delegate. Without that delegate a tap
    // would finalize the box and leave it on the screen.
    std::shared_ptr<information_view> show(std::string text, std::vector<ui::button_entry> buttons) {
        auto box = information_view::create(std::move(text), std::move(buttons));
        ui::core::view_controller().show_modal_view(box);
        install_closing_delegate(box);
        return box;
    }
};

// The numbers are part of the contract, since each button carries its id as its integer tag.
TEST_F(information_view_test, standard_button_ids) {
    const std::pair<ui::message_box_button, int> cases[] = {
        {information_view::BUTTON_OK, 1},       {information_view::BUTTON_YES, 2},   {information_view::BUTTON_CANCEL, 3},
        {information_view::BUTTON_NO, 4},       {information_view::BUTTON_CONTINUE, 5}, {information_view::BUTTON_TRY_AGAIN, 6},
        {information_view::BUTTON_USER0, 7},    {information_view::BUTTON_USER1, 8}, {information_view::BUTTON_RELOGIN, 9},
    };
    for (auto [id, number] : cases) EXPECT_EQ(static_cast<int>(id), number);
}

TEST_F(information_view_test, button_config_holds_the_look_of_every_standard_id_with_a_text) {
    const std::pair<ui::message_box_button, const char*> cases[] = {
        {information_view::BUTTON_OK, "OK"},           {information_view::BUTTON_YES, "Yes"},
        {information_view::BUTTON_CANCEL, "Cancel"},   {information_view::BUTTON_NO, "No"},
        {information_view::BUTTON_CONTINUE, "Continue"}, {information_view::BUTTON_TRY_AGAIN, "Try again"},
        {information_view::BUTTON_RELOGIN, "Relogin"},
    };
    const auto& looks = information_view::button_config();
    // Equal size together with a successful find for each case means that the table holds these
    // ids and no others.
    EXPECT_EQ(looks.size(), std::size(cases));
    const auto regular = ui::text_styles().get("button_regular").build();
    for (auto [id, caption] : cases) {
        auto it = looks.find(id);
        ASSERT_NE(it, looks.end()) << caption;
        EXPECT_EQ(it->second.text, caption);
        EXPECT_EQ(it->second.texture, "ui/btn_lower_normal:filtered");
        // Compares the built styles by their content, not by their address.
        EXPECT_EQ(*it->second.text_style.build(), *regular);
    }
    EXPECT_EQ(looks.count(information_view::BUTTON_USER0), 0u);
    EXPECT_EQ(looks.count(information_view::BUTTON_USER1), 0u);
}

TEST_F(information_view_test, every_standard_button_reports_its_id_and_ends_the_box) {
    // Walks the table itself, so a look added there is tried here too, but the total at the end
    // then has to change with it.
    for (const auto& [id, look] : information_view::button_config()) {
        auto box = show("Question?", {id});
        auto buttons = buttons_of(*box);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->text(), look.text);
        EXPECT_EQ(buttons[0]->tag(), static_cast<int>(id));
        ASSERT_TRUE(tap(*buttons[0])) << look.text;
        EXPECT_EQ(box->result(), id);
        EXPECT_TRUE(box->finalized());
        // A finalized box is no longer valid, even though this test still holds it.
        EXPECT_FALSE(box->valid());
        EXPECT_FALSE(has_modal_views()) << "its delegate closed it";
    }
    // One call for each of the seven looks: every box has finished exactly once.
    EXPECT_EQ(finished_calls, 7);
}

TEST_F(information_view_test, by_default_one_ok_button) {
    auto box = information_view::create("Saved.");
    ui::core::view_controller().show_modal_view(box);
    // The whole screen as text, which also proves that nothing else is on it: no root view, one
    // modal view and a single button.
    const std::vector<std::string> expected = {
        "root view: none",
        "modal view 1 (blurred background): widget_view \"ui.information_view\"",
        "  frame #information_view [ui/window_modal_large:filtered]",
        "    text_label #info_label \"Saved.\"",
        "    text_button \"OK\" [ui/btn_lower_normal:filtered]",
    };
    EXPECT_EQ(lines_of(screen()), expected) << screen();
    // The result is empty until a standard button has been pressed, so "no answer yet" differs
    // from every id.
    EXPECT_FALSE(box->result().has_value());
    buttons_of(*box)[0]->click();
    EXPECT_EQ(box->result(), information_view::BUTTON_OK);
    EXPECT_TRUE(box->finalized());
    // Finalizing never closes: without a delegate that closes it, the box stays recorded.
    EXPECT_TRUE(ui::core::view_controller().is_modal(*box));
}

TEST_F(information_view_test, yes_and_cancel_stand_in_list_order) {
    for (auto pressed : {information_view::BUTTON_YES, information_view::BUTTON_CANCEL}) {
        auto box = show("Leave?", {information_view::BUTTON_YES, information_view::BUTTON_CANCEL});
        auto buttons = buttons_of(*box);
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->text(), "Yes");
        EXPECT_EQ(buttons[1]->text(), "Cancel");
        EXPECT_LT(buttons[0]->screen_rect().right(), buttons[1]->screen_rect().left());
        // The gap between neighbours is the configured horizontal spacing, with no margin added by
        // the buttons.
        EXPECT_NEAR(buttons[1]->screen_rect().left() - buttons[0]->screen_rect().right(), ui::config().hspacing, 1e-9);
        // Picks the button by its place in the list, 0 for Yes and 1 for Cancel, so each round
        // ends with a different result.
        tap(*buttons[pressed == information_view::BUTTON_YES ? 0 : 1]);
        EXPECT_EQ(box->result(), pressed);
        EXPECT_FALSE(has_modal_views());
    }
}

TEST_F(information_view_test, a_custom_button_calls_only_its_handler) {
    int calls = 0;
    engine::button* seen = nullptr;
    // A custom button brings its own style, text, texture, tag and handler, so nothing about it is
    // looked up in the table of standard looks.
    ui::custom_button contact{ui::text_styles().get("normal"), "Contact", "ui/btn_share:filtered",
                              information_view::BUTTON_USER0, [&](engine::button& b) {
                                  ++calls;
                                  seen = &b;
                              }};
    auto box = show("No location.", {contact, information_view::BUTTON_OK});
    auto buttons = buttons_of(*box);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->text(), "Contact");
    EXPECT_EQ(buttons[0]->texture(), "ui/btn_share:filtered");
    EXPECT_EQ(buttons[0]->tag(), 7);
    EXPECT_EQ(*buttons[0]->text_style(), *ui::text_styles().get("normal").build());

    tap(*buttons[0]);
    EXPECT_EQ(calls, 1);
    // The handler is given the very button that was tapped, not a copy.
    EXPECT_EQ(seen, buttons[0].get());
    // A custom button sets no result and does not finalize, so the box stays open and its OK
    // button still works afterwards.
    EXPECT_FALSE(box->result().has_value());
    EXPECT_TRUE(box->valid());
    EXPECT_TRUE(ui::core::view_controller().is_modal(*box));

    tap(*buttons[1]);
    EXPECT_EQ(box->result(), information_view::BUTTON_OK);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(information_view_test, a_custom_handler_may_end_the_box_itself) {
    // The handler has to exist before the box it is meant to end, so it goes through this pointer,
    // which is filled in once the box has been made. An expired box is simply skipped.
    std::weak_ptr<information_view> weak;
    ui::custom_button leave{ui::text_styles().get("button_regular"), "Leave", "ui/btn_lower_normal:filtered",
                            information_view::BUTTON_USER1, [&](engine::button&) {
                                if (auto box = weak.lock()) box->finalize();
                            }};
    auto box = show("Text", {leave});
    weak = box;
    tap(*buttons_of(*box)[0]);
    EXPECT_TRUE(box->finalized());
    // Ending the box from outside gives no result, and the delegate closes it all the same.
    EXPECT_FALSE(box->result().has_value());
    EXPECT_FALSE(has_modal_views());
}

TEST_F(information_view_test, the_user_tags_are_no_standard_buttons) {
    // The two user ids have no entry in the table of looks, so they are accepted as the tag of a
    // custom button but not as a button by themselves.
    EXPECT_THROW(information_view::create("Text", {information_view::BUTTON_USER0}), util::assertion_error);
    EXPECT_THROW(information_view::create("Text", {information_view::BUTTON_USER1}), util::assertion_error);
}

TEST_F(information_view_test, button_texts_are_those_registered_when_the_module_loaded) {
    // Loading comes first, so the texts are already taken when the message is replaced. The new
    // text reaches a direct lookup but not the button.
    ui::load_information_view();
    engine::messages().add("KEY_BTN_OK", "Fine");
    EXPECT_EQ(text("KEY_BTN_OK"), "Fine");
    auto box = information_view::create("Text");
    EXPECT_EQ(buttons_of(*box)[0]->text(), "OK");
}

TEST_F(information_view_test, back_goes_to_the_delegate) {
    auto box = show("Text", {information_view::BUTTON_OK});
    // The delegate that show() installed does nothing on Back, so the box is neither finalized nor
    // closed.
    engine::views().back();
    EXPECT_TRUE(box->valid()) << "no Back action of its own";
    EXPECT_TRUE(ui::core::view_controller().is_modal(*box));

    int backs = 0;
    ui::core::view_delegate d;
    d.on_back = [&](ui::core::view&) { ++backs; };
    // This Back handler is attached only now, so the press above is not counted and one call is
    // expected.
    ui::core::delegate_builder(std::move(d)).build(box);
    engine::views().back();
    EXPECT_EQ(backs, 1);
}

TEST_F(information_view_test, layout_of_the_box) {
    // The mark-up is there to show that the label is a plain one: the tags must come out as
    // ordinary characters.
    auto box = information_view::create("A plain text [color v='#FF0000']without mark-up[/color]");
    const auto& frame = *box->ui.frame;
    EXPECT_EQ(frame.texture(), "ui/window_modal_large:filtered");
    // The frame starts at 0.3 and is 0.4 high, so its lower edge is at 0.7, which the button is
    // measured against below.
    EXPECT_EQ(frame.geometry(), (engine::rect{{0.1, 0.3}, {0.8, 0.4}}));
    EXPECT_DOUBLE_EQ(box->ui.vlayout->spacing(), ui::config().vspacing);
    const auto& label = *box->ui.info_label;
    EXPECT_EQ(label.kind(), std::string("text_label"));
    EXPECT_EQ(label.text(), "A plain text [color v='#FF0000']without mark-up[/color]");
    EXPECT_EQ(*label.text_style(), *ui::text_styles().get("small").build());
    EXPECT_EQ(label.text_alignment(), engine::align::center);
    // The label asks for as much height as it can get, which pushes the button row down to the
    // lower margin.
    EXPECT_EQ(label.vsize_policy(), engine::size_policy::maximum);
    // The text takes what the buttons leave over.
    auto ok = buttons_of(*box)[0];
    const engine::edges m = frame.margins();
    EXPECT_NEAR(label.screen_rect().top(), 0.3 + m.top, 1e-9);
    EXPECT_NEAR(ok->screen_rect().bottom(), 0.7 - m.bottom, 1e-9);
    EXPECT_NEAR(ok->screen_rect().top() - label.screen_rect().bottom(), ui::config().vspacing, 1e-9);
}

TEST_F(information_view_test, set_buttons_adds_a_row) {
    auto box = information_view::create("Text", {information_view::BUTTON_YES});
    // The call adds to the buttons already there and does not replace them. Yes stays at index 0,
    // with No and Continue at 1 and 2 in the new row.
    box->set_buttons({information_view::BUTTON_NO, information_view::BUTTON_CONTINUE});
    auto buttons = buttons_of(*box);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[2]->text(), "Continue");
    EXPECT_GT(buttons[1]->screen_rect().top(), buttons[0]->screen_rect().top()) << "a row under the first";
}

TEST_F(information_view_test, the_sync_error_box_plays_the_error_sound_and_the_notice_only_as_a_message_box) {
    const std::pair<ui::sync_error_sounds, std::vector<std::string>> cases[] = {
        {ui::sync_error_sounds::error, {"ui/UI_Error.wav"}},
        {ui::sync_error_sounds::error_and_notice, {"ui/UI_Error.wav", "ui/SFX_Notice.wav"}},
        {ui::sync_error_sounds::notice_and_error, {"ui/SFX_Notice.wav", "ui/UI_Error.wav"}},
    };
    for (const auto& [sounds, heard] : cases) {
        // Each round must hear only its own sounds, in their order.
        engine::sounds().clear_record();
        auto box = ui::show_sync_error_box(sounds);
        ASSERT_TRUE(box);
        EXPECT_EQ(engine::sounds().heard(), heard);
        EXPECT_EQ(box->ui.info_label->text(), text("KEY_NETWORK_STATE_ERROR_SYNC"));
        // The function shows the box itself, so no call to show() is needed and the box is already
        // on top.
        EXPECT_EQ(modal_views().back(), box);
        auto buttons = buttons_of(*box);
        ASSERT_EQ(buttons.size(), 1u);
        ASSERT_TRUE(tap(*buttons[0]));
        EXPECT_FALSE(box->valid());
        EXPECT_FALSE(has_modal_views()) << "OK closes it";
    }
}

}  // namespace
