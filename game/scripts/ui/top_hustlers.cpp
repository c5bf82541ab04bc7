/*
 * Shows the leaderboards as a dialog: a podium for the first three places, a scrolling list for
 * the rest, and two categories, all-time boards and friends. Choosing a category clears the
 * content, puts up a spinner and slides the bottom bar; when the slide ends, slide_ended draws
 * what is already held or asks the network for it. Replies are stored first and drawn only if
 * their category is still the active one. Each drawing follows the same order: clear, podium,
 * place the list under the podium, rows, then scroll to the player's own row.
 */
#include "game/scripts/ui/top_hustlers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/scripts/anim/bezier.hpp"
#include "game/scripts/social/facebook_friends.hpp"
#include "game/scripts/social/social_ids.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/profile_bar.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/ui/widgets/leaderboard_row.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {

constexpr std::string_view header_texture = "ui/top_hustler/tophustler_top_bg:filtered";
constexpr std::string_view header_icon = "ui/icons/ico_fame_hustler_header:filtered";
constexpr std::string_view header_backlight = "ui/backlight_storagefull:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";
constexpr std::string_view category_bar_texture = "ui/top_hustler/tophustler_nav_top_bg:filtered";
constexpr std::string_view bottom_bar_texture = "ui/top_hustler/tophustler_nav_bottom_bg:filtered";
constexpr std::string_view arrow_left_texture = "ui/top_hustler/btn_arrow_left:filtered";
constexpr std::string_view arrow_right_texture = "ui/top_hustler/btn_arrow:filtered";
constexpr std::string_view dot_passive_texture = "ui/top_hustler/nav_indicator_passive:filtered";
constexpr std::string_view dot_active_texture = "ui/top_hustler/nav_indicator_active:filtered";
constexpr std::string_view white_line_texture = "ui/top_hustler/line_white:filtered";
constexpr std::string_view rays_texture = "ui/top_hustler/rays_top_hustler:filtered";
constexpr std::string_view ribbon_back_texture = "ui/top_hustler/ribbon_top_background:filtered";
constexpr std::string_view ribbon_front_texture = "ui/top_hustler/ribbon_top_foreground:filtered";

// The keys under which tweens are bound and cancelled. The two ray keys are shared by all podium
// places, which works because one place at a time is meant to shine.
constexpr std::string_view top_key = "top_animation";
constexpr std::string_view bottom_key = "bottom_animation";
constexpr std::string_view rays_rotation_key = "rays_rotation_animation";
constexpr std::string_view rays_flash_key = "rays_flash_animation";

constexpr double white_line_height = 0.004;
// Multiplied by the scale of the place: the winner's avatar is drawn at 0.7 and a runner-up's at
// 0.7 x 0.85 = 0.595.
constexpr double podium_avatar_scale = 0.7;
constexpr double podium_runner_up_scale = 0.85;
constexpr double avatar_head_room = 1.1;
constexpr std::size_t separator_before_row = 11;  // the line between the 10th and the 11th place
// Also the index at which add_rows begins, so a place is shown either on the podium or in the list
// and none is dropped between them.
constexpr std::size_t podium_places = 3;

// The slides overshoot their end before they settle.
constexpr anim::bezier slide_curve{0.775, 0.645, 0.610, 1.25};

struct podium_place {
    std::string_view label_key;
    std::string_view wreath;
};
// Indexed by place - 1, so the order here is the order of the places.
constexpr podium_place podium[podium_places] = {
    {"TOP_HUSTLERS_PLACE_1ST", "ui/top_hustler/wreath_gold:filtered"},
    {"TOP_HUSTLERS_PLACE_2ND", "ui/top_hustler/wreath_silver:filtered"},
    {"TOP_HUSTLERS_PLACE_3RD", "ui/top_hustler/wreath_bronze:filtered"},
};

std::string text(std::string_view key) { return engine::messages().lookup(key); }

engine::vec2 texture_size(std::string_view texture) { return engine::widget_toolkit().texture(std::string(texture)).size; }

// The size comes from the texture itself, so the picture keeps its proportions at any scale.
std::shared_ptr<engine::picture> picture_at_size(std::string id, std::string_view texture, double scale) {
    auto p = parts::icon(std::move(id), std::string(texture));
    p->set_size(texture_size(texture) * scale);
    return p;
}

// The stretched white line, 1 - 4 x `hspacing` wide.
std::shared_ptr<engine::picture> white_line() {
    auto line = parts::icon("white_line", std::string(white_line_texture));
    line->set_mode(engine::picture_mode::stretch);
    line->set_size(1 - 4 * config().hspacing, white_line_height);
    line->set_hsize_policy(engine::size_policy::fixed);
    line->set_vsize_policy(engine::size_policy::fixed);
    return line;
}

