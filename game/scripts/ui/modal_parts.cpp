/*
 * Makes the small widgets that modals are assembled from and looks up the accountant's picture
 * names and texts. Each builder creates a new widget, sets its id, texture and size policies, and
 * returns it for the caller to add to a layout. `cash_bar` goes one step further and returns a
 * filled row, using `icon` for its right end. No state is kept between calls; text styles and
 * strings are fetched from the shared style and string stores each time.
 */
#include "game/scripts/ui/modal_parts.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui::parts {

namespace {
constexpr std::string_view accountant_pattern_head = "ui/characters/ch_accountant_modal_";
constexpr std::string_view picture_suffix = ":filtered";
// Added to the level id, so level 1 reads text 585 and level 9 reads text 593.
constexpr int accountant_text_base = 584;
}  // namespace

std::shared_ptr<engine::picture> separator(std::string id) {
    auto line = std::make_shared<engine::picture>();
    line->set_id(std::move(id));
    line->set_texture(std::string(separator_texture));
    line->set_mode(engine::picture_mode::stretch);
    // The preferred height is read after the texture is set and then pinned by the fixed policy,
    // so a column cannot stretch the line vertically.
    line->set_height(line->preferred_size().y);
    line->set_vsize_policy(engine::size_policy::fixed);
    return line;
}

std::shared_ptr<engine::frame> light_box(std::string id) {
    auto box = std::make_shared<engine::frame>();
    box->set_id(std::move(id));
    box->set_texture(std::string(light_box_texture));
    // Only the left and top borders are read; each serves its opposite side too. Borders of 0.04
    // left and 0.02 top give margins of 0.02, 0.02, 0.01 and 0.01.
    const engine::edges borders = box->default_margins();
    box->set_margins({borders.left / 2, borders.left / 2, borders.top / 2, borders.top / 2});
    return box;
}

std::shared_ptr<engine::frame> text_box(std::string id, engine::layout_ptr layout) {
    auto box = std::make_shared<engine::frame>();
    box->set_id(std::move(id));
    box->set_texture(std::string(light_box_texture));
    const engine::edges borders = box->default_margins();
    box->set_margins({borders.left / 2, borders.left / 2, borders.top, borders.top});
    box->set_layout(layout ? std::move(layout) : std::make_shared<engine::vertical_layout>());
    return box;
}

std::shared_ptr<engine::text_label> label(std::string id, std::string style, std::string text, bool wrap) {
    auto l = std::make_shared<engine::text_label>();
    l->set_id(std::move(id));
    l->set_text_style(text_styles().get(style).build());
    l->set_word_wrap(wrap);
    l->set_text(std::move(text));
    // A wrapping label claims the row's width so that it has room to break its lines; an unwrapped
    // one keeps its default policy.
    if (wrap) l->set_hsize_policy(engine::size_policy::maximum);
    return l;
}

engine::widget_ptr hspacer(std::optional<double> fixed_width) {
    auto spacer = std::make_shared<engine::widget>();
    // Tests whether a width was given, not its value: a width of 0 still makes a fixed spacer.
    if (fixed_width) {
        spacer->set_width(*fixed_width);
        spacer->set_hsize_policy(engine::size_policy::fixed);
    } else {
        spacer->set_hsize_policy(engine::size_policy::maximum);
    }
    return spacer;
}

engine::widget_ptr vspacer(std::optional<double> fixed_height) {
    auto spacer = std::make_shared<engine::widget>();
    if (fixed_height) {
        spacer->set_height(*fixed_height);
        spacer->set_vsize_policy(engine::size_policy::fixed);
    } else {
        spacer->set_vsize_policy(engine::size_policy::maximum);
    }
    return spacer;
}

std::vector<engine::widget_ptr> take_widgets(engine::layout& layout) {
    // Collected first, so that nothing is removed while the layout's items are being walked. The
    // shared pointers also keep the widgets alive after the layout and the parent let go of them.
    std::vector<engine::widget_ptr> taken;
    for (const auto& item : layout.items())
        if (item.widget) taken.push_back(item.widget);
    for (const auto& w : taken) {
        layout.remove_widget(*w);
        w->remove_from_parent();
    }
    return taken;
}

std::shared_ptr<engine::picture> icon(std::string id, std::string texture) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::move(texture));
    // Fixed both ways, so a neighbour with a greedy policy, such as the bar in `cash_bar`, takes
    // the spare width instead.
    p->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    return p;
}

std::shared_ptr<velmora2::native::price_button> price_button(std::string id, std::string texture, std::string text,
                                                              std::string currency, std::string price) {
    auto b = std::make_shared<velmora2::native::price_button>();
    b->set_id(std::move(id));
    b->set_texture(std::move(texture));
    b->set_text(std::move(text));
    b->set_text_style(text_styles().get("button_regular").build());
    b->set_currency(std::move(currency));
    b->set_price(std::move(price));
    return b;
}

// Does not check the id; use `accountant_picture_of` where the level may lie outside the drawn
// range.
std::string accountant_picture(int level_id) {
    return std::string(accountant_pattern_head) + std::to_string(level_id) + std::string(picture_suffix);
}

std::optional<std::string> accountant_picture_of(int level_id, std::string_view head) {
    // Both ends are included: 1 and 9 give a name, 0 and 10 give none.
    if (level_id < 1 || level_id > accountant_pictures) return std::nullopt;
    return std::string(head) + std::to_string(level_id) + std::string(picture_suffix);
}

std::string accountant_text(int level_id) { return velmora2::StringsDatabase().get(accountant_text_base + level_id); }

std::string accountant_speaker(const velmora2::SkillLevelPtr& level) {
    // A null level leaves the name empty instead of being dereferenced.
    std::string name = level ? velmora2::StringsDatabase().get(level->getTitleKey()) : std::string();
    return engine::messages().lookup("KEY_VAULT_ACCOUNTANT") + ", " + name;
}

cash_bar_row cash_bar(double fill, std::string text) {
    cash_bar_row r;
    r.row = std::make_shared<engine::horizontal_layout>();
    r.row->set_spacing(config().hspacing);
    r.bar = std::make_shared<engine::progress_bar>();
    r.bar->set_id("cash_bar");
    r.bar->set_texture(std::string(cash_bar_texture));
    r.bar->set_value(fill);
    r.bar->set_text(std::move(text));
    r.bar->set_text_style(text_styles().get("normal_hl").build());
    r.bar->set_hsize_policy(engine::size_policy::maximum);
    r.row->add_widget(r.bar);
    r.row->add_widget(icon("cash_icon", std::string(cash_icon)));
    return r;
}

}  // namespace ui::parts
