/*
 * Builds one crew level's row and moves it through its states, using a table of texts and
 * functions per skill kind. `create` loads the table, builds the widgets of every state at once
 * and hides them; `set_state` then picks which of them show and rewrites the value text. A row in
 * delivery needs its pending skill set as well, after which repeated `update` calls advance the
 * bar and finally switch the row to the confirm state. The table is one record for the whole
 * process, filled once and then only read.
 */
#include "game/scripts/ui/upgrade_widget.hpp"

#include <algorithm>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/screen_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "native/core/server_time.hpp"

namespace ui {

namespace {

using screen_parts::fixed_picture;
using screen_parts::numbered;

constexpr std::string_view row_texture = "ui/equipment/frame_28dark:filtered";
constexpr std::string_view cash_icon = "ui/ico_cash_small:filtered";
constexpr std::string_view gold_icon = "ui/ico_gold_small:filtered";
constexpr std::string_view courier_icon = "ui/ico_courier:filtered";
constexpr std::string_view delivery_bar_texture = "ui/bar_delivery_side:filtered";
constexpr std::string_view tick_texture = "ui/crew/ico_tick_large:filtered";
constexpr std::string_view boost_texture = "ui/btn_premium:filtered";

engine::text_style_ptr style(std::string_view name) { return text_styles().get(name).build(); }

std::shared_ptr<engine::text_label> label(std::string text, std::string_view style_name, bool wrap = false) {
    auto l = std::make_shared<engine::text_label>();
    l->set_text(std::move(text));
    l->set_text_style(style(style_name));
    l->set_word_wrap(wrap);
    return l;
}

// The transparent comparator lets a lookup take a string view or a literal without building a
// string first.
struct descriptions {
    std::map<std::string, skill_description, std::less<>> by_kind;
};
// The loader and `skill_desc` both go through this reference, so lookups see what the loader
// filled in.
descriptions& loaded() { return velmora2::process_record<descriptions>(); }

}  // namespace

// Extends the base picture's line. The flags appear only when set, so a locked level for players
// of level 5 adds " required=5 locked".
void upgrade_icon::describe(std::string& line) const {
    picture::describe(line);
    line += " required=" + std::to_string(required_level_);
    if (locked_) line += " locked";
    if (new_mark_) line += " new";
}

void load_upgrade_widget() {
    auto& d = loaded();
    // The filled table doubles as the loaded flag. The texts therefore stay those of the first
    // call, even if the catalogue gives others later.
    if (!d.by_kind.empty()) return;
    const auto& msg = engine::messages();
    // Holds the four texts the kinds have in common. Each kind starts as a copy and adds its own
    // three functions, so `shared` must be complete before the first copy is taken.
    skill_description shared;
    shared.buy_text = msg.lookup("KEY_CREW_HIRE");
    shared.confirm_text = "Add To Team";
    shared.delivery_text = "New Recruit In";
    shared.owned_text = msg.lookup("KEY_CREW_HIRED");

    auto couriers = shared;
    couriers.get_image_id = [](int level_id) { return numbered("ui/crew/icons/ch_runner_%d:filtered", level_id); };
    couriers.add_effect_icons = [](engine::layout& l, int) { l.add_widget(fixed_picture(std::string(courier_icon))); };
    couriers.display_value = [](double value, bool owned) {
        // The cast drops the fraction: 3.9 reads "3" when owned and "+3" otherwise.
        auto whole = static_cast<long long>(value);
        return owned ? std::to_string(whole) : "+" + std::to_string(whole);
    };
    auto item = shared;
    item.get_image_id = [](int level_id) { return numbered("ui/crew/icons/ch_supplier_%d:filtered", level_id); };
    item.add_effect_icons = [](engine::layout& l, int level_id) {
        // Level 1 brings the first two commodities; level n the commodity n + 1.
        if (level_id == 1) {
            l.add_widget(fixed_picture(commodity_small_icon(1)));
            l.add_widget(fixed_picture(commodity_small_icon(2)));
        } else {
            l.add_widget(fixed_picture(commodity_small_icon(level_id + 1)));
        }
    };
    // An item level is told by its commodity icons alone, so its value label stays empty in both
    // forms.
    item.display_value = [](double, bool) { return std::string(); };
    auto wallet = shared;
    wallet.get_image_id = [](int level_id) { return numbered("ui/crew/icons/ch_accountant_%d:filtered", level_id); };
    wallet.add_effect_icons = [](engine::layout& l, int) { l.add_widget(fixed_picture(std::string(cash_icon))); };
    wallet.display_value = [](double value, bool owned) { return owned ? format::digit(value) : "+" + format::digit(value); };

    // The keys must equal what a skill's `getType` returns: `create` and `set_state` look them up
    // with `at`, which throws for a kind that is not here.
    d.by_kind.emplace("COURIERS", std::move(couriers));
    d.by_kind.emplace("ITEM", std::move(item));
    d.by_kind.emplace("WALLET", std::move(wallet));
}

const std::map<std::string, skill_description, std::less<>>& upgrade_widget::skill_desc() { return loaded().by_kind; }

// `skill` must not be null, and its kind must be in the table. The returned row still has every
// action widget hidden, so the caller has to follow with `set_state`.
std::shared_ptr<upgrade_widget> upgrade_widget::create(velmora2::SkillPtr skill, int level_id, handlers_record handlers) {
    load_upgrade_widget();
    auto row = std::make_shared<upgrade_widget>();
    row->skill = skill;
    row->level_id = level_id;
    row->level = skill->getLevel(level_id);
    // This reference stays valid while the row is built, because the table does not change once it
    // is loaded.
    const auto& desc = skill_desc().at(skill->getType());
    const auto& strings = velmora2::StringsDatabase();
    const double hs = config().hspacing;

    row->widget = std::make_shared<engine::frame>();
    row->widget->set_id("upgrade_" + std::to_string(level_id));
    row->widget->set_texture(std::string(row_texture));
    // Half the frame's default left and top margins, each used for both sides: a default left
    // margin of 0.04 gives 0.02 at the left and at the right.
    auto m = row->widget->default_margins();
    row->widget->set_margins({m.left / 2, m.left / 2, m.top / 2, m.top / 2});
    auto outer = std::make_shared<engine::horizontal_layout>();
    outer->set_spacing(hs);
    row->widget->set_layout(outer);

    row->upgrade = std::make_shared<upgrade_icon>();
    row->upgrade->set_id("upgrade");
    row->upgrade->set_texture(desc.get_image_id(level_id));
    row->upgrade->set_required_level(row->level ? row->level->getLevelRequired() : 0);
    row->upgrade->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    outer->add_widget(row->upgrade);

    auto column = std::make_shared<engine::widget>();
    auto col = std::make_shared<engine::vertical_layout>();
    column->set_layout(col);
    outer->add_widget(column);

    auto title_row = std::make_shared<engine::widget>();
    auto tl = std::make_shared<engine::horizontal_layout>();
    title_row->set_layout(tl);
    auto title = label(row->level ? strings.get(row->level->getTitleKey()) : std::string(), "small_hl");
    title->set_id("title");
    tl->add_widget(title);
    desc.add_effect_icons(*tl, level_id);
    // Left empty here because the text and its style depend on whether the level is owned;
    // `set_state` writes both.
    row->value_label = label("", "positive_value");
    row->value_label->set_id("value");
    tl->add_widget(row->value_label);
    col->add_widget(title_row);

    auto description = label(row->level ? strings.get(row->level->getDescriptionKey()) : std::string(), "xsmall", true);
    description->set_id("description");
    col->add_widget(description);

    auto actions = std::make_shared<engine::widget>();
    auto al = std::make_shared<engine::horizontal_layout>();
    actions->set_layout(al);
    col->add_widget(actions);

    auto hire = widgets::item_widget::create_price_btn(desc.buy_text, row->level ? static_cast<double>(row->level->getCost()) : 0,
                                                       std::string(cash_icon), hire_colors);
    row->buttons.buy = hire.button;
    row->buttons.buy->set_id("buy");
    al->add_widget(row->buttons.buy);

    row->buttons.confirm = widgets::item_widget::create_btn(desc.confirm_text, hire_colors);
    row->buttons.confirm->set_id("confirm");
    al->add_widget(row->buttons.confirm);

    auto delivery = std::make_shared<engine::widget>();
    delivery->set_id("delivery");
    auto dl = std::make_shared<engine::vertical_layout>();
    delivery->set_layout(dl);
    auto hint = label(desc.delivery_text, "xsmall");
    hint->set_text_alignment(engine::align::hcenter);
    dl->add_widget(hint);
    row->delivery_bar = std::make_shared<engine::progress_bar>();
    row->delivery_bar->set_id("delivery_bar");
    row->delivery_bar->set_texture(std::string(delivery_bar_texture));
    row->delivery_bar->set_text_style(style("xsmall"));
    dl->add_widget(row->delivery_bar);
    row->delivery_widget = delivery;
    al->add_widget(delivery);

    auto owned = std::make_shared<engine::widget>();
    owned->set_id("owned");
    auto ol = std::make_shared<engine::horizontal_layout>();
    owned->set_layout(ol);
    ol->add_widget(fixed_picture(std::string(tick_texture)));
    ol->add_widget(label(desc.owned_text, "normal_hl"));
    row->owned_frame = owned;
    al->add_widget(owned);

    row->buttons.boost = std::make_shared<velmora2::native::price_button>();
    row->buttons.boost->set_id("boost");
    row->buttons.boost->set_text(engine::messages().lookup("KEY_UPGRADE_BOOST"));
    row->buttons.boost->set_texture(std::string(boost_texture));
    row->buttons.boost->set_currency(std::string(gold_icon));
    row->buttons.boost->set_text_style(style("button_regular"));
    al->add_widget(row->buttons.boost);

    // Every button carries the level id; the handlers find the row by it.
    auto connect = [&row](engine::button& b, std::function<void(engine::button&)> handler) {
        b.set_tag(row->level_id);
        // The connection is kept with the row. The stored lambda captures only the handler and not
        // `row`, so a button does not keep its own row alive. An empty handler is tested for at
        // the click, which lets a caller leave any of the three unset.
        row->connections_.push_back(b.clicked.connect_scoped([handler = std::move(handler)](engine::button& btn) {
            if (handler) handler(btn);
        }));
    };
    connect(*row->buttons.buy, std::move(handlers.buy));
    connect(*row->buttons.confirm, std::move(handlers.confirm));
    connect(*row->buttons.boost, std::move(handlers.boost));

    // What this level adds over the one below (its whole value when there is none below).
    double value = row->level ? row->level->getValue() : 0;
    auto below = skill->getLevel(level_id - 1);
    // With values 100 and 250 for levels 1 and 2, row 2 holds 150, and row 1 holds 100 if there is
    // no level 0.
    row->level_value = below ? value - below->getValue() : value;

    // `state` is still empty at this point, so all five action widgets are hidden to match.
    for (auto* w : std::initializer_list<engine::widget*>{row->buttons.buy.get(), row->buttons.confirm.get(),
                                                          row->delivery_widget.get(), row->owned_frame.get(),
                                                          row->buttons.boost.get()})
        w->hide();
    return row;
}

// Sets the visibility of every action widget from the new state alone, so a row can go from any
// state to any other. The new mark is rewritten too: a call that leaves out `is_new_item` clears
// it.
void upgrade_widget::set_state(int new_state, bool is_new_item) {
    state = new_state;
    buttons.buy->set_hidden(new_state != STATE_AVAILABLE && new_state != STATE_NOT_AVAILABLE);
    // Enabled whatever the state: a locked row differs only in its colours and its icon, and a
    // press on it still reaches the buy handler, which has to tell the two cases apart.
    buttons.buy->enable();
    widgets::item_widget::set_button_colors(*buttons.buy, new_state == STATE_NOT_AVAILABLE ? locked_colors : hire_colors);
    delivery_widget->set_hidden(new_state != STATE_IN_DELIVERY);
    buttons.boost->set_hidden(new_state != STATE_IN_DELIVERY);
    owned_frame->set_hidden(new_state != STATE_OWNED);
    buttons.confirm->set_hidden(new_state != STATE_CONFIRM);
    upgrade->set_locked(new_state == STATE_NOT_AVAILABLE);
    upgrade->set_new_mark(is_new_item);
    bool owned = new_state == STATE_OWNED;
    // `level_value` is the gain over the level below, in the owned form too: a couriers row that
    // adds 2 reads "+2" before it is owned and "2" after.
    value_label->set_text(skill_desc().at(skill->getType()).display_value(level_value, owned));
    value_label->set_text_style(style(owned ? "small_hl" : "positive_value"));
}

void upgrade_widget::update(double server_time) {
    // An empty `state` compares unequal to any number, so a row that has no state yet returns here
    // as well.
    if (state != STATE_IN_DELIVERY || !pending_skill) return;
    double start = pending_skill->getDeliveryStartTime();
    double end = pending_skill->getDeliveryEndTime();
    double left = end - server_time;
    if (left <= 0) {
        // Dropped before the state changes, so the row no longer refers to a finished delivery;
        // later calls stop at the first test.
        pending_skill = nullptr;
        set_state(STATE_CONFIRM);
        return;
    }
    double span = end - start;
    // For a start of 1000, an end of 1600 and a time of 1150, 450 are left and the share is 150 /
    // 600 = 0.25. The test on `span` keeps a start that is not before the end from dividing by
    // zero or a negative length.
    double done = span > 0 ? (server_time - start) / span : 1.0;
    // The lower bound matters when the server time is still before the start: a time of 940 in the
    // same delivery gives -0.1, shown as 0.
    delivery_bar->set_value(std::clamp(done, 0.0, 1.0));
    delivery_bar->set_text(format::duration_string(left));
    // Asked anew at each call, since the price depends on the server time.
    buttons.boost->set_price(std::to_string(pending_skill->getDeliveryPrice(server_time)));
}

}  // namespace ui
