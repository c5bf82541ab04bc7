/*
 * Checks how a build record is loaded and read back, first with the record in the game's source
 * directory, then with files and inline text that are deliberately defective. The tests load
 * through load_bundle or set_bundle, read the result through bundle() and compare the messages in
 * the error log. A failed or incomplete load returns false but still leaves a record, whose
 * missing or mistyped fields are empty. Reading with no load at all throws instead.
 */
#include "game/bundle/bundle.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"
#include "engine/core/table_dump.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::log_level;

// Built from a path fixed at compile time, so the tests find the record whatever directory they
// are started from.
const std::filesystem::path game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

class bundle_test : public velmora_test::headless {
protected:
    std::vector<std::string> errors() const { return log_texts(log_level::error); }
};

TEST_F(bundle_test, this_build_record_is_complete) {
    ASSERT_TRUE(load_bundle(game_dir / bundle_file));
    EXPECT_TRUE(errors().empty());
    const auto& b = bundle();
    EXPECT_EQ(b.id, "com.korvath.vq_kpt");
    EXPECT_EQ(b.theme, "zr");
    EXPECT_FALSE(b.client_features.map_scroll_lock);
    EXPECT_FALSE(b.client_features.map_dealer_focus_on_deal);
    EXPECT_FALSE(b.client_features.map_disable_hd_tiles);
    EXPECT_TRUE(b.offers.available);
    EXPECT_EQ(b.resources.wallpapers.login, "ui/login/ill_login:filtered");
    // Ids count from 1: eight entries serve ids 1 to 8, which the loop below walks.
    for (auto* list : {&b.resources.commodity_icons, &b.resources.commodity_small_icons, &b.resources.commodity_images})
        EXPECT_EQ(list->size(), 8u);
    for (int id = 1; id <= 8; ++id) {
        auto n = std::to_string(id);
        EXPECT_EQ(*commodity_picture(b.resources.commodity_icons, id),
                  "ui/icons/commodities/commodity_icons/ico_map_co_" + n + ":filtered");
        EXPECT_EQ(*commodity_picture(b.resources.commodity_small_icons, id),
                  "ui/icons/commodities/commodity_icons/ico_mini_co_" + n + ":filtered");
        EXPECT_EQ(*commodity_picture(b.resources.commodity_images, id),
                  "ui/icons/commodities/commodity_large_illustrations/ill_trade_co_" + n + ":filtered");
    }
    // Configuration values: present, whatever this build's placeholder says.
    EXPECT_FALSE(b.tapjoy.gold_currency_id.empty());
    // The path must follow the record's own theme: with "zr" it has to end in "/fb_zr".
    EXPECT_TRUE(b.resources.social.ends_with("/fb_" + b.theme));
    EXPECT_FALSE(b.configuration.support_mailbox.empty());
    EXPECT_FALSE(b.configuration.developer_recipients.empty());
    EXPECT_FALSE(b.configuration.fan_page_link.empty());
    EXPECT_FALSE(b.configuration.post_link.empty());
    EXPECT_FALSE(b.configuration.web_site.empty());
    EXPECT_FALSE(b.configuration.google_play_link.empty());
    EXPECT_FALSE(b.configuration.app_store_link.empty());
}

TEST_F(bundle_test, a_commodity_id_outside_the_list_finds_no_picture) {
    ASSERT_TRUE(load_bundle(game_dir / bundle_file));
    // 0 and -1 lie below the first id, 9 is the first one past the eight entries. Each gives a
    // null pointer, not an exception.
    for (std::int64_t id : {0, -1, 9, 1000}) EXPECT_EQ(commodity_picture(bundle().resources.commodity_icons, id), nullptr);
}

TEST_F(bundle_test, reading_before_loading_is_a_programmer_error) {
    EXPECT_FALSE(bundle_loaded());
    EXPECT_THROW(bundle(), util::assertion_error);
}

TEST_F(bundle_test, an_unreadable_file_still_gives_a_record) {
    auto broken = data_dir() / "broken.dump";
    // Breaks off before the value, so the file opens but does not parse. The temporary stream
    // closes at the end of the statement, which puts the text on disk before load_bundle reads it.
    std::ofstream(broken) << "return { id = ";
    for (const auto& path : {data_dir() / "missing.dump", broken}) {
        EXPECT_FALSE(load_bundle(path));
        // Stops here on failure, because bundle() throws when there is no record.
        ASSERT_TRUE(bundle_loaded());
        EXPECT_EQ(bundle().id, "");
        EXPECT_TRUE(bundle().resources.commodity_icons.empty());
    }
    auto e = errors();
    // One error per path, in loop order: the missing file, then the broken one.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NE(e[0].find("cannot be read"), std::string::npos);
    EXPECT_NE(e[1].find("is malformed"), std::string::npos);
}

TEST_F(bundle_test, missing_and_mistyped_fields_are_logged_and_left_empty) {
    auto file = engine::read_table_dump(R"(return {
        id = "x", theme = 7,
        client_features = { map_scroll_lock = true, map_dealer_focus_on_deal = false },
        tapjoy = { gold_currency_id = "g" },
        resources = { commodity_icons = { "a", "b" }, commodity_small_icons = { "a", 2, "c", "d", "e", "f", "g", "h" },
                      commodity_images = {}, wallpapers = { login = "w" }, social = "s" },
        offers = { available = true },
        configuration = { support_mailbox = "m", developer_recipients = { "d" }, fan_page_link = "f",
                          post_link = "p", web_site = "w", google_play_link = "g", app_store_link = "a" },
    })");
    ASSERT_TRUE(file.ok()) << file.error;
    // The defects make the result false, yet the sound fields are still stored.
    EXPECT_FALSE(set_bundle(file.value, "test"));
    const auto& b = bundle();
    EXPECT_EQ(b.id, "x");
    EXPECT_EQ(b.theme, "");
    EXPECT_TRUE(b.client_features.map_scroll_lock);
    EXPECT_FALSE(b.client_features.map_disable_hd_tiles);
    // A list of the wrong length is kept as it is, neither cleared nor padded. In the next list
    // only the mistyped entry turns empty, so the later ones keep their ids.
    EXPECT_EQ(b.resources.commodity_icons, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b.resources.commodity_small_icons[1], "");
    EXPECT_EQ(b.resources.social, "s");
    // Compares the whole list, so an extra message fails too. Messages count entries from 1: entry
    // 2 is index 1 above.
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "build record 'test': field 'theme' is integer, expected text",
                            "build record 'test': field 'client_features.map_disable_hd_tiles' is missing, expected boolean",
                            "build record 'test': field 'resources.commodity_icons' has 2 entries, expected 8",
                            "build record 'test': entry 2 of 'resources.commodity_small_icons' is not a text",
                            "build record 'test': field 'resources.commodity_images' has 0 entries, expected 8",
                        }));
}

}  // namespace
