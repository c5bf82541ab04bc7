/*
 * Builds the strip of figures along the top and keeps it in step with the player object.
 * `build_ui` makes the widgets and bar controllers, so it must run before `init`, which connects
 * the player's signals and fills the figures. From then on a stats change writes the labels
 * directly and hands cash and respect to the two bar controllers, which `update` advances each
 * frame; the inbox badge is polled there instead of being signalled. Counted locks hold back the
 * two bars, and an unlock that ends a hold reads the player afresh. Taps lead to other windows,
 * partly through the window stack shared in `window_frame()`.
 */
#include "game/scripts/ui/status_panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/widgets/layout.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/couriers.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/heat_modal.hpp"
#include "game/scripts/ui/inbox.hpp"
#include "game/scripts/ui/profile_bar.hpp"
#include "game/scripts/ui/respect_modal.hpp"
#include "game/scripts/ui/store_view.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/ui/vault.hpp"
#include "game/scripts/ui/vault_full.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/player.hpp"

namespace ui {

namespace {

constexpr std::string_view plus_texture = "ui/main/btn_topbar_plus:filtered";
constexpr std::string_view side_menu_texture = "ui/main/btn_topbar_sidemenu:filtered";
constexpr std::string_view back_texture = "ui/main/btn_topbar_back:filtered";
constexpr std::string_view inbox_texture = "ui/main/btn_topbar_inbox:filtered";
constexpr std::string_view badge_texture = "ui/ico_notification:filtered";
constexpr std::string_view side_menu_sound = "ui/SFX_Menu_Woosh_Open.wav";
constexpr std::string_view back_sound = "ui/UI_Back.wav";
constexpr std::string_view rp_bar_file = "ui/rp_bar.ui";
constexpr std::string_view cash_bar_file = "ui/cash_bar.ui";
constexpr std::string_view couriers_bar_file = "ui/couriers_bar.ui";
constexpr std::string_view gold_bar_file = "ui/gold_bar.ui";

// The player's level record of the "WALLET" crew skill: its value is the vault's capacity.
struct wallet {
    velmora2::SkillLevelPtr level;
    int level_id = 0;
};

// Looks the level up anew on each call, so a raised skill counts from the next refresh. Without
// the skill the result is a null level and id 0; with the skill but no record for the level, the
// id is set and the level is still null. That is why `update_cash` and `show_vault` test `level`
// and not the id.
wallet wallet_level(const velmora2::player& p) {
    wallet w;
    auto skill = crew_skill("WALLET");
    if (!skill) return w;
    w.level_id = p.getSkillLevel(skill->getId());
    w.level = skill->getLevel(w.level_id);
    return w;
}

using display_routine = widgets::animated_stat_bar_controller::display_routine;

// A bar's text: the whole number `number_of` makes of the bar's value, then `unit`. The core
// bounds the figures it takes in, so a number that is not finite or lies beyond the whole numbers
// of 64 bits is a fault on its way here: it shows as format::whole_part_shown has it (0 when not
// finite, the nearest whole number otherwise), logged the first time only, since a run formats it
// on every frame; the line names the `bar` and `what` whole number it shows.
display_routine checked_whole_text(std::string bar, std::string what, double (*number_of)(double value, double max_value),
                                   std::string unit) {
    // The lambda is mutable because `logged` lives inside it. Each routine built here has its own
    // flag, so a fault logged for the respect bar does not silence one on the cash bar.
    return [bar = std::move(bar), what = std::move(what), number_of, unit = std::move(unit), logged = false](
               double value, double max_value) mutable {
        const double number = number_of(value, max_value);
        if (auto w = format::whole_part(number)) return std::to_string(*w) + unit;
        if (!logged) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", number);
            engine::logs().error("status panel: the " + bar + " got " + text + ", no whole " + what + " it can show; shown as " +
                                 (std::isfinite(number) ? "the nearest one" : "0"));
            logged = true;
        }
        return std::to_string(format::whole_part_shown(number)) + unit;
    };
}

// The whole per cent of the bar, truncated; the small guard keeps 0.29 x 100 (28.999...) at 29.
display_routine percent_text() {
    return checked_whole_text(
        "respect bar", "per cent",
        [](double value, double max_value) {
            // A maximum of 0 or less reads as 0% and is not divided by. `update_rp` sends a
            // fraction with a maximum of 1, so 0.5 becomes 50 here.
            double fraction = max_value > 0 ? value / max_value : 0;
            return std::floor(fraction * 100 + 1e-9);
        },
        "%");
}

// The cash of the bar as a whole number.
display_routine whole_text() {
    return checked_whole_text("cash bar", "number", [](double value, double) { return value; }, "");
}

// Gives the top row's buttons one badge look; ids, alignment and whether a number shows are left
// to the caller.
std::shared_ptr<engine::badge_button> badge_button(std::string_view texture, std::string_view sound) {
    auto b = std::make_shared<engine::badge_button>();
    b->set_texture(std::string(texture));
    b->set_click_sound(std::string(sound));
    b->set_badge_texture(std::string(badge_texture));
    b->set_badge_style(text_styles().get("badge").build());
    return b;
}

}  // namespace

