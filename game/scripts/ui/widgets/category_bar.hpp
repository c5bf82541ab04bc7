#pragma once
// The row of category buttons the inbox's screens switch their pages with (the inbox modal's
// tab bar, the messages tab's category bar): a strip holding one text button per category, left
// to right, each (1 - 8 x hspacing) / 3 of the screen wide in the `button_regular` style, tagged
// with its index. All start with the inactive look; the selected category's button has the
// active one. The inactive look is only a look: every button takes taps.
//
// Building block only: the caller places and sizes the strip, and decides what a tap selects.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"

namespace ui::widgets {

inline constexpr std::string_view category_active_texture = "ui/top_hustler/btn_glossy_blue:filtered";
inline constexpr std::string_view category_inactive_texture = "ui/top_hustler/btn_glossy_disabled:filtered";

// One button of the bar: its widget id and the message key of its text.
struct category_button {
    std::string_view id;
    std::string_view text_key;
};

struct category_bar {
    std::shared_ptr<engine::frame> frame;
    std::vector<std::shared_ptr<engine::text_button>> buttons;  // by tag
    std::vector<engine::scoped_connection> taps;                // the buttons' clicks, to `on_tap`
};

// The strip is a frame named `id` drawn from `texture`; a tap on a button calls `on_tap` with its
// tag.
category_bar build_category_bar(std::string id, std::string_view texture, std::span<const category_button> buttons,
                                std::function<void(int tag)> on_tap);

// The looks after a switch: the `previous` selection's button (when there was one) inactive,
// the `selected` one active.
void show_selected_category(std::span<const std::shared_ptr<engine::text_button>> buttons, std::optional<int> previous,
                            int selected);

}  // namespace ui::widgets
