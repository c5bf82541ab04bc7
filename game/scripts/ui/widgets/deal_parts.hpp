#pragma once
// Small parts the deal and dealer rows and the activity report share: a plain label in a named
// text style, a picture at its own size, and a profile's avatar at the normal size. Labels take
// their text as plain text, so a nickname can never open a mark-up tag.

#include <memory>
#include <string>
#include <string_view>

#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "native/core/player.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui::widgets::deal_parts {

// The side of `velmora2::Avatar_SizeNormal`, as a fraction of the screen width.
inline constexpr double avatar_normal_size = 0.1;
// The side of `velmora2::Avatar_SizeLarge`.
inline constexpr double avatar_large_size = 0.2;

std::shared_ptr<engine::text_label> label(std::string id, std::string text, std::string_view style);
std::shared_ptr<engine::picture> picture(std::string id, std::string texture);
std::shared_ptr<velmora2::native::avatar_widget> avatar(const velmora2::ProfilePtr& profile);

}  // namespace ui::widgets::deal_parts
