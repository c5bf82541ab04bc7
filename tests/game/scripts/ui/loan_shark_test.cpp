// The loan shark's window, opened through the side menu's opener, walked through its states
// against the simulated game server: the offers, a loan taken, paid in parts and paid off, the
// countdown to "Overdue", a payment the cash does not cover (found locally or refused by the
// server) and the busy view that closes on every answer; and the safe form of an offer list
// shorter than three.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/loan_shark.hpp"
#include "game/scripts/ui/profile_bar.hpp"
#include "game/scripts/velmora2/profile.hpp"
#include "native/core/server_time.hpp"
#include "native/network/loan_requests.hpp"
#include "tests/game/scripts/ui/simulated_world_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using ui::loan_shark;

// Runs the window in a world with 800 cash and 10 gold. Taps go through the window to a server,
// and the tests compare what the window shows with the profile on one side and the server's
// account on the other.
class loan_shark_test : public velmora_test::simulated_world_fixture {
protected:
    void SetUp() override {
        simulated_world_fixture::SetUp();
        start_world(/*money=*/800, /*gold=*/10);
        // The side panel is set up after the world has started, as open() goes through it.
        panel->init();
    }
    // Opens the window as the side menu's entry does.
    std::shared_ptr<loan_shark> open() {
        // The menu and the window each get a few frames to appear before they are looked up. A
        // missing one yields a null pointer and a recorded failure but does not stop the test, so
        // callers assert on the result.
        panel->show_profile_info();
        frames(4);
        auto menu = std::dynamic_pointer_cast<ui::profile_bar>(panel->profile_bar());
        if (!menu) {
            ADD_FAILURE() << "no side menu";
            return nullptr;
        }
        menu->show_loan_shark();
        frames(4);
        auto top = std::dynamic_pointer_cast<loan_shark>(velmora2::window_frame().stack->top());
        EXPECT_TRUE(top);
        return top;
    }
    static std::vector<bool> paid(const loan_shark& w) {
        std::vector<bool> out;
        for (const auto& b : w.ui.part_boxes) out.push_back(b.paid);
        return out;
    }
    // Looks for the busy view by its type name among all the modal views, so it is found even
    // under a message box.
    static bool busy_view_open() {
        for (const auto& v : ui::core::view_controller().modal_views())
            if (v->get_type() == ui::event_view::kind_name) return true;
        return false;
    }
    // Gives the request, its answer and the closing of the busy view enough frames to finish.
    void settle() { frames(8); }
    std::shared_ptr<ui::information_view> message() const { return modal<ui::information_view>(); }
    // Closes the message box with its OK.
    void dismiss() {
        // With no message open this only passes a frame, so it may be called whether or not a
        // notice came.
        if (auto m = message()) m->done(ui::information_view::BUTTON_OK);
        frames(1);
    }
};

TEST_F(loan_shark_test, the_opener_pushes_the_window_and_it_offers_the_server_s_loans) {
    auto w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), "Loan Shark");
    EXPECT_EQ(ui::side_menu_frame_record().opened.back(), "ui.loan_shark");
    EXPECT_EQ(w->ui.header->text(), text("KEY_LOAN_SHARK_GREETINGS_HEADER"));
    EXPECT_EQ(w->ui.text->text(), text("KEY_LOAN_SHARK_GREETINGS_TEXT"));
    ASSERT_TRUE(w->ui.offers);
    // The window shows either the offers or the payments, and the pointer of the group that is not
    // shown is null.
    EXPECT_FALSE(w->ui.payments);
    ASSERT_EQ(w->ui.offer_buttons.size(), 3u);
    EXPECT_EQ(w->ui.group->name(), "take_loan_group");
    std::vector<std::string> amounts;
    for (const auto& o : w->ui.offer_buttons) {
        amounts.push_back(o.amount->text());
        EXPECT_TRUE(o.button->enabled());
        EXPECT_FALSE(o.button->checked()) << "offer 1 is chosen but none is drawn checked";
    }
    EXPECT_EQ(amounts, (std::vector<std::string>{"1000", "5000", "20000"}));
    EXPECT_EQ(w->selected_loan, 1);
    // Offer 1 is 1000, and 1000 x 1.25 = 1250.
    EXPECT_EQ(w->ui.repayment->text(), "1250 in 7 Days");
    tap(*w->ui.offer_buttons[2].button);
    EXPECT_EQ(w->selected_loan, 3);
    EXPECT_TRUE(w->ui.offer_buttons[2].button->checked());
    EXPECT_EQ(w->ui.repayment->text(), "25000 in 7 Days");
    // The repayment rule: ceil(1.25 x amount).
    EXPECT_EQ(loan_shark::repayment_of(100), 125);
    // 99 x 1.25 = 123.75, which is rounded up to 124.
    EXPECT_EQ(loan_shark::repayment_of(99), 124);
    EXPECT_EQ(loan_shark::repayment_of(0), 0);
}