// Only builds the tween; it starts to matter once the caller binds it to a key. Each step hands
// the current value to move, so the same helper serves the top bars and the bottom bar. The curve
// passes the end value on its way, so move must accept values slightly outside the range from..to.
animations::record_ptr slide(double from, double to, std::function<void(double)> move) {
    return animations::build({.duration = top_hustlers::slide_time,
                              .from = from,
                              .to = to,
                              .step = [move = std::move(move)](animations::record&, double v) { move(v); },
                              .subfunction = [](double x) { return slide_curve(x, top_hustlers::slide_time); }});
}

// The strip of a bar: a stretched picture the screen's width, laid out by `row`.
std::shared_ptr<engine::picture> strip(std::string id, std::string_view texture, engine::layout_ptr row) {
    auto p = parts::icon(std::move(id), std::string(texture));
    p->set_mode(engine::picture_mode::stretch);
    p->set_margins({config().hspacing, config().vspacing / 2, config().hspacing, config().vspacing / 2});
    p->set_layout(std::move(row));
    p->set_width(1);
    // The strip grows when its row needs more room than the picture: a texture 0.08 high with a
    // row that needs 0.10 gives 0.10. The margins and the layout have to be set before this, as
    // they count in the preferred size.
    p->set_height(std::max(texture_size(texture).y, p->preferred_size().y));
    return p;
}

// Puts the action for the side menu's leaderboard entry in place, so the menu can open this screen
// without depending on it. The navigator is looked up at the tap and not here, since it may not
// exist yet when the module loads.
void load_step() {
    side_menu_screens_record().leaderboard = [] {
        if (auto nav = velmora2::window_frame().navigator) nav->show_leaderboard();
        else engine::logs().error("side menu: no navigator to open the leaderboards with");
    };
}

}  // namespace

constexpr util::module_definition top_hustlers_module{"ui/top_hustlers", &load_step};

// Records the opening, builds the view with its navigator and shows it as a dialog; the returned
// pointer lets the caller follow the view.
std::shared_ptr<top_hustlers> top_hustlers::show(std::shared_ptr<navigator> nav) {
    record_opened(kind_name);
    auto v = core::view::builder<top_hustlers>().build(std::move(nav));
    core::show_dialog(v);
    return v;
}

