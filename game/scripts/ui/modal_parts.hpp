#pragma once
// Small parts shared by the storage, vault and heat screens: a gold separator, a light box, a
// one-line label in a named text style, a price button, and the WALLET level's accountant
// picture and text; and the emptying of a list's layout. Building blocks only: they connect
// nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/price_button.hpp"

namespace ui::parts {

inline constexpr std::string_view separator_texture = "ui/gold_line_large:filtered";
inline constexpr std::string_view light_box_texture = "ui/frame_modal_light:filtered";
inline constexpr std::string_view premium_button_texture = "ui/btn_premium:filtered";
inline constexpr std::string_view gold_icon = "ui/ico_pbtn_gold:filtered";
inline constexpr std::string_view vault_icon = "ui/vault/ico_vault:filtered";
inline constexpr std::string_view vault_backlight = "ui/vault/backlight_vault:filtered";
inline constexpr std::string_view warning_icon = "ui/ico_warning_modal:filtered";
inline constexpr std::string_view warning_backlight = "ui/backlight_busted:filtered";
inline constexpr std::string_view cash_bar_texture = "ui/bar_modal_cash:filtered";
inline constexpr std::string_view cash_icon = "ui/ico_cash:filtered";
inline constexpr std::string_view small_cash_icon = "ui/ico_cash_small:filtered";
inline constexpr std::string_view timer_icon = "ui/ico_timer:filtered";

std::shared_ptr<engine::picture> separator(std::string id);
std::shared_ptr<engine::frame> light_box(std::string id);
// The light box of a dialog's speech ("ui/frame_modal_light:filtered", half its side borders
// and its whole top and bottom ones as margins) laid out by `layout`, a new vertical layout
// when none is given.
std::shared_ptr<engine::frame> text_box(std::string id, engine::layout_ptr layout = nullptr);
std::shared_ptr<engine::text_label> label(std::string id, std::string style, std::string text, bool wrap = false);
std::shared_ptr<engine::picture> icon(std::string id, std::string texture);
// A widget that takes the free width of a row (maximum horizontal size policy), or one of a
// fixed width (fraction of the screen width).
engine::widget_ptr hspacer(std::optional<double> fixed_width = std::nullopt);
// A widget that takes the free height of a column (maximum vertical size policy), or one of a
// fixed height (fraction of the screen height).
engine::widget_ptr vspacer(std::optional<double> fixed_height = std::nullopt);
// Takes every widget out of `layout` and out of the widget that owns it (a nested layout stays,
// with what it holds), so a list can be filled again or put in a new order; answers them in
// their order.
std::vector<engine::widget_ptr> take_widgets(engine::layout& layout);
// A price button with a state texture, a label (style `button_regular`), a currency icon and a
// price text.
std::shared_ptr<velmora2::native::price_button> price_button(std::string id, std::string texture, std::string text,
                                                              std::string currency, std::string price);

// "ui/characters/ch_accountant_modal_<level id>:filtered".
std::string accountant_picture(int level_id);
// The accountants drawn for the WALLET levels 1 to 9: `head` followed by the level id and
// ":filtered"; none for a level outside them, so that no screen names a picture the art lacks.
inline constexpr int accountant_pictures = 9;
std::optional<std::string> accountant_picture_of(int level_id, std::string_view head);
// The accountant's line of a WALLET level id 1..9: the numbered game text 584 + id.
std::string accountant_text(int level_id);
// "Accountant, <the level's crew member>".
std::string accountant_speaker(const velmora2::SkillLevelPtr& level);

// A cash bar "ui/bar_modal_cash:filtered" filled to `fill`, its text `text`, with the cash
// icon at its right end; answers the row and the bar.
struct cash_bar_row {
    std::shared_ptr<engine::horizontal_layout> row;
    std::shared_ptr<engine::progress_bar> bar;
};
cash_bar_row cash_bar(double fill, std::string text);

}  // namespace ui::parts
