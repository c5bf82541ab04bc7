#pragma once
// `velmora2.facebook_sharing` (module scripts/social/facebook_sharing): posts of the player's
// achievements to their Facebook feed, and the share-style button.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"

namespace velmora2::facebook_sharing {

inline constexpr std::string_view share_button_texture = "ui/btn_share:filtered";
inline constexpr std::string_view facebook_icon = "ui/ico_facebook_share:filtered";
inline constexpr std::string_view gold_icon = "ui/ico_gold_small:filtered";

struct share_button {
    std::shared_ptr<engine::container_button> button;
    double height = 0;  // the button's preferred height
};

// The share-style button: the share texture, a minimum vertical size policy and `handler` on
// its click, holding a row (item spacing `hspacing`) of a flexible spacer, the Facebook icon,
// `text` in `button_regular` on one line, and, when `reward` is above 0, a flexible spacer, the
// small gold icon and the reward; then a flexible spacer. The button keeps the click
// subscription: the handler ends with the button.
share_button create_button(std::string text, std::optional<std::int64_t> reward,
                           std::function<void(engine::button&)> handler);

}  // namespace velmora2::facebook_sharing