// Builds the fixed parts once; podium and list stay empty until a category is drawn. The order
// matters in two ways: children added later lie over earlier ones, and the heights of the top and
// bottom bars must be measured before set_active_category, which places the list between them.
engine::widget_ptr top_hustlers::build_ui(std::shared_ptr<navigator> nav) {
    nav_ = std::move(nav);
    const auto& c = config();
    ui.root = std::make_shared<engine::widget>();
    ui.root->set_id("top_hustlers");
    ui.root->set_size(1, 1);

    // The list first, so that the bars and the podium lie over its edges.
    ui.leaderboard = std::make_shared<engine::scroll_area>();
    ui.leaderboard->set_id("leaderboard");
    ui.leaderboard->set_scroll_type(engine::scroll_type::vertical);
    ui.leaderboard_layout = std::make_shared<engine::vertical_layout>();
    ui.leaderboard_layout->set_spacing(c.vspacing);
    ui.leaderboard->set_layout(ui.leaderboard_layout);
    ui.root->add_child(ui.leaderboard);

    // Header: the backlit icon, the title and the close button.
    auto header_row = std::make_shared<engine::horizontal_layout>();
    header_row->set_spacing(c.hspacing);
    header_row->add_widget(widgets::picture_with_backlight::create(std::string(header_icon), std::string(header_backlight)));
    auto title = parts::label("header_title", "modal_window_title", text("TOP_HUSTLERS_TITLE"));
    header_row->add_widget(title);
    header_row->add_widget(parts::hspacer());
    ui.close = std::make_shared<engine::image_button>();
    ui.close->set_id("close");
    ui.close->set_texture(std::string(close_texture));
    ui.close->set_click_sound(std::string(close_sound));
    // Bound weakly, like the other handlers here, because the view owns the button and a strong
    // reference would keep both alive.
    keep(ui.close->clicked.connect_scoped(util::bind_weak(this, [](top_hustlers& v, engine::button&) { v.finalize(); })));
    header_row->add_widget(ui.close);
    ui.header = strip("header", header_texture, header_row);

    // Category bar.
    auto category_row = std::make_shared<engine::horizontal_layout>();
    category_row->set_spacing(2 * c.hspacing);
    category_row->set_alignment(engine::align::center);
    for (auto [category, key, id] : {std::tuple{CATEGORY_ALL_TIME, "TOP_HUSTLERS_ALL_TIME", "category_all_time"},
                                     std::tuple{CATEGORY_FRIENDS, "TOP_HUSTLERS_FRIENDS", "category_friends"}}) {
        auto b = std::make_shared<engine::text_button>();
        b->set_id(id);
        b->set_tag(category);
        b->set_texture(std::string(inactive_button_texture));
        b->set_text_style(text_styles().get("button_regular").build());
        b->set_text(text(key));
        // With an hspacing of 0.02 each button is (1 - 0.12) / 2 = 0.44 wide. Two buttons, the gap
        // of 0.04 and the strip's side margins of 0.04 make 0.96, so the pair fits the screen's
        // width with a little to spare.
        b->set_width((1 - 6 * c.hspacing) / 2);
        b->set_hsize_policy(engine::size_policy::fixed);
        keep(b->clicked.connect_scoped(
            util::bind_weak(this, [category](top_hustlers& v, engine::button&) { v.set_active_category(category); })));
        category_row->add_widget(b);
        // The category's value doubles as the index, so the category constants must stay within
        // the bounds of ui.buttons.
        ui.buttons[static_cast<std::size_t>(category)] = b;
    }
    ui.category_bar = strip("category_bar", category_bar_texture, category_row);

    ui.top = std::make_shared<engine::widget>();
    ui.top->set_id("top");
    auto top_column = std::make_shared<engine::vertical_layout>();
    top_column->add_widget(ui.header);
    top_column->add_widget(ui.category_bar);
    ui.top->set_layout(top_column);
    // Measured once and reused as the upper edge of the podium and the list. With a header of 0.12
    // and a category bar of 0.08 it is 0.20, and the top block starts at -0.20, just above the
    // screen, until its slide brings it to 0.
    top_height_ = ui.header->preferred_size().y + ui.category_bar->preferred_size().y;
    ui.top->set_size(1, top_height_);
    ui.top->set_origin(0, -top_height_);

    // The podium area, right under the category bar, hidden until a podium is drawn.
    ui.top_wrapper = std::make_shared<engine::widget>();
    ui.top_wrapper->set_id("top_wrapper");
    auto podium_column = std::make_shared<engine::vertical_layout>();
    podium_column->set_spacing(c.vspacing / 2);
    ui.top_wrapper->set_layout(podium_column);
    ui.winners_layout = std::make_shared<engine::widget>();
    ui.winners_layout->set_id("winners");
    auto winners_row = std::make_shared<engine::horizontal_layout>();
    winners_row->set_spacing(4 * c.hspacing);
    ui.winners_layout->set_layout(winners_row);
    podium_column->add_widget(ui.winners_layout);
    auto line = white_line();
    line->set_alignment(engine::align::hcenter);
    podium_column->add_widget(line);
    ui.top_wrapper->set_origin(0, top_height_);
    ui.top_wrapper->set_width(1);
    ui.top_wrapper->hide();
    // Added before the top bars, so the podium passes under them where the two overlap, for
    // instance the rays behind a shining place.
    ui.root->add_child(ui.top_wrapper);
    ui.root->add_child(ui.top);

    // Bottom bar: arrows round the board's title over the page dots.
    auto bottom_row = std::make_shared<engine::horizontal_layout>();
    bottom_row->set_spacing(c.hspacing);
    ui.prev = std::make_shared<engine::image_button>();
    ui.prev->set_id("prev_board");
    ui.prev->set_texture(std::string(arrow_left_texture));
    keep(ui.prev->clicked.connect_scoped(util::bind_weak(this, [](top_hustlers& v, engine::button&) { v.prev_tab(); })));
    ui.next = std::make_shared<engine::image_button>();
    ui.next->set_id("next_board");
    ui.next->set_texture(std::string(arrow_right_texture));
    keep(ui.next->clicked.connect_scoped(util::bind_weak(this, [](top_hustlers& v, engine::button&) { v.next_tab(); })));
    auto middle = std::make_shared<engine::widget>();
    middle->set_id("board");
    middle->set_hsize_policy(engine::size_policy::maximum);
    auto middle_column = std::make_shared<engine::vertical_layout>();
    middle->set_layout(middle_column);
    ui.title = parts::label("board_title", "leaderboard_title", text("KEY_LEADERBOARD_LOADING"));
    ui.title->set_text_alignment(engine::align::center);
    ui.title->set_hsize_policy(engine::size_policy::maximum);
    middle_column->add_widget(ui.title);
    ui.indicators = std::make_shared<engine::widget>();
    ui.indicators->set_id("indicators");
    auto dots_row = std::make_shared<engine::horizontal_layout>();
    dots_row->set_spacing(c.hspacing);
    dots_row->set_alignment(engine::align::center);
    ui.indicators->set_layout(dots_row);
    // Fixed to the height of a dot because no dots exist yet. The bar is measured a few lines
    // below, and a row that grew with the first reply would make bottom_height_ too small.
    ui.indicators->set_height(texture_size(dot_active_texture).y);
    middle_column->add_widget(ui.indicators);
    bottom_row->add_widget(ui.prev);
    bottom_row->add_widget(middle);
    bottom_row->add_widget(ui.next);
    ui.bottom_navigation = strip("bottom_navigation", bottom_bar_texture, bottom_row);
    bottom_height_ = ui.bottom_navigation->preferred_size().y;
    // Starts with its upper edge at the bottom of the screen, so out of sight; set_active_category
    // slides it in.
    ui.bottom_navigation->set_origin(0, 1);
    ui.root->add_child(ui.bottom_navigation);

    ui.leaderboard->set_width(1 - 2 * c.hspacing);
    ui.leaderboard->set_origin(c.hspacing, top_height_);

    animations.bind(top_key, slide(-top_height_, 0, [top = ui.top](double y) { top->set_origin(0, y); }));
    // Draws the first content and brings in the bottom bar. active_category must still hold some
    // other value here, or the early return would leave the screen without either.
    set_active_category(CATEGORY_ALL_TIME);
    animations.update(0);
    return ui.root;
}