engine::widget_ptr status_panel::build_ui() {
    const auto& cfg = config();
    // Click handlers get a weak pointer because the panel owns the buttons that hold them: a
    // strong one would form a cycle and the panel would never be freed. `shared_from_this` also
    // needs the panel to be owned by a shared pointer already, so this cannot run from a
    // constructor.
    std::weak_ptr<status_panel> weak = std::static_pointer_cast<status_panel>(shared_from_this());
    // Turns a member function without arguments into a click handler: the button argument is
    // dropped and the call goes through the weak pointer.
    auto on_click = [weak](void (status_panel::*op)()) {
        return util::bind_weak(weak, [op](status_panel& self, engine::button&) { (self.*op)(); });
    };

    // Made only to read the plus button's width.
    double plus_width = [] {
        auto measure = std::make_shared<engine::image_button>();
        measure->set_texture(std::string(plus_texture));
        return measure->preferred_size().x;
    }();

    // --- top row ---
    ui.profile = badge_button(side_menu_texture, side_menu_sound);
    ui.profile->set_id("profile");
    ui.profile->set_number_display(false);
    ui.back = badge_button(back_texture, back_sound);
    ui.back->set_id("back");
    // Starts in the state `set_mode` gives for BOOKMARKS_CONTROLL_MODE: side-menu button shown,
    // back button hidden.
    ui.back->hide();
    police_exposure_controller = widgets::police_pane_controller::create();
    ui.conversations = badge_button(inbox_texture, "");
    ui.conversations->set_id("conversations");
    ui.conversations->set_badge_alignment(engine::align::top | engine::align::left);
    ui.conversations->set_number_display(true);

    auto top_row = std::make_shared<engine::horizontal_layout>();
    // The gap is what remains of a bar's width after the plus and back buttons. With a plus button
    // of 0.04 and a back button of 0.05 it is 0.23 - 0.04 - 0.05 = 0.14, so a new texture for
    // either button moves the top row.
    top_row->set_spacing(bar_width - plus_width - ui.back->preferred_size().x);
    top_row->add_widget(ui.profile);
    top_row->add_widget(ui.back);
    top_row->add_widget(police_exposure_controller->ui.root);
    top_row->add_widget(ui.conversations);

    // --- second row ---
    rp_bar_controller = widgets::animated_stat_bar_controller::create(
        {std::string(rp_bar_file), bar_width + plus_width, "RespectBoostBonus", percent_text()});
    cash_bar_controller = widgets::animated_stat_bar_controller::create(
        {std::string(cash_bar_file), bar_width + plus_width, "CashBoostBonus", whole_text()});

    auto couriers_bar = engine::load_ui(couriers_bar_file);
    couriers_bar->set_width(bar_width);
    ui.couriers = engine::part<engine::text_label>(*couriers_bar, "text", couriers_bar_file);
    ui.couriers_more = engine::part<engine::button>(*couriers_bar, "more", couriers_bar_file);

    // Here only the inner part named "bar" is set to `bar_width`, while the two animated bars are
    // given the plus button's width on top of it.
    auto gold_bar = engine::load_ui(gold_bar_file);
    engine::part<engine::widget>(*gold_bar, "bar", gold_bar_file)->set_width(bar_width);
    ui.gold = engine::part<engine::text_label>(*gold_bar, "text", gold_bar_file);
    ui.gold_more = engine::part<engine::button>(*gold_bar, "more", gold_bar_file);

    auto left = std::make_shared<engine::vertical_layout>();
    left->add_widget(rp_bar_controller->ui.highlight);
    left->add_widget(couriers_bar);
    ui.title = std::make_shared<engine::animated_title_label>();
    ui.title->set_id("title");
    ui.title->set_spacing(cfg.hspacing);
    ui.title->set_animation_time(title_animation_time);
    ui.title->set_text_style(text_styles().get("status_panel_window_title").build());
    ui.title->set_hsize_policy(engine::size_policy::maximum);
    auto right = std::make_shared<engine::vertical_layout>();
    right->add_widget(cash_bar_controller->ui.highlight);
    right->add_widget(gold_bar);

    auto second_row = std::make_shared<engine::horizontal_layout>();
    second_row->set_spacing(cfg.hspacing);
    second_row->add_layout(left);
    second_row->add_widget(ui.title);
    second_row->add_layout(right);

    // --- panel over its background ---
    auto panel = std::make_shared<engine::widget>();
    panel->set_id("panel");
    panel->set_margins({cfg.hspacing, cfg.hspacing, cfg.vspacing, 0});
    auto column = std::make_shared<engine::vertical_layout>();
    column->add_layout(top_row);
    column->add_layout(second_row);
    column->add_widget(std::make_shared<engine::widget>());
    panel->set_layout(column);

    ui.background = std::make_shared<engine::status_strip>();
    ui.background->set_id("background");
    ui.root_widget = std::make_shared<engine::widget>();
    ui.root_widget->set_id("status_panel");
    ui.root_widget->set_origin(0, 0);
    ui.root_widget->add_child(ui.background);
    ui.root_widget->add_child(panel);

    // Read only now, because the preferred height depends on the rows added above. Root,
    // background and panel then share this size, so the strip lies behind the whole panel.
    size = {1, panel->preferred_size().y};
    // The cast is needed because a braced list must have one element type, and the background is
    // held as a pointer to its own class.
    for (const auto& w : {ui.root_widget, engine::widget_ptr(ui.background), panel}) w->set_size(size);

    // --- taps ---
    keep(ui.profile->clicked.connect_scoped(on_click(&status_panel::show_profile_info)));
    // The stack is looked up at the tap and not captured, so the button works with whichever stack
    // the frame holds by then; with none the tap does nothing.
    keep(ui.back->clicked.connect_scoped([](engine::button&) {
        if (auto& stack = velmora2::window_frame().stack) stack->pop_window();
    }));
    keep(ui.conversations->clicked.connect_scoped(on_click(&status_panel::show_inbox)));
    keep(rp_bar_controller->ui.more->clicked.connect_scoped([](engine::button&) { respect_modal::show(); }));
    keep(cash_bar_controller->ui.more->clicked.connect_scoped(on_click(&status_panel::show_cash_screen)));
    keep(ui.couriers_more->clicked.connect_scoped(on_click(&status_panel::show_couriers)));
    keep(ui.gold_more->clicked.connect_scoped(on_click(&status_panel::show_store)));
    connect_heat_drop();
    shield_conn_ = police_exposure_controller->ui.shield_pane->clicked.connect_scoped(
        [](engine::button& b) { heat_modal::show(b); });
    // This signal belongs to the tracker and not to a widget of the panel, so its connection is
    // kept in a member and its handler bound weakly.
    tracker_conn_ = velmora2::upgrades_tracker::list_updated().connect(util::bind_weak(weak, &status_panel::on_new_items_list_updated));
    return ui.root_widget;
}

