/*
 * Checks how texture ids turn into atlas paths, using the game's own manifest and resolution group
 * list. An id is split at its colons into a name and draw options; the name is looked up without
 * regard to letter case, either as a manifest id or as an atlas path, and the options only affect
 * the draw flag. Unknown names and options are logged once each. Further tests write small files
 * of their own to show which entries a load skips and when it is refused, in which case the
 * earlier data stays, and cover the choice of art by screen size and the preload list.
 */
#include "engine/textures/texture_service.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/core/log.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::log_level;
using engine::texture;

// The tests read the real game data, so a change to those files can make them fail.
const std::filesystem::path game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

class texture_service_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        // A failed ASSERT here ends the set-up, and the test body is then not run. The game's own
        // files must load without an error, which also lets the tests below count errors from
        // zero.
        ASSERT_TRUE(engine::textures().load_manifest(game_dir / "textures" / "manifest.dump"));
        ASSERT_TRUE(engine::textures().load_resolution_groups(game_dir / "resolution_group_list.dump"));
        ASSERT_TRUE(errors().empty());
    }
    std::vector<std::string> errors() const { return log_texts(log_level::error); }

    std::filesystem::path write_file(const std::string& name, const std::string& text) {
        auto path = data_dir() / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement; the
        // file is complete by the time a loader opens the path.
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(texture_service_test, telling_ids_resolve_to_their_atlas_paths) {
    struct row {
        const char* id;
        const char* atlas_path;
    };
    // The folders of an id say little about those of its picture: ui/store/ps_deal_badge lies in
    // ui/Icons. The path therefore has to come from the manifest and cannot be worked out from the
    // id.
    const row rows[] = {
        {"ui/top_hustler/avatar_100x100", "ui/Avatars_Placeholders/avatar_100x100"},
        {"ui/ico_pbtn_gold", "ui/Icons/ico_pbtn_gold"},
        {"ui/store/ps_deal_badge", "ui/Icons/ps_deal_badge"},
        {"ui/equipment/ico_32_discount", "ui/Icons/ico_32_discount"},
        {"ui/equipment/arrow_selected", "ui/Icons/arrow_selected"},
        {"ui/icons/ico_fame_34", "ui/Icons/ico_fame_34"},
        {"ui/commodities/icons/ico_34_peyote", "ui/Icons/Commodities/Commodity_Icons/ico_34_peyote"},
        {"ui/jobs/ico_tick_56", "ui/Icons/ico_tick_56"},
        {"ui/map/items/item06", "ui/Icons/Commodities/Commodity_Icons_Map/item06"},
        {"ui/side_menu/ico_sm_crew", "ui/Icons/ico_sm_crew"},
        {"ui/jobs/ico_job_notification_attention", "ui/Icons/Map/Jobs/ico_job_notification_attention"},
        {"ui/map/icon_map_amount_bkg", "ui/Icons/Map/Main/icon_map_amount_bkg"},
        {"ui/frame_modal", "ui/Stretcher_Frame/frame_modal"},
        {"ui/equipment/ico_32_police_protection32", "ui/Icons/ico_32_police_protection32"},
        {"ui/top_hustler/ico_tophustler_large", "ui/Icons/ico_tophustler_large"},
        {"ui/commodities/ill_trade_co_1", "ui/Icons/Commodities/Commodity_Large_Illustrations/ill_trade_co_1"},
        {"ui/crew/nav/ch_accountant_nav_9", "ui/Characters/Crew/Crew_Illustrations_Small/ch_accountant_nav_9"},
        {"ui/commodities/ill_trade_co_6", "ui/Icons/Commodities/Commodity_Large_Illustrations/ill_trade_co_6"},
        {"ui/jobs/ico_cash_34", "ui/Icons/ico_cash_34"},
        {"ui/map/icon_map_pin_roundbar_orange", "ui/Icons/Map/Main/icon_map_pin_roundbar_orange"},
        {"ui/map/icon_map_pin_active", "ui/Icons/Map/Main/icon_map_pin_active"},
        {"ui/crew/ico_tick_large", "ui/Icons/ico_tick_large"},
        {"ui/main/btn_topbar_back", "ui/Buttons/btn_topbar_back"},
        {"ui/commodities/ill_trade_co_4", "ui/Icons/Commodities/Commodity_Large_Illustrations/ill_trade_co_4"},
        {"ui/backlight_busted", "ui/Light_Rays_Effects/backlight_busted"},
        {"ui/equipment/equimpent_improvement/bar_item_delivered", "ui/Bars/bar_item_delivered"},
        {"ui/equipment/frame_item_level", "ui/Stretcher_Frame/frame_item_level"},
        {"ui/crew/icons/ch_accountant_3", "ui/Characters/Crew/Crew_Illustrations_Large/ch_accountant_3"},
    };
    for (const auto& r : rows) {
        auto t = engine::textures().resolve(r.id);
        ASSERT_TRUE(t) << r.id;
        EXPECT_EQ(*t, (texture{r.id, r.atlas_path, false}));
    }
    // Successful lookups must leave the error log empty.
    EXPECT_TRUE(errors().empty());
}

TEST_F(texture_service_test, the_filtered_option_is_a_draw_flag_not_part_of_the_name) {
    auto plain = engine::textures().resolve("ui/frame_modal");
    auto filtered = engine::textures().resolve("ui/frame_modal:filtered");
    ASSERT_TRUE(plain && filtered);
    EXPECT_EQ(*plain, (texture{"ui/frame_modal", "ui/Stretcher_Frame/frame_modal", false}));
    // The id in the result has lost its option, so both textures name the same picture and differ
    // in the flag alone.
    EXPECT_EQ(*filtered, (texture{"ui/frame_modal", "ui/Stretcher_Frame/frame_modal", true}));
}

TEST_F(texture_service_test, atlas_paths_in_any_letter_case_find_their_picture) {
    struct row {
        const char* id;
        const char* atlas_path;
    };
    // Most of these are atlas paths rather than manifest ids. Whatever case is asked for, the
    // answer has the path in the manifest's own spelling.
    const row rows[] = {
        {"ui/icons/commodities/commodity_large_illustrations/ill_trade_co_1:filtered",
         "ui/Icons/Commodities/Commodity_Large_Illustrations/ill_trade_co_1"},
        {"ui/icons/commodities/commodity_icons/ico_map_co_8:filtered",
         "ui/Icons/Commodities/Commodity_Icons/ico_map_co_8"},
        {"ui/icons/commodities/commodity_icons/ico_mini_co_3:filtered",
         "ui/Icons/Commodities/Commodity_Icons/ico_mini_co_3"},
        {"ui/Buttons/btn_glossy_blue:filtered", "ui/Buttons/btn_glossy_blue"},
        {"ui/1px_Samples/white:filtered", "ui/1px_Samples/white"},
        {"ui/characters/Modal/ch_advisor_modal:filtered", "ui/Characters/Modal/ch_advisor_modal"},
        {"ui/icons/Map/Main/connection_line:filtered", "ui/Icons/Map/Main/connection_line"},
        {"ui/Stretcher_Frame/frame_modal", "ui/Stretcher_Frame/frame_modal"},
        {"UI/FRAME_MODAL", "ui/Stretcher_Frame/frame_modal"},  // a manifest id in other case
    };
    for (const auto& r : rows) {
        auto t = engine::textures().resolve(r.id);
        ASSERT_TRUE(t) << r.id;
        // The id is not compared, because a lookup by atlas path answers with the manifest id,
        // which differs from the text asked for.
        EXPECT_EQ(t->atlas_path, r.atlas_path) << r.id;
    }
    // The build record's picture and the manifest id show the same picture.
    EXPECT_EQ(engine::textures().resolve("ui/icons/commodities/commodity_large_illustrations/ill_trade_co_1:filtered")->id,
              "ui/commodities/ill_trade_co_1");
    EXPECT_TRUE(errors().empty());
}

TEST_F(texture_service_test, the_manifest_keeps_the_rules_of_its_entries) {
    auto ids = engine::textures().ids();
    // A lower bound rather than an exact count, so pictures can be added without touching this
    // test.
    EXPECT_GT(ids.size(), 300u);
    EXPECT_EQ(ids.size(), engine::textures().size());
    // A set drops duplicates, so equal sizes prove that no id is listed twice.
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    for (const auto& id : ids) {
        auto t = engine::textures().resolve(id);
        ASSERT_TRUE(t) << id;
        // Takes the part after the last slash: in "ui/Icons/ico_pbtn_gold" that slash is at 8, so
        // the text from 9 on remains. Without a slash, npos + 1 wraps to 0 and the whole text is
        // kept.
        auto last = [](const std::string& p) { return p.substr(p.rfind('/') + 1); };
        EXPECT_EQ(last(t->atlas_path), last(id)) << id;
        for (char c : id) EXPECT_FALSE(c >= 'A' && c <= 'Z') << id;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        EXPECT_EQ(id.rfind("ui/", 0), 0u) << id;
    }
}

TEST_F(texture_service_test, an_unknown_id_resolves_to_nothing_and_is_logged_once) {
    EXPECT_FALSE(engine::textures().resolve("ui/no_such_picture"));
    EXPECT_FALSE(engine::textures().resolve("ui/no_such_picture:filtered"));
    EXPECT_FALSE(engine::textures().resolve(""));
    // Without its option this is the empty name again, so it adds no new error.
    EXPECT_FALSE(engine::textures().resolve(":filtered"));
    EXPECT_FALSE(engine::textures().contains("ui/no_such_picture"));
    // Four failed lookups give two errors, because misses are counted by bare name, and the
    // filtered form shares the name of the plain one.
    EXPECT_EQ(errors(), (std::vector<std::string>{"texture 'ui/no_such_picture' is not in the texture manifest",
                                                  "texture '' is not in the texture manifest"}));
    EXPECT_EQ(engine::textures().misses(), (std::vector<std::string>{"ui/no_such_picture", ""}));
}

TEST_F(texture_service_test, an_unknown_draw_option_is_logged_once_and_ignored) {
    auto t = engine::textures().resolve("ui/btn_close:shiny:filtered");
    ASSERT_TRUE(t);
    // The unknown option is dropped, yet the known one behind it still takes effect.
    EXPECT_EQ(*t, (texture{"ui/btn_close", "ui/Buttons/btn_close", true}));
    // Repeating the same id must not log a second error.
    engine::textures().resolve("ui/btn_close:shiny:filtered");
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "texture id 'ui/btn_close:shiny:filtered' has unknown draw options 'shiny'; they are ignored"}));
}

