/*
 * Runs the main screen, where a map and a pager of market cards share one space and the player
 * switches between them. build_ui makes the widgets, takes the measurements and sets up the two
 * locks, so it must come before init, which fills the screen and picks the first mode. A switch is
 * a closure kept in animation_closure_: show_map or hide_map starts it, update feeds it time, and
 * its last step swaps the locks. commodities_shown_ holds the mode being headed for, and every
 * position of the cards goes through place_cards. The heat-drop offer takes the place of the
 * location bar while it shows.
 */
#include "game/scripts/ui/main_view.hpp"

#include "game/scripts/ui/main_view_cards.hpp"

#include "game/scripts/ui/crew_locked.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/textures/texture_service.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/scripts/anim/bezier.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"
#include "native/network/reset_heat.hpp"

namespace ui {

namespace native = velmora2::native;
using engine::vec2;
namespace assets = main_view_assets;

namespace {

// Both control heights are negative, so the eased value dips below 0 before it climbs to 1: the
// cards first lift a little, then drop out of view.
constexpr anim::bezier card_easing{0.5, -0.15, 1, -0.15};
// A time step meant to exceed switch_time. The switch closure clamps its elapsed time, so one call
// with this value lands on the last frame and runs the closing steps too.
constexpr double completed_at_once = 1000;

// None of these is put on a widget in this code; build_ui asks for them ahead of their use
// elsewhere.
const char* const preloaded_textures[] = {
    "ui/top_hustler/tophustler_top_bg:filtered", "ui/icons/ico_fame_hustler_header:filtered",
    "ui/backlight_storagefull:filtered", "ui/btn_close:filtered", "ui/top_hustler/btn_glossy_blue:filtered",
    "ui/top_hustler/btn_glossy_disabled:filtered", "ui/top_hustler/tophustler_nav_top_bg:filtered",
    "ui/top_hustler/nav_indicator_active:filtered", "ui/top_hustler/nav_indicator_passive:filtered",
    "ui/top_hustler/tophustler_nav_bottom_bg:filtered", "ui/top_hustler/btn_arrow_left:filtered",
    "ui/top_hustler/btn_arrow:filtered", "ui/loan_shark/ico_warning:filtered", "ui/scroll:filtered",
};

void play(std::string_view sound) { engine::sounds().play(sound); }

// Maps 0 to 0 and 1 to 1 with an overshoot: it reaches 1 already at f = 0.64, peaks near 1.05 at f
// = 0.82 and settles back. In animate_map this shrinks the footer slightly below its default size
// before it comes to rest.
double footer_phase(double f) { return -1.5625 * f * f + 2.5625 * f; }

}  // namespace

// --- building ---

void main_view::build_location_bar(engine::frame& f, engine::text_label& label) const {
    // Used for the real bar and for the throwaway one in measure_market_area, so that the measured
    // height matches the bar on screen. A change of style or margins here moves the market area as
    // well.
    f.set_texture("ui/bar_location:filtered");
    label.set_text_style(text_styles().get("geoname").build());
    label.set_text_alignment(engine::align::center);
    // The bar keeps the height of its border picture, the label centred in it.
    double h = engine::widget_toolkit().texture("ui/bar_location:filtered").size.y;
    double line = label.preferred_size().y;
    // With a picture 0.06 high and a line of 0.04, each margin is 0.01. A line taller than the
    // picture gets no margin, and the bar then grows with the text.
    double margin = std::max(0.0, (h - line) / 2);
    f.set_top_margin(margin);
    f.set_bottom_margin(margin);
    auto l = std::make_shared<engine::vertical_layout>();
    // shared_from_this needs a label already owned by a shared_ptr; one on the stack would fail
    // here.
    l->add_widget(std::static_pointer_cast<engine::text_label>(label.shared_from_this()));
    f.set_layout(l);
}

engine::widget_ptr main_view::build_ui(std::shared_ptr<navigator> navigator) {
    util::ensure(navigator != nullptr, "main screen: built without a navigator");
    navigator_ = std::move(navigator);
    const auto& cfg = config();

    ui.root_widget = std::make_shared<engine::picture>();
    ui.root_widget->set_texture("ui/bg_light:filtered");
    ui.root_widget->set_size(1, 1);

    ui.map_tile = std::make_shared<native::map_widget>();
    ui.map_tile->set_id("map_widget");
    ui.map_tile->set_size(1, 1);
    // The map starts without input because the market lies over it; set_map_interactive is called
    // at the end of each switch.
    ui.map_tile->set_input_enabled(false);
    ui.user_location_pin = std::make_shared<native::user_location_pin>(native::geo_point{0, 0});
    ui.map_tile->set_pin(ui.user_location_pin);

    ui.geoname_frame = std::make_shared<engine::frame>();
    ui.geoname_frame->set_id("geoname_frame");
    ui.geoname = std::make_shared<engine::text_label>();
    ui.geoname->set_id("geoname");
    build_location_bar(*ui.geoname_frame, *ui.geoname);

    build_context_payoff();

    ui.commodities = std::make_shared<native::commodities_widget>();
    ui.commodities->set_id("commodities");
    ui.commodities->set_size(1, 1);
    ui.commodities->set_swipe_sound("");
    ui.commodities->set_tab_texture("ui/nav_button:filtered");
    keep(ui.commodities->TabChanged.connect_scoped([this](int index) {
        // The pager counts tabs from 0 while market_.card counts from 1, hence the + 1 in
        // try_handle_back. Until the first change the index is empty and is read there as 0.
        current_tab_index_ = index;
        if (nav().tutorial_running()) nav().tab_changed_in_tutorial(index);
    }));

    // Must precede the viewport below, which needs the default_footer_size_ measured in it.
    build_footer();

    double top = ui::status_panel_height();
    // The map fills what the status panel and the footer leave: with a panel of 0.1 and a footer
    // of 0.15 it starts at 0.1 and is 0.75 high.
    ui.map_tile->set_viewport({{0, top}, {1, 1 - top - default_footer_size_.y}});
    ui.map_tile->set_view_center({0.5, 0.5});

    for (const engine::widget_ptr& w : std::initializer_list<engine::widget_ptr>{
             ui.map_tile, ui.geoname_frame, ui.context_payoff_frame, ui.footer, ui.commodities})
        ui.root_widget->add_child(w);

    // Sets commodities_y_, the top of the market area, which is also the height of the tap strip
    // made next.
    measure_market_area();

    ui.btn_show_map = std::make_shared<engine::button>();
    ui.btn_show_map->set_id("btn_show_map");
    ui.btn_show_map->set_origin(0, 0);
    ui.btn_show_map->set_size(1, commodities_y_);
    keep(ui.btn_show_map->clicked.connect_scoped([this](engine::button&) {
        // Taps are dropped while an entry of ui.animations runs. A mode switch is not among those
        // entries; show_map completes a running one itself.
        if (ui.animations.empty()) show_map(true);
    }));
    ui.root_widget->add_child(ui.btn_show_map);

    ui.geoname_frame->set_width(1 - 4 * cfg.hspacing);
    // Two spacings on the left and a width short by four centre the bar. The height 1.0 parks it
    // just below the screen until place_cards first moves it.
    ui.geoname_frame->set_origin(2 * cfg.hspacing, 1.0);

    ui.dealers_overlay = std::make_shared<native::dealers_overlay>();
    ui.dealers_overlay->set_id("dealers_overlay");
    ui.map_tile->add_overlay(ui.dealers_overlay);
    keep(ui.dealers_overlay->DealSelected.connect_scoped([this](int id) { map_.on_deal_selected(id); }));
    keep(ui.dealers_overlay->QuestSelected.connect_scoped([this](std::string id) { quests_.on_quest_selected(id); }));
    keep(ui.dealers_overlay->ContactSelected.connect_scoped([this](std::string id) { map_.on_contact_selected(id); }));

    // Locked (map mode, or a trade gesture held), the strip is out of the way too: it lies over
    // the map's upper half, whose pins must take taps.
    show_map_lock_.emplace(
        [this] {
            ui.btn_show_map->disable();
            ui.btn_show_map->set_hidden(true);
        },
        [this] {
            ui.btn_show_map->set_hidden(false);
            ui.btn_show_map->enable();
        });
    // The first closure runs on locking, the second on release. The lock is held while the market
    // shows, when the footer is stretched out of view, so that its buttons take no taps.
    footer_lock_.emplace([this] { ui.footer->disable(); }, [this] { ui.footer->enable(); });

    for (const char* t : preloaded_textures) engine::textures().preload(t);
    return ui.root_widget;
}

// Builds the offer hidden. Its runner's name and picture are left open here, since
// show_context_payoff_now chooses the runner anew at each showing.
void main_view::build_context_payoff() {
    const auto& cfg = config();
    auto f = std::make_shared<engine::frame>();
    f->set_id("context_payoff_frame");
    f->set_texture("ui/drop_heat_offer/frame_heat_offer:filtered");
    f->set_width(1 - 4 * cfg.hspacing);

    auto title = std::make_shared<engine::text_label>();
    title->set_id("context_payoff_title");
    title->set_text_style(text_styles().get("context_payoff_character_name").build());
    auto line1 = std::make_shared<engine::text_label>();
    line1->set_text_style(text_styles().get("context_payoff_text").build());
    line1->set_text(engine::messages().lookup("KEY_CONTEXT_PAYOFF_LINE_1"));
    auto line2 = std::make_shared<engine::text_label>();
    line2->set_text_style(text_styles().get("context_payoff_text").build());
    line2->set_text(engine::messages().lookup("KEY_CONTEXT_PAYOFF_LINE_2"));
    auto texts = std::make_shared<engine::vertical_layout>();
    texts->add_widget(title);
    texts->add_widget(line1);
    texts->add_widget(line2);

    // The avatar is as high as the three lines, with the warning sign in its lower right.
    double lines_h = title->preferred_size().y + line1->preferred_size().y + line2->preferred_size().y;
    auto avatar = std::make_shared<engine::picture>();
    avatar->set_id("context_payoff_avatar");
    avatar->set_mode(engine::picture_mode::keep_aspect);
    avatar->set_size(lines_h, lines_h);
    auto warning = std::make_shared<engine::picture>();
    warning->set_texture("ui/ico_warning_modal:filtered");
    warning->set_size(0.4 * lines_h, 0.4 * lines_h);
    warning->set_self_anchor({1, 1});
    warning->set_parent_anchor({1, 1});
    avatar->add_child(warning);

    auto upper = std::make_shared<engine::horizontal_layout>();
    upper->set_spacing(cfg.hspacing);
    upper->add_widget(avatar);
    upper->add_layout(texts);

    auto payoff = std::make_shared<native::price_button>();
    payoff->set_id("payoff");
    payoff->set_texture("ui/drop_heat_offer/btn_glossy_premium_small:filtered");
    payoff->set_text_style(text_styles().get("button_small").build());
    payoff->setText(engine::messages().lookup("KEY_HEAT_MODAL_LOWER_BUTTON"));
    payoff->setCurrencyIcon("ui/ico_pbtn_gold:filtered");
    payoff->set_width(0.4);
    // The fixed policy keeps the button at 0.4 of the width, and the spacer beside it takes up the
    // rest of the row.
    payoff->set_hsize_policy(engine::size_policy::fixed);
    auto lower = std::make_shared<engine::horizontal_layout>();
    lower->set_alignment(engine::align::left);
    lower->add_widget(payoff);
    lower->add_widget(parts::hspacer());

    auto all = std::make_shared<engine::vertical_layout>();
    all->add_layout(upper);
    all->add_layout(lower);
    f->set_layout(all);
    f->hide();

    ui.context_payoff_frame = f;
    ui.context_payoff_avatar = avatar;
    ui.context_payoff_title = title;
    ui.payoff = payoff;
    ui.show_context_payoff = [this] { show_context_payoff_now(); };
    ui.hide_context_payoff = [this] { hide_context_payoff_now(); };
    keep(payoff->clicked.connect_scoped([this](engine::button&) { on_payoff_clicked(); }));
}

// Builds the footer and both of its sizes. The sizes are measured from the finished layout, so a
// button added later than that would not be counted in them.
void main_view::build_footer() {
    const auto& cfg = config();
    auto footer = std::make_shared<engine::widget>();
    footer->set_id("footer");
    footer->set_right_margin(cfg.hspacing);
    footer->set_left_margin(cfg.hspacing);
    footer->set_bottom_margin(cfg.vspacing);

    auto leaderboard = std::make_shared<engine::image_button>();
    leaderboard->set_id("btn_leaderboard");
    leaderboard->set_texture("ui/main/btn_bottombar_fame:filtered");
    keep(leaderboard->clicked.connect_scoped([this](engine::button&) { nav().show_leaderboard(); }));
    auto bank = std::make_shared<engine::image_button>();
    bank->set_id("btn_bank");
    bank->set_texture("ui/main/btn_bottombar_bank:filtered");
    keep(bank->clicked.connect_scoped([this](engine::button&) { nav().show_store(); }));

    auto equipment = std::make_shared<native::lock_button>();
    equipment->set_id("btn_equipment");
    equipment->set_pictures("ui/main/btn_bottombar_equipment:filtered", "ui/main/btn_bottombar_equipment_locked:filtered");
    // The level falls back to 2 when the balance table lacks the entry. update_footer reads it
    // again, so a changed balance value reaches the button without a rebuild.
    equipment->setRequiredLevel(static_cast<int>(velmora2::BalanceValuesDatabase().get("equipmentUnlockLevel", 2)));
    equipment->set_number_display(false);
    keep(equipment->clicked.connect_scoped([this](engine::button&) {
        // A locked button still reports clicks, so the lock has to be tested here. Equipment
        // answers with a shake, crew with its own notice.
        if (ui.btn_equipment->isLocked()) ui.btn_equipment->startShakeAnimation();
        else nav().show_equipment();
    }));
    auto crew = std::make_shared<native::lock_button>();
    crew->set_id("btn_crew");
    crew->set_pictures("ui/main/btn_bottombar_crew:filtered", "ui/main/btn_bottombar_crew_locked:filtered");
    crew->setRequiredLevel(crew_unlock_level());
    crew->set_number_display(false);
    keep(crew->clicked.connect_scoped([this](engine::button&) {
        if (ui.btn_crew->isLocked()) show_crew_locked();
        else nav().show_crew();
    }));

    auto market = std::make_shared<engine::text_button>();
    market->set_id("btn_market");
    market->set_texture("ui/main/btn_bottombar_market:filtered");
    market->set_text_style(text_styles().get("button_regular").build());
    market->set_text(engine::messages().lookup("KEY_BTN_MAP_FOOTER_MARKET"));
    market->set_alignment(engine::align::bottom);
    keep(market->clicked.connect_scoped([this](engine::button&) { hide_map(true); }));

    auto left = std::make_shared<engine::vertical_layout>();
    left->add_widget(leaderboard);
    left->add_widget(equipment);
    auto right = std::make_shared<engine::vertical_layout>();
    right->add_widget(bank);
    right->add_widget(crew);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->add_layout(left);
    row->add_widget(parts::hspacer());
    row->add_widget(market);
    row->add_widget(parts::hspacer());
    row->add_layout(right);
    footer->set_layout(row);

    ui.footer = footer;
    ui.btn_equipment = equipment;
    ui.btn_crew = crew;
    ui.btn_market = market;
    ui.btn_leaderboard = leaderboard;
    ui.btn_bank = bank;

    default_footer_size_ = {1, footer->preferred_size().y};
    engine::edges m = footer->margins();
    double eq_w = equipment->preferred_size().x;
    double market_h = market->preferred_size().y;
    // The stretched footer pushes its buttons off the screen. With a button 0.2 wide and a margin
    // of 0.02 the width grows by 0.48; animate_map shifts the origin by half of that, so each side
    // column moves out by 0.24, the button and two margins. Half of the added height is likewise
    // the market button and two bottom margins.
    extended_footer_size_ = default_footer_size_ + vec2{2 * (eq_w + 2 * m.right), 2 * (2 * m.bottom + market_h)};
    footer->set_size(default_footer_size_);
    footer->set_origin(0, 1 - default_footer_size_.y);
}

// Finds how high the market area must be by measuring a card and a location bar that are never
// shown. The card joins the pager for the measurement and leaves it again before the function
// ends, so the real cards built later by init start from an unchanged pager.
void main_view::measure_market_area() {
    auto probe = std::make_shared<native::commodities_card>();
    int index = ui.commodities->addCommodityTab(probe);
    auto bar = std::make_shared<engine::frame>();
    auto label = std::make_shared<engine::text_label>();
    build_location_bar(*bar, *label);
    double card_h = probe->preferred_size().y;
    double bar_h = bar->preferred_size().y;
    double pager_h = ui.commodities->size().y;
    double page_h = ui.commodities->page_height();
    ui.commodities->removeTabAt(index);
    // The last term is the pager's own share, its height beyond the page. With a card of 0.5, a
    // bar of 0.06, a spacing of 0.02 and a share of 0.04, the area is 0.62 high and commodities_y_
    // becomes 0.38.
    double market_h = card_h + bar_h + config().vspacing + (pager_h - page_h);
    commodities_y_ = 1 - market_h;
}

// --- the shell's operations ---

void main_view::init(const velmora2::geo_location& location) {
    map_.set_up();
    auto player = velmora2::Player_GetInstance();
    reactions_.connect();
    quests_.connect();
    // The tile the login placed the player in.
    auto tile = player ? player->getTileInfo() : velmora2::TileInfoPtr();
    // Without a player, or before it has a tile, the map is not placed in one here.
    if (tile) map_.place_in_tile(tile->getTileIndex());
    map_.update_tile_scale();
    // A valid device position wins, then the position stored with the player, then a default point
    // when there is no player either.
    map_.update_user_location(location.valid ? velmora2::geo_point{location.latitude, location.longitude}
                                             : (player ? player->getLocation() : velmora2::geo_point{}));
    market_.build();
    quests_.show_all();
    map_.on_couriers_changed();
    map_.on_shops_network_changed();
    map_.follow_location();
    reactions_.on_player_stats_changed();
    // The mode is set by hand to the market so that show_map does not return early. Taking the
    // footer lock first gives the switch a lock to release at its end.
    commodities_shown_ = true;
    footer_lock_->lock();
    show_map(false);
    update_footer();
    // The pass through map mode puts every widget and lock in a known state. Normally the market
    // then opens at once; during the tutorial the screen stays on the map.
    if (!nav().tutorial_running()) hide_map(false);
}

void main_view::update(double dt) {
    // The closure returns false after its closing steps and is dropped, so those steps run once
    // per switch.
    if (animation_closure_ && !animation_closure_(dt)) animation_closure_ = nullptr;
    ui.animations.update(dt);
    if (auto p = velmora2::Player_GetInstance()) {
        // The price depends on the server time, so it is asked for every frame, even while the
        // offer is hidden.
        ui.payoff->setPrice(p->getPoliceExposure()->getResetPrice(velmora2::server_time()));
    }
}

void main_view::moved_to_foreground(bool /*from_background*/) { update_footer(); }

void main_view::show_levelup(int level_id) {
    update_footer();
    nav().show_levelup(level_id);
}

void main_view::destroy() {
    // Following stops before the base class takes the window down.
    map_.stop_following();
    core::window::destroy();
}

// Returns true when the press was used up. Running animations swallow it, and map mode passes it
// on to the caller. In market mode the current card may use it first, for a state of its own;
// otherwise the map opens.
bool main_view::try_handle_back() {
    if (!ui.animations.empty()) return true;
    if (!commodities_shown_) return false;
    auto card = market_.card(current_tab_index_.value_or(0) + 1);
    if (card && card->processBackButton()) return true;
    show_map(true);
    return true;
}

// --- modes ---

void main_view::show_map(bool animated) {
    // A switch still running is completed first, so that its lock changes happen before the mode
    // is tested. Called halfway to the market, this jumps to the open market and then starts back
    // towards the map; skipping it would leave the locks of the old mode in place.
    if (animation_closure_) {
        animation_closure_(completed_at_once);
        animation_closure_ = nullptr;
    }
    if (!commodities_shown_) return;
    start_switch(true);
    if (!animated) {
        animation_closure_(completed_at_once);
        animation_closure_ = nullptr;
    }
}

// The mirror of show_map, with the same order: finish the running switch, then return if the
// market is already shown or on its way.
void main_view::hide_map(bool animated) {
    if (animation_closure_) {
        animation_closure_(completed_at_once);
        animation_closure_ = nullptr;
    }
    if (commodities_shown_) return;
    start_switch(false);
    if (!animated) {
        animation_closure_(completed_at_once);
        animation_closure_ = nullptr;
    }
}

void main_view::start_switch(bool to_map) {
    // The mode flips at the start of the switch and the locks at its end. Between the two,
    // commodities_shown_ names the target and not what is seen.
    commodities_shown_ = !to_map;
    play(to_map ? assets::sound_map_open : assets::sound_market_open);
    // Held by pointer so that copies of the closure would count the same time.
    auto elapsed = std::make_shared<double>(0);
    animation_closure_ = [this, to_map, elapsed](double dt) {
        *elapsed = std::min(switch_time, *elapsed + dt);
        double t = *elapsed / switch_time;
        // The way to the market plays the same path backwards: after a quarter of the time t is
        // 0.25, and the map phase is 0.75.
        animate_map(to_map ? t : 1 - t);
        if (*elapsed < switch_time) return true;
        if (to_map) {
            // On the map the tap strip goes away and the footer wakes up; the other branch does
            // the reverse. Each lock taken in one branch is released in the other, and a new step
            // must keep that pairing.
            show_map_lock_->lock();
            footer_lock_->release();
            set_map_interactive(true);
        } else {
            footer_lock_->lock();
            show_map_lock_->release();
            map_.market_opened();
            set_map_interactive(false);
            velmora2::TileDatabase().setCurrentEvent(std::string(assets::tile_event_home));
        }
        return false;
    };
}

void main_view::set_map_interactive(bool interactive) { map_.set_interactive(interactive); }

// Moves the cards, the bar and the offer together. A y of 0 is the market's resting place, larger
// values are further down.
void main_view::place_cards(double y) {
    const auto& cfg = config();
    ui.commodities->set_origin(0, y);
    ui.geoname_frame->set_origin(2 * cfg.hspacing, y + commodities_y_);
    // The offer is lined up with the bar by its lower edge: an offer 0.2 high over a bar of 0.06
    // starts 0.14 higher, so it grows upwards and leaves the cards uncovered.
    double d = ui.context_payoff_frame->preferred_size().y - ui.geoname_frame->preferred_size().y;
    ui.context_payoff_frame->set_origin(2 * cfg.hspacing, y + commodities_y_ - d);
}

void main_view::animate_map(double t) {
    // The cards move in the first 70% of the switch and the footer in the second half, so the two
    // overlap. At t = 0.6 the cards' phase c is about 0.86 and the footer's phase f is 0.2. Both
    // clamps keep the phases within 0 and 1.
    double c = std::min(t, 0.7) / 0.7;
    double f = (std::max(t, 0.5) - 0.5) / 0.5;
    double y = card_area_y(card_easing(c, switch_time));
    place_cards(y);

    // The share of the stretch still applied: 1 with the market open, 0 on the map, and briefly
    // below 0 through the overshoot of footer_phase. At f = 0.2 it is 0.55.
    double k = 1 - footer_phase(f);
    vec2 extra = (extended_footer_size_ - default_footer_size_) * k;
    ui.footer->set_size(default_footer_size_ + extra);
    ui.footer->set_origin(-extra.x / 2, 1 - default_footer_size_.y);

    double top = ui::status_panel_height();
    double bottom = 1 - default_footer_size_.y;
    double span = bottom - top;
    // Centres the view in the strip of map left above the cards. With commodities_y_ at 0.38, the
    // panel at 0.1 and a span of 0.75, the open market gives 0.28 / 0.75 x 0.5, about 0.19. A span
    // of 0 or less would break the division, so it takes the middle.
    ui.map_tile->set_view_center({0.5, span > 0 ? ((commodities_y_ + y) - top) / span * 0.5 : 0.5});
    ui.map_tile->set_grid_opacity(c);
}

// Moves the card area along the same curve as a switch, but leaves the footer, the map view, the
// mode and the locks as they are.
void main_view::set_commodities_card_offset(double t) { place_cards(card_area_y(card_easing(t, switch_time))); }

// From the market place shifted by the open editor's offset (0) to out of view (1): the offset
// fades out on the way, so that the area leaves the screen whole.
double main_view::card_area_y(double eased) const {
    // With an editor offset of -0.1, commodities_y_ at 0.38 and the eased value at 0.5, the result
    // is -0.05 + 0.31 = 0.26.
    return deals_.editor_offset() * (1 - eased) + (1 - commodities_y_) * eased;
}

// --- locks and tutorial helpers ---

void main_view::lock_trade_gesture() {
    // Keeps the tap strip and the footer from reacting during a trade gesture. Each call needs its
    // unlock_trade_gesture, or the strip stays hidden.
    show_map_lock_->lock();
    footer_lock_->lock();
}

void main_view::unlock_trade_gesture() {
    show_map_lock_->release();
    footer_lock_->release();
}

void main_view::set_buying_mode() { market_.set_mode(native::commodities_card_mode::CommoditiesCardMode_Buying); }

// Callers count items from 1, the pager from 0.
void main_view::set_current_item(int index) { ui.commodities->selectTabAt(index - 1); }

core::view_ptr main_view::tap_view_at(vec2 point) { return nav().create_tap_view(point, std::acos(-1.0) / 4); }

core::view_ptr main_view::row_tutorial(const std::shared_ptr<native::card_row>& row) {
    if (!row) return nullptr;
    engine::rect r = row->screen_rect();
    engine::view_controller& ctl = core::view_controller().instance();
    // Touches are limited to the row's rectangle, and the tap hint is put inside it: for a row
    // starting at 0.1 and 0.8 wide it points at 0.7, halfway down the row.
    ctl.set_touch_filter(r.origin, r.size);
    return tap_view_at({r.origin.x + 0.75 * r.size.x, r.origin.y + 0.5 * r.size.y});
}

core::view_ptr main_view::start_offer_selection_tutorial() {
    auto card = market_.card(1);
    return card ? row_tutorial(card->offer_row(0)) : nullptr;
}

core::view_ptr main_view::start_order_selection_tutorial() {
    auto card = market_.card(1);
    return card ? row_tutorial(card->order_row(0)) : nullptr;
}

core::view_ptr main_view::start_card_swipe_tutorial(int dir) {
    // The cards are disabled even if the card looked up next is missing, so
    // end_card_swipe_tutorial is due after a null result as well.
    market_.disable_cards();
    auto card = market_.card(dir == 0 ? 1 : 2);
    if (!card) return nullptr;
    engine::rect r = card->screen_rect();
    double y = r.origin.y + r.size.y / 2;
    // Direction 0 swipes left from card 1 towards the next, other values swipe right from card 2
    // back to the first.
    double from = dir == 0 ? 0.8 : 0.4, to = dir == 0 ? 0.4 : 0.8;
    return nav().create_swipe_view({r.origin.x + from * r.size.x, y}, {r.origin.x + to * r.size.x, y}, std::acos(-1.0) / 4);
}

void main_view::end_card_swipe_tutorial() { market_.enable_cards(); }

core::view_ptr main_view::start_switch_to_selling_tutorial() {
    auto card = market_.card(1);
    return card ? tap_view_at(card->selling_switch_point()) : nullptr;
}

core::view_ptr main_view::start_switch_to_buying_tutorial() {
    auto card = market_.card(1);
    return card ? tap_view_at(card->buying_switch_point()) : nullptr;
}

void main_view::show_runners_busy() { nav().show_runners_busy(); }

void main_view::set_crew_new_items_count(int count) { ui.btn_crew->setNewItemsCount(count); }
void main_view::set_equipment_new_items_count(int count) { ui.btn_equipment->setNewItemsCount(count); }

void main_view::update_footer() {
    auto p = velmora2::Player_GetInstance();
    // Without a player the footer is drawn as for level 1. A button opens at its required level
    // itself: level 2 unlocks a requirement of 2.
    int level = p ? p->getLevel() : 1;
    int eq_level = static_cast<int>(velmora2::BalanceValuesDatabase().get("equipmentUnlockLevel", 2));
    int crew_level = crew_unlock_level();
    ui.btn_equipment->setRequiredLevel(eq_level);
    ui.btn_equipment->setLocked(level < eq_level);
    ui.btn_crew->setRequiredLevel(crew_level);
    ui.btn_crew->setLocked(crew_locked_for(level));
    // The badge becomes 1 or 0 here, which overwrites a count given earlier through
    // set_crew_new_items_count; the equipment badge does the same.
    ui.btn_crew->setNewItemsCount(nav().has_new_items("skills", level) ? 1 : 0);
    ui.btn_equipment->setNewItemsCount(nav().has_new_items("items", level) ? 1 : 0);
}

// --- heat-drop offer ---

void main_view::show_context_payoff_now() {
    int tag = 1;
    if (auto p = velmora2::Player_GetInstance()) {
        // The first free runner speaks for the offer, or the one at index 0 when all are busy.
        auto chosen = p->getFirstFreeCourier();
        if (!chosen) chosen = p->getCourierAt(0);
        // With no runner at all the offer speaks as runner 1.
        if (chosen) tag = velmora2::couriers_record::checked_tag(chosen->getTag());
    }
    ui.context_payoff_avatar->set_texture("ui/runners/ch_runner_avatar_" + std::to_string(tag) + ":filtered");
    ui.context_payoff_title->set_text(
        engine::messages().lookup("KEY_CONTEXT_PAYOFF_TITLE", util::table{{"name", velmora2::couriers().name(tag)}}));
    ui.context_payoff_frame->show();
    // Both frames lie at the same place, so one is hidden whenever the other shows.
    ui.geoname_frame->hide();
    ui.payoff->startShaking();
}

void main_view::hide_context_payoff_now() {
    ui.context_payoff_frame->hide();
    ui.geoname_frame->show();
    ui.payoff->stopShaking();
}

void main_view::on_payoff_clicked() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    double now = velmora2::server_time();
    auto exposure = p->getPoliceExposure();
    std::int64_t price = exposure->getResetPrice(now);
    // A price of 0 means there is no heat to pay for; the press gives a click and nothing is sent.
    if (price == 0) {
        play(assets::sound_click);
        return;
    }
    if (price > p->getGold()) {
        play(assets::sound_cash_out);
        // The notice gets the shortfall, not the price: at a price of 50 with 30 gold it is 20.
        not_enough_gold::show(static_cast<double>(price - p->getGold()));
        return;
    }
    play(assets::sound_heat_drop);
    // Copied before resetHeat changes the exposure, since a refusal has to put this state back.
    velmora2::police_exposure_record before = exposure->record();
    // A refused drop gives back what was taken locally, for the player it was taken from.
    velmora2::native::network::reset_heat(price, [player = p.shared(), before, price](bool dropped) {
        if (dropped) return;
        // The answer may come after another player has been loaded; gold and heat are then left
        // alone, but the error box still appears. The callback holds the player and not this view,
        // so it does not depend on the window being open.
        if (velmora2::Player_GetInstance().shared() == player) {
            player->addGold(price);
            player->restorePoliceExposure(before);
        }
        show_sync_error_box();
    });
    // The drop takes effect locally without waiting for the answer. It uses the price and time
    // read above, so the gold taken equals the sum sent and the sum a refusal returns.
    p->removeGold(price);
    p->resetHeat(now);
    hide_context_payoff_now();
}

}  // namespace ui