// Assigning to the member lets go of the connection held there before, so after another handler
// has taken the button this call puts the heat modal in its place and does not add a second
// handler.
void status_panel::connect_heat_drop() {
    heat_drop_conn_id = police_exposure_controller->ui.heat_drop->clicked.connect_scoped(
        [](engine::button& b) { heat_modal::show(b); });
}

// The root is null until `build_ui` has run; before that, this and `enable` have no effect and
// leave nothing to be applied later.
void status_panel::disable() {
    if (ui.root_widget) ui.root_widget->disable();
}

void status_panel::enable() {
    if (ui.root_widget) ui.root_widget->enable();
}

// Without a player this returns with nothing connected and does not try again by itself, so it has
// to be called once the player exists.
void status_panel::init() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    std::weak_ptr<status_panel> weak = std::static_pointer_cast<status_panel>(shared_from_this());
    player_stats_conn_id =
        velmora2::native::connect_scoped(p->getStatsChangedSignalProxy(), util::bind_weak(weak, &status_panel::on_player_stats_changed));
    player_courier_state_conn_id = velmora2::native::connect_scoped(p->getCourierStateChangedSignalProxy(),
                                                                    util::bind_weak(weak, &status_panel::on_courier_state_changed));
    // The signals report later changes only, so the first figures are filled in by hand.
    on_player_stats_changed();
    on_courier_state_changed();
}

