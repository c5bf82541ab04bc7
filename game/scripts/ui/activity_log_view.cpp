/*
 * Builds the report of passive deals made while the player was away. The deals are sorted into one
 * income group for sales and one group per commodity for purchases, with totals gathered on the
 * way, and each group becomes a header that opens and closes a clipped body of rows. A click only
 * picks the direction; the frame handler then moves `value` between 0 (closed) and 1 (open), and
 * the clip height and body position follow from it. The view owns the groups, whose handlers hold
 * weak pointers, so clearing its list ends their animation.
 */
#include "game/scripts/ui/activity_log_view.hpp"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <utility>

#include "engine/core/frame_loop.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/textures/texture_service.hpp"
#include "engine/widgets/layout.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/deal_parts.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/db/trade.hpp"

namespace ui {

namespace {

namespace parts = widgets::deal_parts;

constexpr std::string_view sell_type = "SELL";
constexpr std::string_view buying_type = "BUYING";

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// The money of the whole deal, price times count: 3 units at 10 give 30. For a purchase the same
// figure is what was spent.
std::int64_t income_of(const velmora2::passive_deal& d) { return d.deal.price * d.deal.count; }

// Before the first row whose figure is smaller; at the end when there is none.
template <class Figure>
void insert_sorted(std::vector<velmora2::passive_deal>& rows, const velmora2::passive_deal& d, Figure figure) {
    auto x = figure(d);
    auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return figure(r) < x; });
    rows.insert(at, d);
}

std::shared_ptr<engine::widget> line(engine::layout_ptr layout, double spacing = 0) {
    auto w = std::make_shared<engine::widget>();
    // The spacing has to be set before the next line moves `layout` away and leaves it null.
    layout->set_spacing(spacing);
    w->set_layout(std::move(layout));
    return w;
}

std::shared_ptr<engine::widget> grey_rule() {
    auto p = parts::picture("rule", "ui/activity_report/line_grey:filtered");
    p->set_mode(engine::picture_mode::stretch);
    p->set_hsize_policy(engine::size_policy::expanding);
    return p;
}

std::string nickname_of(const velmora2::passive_deal& d) {
    // A deal may have no dealer object; its row then shows an empty nickname instead of reading
    // through null.
    return d.dealer.get() ? d.dealer->getNickname() : std::string();
}

// The body frame of a group: the faint veil, margins and half-unit line spacing.
std::shared_ptr<engine::widget> body_frame(std::string_view left_header, std::string_view right_header) {
    const auto& cfg = config();
    auto body = std::make_shared<engine::widget>();
    body->set_id("body");
    body->set_layout(std::make_shared<engine::layer_layout>());
    auto veil = parts::picture("veil", "ui/solid_background:filtered");
    veil->set_mode(engine::picture_mode::stretch);
    // The alpha of 31/255 is about 0.12, so the veil only tints what lies behind it.
    veil->set_color({254 / 255.0, 254 / 255.0, 254 / 255.0, 31 / 255.0});
    body->layout()->add_widget(veil);
    auto column = line(std::make_shared<engine::vertical_layout>(), cfg.vspacing / 2);
    // `rows_of` finds the column by this id, so the two must change together.
    column->set_id("rows");
    column->set_margins({cfg.hspacing, cfg.hspacing, cfg.vspacing, cfg.vspacing});
    body->layout()->add_widget(column);
    auto headers = line(std::make_shared<engine::horizontal_layout>());
    headers->layout()->add_widget(parts::label("left_header", text(left_header), "deal_hint"));
    headers->layout()->add_widget(std::make_shared<engine::widget>());
    headers->layout()->add_widget(parts::label("right_header", text(right_header), "deal_hint"));
    column->layout()->add_widget(headers);
    column->layout()->add_widget(grey_rule());
    return body;
}

// The result of the search is used unchecked, so `body` must come from `body_frame`. Rows added
// here follow the header line and its rule.
engine::widget& rows_of(engine::widget& body) { return *body.find_child("rows"); }