TEST_F(texture_service_test, resolution_groups_keep_their_order) {
    EXPECT_EQ(engine::textures().resolution_groups(),
              (std::vector<engine::resolution_group>{{640, 960, "960"}, {480, 800, "480"}, {320, 480, "320"}}));
}

TEST_F(texture_service_test, a_device_gets_the_largest_art_that_fits_its_screen) {
    struct row {
        int width, height;
        const char* tag;
    };
    // Width and height may come in either order: 960x640 gets the same art as 640x960. 600x1024 is
    // tall enough for the 960 group but narrower than its 640, so it falls to 480. 240x320 is
    // smaller than every group and gets the smallest one instead of none.
    for (const auto& r : {row{640, 960, "960"}, row{960, 640, "960"}, row{750, 1334, "960"}, row{600, 1024, "480"},
                          row{480, 800, "480"}, row{320, 480, "320"}, row{240, 320, "320"}}) {
        auto g = engine::textures().pick_resolution_group(r.width, r.height);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->tag, r.tag) << r.width << "x" << r.height;
    }
}

TEST_F(texture_service_test, a_bad_manifest_is_logged_and_the_old_one_kept) {
    auto before = engine::textures().size();
    EXPECT_FALSE(engine::textures().load_manifest(data_dir() / "missing.dump"));
    // The three files fail at different stages: the first is not there, the second breaks off in
    // the middle of a table, and the third parses but yields a string.
    EXPECT_FALSE(engine::textures().load_manifest(write_file("broken.dump", "return { [\"ui/a\"] = ")));
    EXPECT_FALSE(engine::textures().load_manifest(write_file("text.dump", "return \"ui/a\"")));
    // A refused load must not have cleared or partly replaced the entries already there.
    EXPECT_EQ(engine::textures().size(), before);
    auto e = errors();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NE(e[0].find("cannot be read"), std::string::npos);
    EXPECT_NE(e[1].find("is malformed"), std::string::npos);
    EXPECT_NE(e[2].find("is not a table of texture ids"), std::string::npos);
}