TEST_F(loan_shark_test, a_loan_is_taken_paid_in_parts_and_paid_off) {
    auto w = open();
    ASSERT_TRUE(w);
    tap(*w->ui.offer_buttons[0].button);
    tap(*w->ui.accept);
    EXPECT_TRUE(busy_view_open());
    settle();
    EXPECT_FALSE(busy_view_open()) << "closed by the answer";
    // The 800 from the start plus the 1000 borrowed.
    EXPECT_EQ(velmora2::profile().money(), 1800);
    EXPECT_EQ(w->ui.header->text(), text("KEY_LOAN_SHARK_PAYMENT_HEADER"));
    EXPECT_EQ(w->ui.text->text(), text("KEY_LOAN_SHARK_PAYMENT_TEXT"));
    ASSERT_TRUE(w->ui.payments);
    EXPECT_FALSE(w->ui.offers);
    EXPECT_FALSE(w->ui.confirm);
    // The debt of 1250 is split into five parts of 250.
    EXPECT_EQ(w->ui.pay->price(), "250");
    EXPECT_EQ(w->ui.pay->text(), "Pay");
    EXPECT_EQ(paid(*w), (std::vector<bool>(5, false)));
    // Some time has passed since the loan was taken, so the seven days already read as 6 days and
    // 23 hours.
    EXPECT_EQ(w->ui.deadline->text(), engine::messages().lookup("KEY_DURATION_DAYS", 6, 23));
    EXPECT_EQ(w->ui.part_boxes[0].hint->text(), "Part 1");

    for (int part = 1; part <= 5; ++part) {
        SCOPED_TRACE(part);
        tap(*w->ui.pay);
        EXPECT_TRUE(busy_view_open());
        settle();
        EXPECT_FALSE(busy_view_open());
        EXPECT_EQ(velmora2::profile().money(), 1800 - 250 * part);
        // The fifth payment clears the debt and the part boxes go with the payment group, so they
        // are compared only for the first four.
        if (part < 5) {
            std::vector<bool> expected(5, false);
            for (int i = 0; i < part; ++i) expected[static_cast<std::size_t>(i)] = true;
            EXPECT_EQ(paid(*w), expected);
        }
    }
    // Paid off: the offers again.
    EXPECT_EQ(velmora2::profile().loan().debt, 0);
    EXPECT_EQ(w->ui.header->text(), text("KEY_LOAN_SHARK_GREETINGS_HEADER"));
    EXPECT_TRUE(w->ui.offers);
    EXPECT_FALSE(w->ui.payments);
    EXPECT_FALSE(message());
}