std::shared_ptr<engine::widget> stat_line(std::string icon, std::string_view key, std::int64_t points) {
    auto frame = std::make_shared<engine::frame>();
    frame->set_texture("ui/frame_modal_light:filtered");
    frame->set_layout(std::make_shared<engine::horizontal_layout>());
    frame->layout()->add_widget(parts::picture("icon", std::move(icon)));
    frame->layout()->add_widget(parts::label("name", text(key), "button_regular"));
    frame->layout()->add_widget(std::make_shared<engine::widget>());
    // Room enough for any 64-bit figure: the plus, a sign, 19 digits and the terminator take 22
    // bytes.
    char buf[32];
    std::snprintf(buf, sizeof buf, "+%lld", static_cast<long long>(points));
    // The id "points" is how `build_ui` gets hold of this label again after the line is built.
    frame->layout()->add_widget(parts::label("points", buf, "button_regular"));
    return frame;
}

}  // namespace

// Splits the deals by type and adds up each group's totals in the same pass. Two sales worth 30
// and 40 give an income of 70 with the 40 first; purchases of 3 at 10 and 5 at 8 of one item give
// an amount of 8, 70 spent and the row of 5 first.
sorted_deals sort_deals(const std::vector<velmora2::passive_deal>& deals) {
    sorted_deals out;
    for (const auto& d : deals) {
        // A deal whose type matches neither constant is left out of both the rows and the totals.
        if (d.deal.deal_type == sell_type) {
            out.income.income_amount += income_of(d);
            insert_sorted(out.income.rows, d, income_of);
        } else if (d.deal.deal_type == buying_type) {
            // The first purchase of an item creates its group, so a commodity without purchases
            // has no entry and gets no group in the report.
            auto& g = out.commodities[d.deal.item_id];
            g.total_spent += income_of(d);
            g.total_amount += d.deal.count;
            // Purchases are ordered by count, the figure their rows show, whereas sales are
            // ordered by money.
            insert_sorted(g.rows, d, [](const velmora2::passive_deal& r) { return r.deal.count; });
        }
    }
    return out;
}

// --- group_widget ---

std::shared_ptr<group_widget> group_widget::create(std::string closed, std::string open, std::string icon) {
    // The group must already be held by a shared pointer here, since the weak pointer for the
    // handlers is taken from it further down.
    auto g = std::make_shared<group_widget>();
    g->closed_texture = std::move(closed);
    g->open_texture = std::move(open);
    g->root = line(std::make_shared<engine::vertical_layout>());
    g->root->set_id("group");
    g->header = std::make_shared<engine::container_button>();
    g->header->set_id("group_header");
    g->header->set_texture(g->closed_texture);
    g->header->set_layout(std::make_shared<engine::horizontal_layout>());
    g->header->layout()->add_widget(parts::picture("group_icon", std::move(icon)));
    g->title_label = parts::label("title", "", "button_regular");
    g->title_label->set_text_alignment(engine::align::left);
    g->title_label->set_hsize_policy(engine::size_policy::expanding);
    g->amount_label = parts::label("amount", "0", "button_regular");
    g->amount_label->set_text_alignment(engine::align::center);
    g->amount_label->set_word_wrap(false);
    g->arrow = parts::picture("arrow", "ui/activity_report/arrow_dropdown:filtered");
    g->header->layout()->add_widget(g->title_label);
    g->header->layout()->add_widget(g->amount_label);
    g->header->layout()->add_widget(g->arrow);
    g->clip_widget = std::make_shared<engine::clip_area>();
    g->clip_widget->set_id("clip");
    // Starts closed: the clip has no height until `apply_geometry` gives it one.
    g->clip_widget->set_height(0);
    g->clip_widget->set_hsize_policy(engine::size_policy::expanding);
    g->root->layout()->add_widget(g->header);
    g->root->layout()->add_widget(g->clip_widget);
    // The connections are stored in the group itself. A strong pointer in their handlers would
    // make the group keep itself alive for good.
    std::weak_ptr<group_widget> weak = g;
    g->click_ = g->header->clicked.connect_scoped(
        util::bind_weak(weak, [](group_widget& self, engine::button&) { self.click(); }));
    // Called on each frame for each group, open or not; `step` returns at once while nothing
    // moves.
    g->frame_ = engine::frames().connect_scoped(
        util::bind_weak(weak, [](group_widget& self, double dt) { self.step(dt); }));
    return g;
}

void group_widget::set_title(std::string title) { title_label->set_text(std::move(title)); }

void group_widget::set_amount(std::int64_t amount) { amount_label->set_text(std::to_string(amount)); }