// The player's signals are cut before the base release, so that no change is delivered to a panel
// being taken down.
void status_panel::destroy() {
    player_stats_conn_id.disconnect();
    player_courier_state_conn_id.disconnect();
    core::view::destroy();
}

void status_panel::update(double dt) {
    if (!velmora2::Player_IsCreated()) return;
    if (side_menu_) side_menu_->update(dt);
    rp_bar_controller->update(dt);
    cash_bar_controller->update(dt);
    police_exposure_controller->update(dt);
    // Until the inbox is ready the badge is left alone and `new_conversations` stays empty.
    if (velmora2::inbox::initialised()) {
        int count = velmora2::inbox::new_conversations() + ui.new_pending_items;
        // Compared so that the badge is touched only on a change: 2 new conversations and 3
        // pending items show 5 once, not on each frame. An empty optional differs from any number,
        // so the first pass sets the badge even when the count is 0.
        if (count != new_conversations) {
            new_conversations = count;
            ui.conversations->set_pending_count(count);
        }
    }
}

void status_panel::refresh_side_menu_mark() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    // Only the player's level is given, with the other two filters empty, so this asks about new
    // items of any kind; `on_new_items_list_updated` narrows the same query to "skills" and
    // "items". The result is sent as 1 or 0 because this button was built with its number display
    // off.
    bool marked = velmora2::upgrades_tracker::has_new_items({p->getLevel(), std::nullopt, std::nullopt});
    ui.profile->set_pending_count(marked ? 1 : 0);
}

// Gold and runners are written straight away, while each bar is skipped as long as its lock is
// held. A skipped refresh is not lost: the last unlock calls `update_cash` or `update_rp`, which
// read the player's values of that moment.
void status_panel::on_player_stats_changed() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    refresh_side_menu_mark();
    ui.gold->set_text(std::to_string(p->getGold()));
    on_courier_state_changed();
    if (cash_updates_lock == 0) update_cash();
    if (rp_updates_lock == 0) update_rp();
}

void status_panel::on_courier_state_changed() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    int total = p->getCouriersCount();
    // Free runners come first, then the total: 5 runners with 2 busy give "3/5".
    ui.couriers->set_text(std::to_string(total - p->getBusyCouriersCount()) + "/" + std::to_string(total));
}

void status_panel::update_cash() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    auto w = wallet_level(*p);
    // With no level record the capacity is 0, but the player's cash is still sent to the bar.
    double capacity = w.level ? w.level->getValue() : 0;
    if (!w.level) engine::logs().error("status panel: no \"WALLET\" level record for the player; the vault shows 0");
    cash_bar_controller->on_progress_changed(static_cast<double>(p->getMoney()), capacity);
    cash_bar_controller->set_hint(engine::messages().lookup("KET_STATUS_MAX", format::digit(capacity)));
}