TEST_F(loan_shark_test, parts_paid_follow_the_repaid_share_and_the_countdown_ends_in_overdue) {
    auto w = open();
    ASSERT_TRUE(w);
    // 2.5 instalments repaid: parts 1 and 2.
    auto s = state();
    // 90 seconds from now, which the countdown shows as 1 minute 30 seconds.
    const double end = velmora2::server_time() + 90;
    // 625 of 1250 are still owed, so (1250 - 625) / 250 = 2.5 parts are repaid. Only whole parts
    // count, which makes two boxes paid.
    s.loan = {625, 1250, 250, end, {1000}};
    set_player(s);
    EXPECT_EQ(paid(*w), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(w->ui.deadline->text(), engine::messages().lookup("KEY_DURATION_MINUTES", 1, 30));
    velmora2::native::clock().set(end - 1);
    // The countdown is redrawn on a frame, so each change of the clock needs one before the text
    // is read.
    frames(1);
    EXPECT_EQ(w->ui.deadline->text(), engine::messages().lookup("KEY_DURATION_SECONDS", 1));
    EXPECT_FALSE(w->overdue());
    velmora2::native::clock().set(end);
    frames(1);
    EXPECT_EQ(w->ui.deadline->text(), "Overdue") << "a time left of exactly 0 is overdue";
    EXPECT_TRUE(w->overdue());
    // Turns the clock back to before the deadline. An overdue loan must not start counting again
    // by itself; only new loan data does that.
    velmora2::native::clock().set(end - 30);
    frames(1);
    EXPECT_EQ(w->ui.deadline->text(), "Overdue") << "the countdown has stopped";
    // A new deadline: rebuilt, the flag clear, counting down again.
    s.loan.end_payments_ts = end + 3600;
    set_player(s);
    EXPECT_FALSE(w->overdue());
    // The clock still stands 30 seconds before the old deadline, so 3630 seconds are left and the
    // short form shows 1 hour.
    EXPECT_EQ(w->ui.deadline->text(), engine::messages().lookup("KEY_DURATION_HOURS_SHORT", 1));
    // A debt wins over offers; with neither the window keeps what it shows.
    s.loan = {};
    // The empty record has no debt and no offers, so neither group has anything to show and the
    // payments stay.
    set_player(s);
    ASSERT_TRUE(w->ui.payments);
}

TEST_F(loan_shark_test, a_payment_beyond_the_cash_gives_the_notice_whether_found_here_or_by_the_server) {
    // Starts the world again with no cash, so that the server's account holds just the 1000 of the
    // loan and four parts use it up.
    start_world(/*money=*/0, /*gold=*/10);
    auto w = open();
    ASSERT_TRUE(w);
    tap(*w->ui.offer_buttons[0].button);
    tap(*w->ui.accept);
    settle();
    ASSERT_TRUE(w->ui.payments);
    // Found here: no request, the notice at once.
    auto s = state();
    // Changes only what the client believes. 100 is less than the part of 250, so the window can
    // turn the payment down alone, while the server still has 1000.
    s.money = 100;
    set_player(s);
    // A copy of the server's record of the loan, to prove afterwards that the tap did not change
    // it.
    const auto sent = simulated->world().accounts.front().second.loan;
    mark_sounds();
    tap(*w->ui.pay);
    EXPECT_FALSE(busy_view_open());
    EXPECT_TRUE(played("ui/SFX_Cash_Out.wav"));
    ASSERT_TRUE(message());
    EXPECT_NE(screen().find(text("KEY_LOAN_SHARK_PAYMENT_NOT_ENOUGH_MONEY")), std::string::npos);
    dismiss();
    EXPECT_EQ(simulated->world().accounts.front().second.loan, sent) << "nothing was sent";

    // Refused by the server (it keeps less cash than the client thought): the busy view closes
    // and the same notice comes. The server's cash: the loan's 1000, less four parts.
    for (int part = 1; part <= 4; ++part) {
        s = state();
        // The client's cash is raised again before each payment, so that its own check lets the
        // request through.
        s.money = 10'000;
        set_player(s);
        tap(*w->ui.pay);
        settle();
        dismiss();
    }
    // 1000 - 4 x 250 = 0, so the server cannot cover the fifth part.
    ASSERT_EQ(simulated->world().accounts.front().second.money, 0);
    s = state();
    // The client now believes it has 5000, so its check passes and the refusal has to come from
    // the server.
    s.money = 5000;
    set_player(s);
    mark_sounds();
    tap(*w->ui.pay);
    EXPECT_TRUE(busy_view_open());
    settle();
    EXPECT_FALSE(busy_view_open());
    EXPECT_TRUE(played("ui/SFX_Cash_Out.wav"));
    ASSERT_TRUE(message());
    dismiss();
    // Four of the five parts went through, and the refused one leaves 1250 - 1000 = 250 owed.
    EXPECT_EQ(simulated->world().accounts.front().second.loan.debt, 250);
}

TEST_F(loan_shark_test, take_and_pay_close_their_busy_view_on_every_server_error) {
    auto w = open();
    ASSERT_TRUE(w);
    network_swap();  // the scripted server from here on
    struct row {
        const char* name;
        bool pay;
        int code;
        bool notice;
    };
    auto s = state();
    for (const auto& r : {row{"take refused", false, proto::error_loan_open, false},
                          row{"take, unknown error", false, 999, false},
                          row{"pay refused for the cash", true, proto::error_loan_not_enough_money, true},
                          row{"pay, other error", true, proto::error_price_changed, false}}) {
        SCOPED_TRACE(r.name);
        s.money = 10'000;
        // A debt brings up the payments with their pay button, and a list of offers without a debt
        // brings up the accept button. Each row thus sets the window to the state it needs.
        s.loan = r.pay ? velmora2::loan_record{1250, 1250, 250, velmora2::server_time() + 600, {1000}}
                       : velmora2::loan_record{0, 0, 0, 0, {1000, 5000, 20000}};
        set_player(s);
        // The error is queued before the tap, so it is the answer to the request the tap sends.
        server->error(std::string(r.pay ? proto::pay_loan_path : proto::take_loan_path), r.code, "refused");
        // The two buttons are of different types, so both sides are cast to their common base.
        // Only the chosen side is dereferenced, which matters because the other button may not
        // exist in this state.
        tap(r.pay ? static_cast<engine::widget&>(*w->ui.pay) : static_cast<engine::widget&>(*w->ui.accept));
        EXPECT_TRUE(busy_view_open());
        settle();
        EXPECT_FALSE(busy_view_open());
        // Only the refusal for lack of cash is shown to the player. The other errors just close
        // the busy view.
        EXPECT_EQ(static_cast<bool>(message()), r.notice);
        dismiss();
        EXPECT_TRUE(callbacks->calls.empty()) << "no critical error";
    }
    // No busy view may be left over from any of the rows, not even one that is off the screen.
    EXPECT_EQ(ui::event_view::count(), 0u);
}

TEST_F(loan_shark_test, an_offer_list_shorter_than_three_shows_the_missing_offers_absent_and_disabled) {
    auto w = open();
    ASSERT_TRUE(w);
    network_swap();
    auto s = state();
    // One offer where the window has room for three, so the second and third have no amount.
    s.loan = {0, 0, 0, 0, {700}};
    set_player(s);
    ASSERT_EQ(w->ui.offer_buttons.size(), 3u);
    EXPECT_EQ(w->ui.offer_buttons[0].amount->text(), "700");
    EXPECT_TRUE(w->ui.offer_buttons[0].button->enabled());
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(w->ui.offer_buttons[i].amount->text(), "");
        EXPECT_FALSE(w->ui.offer_buttons[i].button->enabled());
        tap(*w->ui.offer_buttons[i].button);
    }
    EXPECT_EQ(w->selected_loan, 1) << "a missing offer cannot be chosen";
    // 700 x 1.25 = 875, still for the first offer after the taps on the two disabled ones.
    EXPECT_EQ(w->ui.repayment->text(), "875 in 7 Days");
    server->reply(std::string(proto::take_loan_path));
    tap(*w->ui.accept);
    settle();
    const auto& sent = server->requests().back();
    EXPECT_EQ(sent.wire.path, "/api/takeLoan.do");
    // The request carries the amount of the chosen offer and not its number.
    EXPECT_EQ(sent.body.child(proto::loan_amount)->text_form(), "700");
}

TEST_F(loan_shark_test, the_window_leaves_the_profile_when_it_is_popped) {
    // The baseline is read before the window opens, as other parts of the world may be listening
    // to the profile too.
    const auto before = velmora2::profile().delegate_count();
    auto w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(velmora2::profile().delegate_count(), before + 1);
    velmora2::window_frame().stack->pop_window();
    frames(2);
    // The test still holds the window here, so it is the popping that removed it from the profile
    // and not its destruction.
    EXPECT_EQ(velmora2::profile().delegate_count(), before);
    auto s = state();
    s.loan = {100, 125, 25, velmora2::server_time() + 60, {}};
    set_player(s);  // reaches no window that has gone
}

}  // namespace
