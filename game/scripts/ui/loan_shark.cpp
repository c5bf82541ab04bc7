/*
 * Shows the loan window in one of two states: the instalments of a running loan, or a choice of
 * loans with a frame to confirm it. build_ui makes the fixed header once and registers for profile
 * updates; profile_updated then picks the state and rebuilds its part whenever the loan record
 * changes. Both builders begin with clear, which empties the handles the other methods test. pay
 * and take send the requests behind a busy view and leave the display alone, so it changes only
 * through profile_updated. update keeps the deadline text current.
 */
#include "game/scripts/ui/loan_shark.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/server_time.hpp"
#include "native/network/loan_requests.hpp"

namespace ui {

namespace {

constexpr std::string_view background = "ui/bg_dark";
constexpr std::string_view scroll_bar = "ui/scroll:filtered";
constexpr std::string_view frame_main = "ui/loan_shark/frame_main:filtered";
constexpr std::string_view banner = "ui/loan_shark/loan_shark_header:filtered";
constexpr std::string_view shark = "ui/loan_shark/ill_loan_shark:filtered";
constexpr std::string_view golden_spacer = "ui/golden_spacer:filtered";
constexpr std::string_view part_paid = "ui/loan_shark/frame_payment_complete:filtered";
constexpr std::string_view part_unpaid = "ui/loan_shark/frame_payment:filtered";
constexpr std::string_view tick_large = "ui/loan_shark/ico_tick_large:filtered";
constexpr std::string_view cash_large = "ui/loan_shark/ico_cash_large:filtered";
constexpr std::string_view warning = "ui/loan_shark/ico_warning:filtered";
constexpr std::string_view pay_texture = "ui/btn_lower_normal:filtered";
constexpr std::string_view offer_texture = "ui/button_universal:filtered";
constexpr std::string_view accept_texture = "ui/settings/btn_green_normal:filtered";
// The offer buttons: grey, green while pressed or chosen.
constexpr button_color_set offer_colors{{150, 150, 150, 255}, {95, 95, 95, 255}, button_colors.green.primary0,
                                       button_colors.green.secondary0};
// Indexed by an offer's tag minus one, so the order here must match the order of the loans in the
// profile's list.
constexpr std::string_view amount_keys[loan_shark::offers_shown] = {"KEY_LOAN_SHARK_AMOUNT_SMALL", "KEY_LOAN_SHARK_AMOUNT_MEDIUM",
                                                                   "KEY_LOAN_SHARK_AMOUNT_LARGE"};

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// Gives the frame a vertical layout, which column_of relies on for its cast.
std::shared_ptr<engine::frame> main_frame(std::string id) {
    auto f = std::make_shared<engine::frame>();
    f->set_id(std::move(id));
    f->set_texture(std::string(frame_main));
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(config().vspacing);
    f->set_layout(column);
    return f;
}

// The cast is unchecked: pass only a widget that already has a vertical layout, such as one made
// by main_frame.
engine::vertical_layout& column_of(engine::widget& w) { return static_cast<engine::vertical_layout&>(*w.layout()); }

// A row of a label, an icon and a value label.
std::shared_ptr<engine::horizontal_layout> labelled_row(std::shared_ptr<engine::text_label> label, std::string icon,
                                                        std::shared_ptr<engine::text_label> value) {
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    row->set_alignment(engine::align::center);
    row->add_widget(std::move(label));
    auto i = parts::icon("icon", std::move(icon));
    i->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    row->add_widget(i);
    row->add_widget(std::move(value));
    return row;
}

// Shows a separate busy view; answers it for the request's callback to close.
std::shared_ptr<event_view> open_busy_view() {
    auto busy = event_view::create(text("KEY_PROFILE_RENEW"));
    core::view_controller().show_modal_view(busy);
    return busy;
}

// Takes a missing or no longer valid view without complaint, so a reply that comes after the busy
// view has ended does nothing. Otherwise the view is taken off the screen first and finalized
// after that.
void close_busy_view(const std::shared_ptr<event_view>& busy) {
    if (!busy || !busy->valid()) return;
    core::view_controller().close_modal_view(busy);
    busy->finalize();
}

}  // namespace

// The loan plus a quarter, rounded up in whole numbers: the added 3 lifts any remainder to the
// next unit. 1000 gives 5003 / 4 = 1250, and 1001 gives 5008 / 4 = 1252 where the exact value is
// 1251.25. Zero and negative amounts give 0.
std::int64_t loan_shark::repayment_of(std::int64_t amount) { return amount <= 0 ? 0 : (amount * 5 + 3) / 4; }

std::string loan_shark::title() const { return text("KEY_LOAN_SHARK_WINDOW_TITLE"); }

engine::widget_ptr loan_shark::build_ui() {
    const auto& cfg = config();
    auto root = std::make_shared<engine::picture>();
    root->set_id("loan_shark");
    root->set_texture(std::string(background));
    root->set_mode(engine::picture_mode::stretch);
    root->set_origin(0, 0);
    root->set_size(1, 1);

    // The scroll area begins under the status panel and takes the rest: a panel height of 0.1
    // leaves 0.9.
    const double top = status_panel_height();
    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_id("scroll");
    ui.scroll->set_scroll_bar_texture(std::string(scroll_bar));
    ui.scroll->set_origin(0, top);
    ui.scroll->set_size(1, 1 - top);
    auto list = std::make_shared<engine::vertical_layout>();
    list->set_spacing(cfg.vspacing);
    ui.scroll->set_layout(list);
    root->add_child(ui.scroll);

    // The header: the banner with the header over it, the text beside the loan shark.
    ui.main_frame = main_frame("main_frame");
    ui.main_frame->set_width(1);
    const engine::edges m = ui.main_frame->margins();
    // The width left between the frame's margins. With margins of 0.05 on both sides it is 0.9,
    // and the text column below gets 0.7 of that, 0.63.
    const double inner = 1 - m.left - m.right;
    auto banner_picture = std::make_shared<engine::picture>();
    banner_picture->set_id("banner");
    banner_picture->set_texture(std::string(banner));
    banner_picture->set_mode(engine::picture_mode::stretch);
    // One spacing narrower on each side than the inner width, and centred by the alignment below.
    banner_picture->set_width(inner - 2 * cfg.hspacing);
    banner_picture->set_alignment(engine::align::hcenter);
    auto banner_row = std::make_shared<engine::horizontal_layout>();
    banner_row->set_alignment(engine::align::center);
    ui.header = parts::label("header", "modal_window_title", text("KEY_LOAN_SHARK_GREETINGS_HEADER"));
    banner_row->add_widget(ui.header);
    banner_picture->set_layout(banner_row);
    column_of(*ui.main_frame).add_widget(banner_picture);

    auto text_row = std::make_shared<engine::horizontal_layout>();
    text_row->set_spacing(cfg.hspacing);
    ui.text = parts::label("text", "small", text("KEY_LOAN_SHARK_GREETINGS_TEXT"), true);
    ui.text->set_text_alignment(engine::align::left | engine::align::top);
    ui.text->set_width(0.7 * inner);
    ui.text->set_hsize_policy(engine::size_policy::fixed);
    text_row->add_widget(ui.text);
    // Takes up the slack, so the picture column stays at the right edge whatever the text needs.
    text_row->add_widget(parts::hspacer());
    auto shark_column = std::make_shared<engine::vertical_layout>();
    shark_column->set_size_policy(engine::size_policy::minimum);
    shark_column->add_widget(parts::icon("shark", std::string(shark)));
    auto spacer = parts::icon("golden_spacer", std::string(golden_spacer));
    spacer->set_mode(engine::picture_mode::stretch);
    shark_column->add_widget(spacer);
    text_row->add_layout(shark_column);
    column_of(*ui.main_frame).add_layout(text_row);
    list->add_widget(ui.main_frame);

    // The delegate holds a plain this, so it must not outlive the view; on_destroy drops the
    // registration for that reason.
    delegate_.profile_updated = [this](velmora2::profile_state& p) { profile_updated(p); };
    registration_ = velmora2::profile().add_delegate(&delegate_);
    // Fills the window at once from the present profile instead of waiting for the next update. It
    // has to come last, because the builders it calls use the header, the text, the main frame and
    // the scroll area's layout.
    profile_updated(velmora2::profile());
    return root;
}

// Replacing the held registration with an empty one gives up the old one before the view goes
// away.
void loan_shark::on_destroy() { registration_ = {}; }

// Decides between the two states. A debt above zero wins, even if the profile lists available
// loans as well.
void loan_shark::profile_updated(const velmora2::profile_state& profile) {
    const velmora2::loan_record loan = profile.loan();
    // With neither a debt nor an offer there is nothing to build, so the part already on screen
    // and shown_ both stay as they were.
    if (loan.debt <= 0 && loan.available_loans.empty()) return;
    // Profile updates also come for changes that have nothing to do with the loan. Rebuilding on
    // those would throw away the player's choice, since offer_loans goes back to the first offer.
    if (shown_ == loan) return;
    shown_ = loan;
    if (loan.debt > 0) {
        ui.header->set_text(text("KEY_LOAN_SHARK_PAYMENT_HEADER"));
        show_payments(loan);
    } else {
        ui.header->set_text(text("KEY_LOAN_SHARK_GREETINGS_HEADER"));
        offer_loans(loan.available_loans);
    }
}

// Takes the state's widgets off the window and drops every handle to them, so no method reaches a
// removed widget. An empty ui.payments stops countdown, and an empty ui.repayment stops select
// from writing text.
void loan_shark::clear() {
    for (auto* part : {&ui.payments, &ui.offers}) {
        if (*part) (*part)->remove_from_parent();
        part->reset();
    }
    // The confirm frame hangs in the scroll list beside the main frame, not inside it, so it has
    // to be removed on its own.
    if (ui.confirm) ui.confirm->remove_from_parent();
    ui.confirm.reset();
    ui.deadline.reset();
    ui.part_boxes.clear();
    ui.pay.reset();
    ui.group.reset();
    ui.offer_buttons.clear();
    ui.repayment.reset();
    ui.accept.reset();
    // Without this a new loan would inherit the old overdue state and its deadline would never be
    // counted down.
    overdue_ = false;
}

// Builds the deadline row, one box for each instalment and the pay button, in a single widget that
// clear can remove as a whole.
void loan_shark::show_payments(const velmora2::loan_record& loan) {
    clear();
    const auto& cfg = config();
    ui.text->set_text(text("KEY_LOAN_SHARK_PAYMENT_TEXT"));
    instalment_ = loan.payment;
    end_payments_ts_ = loan.end_payments_ts;

    auto part = std::make_shared<engine::widget>();
    part->set_id("payments");
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    part->set_layout(column);

    ui.deadline = parts::label("deadline", "large_hl", "");
    column->add_layout(labelled_row(parts::label("return", "large_hl", text("KEY_LOAN_SHARK_PAYMENT_HEADER")),
                                    std::string(parts::timer_icon), ui.deadline));

    auto boxes = std::make_shared<engine::horizontal_layout>();
    // This spacer and the one after each cell put equal gaps before, between and behind the boxes.
    boxes->add_widget(parts::hspacer());
    // The paid boxes are worked out from the amounts, as the loop needs no separate count of
    // payments. With a total of 1000, a debt of 500 and instalments of 250, 500 is repaid: boxes 1
    // and 2 reach 250 and 500 and are paid, box 3 would need 750 and is not.
    const std::int64_t repaid = loan.total_loan - loan.debt;
    // Here parts is the class's number of instalments. In front of :: the same name still means
    // the namespace, because the lookup there passes over variables.
    for (int i = 1; i <= parts; ++i) {
        part_box b;
        b.paid = repaid >= loan.payment * i;
        b.box = std::make_shared<engine::frame>();
        b.box->set_id("part_" + std::to_string(i));
        b.box->set_texture(std::string(b.paid ? part_paid : part_unpaid));
        b.icon = parts::icon("part_icon", std::string(b.paid ? tick_large : cash_large));
        b.icon->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
        auto inside = std::make_shared<engine::horizontal_layout>();
        inside->set_alignment(engine::align::center);
        inside->add_widget(b.icon);
        b.box->set_layout(inside);
        // The large cash icon's size and the frame's margins, whichever icon it holds.
        const engine::vec2 icon = parts::icon("measure", std::string(cash_large))->preferred_size();
        const engine::edges bm = b.box->margins();
        b.box->set_size(icon.x + bm.left + bm.right, icon.y + bm.top + bm.bottom);
        b.box->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
        b.hint = parts::label("part_hint", "normal_hl", engine::messages().lookup("KEY_LOAN_SHARK_PAYMENT_PART_HINT", i));
        auto cell = std::make_shared<engine::vertical_layout>();
        cell->set_size_policy(engine::size_policy::minimum);
        cell->add_widget(b.box);
        cell->add_widget(b.hint);
        boxes->add_layout(cell);
        boxes->add_widget(parts::hspacer());
        // The record is moved away here, so anything that uses b has to stand above this line.
        ui.part_boxes.push_back(std::move(b));
    }
    column->add_layout(boxes);

    ui.pay = parts::price_button("pay", std::string(pay_texture), text("KEY_LOAN_SHARK_PAYMENT_PAY"),
                                 std::string(parts::small_cash_icon), std::to_string(loan.payment));
    ui.pay->set_hsize_policy(engine::size_policy::minimum);
    auto pay_row = std::make_shared<engine::horizontal_layout>();
    pay_row->add_widget(parts::hspacer());
    pay_row->add_widget(ui.pay);
    pay_row->add_widget(parts::hspacer());
    column->add_layout(pay_row);
    std::weak_ptr<loan_shark> weak = std::static_pointer_cast<loan_shark>(shared_from_this());
    // The button keeps its own subscription, so the subscription goes when clear lets the button
    // go. Kept by the view, one more would pile up with each rebuild. The weak pointer stops the
    // button from owning the view that owns it.
    ui.pay->keep(ui.pay->clicked.connect_scoped(util::bind_weak(weak, [](loan_shark& self, engine::button&) { self.pay(); })));

    ui.payments = part;
    column_of(*ui.main_frame).add_widget(part);
    // Sets the deadline text right away; the label was created empty and would stay so until the
    // next update.
    countdown();
}

// Builds the offer buttons in the main frame and, below it, the confirm frame with the repayment
// and the accept button.
void loan_shark::offer_loans(const std::vector<std::int64_t>& loans) {
    clear();
    const auto& cfg = config();
    ui.text->set_text(text("KEY_LOAN_SHARK_GREETINGS_TEXT"));
    // A copy of the list, because select and take read it at later clicks.
    loans_ = loans;
    std::weak_ptr<loan_shark> weak = std::static_pointer_cast<loan_shark>(shared_from_this());

    auto part = std::make_shared<engine::widget>();
    part->set_id("offers");
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    part->set_layout(column);
    column->add_widget(parts::label("choose", "large_hl", text("KEY_LOAN_SHARK_CHOOSE_AMOUNT_HEADER")));

    ui.group = std::make_shared<engine::button_group>(std::string(group_name));
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    // Goes by the number of buttons, not by the list: loans beyond offers_shown get no button.
    // Tags count from 1, so tag 2 stands for loans_[1].
    for (int tag = 1; tag <= offers_shown; ++tag) {
        // With two loans in the list, tags 1 and 2 are offered; tag 3 fails 3 <= 2 and gets a
        // hidden cash icon and an empty amount.
        const bool offered = static_cast<std::size_t>(tag) <= loans_.size();
        offer_button o;
        o.button = std::make_shared<engine::container_button>();
        o.button->set_id("offer_" + std::to_string(tag));
        o.button->set_texture(std::string(offer_texture));
        o.button->set_tag(tag);
        set_button_colors(*o.button, offer_colors);
        auto inside = std::make_shared<engine::vertical_layout>();
        inside->set_alignment(engine::align::center);
        inside->add_widget(parts::label("size", "button_regular", text(amount_keys[tag - 1])));
        o.amount = parts::label("amount", "button_regular",
                                offered ? std::to_string(loans_[static_cast<std::size_t>(tag - 1)]) : std::string());
        auto amount_row = std::make_shared<engine::horizontal_layout>();
        amount_row->set_spacing(cfg.hspacing / 2);
        amount_row->set_alignment(engine::align::center);
        auto cash = parts::icon("cash", std::string(parts::small_cash_icon));
        cash->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
        cash->set_hidden(!offered);
        amount_row->add_widget(cash);
        amount_row->add_widget(o.amount);
        inside->add_layout(amount_row);
        o.button->set_layout(inside);
        o.button->set_hsize_policy(engine::size_policy::maximum);
        ui.group->add(o.button);
        // An offer the list lacks stays there, disabled and without an amount.
        o.button->set_enabled(offered);
        // The handler reads the tag from the clicked button, so the same function serves all the
        // offers.
        o.button->keep(o.button->clicked.connect_scoped(
            util::bind_weak(weak, [](loan_shark& self, engine::button& b) { self.select(b.tag()); })));
        row->add_widget(o.button);
        ui.offer_buttons.push_back(std::move(o));
    }
    column->add_layout(row);
    ui.offers = part;
    column_of(*ui.main_frame).add_widget(part);

    ui.confirm = main_frame("confirm");
    ui.confirm->set_width(1);
    auto& confirm = column_of(*ui.confirm);
    auto head = std::make_shared<engine::horizontal_layout>();
    head->set_spacing(cfg.hspacing);
    auto w = parts::icon("warning", std::string(warning));
    w->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    head->add_widget(w);
    head->add_widget(parts::label("confirm_header", "large_hl", text("KEY_LOAN_SHARK_LOAN_CONFIRM_HEADER")));
    head->add_widget(parts::hspacer());
    confirm.add_layout(head);
    ui.repayment = parts::label("repayment", "large_hl", "");
    confirm.add_layout(labelled_row(parts::label("return", "large_hl", text("KEY_LOAN_SHARK_PAYMENT_HEADER")),
                                    std::string(parts::small_cash_icon), ui.repayment));
    ui.accept = std::make_shared<engine::text_button>();
    ui.accept->set_id("accept");
    ui.accept->set_texture(std::string(accept_texture));
    ui.accept->set_text_style(text_styles().get("button_regular").build());
    ui.accept->set_text(text("KEY_LOAN_SHARK_LOAN_CONFIRM_ACCEPT"));
    ui.accept->set_hsize_policy(engine::size_policy::minimum);
    auto accept_row = std::make_shared<engine::horizontal_layout>();
    accept_row->add_widget(parts::hspacer());
    accept_row->add_widget(ui.accept);
    accept_row->add_widget(parts::hspacer());
    confirm.add_layout(accept_row);
    ui.accept->keep(
        ui.accept->clicked.connect_scoped(util::bind_weak(weak, [](loan_shark& self, engine::button&) { self.take(); })));
    // Goes into the scroll list after the main frame, which places it beneath the offers.
    static_cast<engine::vertical_layout&>(*ui.scroll->layout()).add_widget(ui.confirm);

    // Must follow the creation of ui.repayment, or the choice would be stored without its
    // repayment being shown. It also gives take a valid loan before the player has touched an
    // offer.
    select(1);
}

// Remembers the choice for take and shows what it would cost to pay back. With loans of 1000, 2000
// and 5000, tag 2 picks 2000 and shows 2500.
void loan_shark::select(int tag) {
    selected_loan = tag;
    if (!ui.repayment) return;
    const std::size_t i = static_cast<std::size_t>(tag - 1);
    // The test for tag >= 1 is needed beside the size test, since tag 0 turns into a huge index. A
    // tag outside the list shows a repayment of 0.
    const std::int64_t amount = tag >= 1 && i < loans_.size() ? loans_[i] : 0;
    ui.repayment->set_text(engine::messages().lookup("KEY_LOAN_SHARK_LOAN_CONFIRM_PAYMENT_HINT", repayment_of(amount)));
}

// The elapsed time is not used: countdown takes the difference from the server's clock each time,
// so skipped or uneven frames add no error.
void loan_shark::update(double) { countdown(); }

void loan_shark::countdown() {
    // Nothing to do while loans are offered, nor once the overdue text stands, which is therefore
    // set just once for each build.
    if (!ui.payments || overdue_) return;
    // Exactly zero seconds left already counts as overdue.
    const double left = end_payments_ts_ - velmora2::server_time();
    if (left > 0) {
        ui.deadline->set_text(format::duration_string(left));
    } else {
        overdue_ = true;
        ui.deadline->set_text(text("KEY_LOAN_SHARK_PAYMENT_OVERDUE"));
    }
}

// Used both for the check before the request and for the server's refusal. The reply lambda in pay
// calls it without capturing this, so it has to stay a static member.
void loan_shark::not_enough_money() {
    engine::sounds().play(cash_out_sound);
    show_message_box(text("KEY_LOAN_SHARK_PAYMENT_NOT_ENOUGH_MONEY"));
}

void loan_shark::pay() {
    const auto& profile = velmora2::profile();
    // Read from the profile at the click, not from the value stored when the part was built, so
    // the check and the request use the present instalment.
    const std::int64_t payment = profile.loan().payment;
    // Spares the request when the money plainly falls short; money equal to the instalment is
    // enough and goes through.
    if (profile.money() < payment) return not_enough_money();
    auto busy = open_busy_view();
    // The callback holds only the busy view, which keeps that view alive until the reply and lets
    // the reply be handled even if this window has been closed meanwhile.
    velmora2::native::network::pay_loan(payment, [busy](std::int64_t code) {
        // The busy view goes first, so that the message box does not open on top of it.
        close_busy_view(busy);
        if (code == not_enough_money_code) not_enough_money();
    });
}

void loan_shark::take() {
    const std::size_t i = static_cast<std::size_t>(selected_loan - 1);
    // Stops before anything is shown or sent when the choice matches no loan. The test for values
    // below 1 also covers the wrapped index computed above.
    if (selected_loan < 1 || i >= loans_.size()) return;
    auto busy = open_busy_view();
    // Sends the loan's amount, not its tag or the repayment shown. The reply carries no code, so
    // all it does here is close the busy view.
    velmora2::native::network::take_loan(loans_[i], [busy] { close_busy_view(busy); });
}

}  // namespace ui