void top_hustlers::back() { finalize(); }

void top_hustlers::update(double dt) { animations.update(dt); }

// Switches the category in two stages: the old content goes at once and a spinner takes its place,
// and the new content is drawn by slide_ended after the bar has moved. Choosing the active
// category again does nothing, so a repeated tap neither restarts the slide nor sends a request.
void top_hustlers::set_active_category(int category) {
    if (active_category == category) return;
    clear_layout();
    // Needs both the old and the new category to change the look of the buttons, so it runs before
    // active_category is overwritten.
    widgets::show_selected_category(ui.buttons, active_category, category);
    active_category = category;

    // The bar's resting position: with a height of 0.12 its upper edge stops at 0.88. Only the
    // all-time category has several boards to page through, so the bar comes in for it and leaves
    // for the friends.
    const double shown = 1 - bottom_height_;
    auto move = [bar = ui.bottom_navigation](double y) { bar->set_origin(0, y); };
    auto r = category == CATEGORY_ALL_TIME ? slide(1, shown, move) : slide(shown, 1, move);
    r->stop = util::bind_weak(this, [category](top_hustlers& v, animations::record&) { v.slide_ended(category); });
    set_loading();
    animations.bind(bottom_key, r);
    animations.update(0);
}

// Picks the source of the new content. Boards fetched earlier are drawn again without a request,
// at the page last shown; friends are asked for anew on each switch while the player is logged in.
// Without a login there is nothing to ask for, so set_friends draws straight away.
void top_hustlers::slide_ended(int category) {
    if (category == CATEGORY_ALL_TIME) {
        if (!leaderboards.empty()) set_leaderboard(current_tab);
        else reload_leaderboard();
    } else if (velmora2::social_ids().logged_in()) {
        reload_friends();
    } else {
        set_friends();
    }
}

// Redraws the active category from the data already held and sends no request; the Facebook row
// calls it through its callback. If no boards have arrived yet, the spinner stays.
void top_hustlers::refresh() {
    if (active_category == CATEGORY_ALL_TIME) {
        if (!leaderboards.empty()) set_leaderboard(current_tab);
    } else if (active_category == CATEGORY_FRIENDS) {
        set_friends();
    }
}

// Pages are counted from 1 and wrap round: with three boards, 3 is followed by 1. Before the
// boards arrive the arrows do nothing.
void top_hustlers::next_tab() {
    if (leaderboards.empty()) return;
    set_leaderboard(current_tab >= leaderboards.size() ? 1 : current_tab + 1);
}

// The mirror of next_tab: from page 1 of three it goes to 3.
void top_hustlers::prev_tab() {
    if (leaderboards.empty()) return;
    set_leaderboard(current_tab <= 1 ? leaderboards.size() : current_tab - 1);
}