// Puts `b` in place of any earlier body and measures it once. `b` must not be null and should have
// all its rows by now: the height taken here is the full open height, and rows added later would
// not raise it.
void group_widget::set_body(std::shared_ptr<engine::widget> b) {
    if (body) clip_widget->remove_child(*body);
    body = std::move(b);
    body_max_height = body->preferred_size().y;
    // Fixes the body at its full height, so that closing the clip hides part of it rather than
    // squeezing the rows together.
    body->set_height(body_max_height);
    clip_widget->add_child(body);
    // Uses the current `value`, so a body swapped into an open group appears open.
    apply_geometry();
}

void group_widget::click() {
    // A click during the movement is ignored, so a direction once chosen runs to its end and
    // `value` rests at exactly 0 or 1.
    if (animation_dir != 0) return;
    // The width stays while the group moves: taken once here, so the frame steps never wait
    // for a layout of the whole list.
    if (body) body->set_width(clip_widget->size().x);
    if (value <= 0) {
        animation_dir = 1;
        // The open look is set as the movement starts, while the closed look returns only when
        // `step` reaches 0, so the header looks open as long as any of the body may show.
        header->set_texture(open_texture);
    } else if (value >= 1) {
        animation_dir = -1;
    }
}

void group_widget::step(double dt) {
    if (animation_dir == 0) return;
    // Movement depends on elapsed time, not on the number of frames. With a speed of 2 and a frame
    // of 0.1 s, `value` changes by 0.2.
    value += animation_dir * dt * speed;
    if (animation_dir < 0 && value <= 0) {
        // The last step usually overshoots, so it is clamped: 0.1 minus 0.2 becomes 0, not -0.1,
        // and the next click finds the closed state.
        value = 0;
        animation_dir = 0;
        header->set_texture(closed_texture);
    } else if (animation_dir > 0 && value >= 1) {
        value = 1;
        animation_dir = 0;
    }
    apply_geometry();
}

// Derives everything visible from `value` alone, so it can be called at any moment, moving or not.
void group_widget::apply_geometry() {
    if (!body) return;
    // For a body 200 high at `value` 0.25, 50 units are visible and the body's origin is at 50 -
    // 200 = -150. The clip thus shows the last 50 units of the body, which slides out from under
    // the header instead of being uncovered in place.
    double visible = body_max_height * value;
    // Runs from 0 when closed to minus a quarter turn when fully open.
    arrow_rotation = -0.5 * std::numbers::pi * value;
    clip_widget->set_height(visible);
    body->set_origin(0, visible - body_max_height);
}

// --- the report ---

std::shared_ptr<activity_log_view> activity_log_view::create(std::vector<velmora2::passive_deal> deals,
                                                             std::int64_t rp_earned, std::int64_t fame_earned,
                                                             double seconds_away) {
    return core::view::builder<activity_log_view>().build(std::move(deals), rp_earned, fame_earned, seconds_away);
}

