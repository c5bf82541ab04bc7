#pragma once
// `ui.widgets.leaderboard_row`: one row of a leaderboard list, for the players from the fourth
// place on (the first three stand on the leaderboards' podium). The row is one fixed-size
// widget and keeps no state of its own once built. Drawn back to front:
//
// - the background, a button: "ui/top_hustler/tab_you:filtered" on the user's own row,
//   "ui/top_hustler/tab_other:filtered" on the others, `left_margin` from the row's left edge
//   (the pointer and the content lie on it, so a tap anywhere on the row reaches it);
// - on the user's row only, the pointer "ui/top_hustler/player_pointer:filtered" at the row's
//   left edge, 1.8 times its picture's width, its picture's height;
// - the content, margins of `hspacing` left and right, a line spaced by `hspacing`: the place
//   cell (the place right aligned, never wrapped, in `small_hl`), the avatar (large, scale 0.5),
//   a column taking the free width (the nickname in `normal_hl` over the level line: the level
//   badge and the rank's name, both cut with an ellipsis when too long), the score in digit
//   groups (`ui.format.digit`, `leaderboard_fame`, never wrapped), the fame icon
//   "ui/icons/ico_fame_hustler_list:filtered", and the arrow
//   "ui/top_hustler/arrow_tab_other:filtered" (on the user's row an empty widget of its size,
//   so that the columns of all rows line up).
//
// Sizes: the row is 1 - 2 x `left_margin` wide and as high as the tallest of the content, the
// background and (own row) the pointer; the content is centred in it vertically.
//
// The place cell's width is fixed once per run of the program, by the first row built: 0.93 x
// the pointer's width less that row's left margin. Every later row takes the same width,
// whatever its own margin, so that the places of all lists line up.
//
// A tap on another player's row, its background or its avatar, asks the owner for the private
// chat with that player (`on_chat(profile id)`); the user's own row does nothing on a tap.
// The user is the player object (`velmora2::Player_GetInstance()`), compared by id.
//
// A level the levels database does not hold leaves the level's name empty, with the error log
// line "can't find level <level> description(player id=<id>)".
//
// Nicknames and level names reach the labels as plain text, never as mark-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/widgets/widgets.hpp"
#include "native/core/player.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui::widgets {

inline constexpr std::string_view row_own_texture = "ui/top_hustler/tab_you:filtered";
inline constexpr std::string_view row_other_texture = "ui/top_hustler/tab_other:filtered";
inline constexpr std::string_view row_pointer_texture = "ui/top_hustler/player_pointer:filtered";
inline constexpr std::string_view row_arrow_texture = "ui/top_hustler/arrow_tab_other:filtered";
inline constexpr std::string_view fame_list_icon = "ui/icons/ico_fame_hustler_list:filtered";
inline constexpr std::string_view level_badge_texture = "ui/ico_level:filtered";

// What a row (or a podium place) asks its owner for: the chat with a player.
using player_chat_request = std::function<void(const std::string& profile_id)>;

// The level badge with the level id and the rank's name after it, for a profile; logs a level
// the database does not hold (see above). Shared by the rows and the podium.
struct level_line {
    std::shared_ptr<engine::widget> root;
    std::shared_ptr<engine::count_badge> badge;
    std::shared_ptr<engine::text_label> name;
    static level_line create(const velmora2::Profile& profile, bool elide);
};

// Whether a profile is the user's (the player object's id).
bool is_user(const velmora2::Profile& profile);

// A large avatar (`velmora2::Avatar_SizeLarge`) of a profile drawn at `scale`.
std::shared_ptr<velmora2::native::avatar_widget> large_avatar(const velmora2::Profile& profile, double scale);

struct leaderboard_row {
    static constexpr double pointer_width_factor = 1.8;
    static constexpr double place_cell_factor = 0.93;
    static constexpr double avatar_scale = 0.5;

    // The row of `profile` at `place` with `score` (0 or more); `left_margin` is the fraction of
    // the screen width left free on each side (none: 0). `on_chat` is asked on a tap of another
    // player's row.
    static engine::widget_ptr create(const velmora2::ProfilePtr& profile, std::int64_t place, std::int64_t score,
                                     double left_margin = 0, player_chat_request on_chat = {});

    // The place cell's width of this run; none before the first row was built.
    static std::optional<double> place_cell_width();
};

}  // namespace ui::widgets