// Removes what a drawing put in and keeps the containers for the next one. It also resets own_row,
// which centre_own_row relies on to tell whether the new rows include the player.
void top_hustlers::clear_layout() {
    // The ray tweens hold the picture through their step functions, so without the cancel they
    // would go on turning a picture that has left the screen.
    animations.cancel(rays_rotation_key);
    animations.cancel(rays_flash_key);
    for (engine::widget* holder : {static_cast<engine::widget*>(ui.leaderboard.get()), ui.winners_layout.get()})
        parts::take_widgets(*holder->layout());
    ui.winners.clear();
    ui.own_row = nullptr;
    ui.facebook.reset();
    ui.top_wrapper->hide();
    ui.leaderboard->scroll_to_top();
}

void top_hustlers::append(engine::widget_ptr item) { ui.leaderboard_layout->add_widget(std::move(item)); }

// Takes the two edges instead of a height. Edges at 0.55 and 0.88 give a height of 0.33; a podium
// that reaches below the bottom edge gives 0 and not a negative height.
void top_hustlers::place_list(double top, double bottom) {
    ui.leaderboard->set_origin(config().hspacing, top);
    ui.leaderboard->set_height(std::max(0.0, bottom - top));
}

// Fills the list with a single item as large as its visible part, the spinner in its centre. The
// caller has to clear the list first, since this only appends.
void top_hustlers::set_loading() {
    place_list(top_height_, 1 - bottom_height_);
    auto item = std::make_shared<engine::widget>();
    item->set_id("loading");
    auto centre = std::make_shared<engine::layer_layout>();
    centre->set_alignment(engine::align::center);
    item->set_layout(centre);
    auto spinner = std::make_shared<engine::busy_spinner>();
    spinner->set_id("busy");
    centre->add_widget(spinner);
    // The height read here is the one place_list has just set, so the placing has to come first.
    item->set_size(1 - 2 * config().hspacing, ui.leaderboard->requested_height().value_or(0));
    append(item);
}

// Asks for all boards at once; paging later needs no further request. The reply is kept even if
// the player has moved on to the friends, and slide_ended uses it on the way back. An empty reply
// leaves the spinner in place.
void top_hustlers::reload_leaderboard() {
    velmora2::native::network::leaderboards(
        util::bind_weak(this, [](top_hustlers& v, std::vector<velmora2::leaderboard> boards) {
            v.leaderboards = std::move(boards);
            // The dots are also held by their parent, so they must be detached before the vector
            // is cleared, or the old ones would stay beside the new.
            for (const auto& dot : v.ui.dots) dot->remove_from_parent();
            v.ui.dots.clear();
            // One dot per board, made before the board is drawn, because set_leaderboard marks the
            // active dot at its end.
            for (std::size_t i = 0; i < v.leaderboards.size(); ++i) v.add_indicator();
            if (v.active_category == CATEGORY_ALL_TIME && !v.leaderboards.empty()) v.set_leaderboard(v.current_tab);
        }));
}

void top_hustlers::reload_friends() {
    velmora2::facebook_friends::request_ids(
        util::bind_weak(this, [](top_hustlers& v, std::optional<std::vector<std::string>> ids) {
            // A failed list leaves the busy item; the next switch to Friends tries again.
            if (ids) v.reload_friends_with_ids(std::move(*ids));
        }));
}

// Second half of the friends request: the ids from Facebook are exchanged for a ranking.
void top_hustlers::reload_friends_with_ids(std::vector<std::string> ids) {
    velmora2::native::network::friends(ids.size(), ids,
                                       util::bind_weak(this, [](top_hustlers& v, velmora2::friends_ranking reply) {
                                           v.friends = std::move(reply);
                                           // The player may have switched back to the boards while
                                           // the request was under way; then the ranking is only
                                           // stored.
                                           if (v.active_category == CATEGORY_FRIENDS) v.set_friends();
                                       }));
}

void top_hustlers::add_indicator() {
    auto dot = parts::icon("dot_" + std::to_string(ui.dots.size() + 1), std::string(dot_passive_texture));
    ui.indicators->layout()->add_widget(dot);
    ui.dots.push_back(dot);
}

// Counts from 1 like the pages and ignores an index with no dot. All dots are repainted, so the
// one marked before needs no separate reset.
void top_hustlers::set_active_indicator(std::size_t index) {
    if (index < 1 || index > ui.dots.size()) return;
    for (std::size_t i = 0; i < ui.dots.size(); ++i)
        ui.dots[i]->set_texture(std::string(i + 1 == index ? dot_active_texture : dot_passive_texture));
}

