#pragma once
// `velmora2.facebook_sharing` (module scripts/social/facebook_sharing): posts of the player's
// achievements to their Facebook feed (a level-up, a new crew member, a lucky escape from a
// bust), the gold reward request that a level-up or crew share earns, and the share-style
// button.
//
// A post's flow: the busy overlay opens with "KEY_FB_SHARING_SHARING"; the texts and the
// picture are chosen and the feed post is sent ("POST" "me/feed", permission
// "publish_actions", parameters name, description, picture, caption, link); Facebook's answer
// closes the overlay. A failed post calls `handler(false)` and asks for no reward. A lucky
// escape calls `handler(true)`. A level-up or crew post opens the overlay again (default text)
// and sends the reward request; its answer closes the overlay and calls `handler(true)`,
// whether the server granted the reward or refused it: the post itself succeeded, so the
// caller's flow ends once, with success, and no overlay stays open.
//
// `handler` is called exactly once. A post that cannot be made (a level or crew level beyond
// the text tables, a runner tag outside 1 to 8, an unknown crew kind) is logged and calls
// `handler(false)` at once, without an overlay or a post.
//
// Random choices (the level-up text, the crew title, the lucky-escape text) come from the
// module's random source, which tests replace.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"
#include "engine/widgets/widgets.hpp"

namespace velmora2 {
class player;
}

namespace velmora2::facebook_sharing {

inline constexpr std::string_view share_button_texture = "ui/btn_share:filtered";
inline constexpr std::string_view facebook_icon = "ui/ico_facebook_share:filtered";
inline constexpr std::string_view gold_icon = "ui/ico_gold_small:filtered";

inline constexpr std::string_view feed_path = "me/feed";
inline constexpr std::string_view feed_permission = "publish_actions";

inline constexpr std::string_view crew_runners = "COURIERS";
inline constexpr std::string_view crew_suppliers = "ITEM";
inline constexpr std::string_view crew_accountants = "WALLET";

using share_handler = std::function<void(bool success)>;
// Gives a whole number from `low` to `high`, both included, each equally likely.
using random_source = std::function<int(int low, int high)>;

// --- what a post says ----------------------------------------------------------------------

struct feed_post {
    std::string name;         // the title
    std::string description;  // the text
    std::string picture;      // the picture's URL
    std::string caption;      // the text of "KEY_FB_SHARING_APP_NAME"
    std::string link;         // the post link of the build
    // The graph parameters: name, description, picture, caption, link.
    util::value parameters() const;
};

// The numbers 1 to 8 of the level-up texts whose level range holds `level`, in order.
std::vector<int> levelup_texts(int level);
// Share base + "/level/share_rank_<level - 1>.png", made once per level and kept.
const std::string& levelup_picture(int level);
// The picture number of a crew level: 1 for level 1, the level less one from level 2 on.
int crew_picture_number(int level);
// The crew share picture of a kind and level; none for an unknown kind.
std::optional<std::string> crew_picture(std::string_view type, int level);
// The suffix of the crew text ("RUNNER_DESCRIPTION_1_2"...), none beyond the tables.
std::optional<std::string> crew_text_suffix(std::string_view type, int level);
// Share base + "/busted/share_busted_<commodity id>.png".
std::string bust_picture(std::int64_t item_id);

// The posts as `levelup`, `member_arrived` and `bust` send them, drawing from the random
// source; none (logged) when no post can be made.
std::optional<feed_post> levelup_post(int level, std::string_view rank_name);
std::optional<feed_post> member_arrived_post(std::string_view type, int level);
std::optional<feed_post> bust_post(std::int64_t item_id, int courier_idx, std::string_view geo_name);

// --- posting --------------------------------------------------------------------------------

// The level-up of the player object's current level; the rank's name is the game string of
// its level record's name key.
void levelup(const player& p, share_handler handler);
// A new crew member: the crew skill's id, its kind ("COURIERS", "ITEM", "WALLET") and level.
void member_arrived(std::string id, std::string type, int level, share_handler handler);
// A lucky escape of runner `courier_idx` (1 to 8) with commodity `item_id` at `geo_name`;
// `count` is not part of the post.
void bust(std::int64_t item_id, std::int64_t count, int courier_idx, std::string geo_name, share_handler handler);

// The gold a level-up share earns: the sharing reward of the player's level record (0 without
// one). Only what the share button shows: the server grants the reward.
std::int64_t levelup_bonus(const player& p);
// The gold a crew share earns: the balance value "crewShareReward", 5 by default.
std::int64_t member_arrived_bonus(std::string_view type, int level);

// --- the share-style button -----------------------------------------------------------------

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

// --- sources ----------------------------------------------------------------------------------

// Null restores the default, a generator seeded from the device's entropy.
void set_random_source(random_source source);

}  // namespace velmora2::facebook_sharing
