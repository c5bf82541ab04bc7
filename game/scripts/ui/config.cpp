/*
 * Builds the shared layout units and resource tables once and hands out references to that one
 * record. `config` requires the module, whose step runs `make_config` and stores the result in the
 * state; later calls read the same record. The lookups on the shop pins and quest characters
 * return addresses or references into their tables, not copies.
 */
#include "game/scripts/ui/config.hpp"

#include "engine/core/assertion.hpp"
#include "engine/device/device_service.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

namespace {

constexpr std::string_view default_character = "default";

// The record is optional because it has no value until the module's step has run.
struct config_state {
    std::optional<config_record> record;
};

config_state& state() { return velmora2::process_record<config_state>(); }

config_record make_config() {
    const auto& styles = text_styles();
    const auto& build = bundle();
    const auto& screen = engine::device().screen();

    // The cast makes this a floating-point division; with two integers, 1920 / 1080 would be cut
    // down to 1. The fields are named in the order of their declaration, as designated
    // initializers require.
    config_record c{
        .screen_ratio = static_cast<double>(screen.width) / screen.height,
        .hspacing = 0.01,
        .vspacing = 0.01,
        .shop_types =
            {
                .unknown = {"ui/map/block_icon:filtered", {0.5, 0.5}},
                .you = {"ui/map/pin_ico:filtered", {0.33, 1.0}},
                .dealer = {"ui/map/pin_dealer:filtered", {0.5, 0.5}},
                .lab = {"ui/map/pin_dealer:filtered", {0.5, 0.5}},
                .junkie = {"ui/map/pin_dealer:filtered", {0.5, 0.5}},
            },
        .commodity_icons = build.resources.commodity_icons,
        .commodity_small_icons = build.resources.commodity_small_icons,
        .commodity_images = build.resources.commodity_images,
        .quests = {},
        .offer_style =
            {
                .row_texture = "ui/my_offer_row",
                .sep_texture = "ui/line_sep_sell",
                .sep_tstyle = styles.get("commodity_offer_sep"),
                .title_tstyle = styles.get("commodity_header_offer"),
                .btn_texture = "ui/btn_yellow:filtered",
            },
        .order_style =
            {
                .row_texture = "ui/my_order_row",
                .sep_texture = "ui/line_sep_buy",
                .sep_tstyle = styles.get("commodity_order_sep"),
                .title_tstyle = styles.get("commodity_header_order"),
                .btn_texture = "ui/btn_lower_normal:filtered",
            },
    };
    // Replaces the value given above, as it needs the finished ratio. On a 2000 x 1000 screen the
    // ratio is 2 and `vspacing` 0.02: 0.02 of the height is 20 pixels, the same as 0.01 of the
    // width.
    c.vspacing = 0.01 * c.screen_ratio;

    // The picture numbers do not follow the order of the rows.
    auto& characters = c.quests.characters;
    // The keys are compared exactly, capitals and spaces included, so a character id spelled
    // otherwise gets the default picture. A new character needs a row in both this table and the
    // map's.
    characters.modal = {
        {std::string(default_character), "ui/characters/ch_job_modal_0:filtered"},
        {"Bouncer", "ui/characters/ch_job_modal_1:filtered"},
        {"Hipster", "ui/characters/ch_job_modal_3:filtered"},
        {"Mexican guy", "ui/characters/ch_job_modal_5:filtered"},
        {"Punk Girl", "ui/characters/ch_job_modal_4:filtered"},
        {"Street goth", "ui/characters/ch_job_modal_2:filtered"},
    };
    characters.map = {
        {std::string(default_character), "ui/job_map_characters/ch_job_map_0:filtered"},
        {"Bouncer", "ui/job_map_characters/ch_job_map_1:filtered"},
        {"Hipster", "ui/job_map_characters/ch_job_map_3:filtered"},
        {"Mexican guy", "ui/job_map_characters/ch_job_map_5:filtered"},
        {"Punk Girl", "ui/job_map_characters/ch_job_map_4:filtered"},
        {"Street goth", "ui/job_map_characters/ch_job_map_2:filtered"},
    };
    return c;
}

// Assigned as a whole, so the state never holds a half-filled record.
void load_step() { state().record = make_config(); }

}  // namespace

const shop_type* shop_types_record::find(std::string_view kind) const {
    // The pointer leads into this record and is valid as long as the record is.
    if (kind == "unknown") return &unknown;
    if (kind == "you") return &you;
    if (kind == "dealer") return &dealer;
    if (kind == "lab") return &lab;
    if (kind == "junkie") return &junkie;
    return nullptr;
}

const std::string& quest_characters_record::get_resource_id(std::string_view category,
                                                            std::optional<std::string_view> char_id) const {
    const auto& table = category == "map" ? map : modal;
    if (char_id) {
        // For "map", "Hipster" gives "ui/job_map_characters/ch_job_map_3:filtered", while an id
        // not in the table falls through to the default, "ch_job_map_0". The maps' `std::less<>`
        // lets a string view be looked up without building a string.
        if (auto it = table.find(*char_id); it != table.end()) return it->second;
    }
    auto fallback = table.find(default_character);
    // Checked before the iterator is read, since reading the end iterator is undefined; both
    // tables must therefore keep their "default" row.
    util::ensure(fallback != table.end(), "quest character pictures without a default entry");
    return fallback->second;
}

// The header's `extern` declaration gives this constant external linkage; a constexpr variable
// would otherwise be local to this source.
constexpr util::module_definition config_module{"ui/config", &load_step};

void load_config() { util::require(config_module); }

// Asks without loading, unlike `config`.
bool config_loaded() { return util::module_loaded(config_module.path); }

const config_record& config() {
    // Must come before the read below, because dereferencing an empty optional is undefined.
    load_config();
    return *state().record;
}

}  // namespace ui