void status_panel::update_rp() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    int level_id = p->getLevel();
    auto level = velmora2::LevelsDatabase().get(level_id);
    auto next = velmora2::LevelsDatabase().get(level_id + 1);
    // Stays 1 when either record is missing, which is how the last rank, with no next one, shows a
    // full bar. Otherwise, with ranks at 100 and 300 points and a player at 150, the span is 200,
    // the progress 50 and the fraction 0.25, shown as 25%. The clamp covers points below the
    // rank's start or beyond the next one.
    double fraction = 1;
    if (level && next) {
        double span = static_cast<double>(next->getRespectPoints() - level->getRespectPoints());
        double rp = static_cast<double>(p->getRespectPoints() - level->getRespectPoints());
        // A span of 0 or less would divide by nothing: the bar shows full.
        fraction = span > 0 ? std::clamp(rp / span, 0.0, 1.0) : 1;
    }
    rp_bar_controller->on_progress_changed(fraction, 1);
    rp_bar_controller->set_hint(level ? velmora2::StringsDatabase().get(level->getNameKey()) : std::string());
    // The rank number is shown even when its record is missing; only the name above it goes blank.
    rp_bar_controller->set_more_hint(std::to_string(level_id));
}

void status_panel::lock_cash_updates() { ++cash_updates_lock; }

void status_panel::unlock_cash_updates() {
    // Going below 0 would make the `== 0` test in `on_player_stats_changed` fail and leave the bar
    // frozen after the calls were balanced again, so the extra unlock is dropped.
    if (cash_updates_lock == 0) {
        engine::logs().error("status panel: unlock_cash_updates without a lock; ignored");
        return;
    }
    // Holds nest: after two locks the first unlock leaves 1 and refreshes nothing, the second
    // reaches 0 and brings the bar up to date.
    if (--cash_updates_lock == 0) update_cash();
}

void status_panel::lock_rp_updates() { ++rp_updates_lock; }

void status_panel::unlock_rp_updates() {
    // The same guard and nesting as for cash, with a counter of its own, so one bar can be held
    // while the other moves.
    if (rp_updates_lock == 0) {
        engine::logs().error("status panel: unlock_rp_updates without a lock; ignored");
        return;
    }
    if (--rp_updates_lock == 0) update_rp();
}

void status_panel::on_new_items_list_updated() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    refresh_side_menu_mark();
    // The cast gives null when there is no main view or it has no such footer. The side-menu mark
    // does not depend on the footer, so it is refreshed before this test.
    auto* footer = dynamic_cast<velmora2::main_view_footer*>(velmora2::window_frame().main_view.get());
    if (!footer) return;
    int level = p->getLevel();
    footer->set_crew_new_items_count(velmora2::upgrades_tracker::new_items({level, "skills", std::nullopt}).second);
    footer->set_equipment_new_items_count(velmora2::upgrades_tracker::new_items({level, "items", std::nullopt}).second);
}

void status_panel::add_pending_notifications(int count) {
    // Only the number changes here; `update` brings it to the badge on a later frame. Because of
    // the floor, taking 5 from 2 leaves 0, and adding 1 afterwards gives 1 and not -2.
    ui.new_pending_items = std::max(0, ui.new_pending_items + count);
}

void status_panel::set_heat_delta(double delta) { police_exposure_controller->set_heat_delta(delta); }

void status_panel::show_inbox() { inbox::show_news(); }

void status_panel::show_store() {
    // If the top window can open the store itself, it is left to do so and no second window is
    // pushed over it. The cast also gives null for an empty top pointer, so that case goes on to
    // the push.
    auto& stack = velmora2::window_frame().stack;
    if (stack) {
        if (auto* opener = dynamic_cast<store_opener*>(stack->top().get())) {
            opener->show_store();
            return;
        }
    }
    auto store = store_view::create();
    if (stack)
        stack->push_window(store);
    else
        engine::logs().error("status panel: no window stack to push the store on");
}

