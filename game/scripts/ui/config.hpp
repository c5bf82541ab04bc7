#pragma once
// `ui.config`: the layout units every screen spaces its widgets with, and resource tables that
// several screens share (map pins per shop kind, commodity pictures, quest characters, the look
// of the player's own offer and order rows).
//
// Positions and sizes are fractions of the screen (or of the parent): 1.0 is the full width or
// height. `hspacing` is a hundredth of the screen width; `vspacing` is the same physical length
// as a fraction of the screen height, so spacings and margins are multiples of the two.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/core/text_style_builder.hpp"

namespace ui {

// A map pin: its picture, and the point of the picture that stands on the shop's position, as
// fractions of the picture's width and height from its top-left corner.
struct shop_type {
    std::string picture;
    engine::vec2 anchor;
};

struct shop_types_record {
    shop_type unknown;
    shop_type you;
    shop_type dealer;
    shop_type lab;
    shop_type junkie;

    // The pin of a kind by its name ("unknown", "you", "dealer", "lab", "junkie"), or null.
    const shop_type* find(std::string_view kind) const;
};

// The pictures of the quest characters: for each category ("modal": the large picture of a
// quest dialog; "map": the figure on the map) a map from character id to texture id, each
// with a "default" entry.
struct quest_characters_record {
    std::map<std::string, std::string, std::less<>> modal;
    std::map<std::string, std::string, std::less<>> map;

    // The texture id stored for `char_id` in the category's map, or that map's default entry
    // when the id is not among its keys or is none. Any other category gives the "modal" map's
    // answer, the quest dialogs being the usual askers.
    const std::string& get_resource_id(std::string_view category, std::optional<std::string_view> char_id) const;
};

// The look of the rows that list the player's own sell offers and buy orders. The text style
// fields hold unbuilt descriptions.
struct row_style {
    std::string row_texture;
    std::string sep_texture;
    core::text_style_builder sep_tstyle;
    core::text_style_builder title_tstyle;
    std::string btn_texture;
};

struct config_record {
    double screen_ratio = 1;  // width / height of the screen, taken once
    double hspacing = 0.01;   // horizontal layout unit
    double vspacing = 0.01;   // vertical layout unit: 0.01 x screen_ratio
    shop_types_record shop_types;
    // Texture ids by commodity id 1 to 8, taken over from the build record.
    std::vector<std::string> commodity_icons;
    std::vector<std::string> commodity_small_icons;
    std::vector<std::string> commodity_images;
    struct {
        quest_characters_record characters;
    } quests;
    row_style offer_style;
    row_style order_style;
};

// The module "ui/config". Its step loads the text styles and reads the build record (which must
// be loaded) and the device's screen metrics; the values are never refreshed.
extern const util::module_definition config_module;
// Requires the module: its step runs once, later calls do nothing.
void load_config();
bool config_loaded();

// The layout constants; loads the module first when it has not been loaded.
const config_record& config();

}  // namespace ui
