// The game's own catalogues, read from game/l10n as they ship.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/l10n/catalogue.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "tests/support/headless.hpp"

namespace {

// Built from a macro holding the source directory, so the tests find the catalogues whatever
// directory they are run from.
const std::filesystem::path game_resources = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

// Nothing is checked on opening: a file that cannot be read is parsed as empty text, and the line
// counts in the tests then fail. The second argument is the name handed to the parser for the
// content.
engine::catalogue read_catalogue(const std::string& folder) {
    std::ifstream in(game_resources / "l10n" / folder / "messages", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return engine::parse_catalogue(content.str(), folder + "/messages");
}

// Indexing a new key starts its count at zero. The size of the map is therefore the number of
// distinct keys, and each value tells how many lines register that key.
std::map<std::string, int> key_counts(const engine::catalogue& c) {
    std::map<std::string, int> out;
    for (const auto& line : c.lines) ++out[line.key];
    return out;
}

// The two totals differ by 13, which the repeats explain exactly: eleven TOP_HUSTLERS_ keys with
// one extra line each, and KEY_BLOCK_TEXT with two. A new key or a new repeat in the English file
// changes these numbers.
TEST(catalogue_files, english_has_658_keys_in_671_registrations) {
    auto en = read_catalogue("en");
    EXPECT_TRUE(en.errors.empty());
    EXPECT_EQ(en.lines.size(), 671u);
    auto counts = key_counts(en);
    EXPECT_EQ(counts.size(), 658u);
    // The repeats: the block-player text three times, the leaderboard texts twice, always with
    // the same text.
    std::map<std::string, std::set<std::string>> texts;
    // A set keeps equal texts once, so a size of 1 below means that all lines of a key agree and
    // it does not matter which of them wins.
    for (const auto& line : en.lines) texts[line.key].insert(line.text);
    int hustlers = 0;
    for (const auto& [key, n] : counts) {
        EXPECT_EQ(texts[key].size(), 1u) << key;
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        if (key.rfind("TOP_HUSTLERS_", 0) == 0) {
            ++hustlers;
            EXPECT_EQ(n, 2) << key;
        } else if (key == "KEY_BLOCK_TEXT") {
            EXPECT_EQ(n, 3);
        } else {
            EXPECT_EQ(n, 1) << key;
        }
    }
    EXPECT_EQ(hustlers, 11);
}

TEST(catalogue_files, key_families) {
    auto counts = key_counts(read_catalogue("en"));
    // Counts distinct keys, not lines: TOP_HUSTLERS_ gives 11 although its keys fill 22 lines. The
    // comparison yields a bool, which adds 0 or 1.
    auto family = [&](const std::string& prefix) {
        int n = 0;
        for (const auto& [key, _] : counts) n += key.rfind(prefix, 0) == 0;
        return n;
    };
    const std::pair<const char*, int> families[] = {
        {"KEY_FB_SHARING_", 59}, {"KEY_TUTORIAL_", 56}, {"KEY_CHASE_", 36}, {"KEY_DEAL_", 22},
        {"KEY_LOAN_SHARK_", 19}, {"KEY_GAME_TIP_", 18},  {"IAPP_", 18},      {"KEY_INBOX_", 17},
        {"KEY_ITEM_", 15},       {"KEY_AVATAR_", 13},    {"KEY_ACCOUNT_SETTINGS_", 12},
        {"KEY_BTN_", 11},        {"KEY_CREW_", 11},      {"KEY_DURATION_", 11}, {"KEY_EQUIPEMENT_", 11},
        {"TOP_HUSTLERS_", 11},   {"KEY_BUY_", 10},
    };
    for (auto [prefix, n] : families) EXPECT_EQ(family(prefix), n) << prefix;
    // Of the 32 keys outside KEY_, IAPP_ has 18 and TOP_HUSTLERS_ has 11. That leaves three, one
    // of them the misspelt KET_STATUS_MAX, so correcting its spelling would break this line too.
    EXPECT_EQ(static_cast<int>(counts.size()) - family("KEY_"), 32);
    // Misspellings belong to the keys.
    for (const char* key : {"KEY_EQUIPEMENT_PERCENT", "KET_STATUS_MAX", "KEY_SERVER_ERROR_MODAL_SERVER_UNAVAILBALE",
                            "KEY_QUEST_FAILED_MODAL_TITILE", "KEY_CHAT_PROMT", "KEY_DEAL_NO_COURIES",
                            "KEY_EQUIPMENT_VIEW_TITLE"})
        EXPECT_EQ(counts.count(key), 1u) << key;
    // None of the default messages, and none of the keys no catalogue has.
    for (const char* key : {"TIME_SPAN_WEEKS", "TIME_SECONDS_AGO", "KEY_LOGIN_BTN_GOOGLE", "KEY_STORATE_DITCH",
                            "UPGRADE_DELIVERY_MANAGE_TEAM", "KEY_ERROR_SOCIAL_USER_HAS_CHANGED"})
        EXPECT_EQ(counts.count(key), 0u) << key;
}

TEST(catalogue_files, overlay_default_and_german) {
    auto en = key_counts(read_catalogue("en"));
    auto zr = read_catalogue("en_zr");
    EXPECT_TRUE(zr.errors.empty());
    EXPECT_EQ(zr.lines.size(), 66u);
    // As many keys as lines: the overlay repeats none.
    EXPECT_EQ(key_counts(zr).size(), 66u);
    // Every overlay key must exist in English, so the theme can replace a text but cannot bring in
    // a key that is missing without it.
    for (const auto& line : zr.lines) EXPECT_EQ(en.count(line.key), 1u) << line.key;
    auto defaults = read_catalogue("default");
    EXPECT_EQ(defaults.lines.size(), 11u);
    EXPECT_TRUE(read_catalogue("de").lines.empty());
}

class game_catalogues : public velmora_test::headless {
protected:
    // Fills the shared registry that engine::messages() returns, so each test calls it before its
    // first lookup. Errors are checked twice, by the report's count and by the log.
    void register_all(std::string_view theme) {
        auto report = l10n::register_catalogues(game_resources, theme);
        EXPECT_EQ(report.errors, 0u);
        EXPECT_TRUE(log_texts(engine::log_level::error).empty());
    }
};

TEST_F(game_catalogues, lookups_with_arguments) {
    register_all("zr");
    auto& m = engine::messages();
    util::table bust{{"name", "Brick"}, {"gender", "female"}};
    // No gender is given here, and the text then says "him"; the table above with "female" gets
    // "her".
    util::table bust_unknown{{"name", "Jay"}};
    struct lookup_case {
        std::string got, expected;
    };
    // All lookups run while this array is built, before the first comparison. The time spans keep
    // the two largest units: 3725 is 3600 + 2 * 60 + 5, so "1 h 2 m", and 90061 is 86400 + 3600 +
    // 61, so "1 d 1 h". A key that is not registered serves as its own text: "{0,time_span}" is
    // formatted as a pattern, and KEY_NO_SUCH_KEY comes back as it is. Words such as "fill" and
    // "contextual" choose between variants of one text.
    const lookup_case cases[] = {
        {m.lookup("KEY_BTN_OK"), "OK"},
        {m.lookup("KEY_TRADE_OFFER_HEADER"), "Offer "},
        {m.lookup("KEY_CAPACITY_EXCEED"), "You don't have enough space in your backpack"},
        {m.lookup("KEY_DEAL_ALERT_HINT"),
         "Boss,\nYou won't be able to store that much! We might have to [c v='#FF0000']Rent Space[/c] or "
         "[c v='#FFD013']Ditch[/c] some items from the shipment!"},
        {m.lookup("KEY_ACTIVITY_REPORT_SUBTITLE", "2 h 5 m"), "You've been away 2 h 5 m"},
        {m.lookup("KEY_ITEMS_DELIVERED_NOTIFICATION", 5, "Crates"), "5 Crates delivered, boss!"},
        {m.lookup("KEY_MONEY_DELIVERED_NOTIFICATION", "1,250"), "$1,250 delivered, boss!"},
        {m.lookup("KEY_FILL_VAULT", 25), "Fill Vault 25%"},
        {m.lookup("KEY_BUST_CHANCE_HINT", 100), "Bust Chance: 100%"},
        {m.lookup("KEY_DEAL_EDITOR_BUST_CHANCE", "Safe!", 10), "Safe! Bust Chance: 10%"},
        {m.lookup("KEY_BUY_MISSING_TEXT_1", "contextual"), "Buy the missing "},
        {m.lookup("KEY_BUY_MISSING_TEXT_1", "fill"), "You need "},
        {m.lookup("KEY_BUY_MISSING_TEXT_2", 250, "fill"), "250 more."},
        {m.lookup("KEY_BUY_MISSING_TEXT_2", 250, "contextual"), "250?"},
        {m.lookup("KEY_CARD_STORAGE", 0, 40), "Storage [style id='small_hl_red']0[/style]/40"},
        {m.lookup("KEY_CARD_STORAGE", 3, 40), "Storage [style id='small_hl']3[/style]/40"},
        {m.lookup("KEY_EQUIPEMENT_DIFF_PERCENT", 15), "+15%"},
        {m.lookup("KEY_EQUIPEMENT_DIFF_LEVEL", 0), "+0"},
        {m.lookup("KEY_EQUIPEMENT_DIFF_LEVEL", -2), "-2"},
        {m.lookup("KEY_ITEM_DELIVERY_TIME_FORMAT", 3725), "1 h 2 m"},
        {m.lookup("KEY_LOAN_SHARK_LOAN_CONFIRM_PAYMENT_HINT", 1250), "1250 in 7 Days"},
        {m.lookup("KEY_ORDER_EDITOR_HINT", 10, 2, 3, 5),
         "Fixed Order 10 - (Stock 2 + Delivered 3) = Buying Amount 5"},
        {m.lookup("KEY_CRITICAL_SERVER_ERROR", "db down"), "Critical server error has occurred:\ndb down"},
        {m.lookup("BILLING_ITEM_PURCHASE_FAILED", "gold.pack.1", "network down"),
         "Purchase has failed: network down. Please, try again later"},
        {m.lookup("KEY_FB_SHARING_BUST_DESCRIPTION", bust), "Lucky Day! Brick can lose cops in the crowd. Help her!"},
        {m.lookup("KEY_FB_SHARING_BUST_DESCRIPTION", bust_unknown),
         "Lucky Day! Jay can lose cops in the crowd. Help him!"},
        {m.lookup("KEY_GAME_TIP_18").empty() ? "" : "tip", "tip"},
        {m.lookup("{0,time_span}", 90061), "1 d 1 h"},
        {m.lookup("KEY_NO_SUCH_KEY"), "KEY_NO_SUCH_KEY"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    // A missing key would come back as its own name, which is not empty and would pass the "tip"
    // row above. This line shows that the key really has a text.
    EXPECT_NE(m.lookup("KEY_GAME_TIP_18"), "KEY_GAME_TIP_18");
}

TEST_F(game_catalogues, themed_texts_win_over_english) {
    register_all("zr");
    auto& m = engine::messages();
    EXPECT_EQ(m.lookup("KEY_FB_SHARING_APP_NAME"), "Velmora: Mint Rivals");
    EXPECT_EQ(m.lookup("KEY_LOCATION_ERROR_DENIED"),
              "Enable Location Services in your device settings (Settings / Privacy / Location Services / Velmora) "
              "to find best deals in your area. Until then you will reside in a random location. Contact Velmora "
              "Agents for assistance if required.");
    EXPECT_EQ(m.lookup("KEY_LOCATION_ERROR_TIMEOUT"),
              "Unable to detect your location: moving you to a random spot for the time being. Enable Location "
              "Services in device settings (Settings / Privacy / Location Services / Velmora) or contact Velmora "
              "Agents for assistance.");
    // Every overlay text is what the registry now holds; every other key keeps its English text.
    auto zr = read_catalogue("en_zr");
    auto en = read_catalogue("en");
    std::map<std::string, std::string> themed;
    // Maps each overlay key to its raw text, so that the loop below can tell a themed key from one
    // that stays English.
    for (const auto& line : zr.lines) themed[line.key] = line.text;
    for (const auto& line : en.lines) {
        auto it = themed.find(line.key);
        // Raw texts are compared, before any placeholder is filled in. The dereference relies on
        // the key being registered, which holds because register_all has loaded every English
        // line. Walking the English keys reaches the overlay's as well, as those are a subset.
        EXPECT_EQ(*m.registered_text(line.key), it == themed.end() ? line.text : it->second) << line.key;
    }
}

TEST_F(game_catalogues, without_a_theme_the_english_texts_stay) {
    register_all("");
    auto& m = engine::messages();
    EXPECT_EQ(m.lookup("KEY_FB_SHARING_APP_NAME"), "Velmora: Grey Ledger");
    // Only the themed text spells out the path through the device settings, so its absence shows
    // that the English one is in use.
    EXPECT_EQ(m.lookup("KEY_LOCATION_ERROR_DENIED").find("(Settings /"), std::string::npos);
    // English differs from the overlay in exactly eight texts.
    auto zr = read_catalogue("en_zr");
    int differ = 0;
    // Each comparison adds 0 or 1. With 66 overlay lines and 8 that differ, the other 58 repeat
    // the English text word for word.
    for (const auto& line : zr.lines) differ += *m.registered_text(line.key) != line.text;
    EXPECT_EQ(differ, 8);
}

TEST_F(game_catalogues, every_text_formats_without_errors) {
    register_all("zr");
    auto& m = engine::messages();
    // Four integers are passed whatever the text asks for, and the result is dropped, because a
    // formatting failure shows in the error log checked next. For a key the overlay replaces, the
    // themed text is the one formatted.
    for (const auto& line : read_catalogue("en").lines) m.lookup(line.key, 1, 2, 3, 4);
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
}

}  // namespace