void status_panel::show_vault() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    auto w = wallet_level(*p);
    // Checked here so that `vault::show` is not handed a null level.
    if (!w.level) {
        engine::logs().error("status panel: no \"WALLET\" level record for the player; the vault is not opened");
        return;
    }
    vault::show(w.level);
}

void status_panel::show_cash_screen() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    // The cash button has two outcomes: with 999 of 1000 it opens the vault, while at 1000 or
    // above it shows the notice that the vault is full.
    if (p->getMoney() < p->getMaxMoney()) {
        show_vault();
        return;
    }
    auto w = wallet_level(*p);
    auto notice = core::view::builder<vault_full>().build(w.level, w.level_id);
    core::show_dialog(notice);
}

void status_panel::show_couriers() { couriers::show(); }

engine::vec2 status_panel::get_courier_pointer_pos() const {
    auto s = ui.couriers->size();
    return ui.couriers->map_to_root({s.x, s.y / 2});
}

void status_panel::on_window_stack_changed(const core::stacked_window& stack) {
    // The stack passed in decides the buttons and the ornament, but the title comes from the stack
    // in `window_frame()`, so the caller should pass that same one.
    set_mode(stack.size() == 0 ? BOOKMARKS_CONTROLL_MODE : STACK_CONTROLL_MODE);
    ui.background->set_ornament_enabled(stack.size() > 0);
    update_window_title();
}

void status_panel::set_mode(int mode) {
    // A value other than the two modes changes neither button.
    if (mode == STACK_CONTROLL_MODE) {
        ui.back->show();
        ui.profile->hide();
    } else if (mode == BOOKMARKS_CONTROLL_MODE) {
        ui.back->hide();
        ui.profile->show();
    }
}

void status_panel::set_title(std::optional<std::string> icon, std::optional<std::string> title) {
    // A missing icon or title is passed on as an empty string, so a window with a title and no
    // icon still pushes a complete state.
    ui.title->push_state(icon.value_or(""), title.value_or(""));
}

void status_panel::update_window_title() {
    auto& stack = velmora2::window_frame().stack;
    if (!stack) return;
    auto top = stack->top();
    // Without a top window the label keeps the title it had.
    if (!top) return;
    set_title(top->icon(), top->title());
}

void status_panel::show_profile_info() {
    if (!velmora2::Player_IsCreated()) return;
    const auto& window = velmora2::window_frame().window;
    if (!window) {
        engine::logs().error("status panel: no side-menu window to open the side menu in");
        return;
    }
    // Made once and then reused, so the gesture stays tied to the window found at the first
    // opening. The leading `::` in the factory is needed because inside this class plain
    // `profile_bar` names the member function and not the view.
    if (!side_menu_)
        side_menu_ = side_menu_gesture::create(window, [] { return ::ui::profile_bar::create(); });
    side_menu_->show_profile_info();
}

void status_panel::hide_profile_info(bool skip_animation) {
    if (side_menu_) side_menu_->hide_profile_info(skip_animation);
}

namespace {
// The accessors below return references, so with no gesture they need empty objects that outlive
// the call; returning a temporary would leave the caller with a dangling reference.
const std::shared_ptr<core::view> no_menu;
const std::shared_ptr<engine::move_gesture_view> no_gesture;
const std::function<bool(double)> no_slide;
}  // namespace

// The reference leads into the gesture's own state or to the empty object, so a caller that wants
// to keep the menu should copy the pointer.
const std::shared_ptr<core::view>& status_panel::profile_bar() const {
    return side_menu_ ? side_menu_->profile_bar() : no_menu;
}
const std::shared_ptr<engine::move_gesture_view>& status_panel::move_gesture() const {
    return side_menu_ ? side_menu_->move_gesture() : no_gesture;
}
const std::function<bool(double)>& status_panel::animation_closure() const {
    return side_menu_ ? side_menu_->animation_closure() : no_slide;
}

}  // namespace ui
