/*
 * Checks that the game's catalogue of text styles reaches the engine as written. Each test starts
 * with the catalogue loaded, which registers it as the provider behind the engine's style lookup;
 * the tests then ask that lookup for names and compare the styles built with expected values. Some
 * also ask the catalogue directly, to show that both routes agree. The last test resets the
 * process records and the services, and from there the order of calls matters, because the first
 * use of the catalogue loads it again.
 */
#include "game/scripts/ui/text_styles.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "engine/widgets/text_style.hpp"
#include "game/scripts/lib/records.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::color;
using engine::vec2;

// Turns channels of 0 to 255 into the engine's 0 to 1, dividing by 255.0 to avoid integer
// division. An alpha of 160 becomes about 0.63, and leaving it out gives an opaque colour.
constexpr color rgba(int r, int g, int b, int a = 255) { return {r / 255.0, g / 255.0, b / 255.0, a / 255.0}; }

class text_styles_test : public velmora_test::headless {
protected:
    // The base set-up comes first, because the styles are registered with the engine's services.
    void SetUp() override {
        headless::SetUp();
        ui::load_text_styles();
    }
};

// One row as the catalogue's table gives it.
struct expected_style {
    const char* name;
    const char* font;
    double size;
    bool points;
    color primary;
    // An empty radius means that the outline is off, and an empty shadow that the shadow is off.
    // Both are optional so that a missing effect is not confused with one of size zero.
    std::optional<double> outline_radius;
    std::optional<vec2> shadow;
    color secondary;
};

const color black = rgba(0, 0, 0);
const color black_160 = rgba(0, 0, 0, 160);
const color white = rgba(255, 255, 255);
const color cream = rgba(238, 227, 207);
const color gold = rgba(255, 208, 19);

TEST_F(text_styles_test, a_sample_of_styles_matches_the_table_field_by_field) {
    const expected_style rows[] = {
        {"commodity_header_order", "Dimbo Regular.ttf", 22, false, rgba(23, 224, 83), 1, vec2{3, 4}, black},
        {"commodity_offer_sep", "HelveticaNeueBold.ttf", 5, false, rgba(255, 199, 0), 1, std::nullopt, black},
        {"dealer_price_hl", "Dimbo Regular.ttf", 22, false, white, 1, vec2{2, 3}, black_160},
        {"button_regular", "Dimbo Regular.ttf", 14, false, white, 1, vec2{3, 3}, black_160},
        {"geoname", "HelveticaNeue.ttf", 7, false, white, 1, std::nullopt, black},
        {"hint_grey_small", "Dimbo Regular.ttf", 9, false, rgba(163, 163, 163), std::nullopt, vec2{1, 2}, black},
        {"login_btn", "Dimbo Regular.ttf", 20, false, white, std::nullopt, std::nullopt, black},
        {"modal_window_title", "Dimbo Regular.ttf", 26, false, white, 1, vec2{3, 4}, black},
        {"inbox_chat_sender_nickname", "HelveticaNeue.ttf", 6, true, rgba(255, 223, 0), std::nullopt, std::nullopt,
         black},
        {"inbox_chat_player_message", "HelveticaNeue.ttf", 7, true, white, std::nullopt, std::nullopt, black},
        {"inbox_chat_timestamp", "HelveticaNeue.ttf", 7, true, rgba(150, 149, 149), std::nullopt, std::nullopt, black},
        {"inbox_chat_message_hint", "Dimbo Regular.ttf", 14, false, white, std::nullopt, std::nullopt, black},
        {"map_deal_amount", "Dimbo Regular.ttf", 10, false, white, 1, std::nullopt, black_160},
        {"grey_small", "Curse Casual.ttf", 10, false, rgba(47, 42, 39), std::nullopt, std::nullopt, black},
        {"modal_character_name", "Dimbo Regular.ttf", 10, false, gold, 1, vec2{3, 3}, black},
        {"side_menu_locked", "Dimbo Regular.ttf", 16, false, rgba(117, 118, 118), 1, vec2{3, 3}, black},
        {"tutorial_narators_name", "Dimbo Regular.ttf", 8, false, rgba(111, 222, 252), 1, vec2{1, 2}, black},
        {"blue_xsmall", "Curse Casual.ttf", 8, false, rgba(217, 240, 247), std::nullopt, std::nullopt, black},
        {"price_warning_xlarge", "Dimbo Regular.ttf", 20, false, rgba(208, 0, 0), 1, std::nullopt, black},
        {"small_hl_red", "Dimbo Regular.ttf", 10, false, rgba(255, 27, 27), 1, std::nullopt, black},
        {"normal", "Dimbo Regular.ttf", 12, false, cream, 1, std::nullopt, black},
        {"usmall", "Dimbo Regular.ttf", 6, false, cream, std::nullopt, std::nullopt, black},
        {"light_grey_xlarge", "Curse Casual.ttf", 20, false, rgba(124, 116, 111), std::nullopt, std::nullopt, black},
        {"brown_usmall", "Dimbo Regular.ttf", 6, false, rgba(195, 187, 168), std::nullopt, std::nullopt, black},
        {"button_store_buy", "HelveticaNeue.ttf", 11, false, white, 1, vec2{2, 2}, black_160},
        {"context_payoff_character_name", "Dimbo Regular.ttf", 6, false, gold, 1, std::nullopt, black},
        {"context_payoff_text", "Dimbo Regular.ttf", 7, false, white, 1, std::nullopt, black},
        {"item_slot_delivery", "Dimbo Regular.ttf", 10, false, gold, 1, std::nullopt, black},
        // The renderer's stock green and red.
        {"inapp_gratis", "Dimbo Regular.ttf", 14, false, rgba(0, 255, 0), 1, std::nullopt, black},
        {"upgrade_notice_not_available", "Dimbo Regular.ttf", 16, false, rgba(255, 0, 0), 1, vec2{3, 3}, black},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto style = engine::text_styles().find(r.name);
        // Stops the test at a missing name, since the lines below dereference the style.
        ASSERT_TRUE(style);
        EXPECT_EQ(style->font(), r.font);
        EXPECT_EQ(style->size(), r.size);
        EXPECT_EQ(style->unit(), r.points ? engine::font_unit::points : engine::font_unit::device_independent);
        EXPECT_EQ(style->primary_color(), r.primary);
        EXPECT_EQ(style->outline_enabled(), r.outline_radius.has_value());
        // The radius reads 1 even where the outline is off, so the flag above is what tells the
        // two cases apart.
        EXPECT_EQ(style->outline_radius(), r.outline_radius.value_or(1));
        EXPECT_EQ(style->shadow_enabled(), r.shadow.has_value());
        if (r.shadow) {
            EXPECT_EQ(style->shadow_offset(), *r.shadow);
        }
        // Compared for plain styles too: a row with neither outline nor shadow still has black as
        // its secondary colour.
        EXPECT_EQ(style->secondary_color(), r.secondary);
    }
}