// Builds one podium place: nickname, level, medal and score in a column. place must be 1, 2 or 3,
// since it indexes the podium table. With shine set, the place also gets rays and their two
// tweens, which are only collected in the result; set_winners binds them once the place is in the
// layout.
top_hustlers::winner top_hustlers::build_winner_widget(const velmora2::ProfilePtr& profile, int place, std::int64_t score,
                                                       bool shine) {
    const auto& c = config();
    const double s = place == 1 ? 1.0 : podium_runner_up_scale;
    winner w;
    w.root = std::make_shared<engine::widget>();
    w.root->set_id("winner_" + std::to_string(place));
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(c.vspacing / 2);
    w.root->set_layout(column);
    // The runners-up stand lower: their content sits at the bottom of their column.
    if (place != 1) column->add_widget(parts::vspacer());

    // The medal group, drawn back to front.
    auto back = picture_at_size("ribbon_back", ribbon_back_texture, s);
    auto front = picture_at_size("ribbon_front", ribbon_front_texture, s);
    const auto& look = podium[static_cast<std::size_t>(place - 1)];
    auto wreath = picture_at_size("wreath", look.wreath, s);
    w.avatar = widgets::large_avatar(*profile, podium_avatar_scale * s);
    w.place = parts::label("place", "winner_place_label", text(look.label_key));
    // The zoom has to be set before the label is measured, as label_size is used to centre it on
    // the ribbon.
    w.place->set_zoom(s);
    const engine::vec2 back_size = back->preferred_size();
    const engine::vec2 front_size = front->preferred_size();
    const engine::vec2 wreath_size = wreath->preferred_size();
    const engine::vec2 avatar_size = w.avatar->preferred_size();
    const engine::vec2 label_size = w.place->preferred_size();
    // The ribbon is placed from the avatar's height. With an avatar 0.20 high and a back ribbon of
    // 0.06, h is 0.22 and front_top is 0.19: the back ribbon spans 0.16 to 0.22, ending just below
    // the avatar, and the front ribbon begins at its middle.
    const double h = avatar_head_room * avatar_size.y;
    const double front_top = h - back_size.y / 2;
    auto group = std::make_shared<engine::widget>();
    group->set_id("medal");
    group->set_size(back_size.x, front_top + wreath_size.y - front_size.y / 2);
    group->set_hsize_policy(engine::size_policy::fixed);
    group->set_vsize_policy(engine::size_policy::fixed);
    group->set_alignment(engine::align::hcenter);
    const engine::vec2 group_size = group->preferred_size();
    if (shine) {
        w.rays = parts::icon("rays", std::string(rays_texture));
        w.rays->set_color({1, 1, 1, rays_alpha / 255});
        const engine::vec2 rays_size = texture_size(rays_texture);
        w.rays->set_size(rays_size);
        // Centred on the medal, and allowed to stick out: rays 0.5 wide on a group of 0.3 start at
        // -0.1. They are the group's first child, so everything else is drawn over them.
        w.rays->set_origin((group_size.x - rays_size.x) / 2, (group_size.y - rays_size.y) / 2);
        group->add_child(w.rays);
    }
    back->set_origin(0, h - back_size.y);
    group->add_child(back);
    w.avatar->set_origin((back_size.x - avatar_size.x) / 2, 0);
    group->add_child(w.avatar);
    front->set_origin((back_size.x - front_size.x) / 2, front_top);
    group->add_child(front);
    // The common centre of the place label and the wreath, so both stay on the front ribbon
    // whatever their own sizes are.
    const engine::vec2 front_centre{back_size.x / 2, front_top + front_size.y / 2};
    w.place->set_size(label_size);
    w.place->set_origin(front_centre.x - label_size.x / 2, front_centre.y - label_size.y / 2);
    group->add_child(w.place);
    wreath->set_origin(front_centre.x - wreath_size.x / 2, front_centre.y - wreath_size.y / 2);
    group->add_child(wreath);

    auto nickname = parts::label("nickname", "small_hl", profile->getNickname());
    nickname->set_text_alignment(engine::align::center);
    nickname->set_elide(true);
    // Limited to the medal's width, so a long name is shortened and does not push the neighbouring
    // places apart.
    nickname->set_width(group_size.x);
    nickname->set_hsize_policy(engine::size_policy::fixed);
    nickname->set_alignment(engine::align::hcenter);
    column->add_widget(nickname);
    auto level = widgets::level_line::create(*profile, false);
    level.root->set_alignment(engine::align::hcenter);
    level.root->set_hsize_policy(engine::size_policy::minimum);
    column->add_widget(level.root);
    column->add_widget(group);
    auto score_line = std::make_shared<engine::widget>();
    score_line->set_id("score_line");
    auto score_row = std::make_shared<engine::horizontal_layout>();
    score_row->set_spacing(c.hspacing / 2);
    score_line->set_layout(score_row);
    score_row->add_widget(parts::icon("fame_icon", std::string(widgets::fame_list_icon)));
    // A plain number, without digit groups.
    w.score = parts::label("score", "normal_hl", std::to_string(score));
    score_row->add_widget(w.score);
    score_line->set_alignment(engine::align::hcenter);
    score_line->set_hsize_policy(engine::size_policy::minimum);
    column->add_widget(score_line);

    if (shine) {
        // The step functions capture this copy of the pointer and not w, which is a local that is
        // gone by the time they run.
        auto rays = w.rays;
        w.tweens.emplace_back(rays_rotation_key,
                              animations::build({.duration = rays_turn_time,
                                                 .from = 0,
                                                 .to = -2 * std::numbers::pi,
                                                 .times = -1,
                                                 .step = [rays](animations::record&, double radians) {
                                                     // The tween runs in radians and the widget turns in
                                                     // degrees: half way, at -pi, this sets -180.
                                                     rays->set_rotation(radians * 180 / std::numbers::pi);
                                                 }}));
        w.tweens.emplace_back(rays_flash_key, animations::build({.duration = rays_flash_time,
                                                                 .from = rays_alpha,
                                                                 .to = rays_flash_alpha,
                                                                 .times = 2,
                                                                 .step =
                                                                     [rays](animations::record&, double alpha) {
                                                                         // The alpha is tweened on the scale of 0 to 255 and
                                                                         // divided here, as the colour takes fractions.
                                                                         rays->set_color({1, 1, 1, alpha / 255});
                                                                     },
                                                                 .oscillate = true}));
    }
    // The player's own avatar gets no tap, as there is no chat with oneself. The id is copied into
    // the handler, which outlives the profile reference passed in.
    if (!widgets::is_user(*profile)) {
        // Held by the place itself, so that each drawing's places take their taps with them.
        w.root->keep(w.avatar->clicked.connect_scoped(
            util::bind_weak(this, [id = profile->id()](top_hustlers& v, engine::button&) { v.open_chat(id); })));
    }
    return w;
}