TEST_F(texture_service_test, bad_manifest_entries_are_skipped) {
    // One of the five entries is good. The others have a number as path, a number as key, a draw
    // option inside the id and an empty path.
    auto path = write_file("m.dump", "return { [\"ui/a\"] = \"ui/Icons/a\", [\"ui/b\"] = 5, [1] = \"ui/c\","
                                     " [\"ui/d:filtered\"] = \"ui/Icons/d\", [\"ui/e\"] = \"\" }");
    // Bad entries cost an error each but do not fail the load. The new manifest replaces the
    // game's instead of adding to it, so ui/a is the sole id left.
    EXPECT_TRUE(engine::textures().load_manifest(path));
    EXPECT_EQ(engine::textures().ids(), (std::vector<std::string>{"ui/a"}));
    EXPECT_EQ(errors().size(), 4u);
    // The option is taken off before the lookup, so the filtered form counts as contained.
    EXPECT_TRUE(engine::textures().contains("ui/a:filtered"));
    EXPECT_FALSE(engine::textures().contains("ui/d"));
}

TEST_F(texture_service_test, bad_resolution_groups_are_skipped_and_an_empty_list_refused) {
    // The first group is good; the others have a zero width, no tag and a fractional width.
    auto path = write_file("r.dump", "return { { width = 10, height = 20, tag = \"a\" }, { width = 0, height = 5, tag = \"b\" },"
                                     " { width = 3, height = 4 }, { width = 1.5, height = 4, tag = \"c\" } }");
    EXPECT_TRUE(engine::textures().load_resolution_groups(path));
    EXPECT_EQ(engine::textures().resolution_groups(), (std::vector<engine::resolution_group>{{10, 20, "a"}}));
    EXPECT_EQ(errors().size(), 3u);
    EXPECT_FALSE(engine::textures().load_resolution_groups(write_file("e.dump", "return {}")));
    // A table with named keys but no list elements is refused just like an empty one, and the
    // group loaded before stays.
    EXPECT_FALSE(engine::textures().load_resolution_groups(write_file("k.dump", "return { a = 1 }")));
    EXPECT_EQ(engine::textures().resolution_groups().size(), 1u);
}