// Builds the fixed parts from top to bottom (title, separator, list, button), then the respect and
// fame lines, and leaves the groups to `fill`. The order of the `add_widget` calls is the order on
// screen.
engine::widget_ptr activity_log_view::build_ui(std::vector<velmora2::passive_deal> deals_, std::int64_t rp,
                                               std::int64_t fame, double away) {
    // `deals_` is empty after this move, so the code below has to read the member `deals`.
    deals = std::move(deals_);
    rp_earned = rp;
    fame_earned = fame;
    seconds_away = away;
    const auto& cfg = config();

    auto root = std::make_shared<engine::widget>();
    root->set_id("activity_report_root");
    root->set_size(1, 1);
    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("activity_report");
    ui.frame->set_texture(frame_texture);
    // Centred in the root's area of 1 by 1: 0.05 + 0.9 leaves 0.05 at each side, and 0.1 + 0.8
    // leaves 0.1 above and below.
    ui.frame->set_origin(0.05, 0.1);
    ui.frame->set_size(0.9, 0.8);
    auto column = std::make_shared<engine::vertical_layout>();
    ui.frame->set_layout(column);
    root->add_child(ui.frame);

    auto title_block = line(std::make_shared<engine::horizontal_layout>(), cfg.hspacing);
    title_block->layout()->add_widget(
        widgets::picture_with_backlight::create("ui/ico_courier:filtered", "ui/vault/backlight_vault:filtered"));
    auto titles = line(std::make_shared<engine::vertical_layout>());
    ui.title = parts::label("title", text("KEY_ACTIVITY_REPORT_TITLE"), "large_hl");
    ui.title->set_text_alignment(engine::align::left);
    subtitle = parts::label(
        "subtitle",
        away > 0 ? engine::messages().lookup("KEY_ACTIVITY_REPORT_SUBTITLE", format::duration_string(away, true))
                 : std::string(),
        "small_hl");
    subtitle->set_text_alignment(engine::align::left);
    titles->layout()->add_widget(ui.title);
    titles->layout()->add_widget(subtitle);
    title_block->layout()->add_widget(titles);
    column->add_widget(title_block);

    column->add_widget(parts::picture("separator", "ui/gold_line_large:filtered"));
    auto spacer = std::make_shared<engine::widget>();
    spacer->set_height(cfg.vspacing);
    column->add_widget(spacer);

    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_id("list");
    ui.scroll->set_scroll_type(engine::scroll_type::vertical);
    ui.scroll->set_scroll_bar_texture("ui/scroll:filtered");
    // The list takes the height the other parts leave, so a long report scrolls and the collect
    // button stays inside the frame.
    ui.scroll->set_vsize_policy(engine::size_policy::expanding);
    auto list = std::make_shared<engine::vertical_layout>();
    list->set_spacing(cfg.vspacing);
    ui.scroll->set_layout(list);
    column->add_widget(ui.scroll);

    ui.collect_button = std::make_shared<engine::text_button>();
    ui.collect_button->set_id("collect");
    ui.collect_button->set_texture("ui/btn_lower_normal:filtered");
    ui.collect_button->set_text_style(text_styles().get("button_regular").build());
    ui.collect_button->set_text(text("KEY_ACTIVITY_REPORT_COLLECT"));
    column->add_widget(ui.collect_button);
    // The handler is kept by the view itself, so it holds the view weakly to avoid a cycle.
    // `shared_from_this` needs the view to be owned by a shared pointer before this method runs.
    std::weak_ptr<activity_log_view> weak = std::static_pointer_cast<activity_log_view>(shared_from_this());
    keep(ui.collect_button->clicked.connect_scoped(
        util::bind_weak(weak, [](activity_log_view& self, engine::button&) { self.finalize(); })));

    // Both states of both headers are requested up front, since a click swaps the header's texture
    // at once.
    for (const char* t : {income_closed_texture, income_open_texture, items_closed_texture, items_open_texture})
        engine::textures().preload(t);

    ui.respect_line = stat_line("ui/icons/ico_rp_sidemenu:filtered", "KEY_ACTIVITY_RESPECT", rp);
    // Relies on `stat_line` giving its figure the id "points"; the cast is not checked at run
    // time.
    ui.respect = std::static_pointer_cast<engine::text_label>(ui.respect_line->find_child("points"));
    list->add_widget(ui.respect_line);
    // The respect line is shown even for 0, as "+0", but the fame line only for a gain; otherwise
    // `ui.fame_line` and `ui.fame` are not set here.
    if (fame > 0) {
        ui.fame_line = stat_line("ui/icons/ico_fame_56:filtered", "KEY_FAME", fame);
        ui.fame = std::static_pointer_cast<engine::text_label>(ui.fame_line->find_child("points"));
        list->add_widget(ui.fame_line);
    }
    // Comes last, because `fill` appends to the scroll area's layout and the groups belong below
    // the respect and fame lines.
    fill(deals);
    return root;
}