// Draws the podium from the first three rows; the place is the position in rows, not the rank
// stored in the entry. Without any rows the player stands alone in first place with their own
// respect points. The layout must have been cleared before, since the places are appended.
void top_hustlers::set_winners(const std::vector<velmora2::leaderboard_entry>& rows) {
    std::vector<winner> entries;
    for (std::size_t i = 0; i < rows.size() && i < podium_places; ++i) {
        const auto& row = rows[i];
        // Only the player's own place shines.
        entries.push_back(build_winner_widget(row.player, static_cast<int>(i) + 1, row.score, widgets::is_user(*row.player)));
    }
    // Puts the winner in the middle: 1, 2, 3 becomes 2, 1, 3. With two entries the order is 2, 1.
    if (entries.size() >= 2) std::swap(entries[0], entries[1]);
    if (entries.empty()) {
        if (auto user = velmora2::Player_GetInstance()) {
            entries.push_back(build_winner_widget(velmora2::ProfilePtr(user), 1, user->getRespectPoints(), true));
        } else {
            engine::logs().error("leaderboards: no player to stand alone on the podium");
        }
    }
    auto& row = *ui.winners_layout->layout();
    // This spacer and the one after the loop share the spare width, which keeps one, two or three
    // places centred.
    row.add_widget(parts::hspacer());
    for (auto& e : entries) {
        row.add_widget(e.root);
        for (auto& [key, tween] : e.tweens) animations.bind(key, tween);
    }
    row.add_widget(parts::hspacer());
    ui.winners = std::move(entries);
    ui.top_wrapper->show();
    // Set after the places are in, because the height depends on them; the callers read the same
    // preferred height to find where the list begins.
    ui.top_wrapper->set_height(ui.top_wrapper->preferred_size().y);
}

// Lists the places from the fourth on; with three rows or fewer it adds nothing.
void top_hustlers::add_rows(const std::vector<velmora2::leaderboard_entry>& rows) {
    const auto& c = config();
    for (std::size_t i = podium_places; i < rows.size(); ++i) {
        // True for i = 10, so the line appears once and only when there is an eleventh row to
        // separate.
        if (i + 1 == separator_before_row) {
            auto separator = std::make_shared<engine::widget>();
            separator->set_id("separator");
            auto line = white_line();
            line->set_origin(2 * c.hspacing, c.vspacing / 2);
            separator->add_child(line);
            separator->set_size(1 - 2 * c.hspacing, c.vspacing / 2 + white_line_height);
            append(separator);
        }
        const auto& entry = rows[i];
        auto row = widgets::leaderboard_row::create(
            entry.player, entry.rank, entry.score, 2 * c.hspacing,
            util::bind_weak(this, [](top_hustlers& v, const std::string& id) { v.open_chat(id); }));
        // Reached only when the player is below the podium. For a player in the first three,
        // own_row stays null and the list remains at its top.
        if (widgets::is_user(*entry.player)) ui.own_row = row;
        append(row);
    }
}