// Splitting works on the text alone, so this needs neither the fixture nor a manifest.
TEST(texture_id, splits_name_and_options) {
    auto p = engine::split_texture_id("ui/btn_close:filtered");
    EXPECT_EQ(p.name, "ui/btn_close");
    EXPECT_TRUE(p.filtered);
    EXPECT_TRUE(p.unknown_options.empty());
    p = engine::split_texture_id("ui/btn_close");
    EXPECT_EQ(p.name, "ui/btn_close");
    EXPECT_FALSE(p.filtered);
    // The pieces are "ui/x", "", "filtered" and "big". The empty piece between the two colons
    // counts as an unknown option, and the order of the options does not matter to the flag.
    p = engine::split_texture_id("ui/x::filtered:big");
    EXPECT_EQ(p.name, "ui/x");
    EXPECT_TRUE(p.filtered);
    // The options are string views that do not own their text; here they can rely on a literal,
    // which lives as long as the program.
    EXPECT_EQ(p.unknown_options, (std::vector<std::string_view>{"", "big"}));
}

}  // namespace

namespace {

// The preload list keeps each id once, in order; an id taken off goes, one not there is left
// alone.
TEST_F(texture_service_test, the_preload_list_takes_ids_on_once_and_off_again) {
    auto& t = engine::textures();
    EXPECT_TRUE(t.preload("ui/ico_pbtn_gold"));
    // False tells that the id is unknown, but it goes on the list all the same, as the check below
    // shows.
    EXPECT_FALSE(t.preload("ui/no_such_picture"));
    t.preload("ui/ico_pbtn_gold");
    EXPECT_EQ(t.preloaded(), (std::vector<std::string>{"ui/ico_pbtn_gold", "ui/no_such_picture"}));
    t.unload("ui/ico_pbtn_gold");
    t.unload("ui/never_preloaded");
    EXPECT_EQ(t.preloaded(), std::vector<std::string>{"ui/no_such_picture"});
}

}  // namespace