TEST_F(text_styles_test, exactly_125_names_are_served_with_the_font_counts_of_the_table) {
    const auto& catalogue = ui::text_styles();
    EXPECT_EQ(catalogue.size(), 125u);
    std::map<std::string, int> fonts;
    int points = 0;
    // The names come from the catalogue but the styles come through the engine's lookup, so an
    // entry that the provider failed to serve would be caught here.
    for (const auto& [name, description] : catalogue.entries()) {
        auto style = engine::text_styles().find(name);
        ASSERT_TRUE(style) << name;
        ++fonts[style->font()];
        if (style->dpi_dependent()) ++points;
        // Every outlined style has radius 1.
        if (style->outline_enabled()) {
            EXPECT_EQ(style->outline_radius(), 1) << name;
        }
    }
    // The counts add up to the whole catalogue: 103 + 8 + 7 + 7 = 125. Comparing the complete map
    // also catches a style that names a fifth font.
    EXPECT_EQ(fonts, (std::map<std::string, int>{{"Dimbo Regular.ttf", 103},
                                                 {"Curse Casual.ttf", 8},
                                                 {"HelveticaNeue.ttf", 7},
                                                 {"HelveticaNeueBold.ttf", 7}}));
    // Styles sized in points are the exception: 4 of the 125, and three of them are in the sample
    // above.
    EXPECT_EQ(points, 4);
    // The check in the other direction: a font file that is listed but used by no style fails
    // here.
    for (auto file : ui::font_files) EXPECT_TRUE(fonts.contains(std::string(file)));
}

TEST_F(text_styles_test, unknown_names_and_other_letter_case_give_nothing_and_log_nothing) {
    // Names are matched exactly, so a capital letter, an empty name or a trailing space is enough
    // to miss.
    for (const char* name : {"no_such_style", "Small_hl_red", "SMALL", "", "small "}) {
        EXPECT_EQ(engine::text_styles().find(name), nullptr) << name;
        EXPECT_EQ(ui::text_styles().find(name), nullptr) << name;
    }
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
    // One miss for each of the five names asked of the engine. The lookups made directly in the
    // catalogue add none.
    EXPECT_EQ(engine::text_styles().misses().size(), 5u);
    // The catalogue's find gives null for an unknown name, while get treats it as an error and
    // throws.
    EXPECT_THROW(ui::text_styles().get("no_such_style"), util::assertion_error);
}

TEST_F(text_styles_test, every_request_builds_a_new_style_of_its_own) {
    auto a = engine::text_styles().find("small_hl");
    auto b = engine::text_styles().find("small_hl");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(*a, *b);
    // Changing one copy must leave the other as the catalogue describes it: small_hl stays white
    // and without a shadow.
    a->set_primary_color(rgba(1, 2, 3));
    a->enable_shadow();
    EXPECT_EQ(b->primary_color(), white);
    EXPECT_FALSE(b->shadow_enabled());
    // Built after the first copy was changed, so it also shows that the change did not reach the
    // stored description.
    auto c = ui::text_styles().get("small_hl").build();
    EXPECT_EQ(*c, *b);
}

TEST_F(text_styles_test, equal_rows_are_each_served) {
    auto equal = [](const char* x, const char* y) {
        auto a = engine::text_styles().find(x);
        auto b = engine::text_styles().find(y);
        // Both pointers are tested first, so a missing name gives false instead of a null
        // dereference.
        return a && b && *a == *b;
    };
    // Two names may carry the same values, and neither is dropped or merged: each can be looked up
    // by its own name.
    EXPECT_TRUE(equal("blue_small", "blue_xsmall"));
    EXPECT_TRUE(equal("offer_xlarge_hl", "order_xlarge_hl"));
    EXPECT_FALSE(equal("offer_xlarge", "order_xlarge"));
}

TEST_F(text_styles_test, the_provider_is_registered_once_when_the_module_loads) {
    EXPECT_TRUE(ui::text_styles_loaded());
    EXPECT_TRUE(engine::text_styles().has_provider());
    // A fresh game on a fresh platform: the first use loads the module again.
    velmora2::reset_process_records();
    engine::reset_services();
    EXPECT_FALSE(engine::text_styles().has_provider());
    // Asked before the catalogue is touched, because the size check on the next line is itself the
    // first use and loads the module.
    EXPECT_FALSE(ui::text_styles_loaded());
    EXPECT_EQ(ui::text_styles().size(), 125u);  // loads on first use
    EXPECT_TRUE(engine::text_styles().has_provider());
}

}  // namespace
