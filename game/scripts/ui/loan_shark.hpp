#pragma once
// `ui.loan_shark`: the loan shark's window, pushed on the window stack by the side menu's opener
// (`ui.profile_bar:show_loan_shark`; no control of the game calls it, the console's `loan`
// does). The player takes a short loan of cash and pays it back in instalments.
//
// It follows `velmora2.profile` (game/scripts/velmora2/profile.hpp) from its build until it is
// finalized, showing one of three states, derived anew at every `profile_updated`:
//   - greeting (how it is built, and kept while neither of the others applies): the header
//     KEY_LOAN_SHARK_GREETINGS_HEADER and its text, no lower part;
//   - payments (debt above 0, whatever the offers): header KEY_LOAN_SHARK_PAYMENT_HEADER, the
//     deadline countdown, five part boxes (part i paid when total - debt >= payment x i) and
//     the Pay button priced with the instalment;
//   - offers (no debt, offers listed): the three first offers as one exclusive choice
//     ("take_loan_group", tags 1 to 3) and the confirm box with the repayment of the chosen
//     one, ceil(1.25 x amount) "in 7 Days", and Take a Loan. Offer 1 is chosen at the start
//     although no button is drawn checked. An offer the list lacks (a list shorter than three)
//     shows as a disabled button without an amount.
// A `profile_updated` that brings a debt or offers rebuilds the lower part (`clear` first, which
// also drops the overdue flag), unless its loan is the one shown: the profile tells of every
// change of the player's state, and a poll that changed nothing keeps the offer chosen.
//
// Countdown, every frame while the payments show and the loan is not overdue: the short
// duration (`format::duration_string`) of the time left to `end_payments_ts`; at 0 or below
// the deadline reads KEY_LOAN_SHARK_PAYMENT_OVERDUE and the countdown stops until the next
// rebuild.
//
// Pay: with the profile's money at least the instalment, a busy view (`event_view::create`
// with KEY_PROFILE_RENEW) and `velmora2.network.pay_loan(instalment)`; its callback closes the
// busy view on every outcome and, for code 30 (more than the cash), gives the not-enough-money
// notice ("ui/SFX_Cash_Out.wav" and the message box with KEY_LOAN_SHARK_PAYMENT_NOT_ENOUGH_MONEY).
// Without the money the notice comes at once and nothing is sent. Take a Loan: the busy view and
// `velmora2.network.take_loan(amount of the chosen offer)`, whose callback closes it, whatever
// the answer. A success changes nothing here: the new loan comes with `profile_updated`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/util/delegator.hpp"
#include "game/scripts/velmora2/profile.hpp"
#include "native/widgets/price_button.hpp"

namespace ui {

class loan_shark : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.loan_shark";

    static constexpr int MODE_CHOOSE_LOAN = 1;
    static constexpr int MODE_PAYMENT = 2;
    static constexpr int offers_shown = 3;
    static constexpr int parts = 5;
    static constexpr std::int64_t not_enough_money_code = 30;
    static constexpr std::string_view group_name = "take_loan_group";
    static constexpr std::string_view cash_out_sound = "ui/SFX_Cash_Out.wav";

    engine::widget_ptr build_ui();
    std::string title() const override;
    void update(double dt) override;
    // Leaves the profile.
    void on_destroy() override;

    void profile_updated(const velmora2::profile_state& profile);
    void show_payments(const velmora2::loan_record& loan);
    void offer_loans(const std::vector<std::int64_t>& loans);
    void clear();

    // ceil(1.25 x amount).
    static std::int64_t repayment_of(std::int64_t amount);

    int selected_loan = 1;
    bool overdue() const { return overdue_; }

    struct offer_button {
        std::shared_ptr<engine::container_button> button;
        std::shared_ptr<engine::text_label> amount;
    };
    struct part_box {
        std::shared_ptr<engine::frame> box;
        std::shared_ptr<engine::picture> icon;
        std::shared_ptr<engine::text_label> hint;
        bool paid = false;
    };
    struct ui_record {
        std::shared_ptr<engine::scroll_area> scroll;
        std::shared_ptr<engine::frame> main_frame;
        std::shared_ptr<engine::text_label> header;
        std::shared_ptr<engine::text_label> text;
        // Present only in their state; null otherwise.
        engine::widget_ptr payments;
        std::shared_ptr<engine::text_label> deadline;
        std::vector<part_box> part_boxes;
        std::shared_ptr<velmora2::native::price_button> pay;
        engine::widget_ptr offers;
        std::shared_ptr<engine::button_group> group;
        std::vector<offer_button> offer_buttons;
        std::shared_ptr<engine::frame> confirm;
        std::shared_ptr<engine::text_label> repayment;
        std::shared_ptr<engine::text_button> accept;
    } ui;

private:
    void select(int tag);
    void countdown();
    void pay();
    void take();
    static void not_enough_money();

    velmora2::profile_delegate delegate_;
    util::delegate_registration registration_;
    std::optional<velmora2::loan_record> shown_;  // the loan of the lower part shown
    std::vector<std::int64_t> loans_;
    std::int64_t instalment_ = 0;
    double end_payments_ts_ = 0;
    bool overdue_ = false;
};

}  // namespace ui
