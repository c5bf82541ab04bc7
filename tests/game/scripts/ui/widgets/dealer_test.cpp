// Dealer buttons, details and lists, and the check before a private chat opens.

#include "game/scripts/ui/widgets/dealer.hpp"

#include <gtest/gtest.h>

#include "game/scripts/ui/config.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/game_widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

// Joins the dialog fixture with a native session and fills the profile database. Profile 11 is a
// real player, 12 is known but not open to chat, and 99 is never added, so it stands for an
// unknown id.
class dealer_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        auto& db = velmora2::ProfileDatabase();
        db.add({"11", "Vic", 3, "http://pics/vic", true});
        db.add({"12", "Lab Joe", 2, "", false});
        // Six more dealers, D20 to D25, enough to make a list taller than half the screen.
        for (std::int64_t id = 20; id < 26; ++id) db.add({std::to_string(id), "D" + std::to_string(id), 1, "", true});
    }

    // The chats the widgets asked for, by profile id.
    std::vector<std::int64_t> chats;
    // The callback only records the id. It captures the fixture, so it must not be called after
    // the test has ended.
    ui::widgets::chat_request ask() {
        return [this](std::int64_t id) { chats.push_back(id); };
    }
};

TEST_F(dealer_test, chat_opens_only_for_a_known_real_player) {
    struct case_t {
        std::int64_t id;
        bool opens;
    };
    for (auto c : {case_t{11, true}, case_t{12, false}, case_t{99, false}}) {
        EXPECT_EQ(ui::widgets::can_open_chat(c.id), c.opens) << c.id;
    }
    // Details are built for a dealer who can't chat as well, and the click on them simply asks for
    // nothing.
    auto details = ui::widgets::dealer_details::create(12, ask());
    details.button->click();
    EXPECT_TRUE(chats.empty());
    auto real = ui::widgets::dealer_details::create(11, ask());
    real.button->click();
    EXPECT_EQ(chats, (std::vector<std::int64_t>{11}));
    EXPECT_FALSE(has_modal_views()) << "the owner opens the chat, not the widget";
    EXPECT_FALSE(ui::widgets::request_chat(99, ask()));
    // The result tells whether the profile passed the check, not whether someone handled the
    // request, so a null callback still gives true.
    EXPECT_TRUE(ui::widgets::request_chat(11, nullptr)) << "without an owner's answer nothing opens";
}

TEST_F(dealer_test, dealer_button_and_details_show_the_profile) {
    // An unknown profile yields no button at all, so callers have to check for null.
    EXPECT_EQ(ui::widgets::dealer::create(99), nullptr);
    auto b = ui::widgets::dealer::create(11);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->tag(), 11);
    EXPECT_EQ(b->texture(), ui::widgets::dealer_button_texture);
    auto avatar = std::dynamic_pointer_cast<velmora2::native::avatar_widget>(b->find_child("avatar"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->url(), "http://pics/vic");
    EXPECT_EQ(std::dynamic_pointer_cast<engine::text_label>(b->find_child("nickname"))->text(), "Vic");

    auto d = ui::widgets::dealer_details::create(11, ask());
    EXPECT_EQ(d.button->tag(), 11);
    EXPECT_EQ(d.nickname->text(), "Vic");
    EXPECT_EQ(d.level_badge->count(), 3);
    EXPECT_EQ(d.level_name->text(), velmora2::StringsDatabase().get(velmora2::LevelsDatabase().get(3)->getNameKey()));
    EXPECT_GE(d.button->preferred_size().x, ui::widgets::dealer_details::min_width);
    // No name is found for level 999, and the details are still built, with an empty level name.
    velmora2::ProfileDatabase().add({"13", "Far", 999, "", true});
    EXPECT_EQ(ui::widgets::dealer_details::create(13, ask()).level_name->text(), "");
}

TEST_F(dealer_test, dealers_list_spaces_its_items_by_half_a_unit) {
    auto list = ui::widgets::dealers_list();
    ASSERT_NE(list->layout(), nullptr);
    EXPECT_DOUBLE_EQ(list->layout()->spacing(), ui::config().vspacing / 2);
    EXPECT_TRUE(list->children().empty());
    // Each call makes a new list, so callers can fill theirs without touching another's.
    EXPECT_NE(ui::widgets::dealers_list(), list);
}

TEST_F(dealer_test, dealer_stack_finalizes_on_any_dealer) {
    // The unknown 99 is left out, which gives two buttons for three ids. Index 1 is therefore
    // dealer 12, who can't chat, and tapping him still ends the stack.
    auto v = ui::dealer_stack::create({11, 99, 12});
    ui::core::view_controller().show_modal_view(v);
    install_closing_delegate(v);
    ASSERT_EQ(v->ui.dealers.size(), 2u);
    ASSERT_TRUE(tap(*v->ui.dealers[1]));
    EXPECT_EQ(finished_calls, 1);
    EXPECT_FALSE(has_modal_views()) << "no chat: the stack only closes";
}

TEST_F(dealer_test, dealer_list_is_framed_at_half_the_screen_and_scrolls) {
    int closed = 0;
    auto few = ui::dealer_list_wrapper::create({11}, [&] { ++closed; }, ask());
    // A list without a requested height counts as 1 here, so it can't pass for a short one.
    EXPECT_LT(few->ui.widget->requested_height().value_or(1), ui::dealer_list_wrapper::max_height);

    auto many = ui::dealer_list_wrapper::create({20, 21, 22, 23, 24, 25}, [&] { ++closed; }, ask());
    double total = 0;
    for (const auto& b : many->ui.dealers) total += b->preferred_size().y;
    // Makes sure the buttons really overflow; otherwise the height and scroll checks below would
    // prove nothing.
    ASSERT_GT(total, 0.5) << "six buttons reach past half the screen";
    EXPECT_DOUBLE_EQ(many->ui.widget->requested_height().value_or(0), 0.5);
    // This list is not shown as a dialog, so the test places it, gives it a width and lays it out
    // itself before reading the overflow.
    many->ui.widget->set_origin(0, 0);
    many->ui.widget->set_width(0.8);
    many->ui.widget->update_layout();
    EXPECT_GT(many->ui.scroll->overflow().y, 0);
    many->update(1.0);

    // The third button belongs to id 22. One click both asks for the chat and calls the close
    // callback; the counter is shared with the short list, which nobody clicked.
    many->ui.dealers[2]->click();
    EXPECT_EQ(chats, (std::vector<std::int64_t>{22}));
    EXPECT_EQ(closed, 1);
}

}  // namespace
