/*
 * Checks the UI configuration that is derived from the screen size and the loaded build record.
 * Each test starts with the bundle loaded but the configuration not yet built, so a test can still
 * choose the screen size before ui::config() or ui::load_config() reads it. The tests cover the
 * spacing arithmetic, the lookups with their fallbacks and the row styles. The last one gathers
 * the picture ids and resolves them against the texture manifest.
 */
#include "game/scripts/ui/config.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"
#include "engine/device/device_service.hpp"
#include "engine/textures/texture_service.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "tests/support/headless.hpp"

namespace {

const std::filesystem::path game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

class config_test : public velmora_test::headless {
protected:
    // The base set-up runs first, then the build record is loaded, which load_config asserts on. A
    // fatal failure here makes gtest skip the test body, so no test goes on without the record.
    void SetUp() override {
        headless::SetUp();
        ASSERT_TRUE(load_bundle(game_dir / bundle_file));
    }
};

TEST_F(config_test, spacings_of_a_640_by_960_screen) {
    engine::device().set_screen_size(640, 960);
    const auto& c = ui::config();
    EXPECT_DOUBLE_EQ(c.screen_ratio, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(c.hspacing, 0.01);
    // 0.00667 is a rounded figure about 0.0000033 away from the exact value, so the tolerance is
    // half a unit of its last digit.
    EXPECT_NEAR(c.vspacing, 0.00667, 0.000005);
    // Both units are the same physical length: 6.4 pixels.
    EXPECT_DOUBLE_EQ(c.hspacing * 640, 6.4);
    EXPECT_DOUBLE_EQ(c.vspacing * 960, 6.4);
}

TEST_F(config_test, the_screen_is_read_once_when_the_module_loads) {
    // 480 / 800 gives 0.6 and a vspacing of 0.006. Had the later 800 by 480 size been read, the
    // ratio would be about 1.67.
    engine::device().set_screen_size(480, 800);
    ui::load_config();
    engine::device().set_screen_size(800, 480);
    EXPECT_DOUBLE_EQ(ui::config().screen_ratio, 0.6);
    EXPECT_DOUBLE_EQ(ui::config().vspacing, 0.006);
}

TEST_F(config_test, loading_loads_the_text_styles) {
    // Shows that neither the fixture nor load_bundle has loaded the styles, so the check after
    // load_config proves that call did it.
    EXPECT_FALSE(ui::text_styles_loaded());
    ui::load_config();
    EXPECT_TRUE(ui::config_loaded());
    EXPECT_TRUE(ui::text_styles_loaded());
}

TEST_F(config_test, the_build_record_must_be_loaded_first) {
    // Undoes the load_bundle of SetUp. The failed load must also leave the configuration marked as
    // not loaded, not half built.
    velmora2::reset_process_records();
    EXPECT_THROW(ui::load_config(), util::assertion_error);
    EXPECT_FALSE(ui::config_loaded());
}

TEST_F(config_test, commodity_pictures_are_the_build_records_lists) {
    const auto& c = ui::config();
    EXPECT_EQ(c.commodity_icons, bundle().resources.commodity_icons);
    EXPECT_EQ(c.commodity_small_icons, bundle().resources.commodity_small_icons);
    EXPECT_EQ(c.commodity_images, bundle().resources.commodity_images);
    EXPECT_EQ(*commodity_picture(c.commodity_images, 1),
              "ui/icons/commodities/commodity_large_illustrations/ill_trade_co_1:filtered");
    // An index with no picture gives null, which is why the line above may dereference only an
    // index known to exist.
    EXPECT_EQ(commodity_picture(c.commodity_icons, 9), nullptr);
}

TEST_F(config_test, map_pins_per_shop_kind) {
    struct row {
        const char* kind;
        const char* picture;
        engine::vec2 anchor;
    };
    const auto& pins = ui::config().shop_types;
    // The anchor is a fraction of the picture. The player's pin is held at a third of its width
    // and at 1.0 of its height, the others at their centre; dealer, lab and junkie share one
    // picture.
    for (const auto& r : {row{"unknown", "ui/map/block_icon:filtered", {0.5, 0.5}},
                          row{"you", "ui/map/pin_ico:filtered", {0.33, 1.0}},
                          row{"dealer", "ui/map/pin_dealer:filtered", {0.5, 0.5}},
                          row{"lab", "ui/map/pin_dealer:filtered", {0.5, 0.5}},
                          row{"junkie", "ui/map/pin_dealer:filtered", {0.5, 0.5}}}) {
        const auto* pin = pins.find(r.kind);
        ASSERT_NE(pin, nullptr) << r.kind;
        EXPECT_EQ(pin->picture, r.picture);
        EXPECT_EQ(pin->anchor, r.anchor);
    }
    // A kind that is not listed gives null and does not fall back to the "unknown" pin, so a
    // caller has to choose that one itself.
    EXPECT_EQ(pins.find("police"), nullptr);
    // The addresses are compared: find points into the configuration itself and does not return a
    // copy.
    EXPECT_EQ(&pins.you, pins.find("you"));
}

TEST_F(config_test, quest_character_pictures) {
    const auto& characters = ui::config().quests.characters;
    struct row {
        const char* category;
        std::optional<std::string_view> id;
        const char* texture;
    };
    // Picture 0 of a category stands in for a missing or unmatched id. Matching is case-sensitive,
    // so "hipster" gets modal_0 while "Hipster" gets modal_3. A category that is neither modal nor
    // map is looked up among the modal pictures.
    for (const auto& r : {
             row{"modal", "Hipster", "ui/characters/ch_job_modal_3:filtered"},
             row{"modal", "Bouncer", "ui/characters/ch_job_modal_1:filtered"},
             row{"modal", "Mexican guy", "ui/characters/ch_job_modal_5:filtered"},
             row{"modal", "Punk Girl", "ui/characters/ch_job_modal_4:filtered"},
             row{"modal", "Street goth", "ui/characters/ch_job_modal_2:filtered"},
             row{"modal", std::nullopt, "ui/characters/ch_job_modal_0:filtered"},
             row{"modal", "hipster", "ui/characters/ch_job_modal_0:filtered"},
             row{"map", "Street goth", "ui/job_map_characters/ch_job_map_2:filtered"},
             row{"map", "Nobody", "ui/job_map_characters/ch_job_map_0:filtered"},
             row{"map", std::nullopt, "ui/job_map_characters/ch_job_map_0:filtered"},
             row{"other", "Hipster", "ui/characters/ch_job_modal_3:filtered"},
         }) {
        EXPECT_EQ(characters.get_resource_id(r.category, r.id), r.texture)
            << r.category << " " << r.id.value_or("(none)");
    }
}

TEST_F(config_test, own_offer_and_order_rows) {
    const auto& c = ui::config();
    EXPECT_EQ(c.offer_style.row_texture, "ui/my_offer_row");
    EXPECT_EQ(c.offer_style.sep_texture, "ui/line_sep_sell");
    EXPECT_EQ(c.offer_style.btn_texture, "ui/btn_yellow:filtered");
    EXPECT_EQ(c.order_style.row_texture, "ui/my_order_row");
    EXPECT_EQ(c.order_style.sep_texture, "ui/line_sep_buy");
    EXPECT_EQ(c.order_style.btn_texture, "ui/btn_lower_normal:filtered");
    const auto& styles = ui::text_styles();
    // The built styles are dereferenced, so they are compared by content and may be separate
    // objects.
    EXPECT_EQ(*c.offer_style.sep_tstyle.build(), *styles.get("commodity_offer_sep").build());
    EXPECT_EQ(*c.offer_style.title_tstyle.build(), *styles.get("commodity_header_offer").build());
    EXPECT_EQ(*c.order_style.sep_tstyle.build(), *styles.get("commodity_order_sep").build());
    EXPECT_EQ(*c.order_style.title_tstyle.build(), *styles.get("commodity_header_order").build());
}

TEST_F(config_test, every_picture_it_names_is_in_the_texture_manifest) {
    // The manifest has to be loaded before resolve is asked below, and the fixture does not load
    // it.
    ASSERT_TRUE(engine::textures().load_manifest(game_dir / "textures" / "manifest.dump"));
    const auto& c = ui::config();
    std::vector<std::string> ids = {c.shop_types.unknown.picture, c.shop_types.you.picture, c.shop_types.dealer.picture,
                                    c.shop_types.lab.picture,     c.shop_types.junkie.picture};
    for (const auto* list : {&c.commodity_icons, &c.commodity_small_icons, &c.commodity_images})
        ids.insert(ids.end(), list->begin(), list->end());
    for (const auto* characters : {&c.quests.characters.modal, &c.quests.characters.map})
        for (const auto& [id, texture] : *characters) ids.push_back(texture);
    for (const auto* row : {&c.offer_style, &c.order_style}) {
        ids.push_back(row->row_texture);
        ids.push_back(row->sep_texture);
        ids.push_back(row->btn_texture);
    }
    ids.push_back(bundle().resources.wallpapers.login);
    // Guards against a list that came out empty and so had nothing to resolve: 5 pins, 24
    // commodity pictures, 12 characters, 3 textures for each of 2 rows and 1 wallpaper make 48.
    // Adding a picture to the configuration means changing this sum.
    EXPECT_EQ(ids.size(), 5u + 24u + 12u + 6u + 1u);
    for (const auto& id : ids) EXPECT_TRUE(engine::textures().resolve(id)) << id;
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
}

}  // namespace