// Appends one group for sales, if there were any, and one per purchased commodity. It does not
// clear what is already in the list, so a second call would add the groups again.
void activity_log_view::fill(const std::vector<velmora2::passive_deal>& entries) {
    const auto& cfg = config();
    const auto sorted = sort_deals(entries);
    // Called once a body has its rows, because `set_body` measures the height. The bottom strip
    // goes into the group's root after the clip, so it moves down as the group opens.
    auto add_group = [this](std::shared_ptr<group_widget> g, std::shared_ptr<engine::widget> body,
                            std::string bottom) {
        g->set_body(std::move(body));
        auto strip = parts::picture("bottom", std::move(bottom));
        strip->set_mode(engine::picture_mode::stretch);
        strip->set_hsize_policy(engine::size_policy::expanding);
        g->root->layout()->add_widget(strip);
        ui.scroll->layout()->add_widget(g->root);
        // This keeps the group alive: the list holds only its root widget and the handlers only
        // weak pointers, so without it the header would stay on screen but no longer react.
        groups.push_back(std::move(g));
    };

    if (!sorted.income.rows.empty()) {
        auto g = group_widget::create(income_closed_texture, income_open_texture, "ui/ico_cash_med:filtered");
        g->set_title(text("KEY_ACTIVITY_INCOME_AMOUNT"));
        g->set_amount(sorted.income.income_amount);
        auto body = body_frame("KEY_ACTIVITY_MERCH_SOLD_TO", "KEY_ACTIVITY_INCOME_AMOUNT");
        for (const auto& d : sorted.income.rows) {
            auto row = line(std::make_shared<engine::horizontal_layout>(), cfg.hspacing);
            row->set_id("row");
            row->layout()->add_widget(parts::avatar(d.dealer));
            auto who = line(std::make_shared<engine::vertical_layout>());
            auto nick = parts::label("nickname", nickname_of(d), "small_hl");
            nick->set_word_wrap(false);
            who->layout()->add_widget(nick);
            auto goods = line(std::make_shared<engine::horizontal_layout>());
            goods->layout()->add_widget(parts::picture("item", commodity_small_icon(d.deal.item_id)));
            goods->layout()->add_widget(parts::label("count", std::to_string(d.deal.count), "hint_grey_small"));
            who->layout()->add_widget(goods);
            row->layout()->add_widget(who);
            row->layout()->add_widget(std::make_shared<engine::widget>());
            row->layout()->add_widget(parts::picture("cash", "ui/ico_cash_med:filtered"));
            // The same figure `insert_sorted` ordered the rows by, so the column reads from
            // largest to smallest and adds up to the amount in the group's header.
            auto income = parts::label("figure", std::to_string(income_of(d)), "large_hl");
            income->set_text_alignment(engine::align::center);
            row->layout()->add_widget(income);
            rows_of(*body).layout()->add_widget(row);
        }
        add_group(std::move(g), std::move(body), "ui/activity_report/income_dropdown_bottom:filtered");
    }

    auto names = velmora2::items();
    for (const auto& [id, group] : sorted.commodities) {
        auto g = group_widget::create(items_closed_texture, items_open_texture, commodity_icon(id));
        auto name = names.find(id);
        // An item missing from the table still gets its group, with an empty title.
        g->set_title(name == names.end() ? std::string() : name->second.name);
        // The header counts units bought; the money spent appears only in the summary line at the
        // foot of the body.
        g->set_amount(group.total_amount);
        auto body = body_frame("KEY_ACTIVITY_MERCH_BOUGHT_FROM", "KEY_ACTIVITY_AMOUNT_BOUGHT");
        for (const auto& d : group.rows) {
            auto row = line(std::make_shared<engine::horizontal_layout>(), cfg.hspacing);
            row->set_id("row");
            row->layout()->add_widget(parts::avatar(d.dealer));
            auto nick = parts::label("nickname", nickname_of(d), "small_hl");
            nick->set_hsize_policy(engine::size_policy::expanding);
            row->layout()->add_widget(nick);
            row->layout()->add_widget(parts::picture("item", commodity_small_icon(id)));
            auto count = parts::label("figure", std::to_string(d.deal.count), "large_hl");
            count->set_text_alignment(engine::align::center);
            row->layout()->add_widget(count);
            rows_of(*body).layout()->add_widget(row);
        }
        // Added after the loop so the rule and the total stand below the last row, and before
        // `add_group` so they count towards the measured height.
        rows_of(*body).layout()->add_widget(grey_rule());
        auto summary = line(std::make_shared<engine::horizontal_layout>());
        summary->set_id("summary");
        summary->layout()->add_widget(std::make_shared<engine::widget>());
        summary->layout()->add_widget(parts::label("total_spent_name", text("KEY_ACTIVITY_TOTAL_SPENT"), "deal_hint"));
        summary->layout()->add_widget(parts::picture("cash", "ui/ico_cash_tiny:filtered"));
        summary->layout()->add_widget(parts::label("total_spent", std::to_string(group.total_spent), "deal_hint"));
        rows_of(*body).layout()->add_widget(summary);
        add_group(std::move(g), std::move(body), "ui/activity_report/items_dropdown_bottom:filtered");
    }
}

void activity_log_view::back() {
    // The report may already have been closed by the collect button; the check keeps it from being
    // finalized again.
    if (valid()) finalize();
}

// The groups' frame handlers end with the report.
void activity_log_view::on_destroy() { groups.clear(); }

}  // namespace ui