// Closes a list with the Facebook row and an empty item after it. The row's callback is refresh,
// bound weakly because the view holds the row.
void top_hustlers::add_facebook_row() {
    ui.facebook = widgets::build_facebook_row(2 * config().hspacing, util::bind_weak(this, &top_hustlers::refresh));
    append(ui.facebook->widget);
    auto empty = std::make_shared<engine::widget>();
    empty->set_id("end");
    append(empty);
}

// Draws one board; index counts from 1 and anything outside the boards is ignored. The podium has
// to be filled before place_list, which needs its height, and the rows have to be in before
// centre_own_row can find the player's.
void top_hustlers::set_leaderboard(std::size_t index) {
    if (index < 1 || index > leaderboards.size()) return;
    const auto& board = leaderboards[index - 1];
    ui.title->set_text(board.name);
    // Remembered so that a refresh or a return from the friends shows the same board again.
    current_tab = index;
    clear_layout();
    set_winners(board.rows);
    // With top bars of 0.20, a podium of 0.35 and a bottom bar of 0.12 the list runs from 0.55 to
    // 0.88.
    place_list(top_height_ + ui.top_wrapper->preferred_size().y, 1 - bottom_height_);
    add_rows(board.rows);
    add_facebook_row();
    set_active_indicator(index);
    centre_own_row();
}

// Draws the friends from the last ranking held. Before the first reply there are no rows, so
// set_winners puts the player alone on the podium.
void top_hustlers::set_friends() {
    // Static, so that rows can be a reference in both cases without copying the ranking.
    static const std::vector<velmora2::leaderboard_entry> none;
    const auto& rows = friends ? friends->rows : none;
    clear_layout();
    set_winners(rows);
    // The list goes down to the screen's edge, as the bottom bar has slid out in this category.
    place_list(top_height_ + ui.top_wrapper->preferred_size().y, 1);
    if (velmora2::social_ids().logged_in()) {
        add_rows(rows);
        add_facebook_row();
    } else {
        ui.facebook = widgets::build_facebook_row(2 * config().hspacing, util::bind_weak(this, &top_hustlers::refresh));
        // Without a login the Facebook row stands in for the list and takes its whole height less
        // one vspacing: 0.45 with a spacing of 0.02 gives 0.43. The height is the one place_list
        // has just set.
        ui.facebook->set_height(std::max(0.0, ui.leaderboard->requested_height().value_or(0) - config().vspacing));
        append(ui.facebook->widget);
    }
    centre_own_row();
}

// Scrolls so that the player's row sits in the middle of the visible list, or as near to it as the
// ends allow.
void top_hustlers::centre_own_row() {
    // The rows have only just been added, so the layout is brought up to date before any position
    // or size is read.
    ui.leaderboard->update_layout();
    const double max_scroll = ui.leaderboard->overflow().y;
    // A list that fits has no overflow and nothing to scroll; the test also keeps the division
    // below away from zero.
    if (!ui.own_row || !(max_scroll > 0)) return;
    // Adding the scroll position turns the place on the screen into the place within the content,
    // so the result does not depend on how far the list is scrolled.
    const double row_top = ui.own_row->screen_rect().origin.y - ui.leaderboard->screen_rect().origin.y +
                           ui.leaderboard->scroll_position().y;
    const double list_height = ui.leaderboard->size().y;
    // For a row at 0.9 with a height of 0.1 in a list 0.5 high and a max_scroll of 1.0, this gives
    // 0.9 - 0.2 = 0.7, and the row appears at 0.2 to 0.3, the middle. A row at 0.1 would give -0.1
    // and is held at 0.
    const double relative = std::clamp((row_top + (ui.own_row->size().y - list_height) * 0.5) / max_scroll, 0.0, 1.0);
    ui.leaderboard->scroll_to({0, relative * max_scroll});
}

// The common end of taps on avatars and rows; without a navigator a tap does nothing.
void top_hustlers::open_chat(const std::string& profile_id) {
    if (nav_) nav_->open_chat(profile_id);
}

}  // namespace ui
