/*
 * Checks how catalogue folders are loaded into a message registry: default first, then en, then
 * the overlay of the theme, with a later text replacing an earlier one for the same key. The
 * fixture writes three small catalogues into a temporary directory, and tests rewrite or remove
 * them before they register. Some tests use the shared registry and others local ones, so that two
 * results can be compared side by side. A few load the game's own default and German folders
 * instead.
 */
#include "game/scripts/l10n/registration.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/core/log.hpp"
#include "game/scripts/l10n/config.hpp"
#include "tests/support/headless.hpp"

namespace {

const std::filesystem::path game_resources = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

// Five messages; the line starting with # is not counted. The elapsed-time texts are left out, so
// a rule that needs them would find only key names here.
const char* const default_messages = R"(# fixture
TIME_SPAN_WEEKS "{0} w {1} d"
TIME_SPAN_DAYS "{0} d {1} h"
TIME_SPAN_HOURS "{0} h {1} m"
TIME_SPAN_MINUTES "{0} m {1} s"
TIME_SPAN_SECONDS "{0} s"
)";

// Six lines but five keys, as KEY_BLOCK_TEXT is there twice, which shows that repeats count as
// registrations. The doubled apostrophe is how the message format writes a single one.
const char* const english_messages = R"(KEY_BTN_OK "OK"
KEY_TUTORIAL_BUST_01 "They got {0}!"
KEY_TUTORIAL_BUST_04 "Drugs cost you."
KEY_BLOCK_TEXT "You''re going to block {0}."
KEY_ITEM_DELIVERY_TIME_FORMAT "{0,time_span}"
KEY_BLOCK_TEXT "You''re going to block {0}."
)";

const char* const overlay_messages = R"(KEY_TUTORIAL_BUST_01 "The DEA got {0}!"
KEY_TUTORIAL_BUST_04 "Sweets cost you."
)";

class registration_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        write("default", default_messages);
        write("en", english_messages);
        write("en_zr", overlay_messages);
    }
    // Replaces the whole file when it exists, so a test can call it again to swap a catalogue that
    // SetUp wrote.
    void write(const std::string& folder, const std::string& content) {
        auto dir = res.path() / "l10n" / folder;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "messages", std::ios::binary) << content;
    }
    // A key registered several times appears more than once in the walk, but each visit stores the
    // text now in force, so the map holds one winning text per key.
    static std::map<std::string, std::string> texts(const engine::message_registry& registry) {
        std::map<std::string, std::string> out;
        for (const auto& r : registry.registrations()) out[r.key] = *registry.registered_text(r.key);
        return out;
    }
    std::vector<std::string> errors() const { return log_texts(engine::log_level::error); }

    velmora_test::temp_dir res;
};

TEST_F(registration_test, default_then_english_then_the_themed_overlay) {
    auto& registry = engine::messages();
    EXPECT_EQ(registry.size(), 0u);  // nothing registers before the routine runs
    auto report = l10n::register_catalogues(res.path(), "zr");
    EXPECT_EQ(report.folders, (std::vector<std::string>{"default", "en", "en_zr"}));
    // Every line counts, including the repeat and the two the overlay replaces.
    EXPECT_EQ(report.registered, 5u + 6u + 2u);
    EXPECT_EQ(report.errors, 0u);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(registry.lookup("KEY_TUTORIAL_BUST_01", "Lily"), "The DEA got Lily!");
    EXPECT_EQ(registry.lookup("KEY_TUTORIAL_BUST_04"), "Sweets cost you.");
    EXPECT_EQ(registry.lookup("KEY_BTN_OK"), "OK");
    EXPECT_EQ(registry.lookup("KEY_BLOCK_TEXT", "Rod"), "You're going to block Rod.");
    // The rules came with the default folder.
    EXPECT_EQ(registry.lookup("KEY_ITEM_DELIVERY_TIME_FORMAT", 90061), "1 d 1 h");
    EXPECT_EQ(registry.map_font("Curse Casual.ttf", 12), (engine::font_choice{"Curse Casual.ttf", 12}));
    // Replaced registrations stay in the list, in the order they were made. This is why the first
    // comes from default and the last from the overlay, whose second line is its last, counted
    // from 1.
    ASSERT_EQ(registry.registrations().size(), 13u);
    EXPECT_EQ(registry.registrations().front().origin.file, "l10n/default/messages");
    EXPECT_EQ(registry.registrations().back().origin.file, "l10n/en_zr/messages");
    EXPECT_EQ(registry.registrations().back().origin.line, 2);
}

TEST_F(registration_test, the_overlay_changes_exactly_its_own_keys) {
    engine::message_registry plain, themed_registry;
    l10n::register_catalogues(res.path(), "", plain);
    l10n::register_catalogues(res.path(), "zr", themed_registry);
    auto english = texts(plain);
    auto themed = texts(themed_registry);
    // Stops here if the overlay added or lost a key; the lookup with at() below would throw for a
    // key that English lacks.
    ASSERT_EQ(english.size(), themed.size());
    std::vector<std::string> changed;
    for (const auto& [key, text] : themed)
        if (english.at(key) != text) changed.push_back(key);
    // The keys come out sorted because they are gathered from a std::map.
    EXPECT_EQ(changed, (std::vector<std::string>{"KEY_TUTORIAL_BUST_01", "KEY_TUTORIAL_BUST_04"}));
}

TEST_F(registration_test, themes_without_a_folder) {
    // The number is how many errors the theme logs. An empty theme, or a well-formed one without a
    // folder, is passed over in silence, while a name with a path in it or with capitals logs one
    // error. In all five cases only default and en are loaded.
    const std::pair<const char*, std::size_t> cases[] = {{"", 0}, {"xx", 0}, {"../en_zr", 1}, {"ZR", 1}, {"z/r", 1}};
    for (auto [theme, logged] : cases) {
        engine::logs().clear_entries();
        engine::message_registry registry;
        auto report = l10n::register_catalogues(res.path(), theme, registry);
        EXPECT_EQ(report.folders, (std::vector<std::string>{"default", "en"})) << theme;
        EXPECT_EQ(errors().size(), logged) << theme;
        EXPECT_EQ(registry.lookup("KEY_TUTORIAL_BUST_04"), "Drugs cost you.") << theme;
    }
    EXPECT_EQ(l10n::themed_folder("zr"), "en_zr");
    EXPECT_EQ(l10n::themed_folder(""), std::nullopt);
}

TEST_F(registration_test, a_bad_or_missing_catalogue_does_not_stop_the_others) {
    write("en", "KEY_BTN_OK \"OK\"\nKEY_BROKEN OK\nKEY_BAD \"Lvl {0\"\nKEY_BTN_CANCEL \"Cancel\"\n");
    std::filesystem::remove_all(res.path() / "l10n" / "default");
    auto report = l10n::register_catalogues(res.path(), "zr");
    EXPECT_EQ(report.folders, (std::vector<std::string>{"en", "en_zr"}));
    EXPECT_EQ(report.errors, 3u);
    auto logged = errors();
    ASSERT_EQ(logged.size(), 3u);
    // The errors come in loading order: the missing default folder, then the two lines of en.
    EXPECT_EQ(logged[0], "l10n/default/messages: cannot read the catalogue file");
    EXPECT_EQ(logged[1].rfind("l10n/en/messages:2: ", 0), 0u) << logged[1];
    EXPECT_EQ(logged[2].rfind("l10n/en/messages:3: KEY_BAD: ", 0), 0u) << logged[2];
    auto& registry = engine::messages();
    EXPECT_EQ(registry.lookup("KEY_BTN_CANCEL"), "Cancel");
    // The faulty pattern is registered all the same and shown raw; had it been dropped, the lookup
    // would return "KEY_BAD".
    EXPECT_EQ(registry.lookup("KEY_BAD"), "Lvl {0");
    EXPECT_EQ(registry.lookup("KEY_TUTORIAL_BUST_04"), "Sweets cost you.");
    // Without the default texts the time span shows the key names the rules ask for.
    EXPECT_EQ(registry.lookup("{0,time_span}", 61), "TIME_SPAN_MINUTES");
}

TEST_F(registration_test, the_german_catalogue_changes_nothing_before_or_after_english) {
    auto& registry = engine::messages();
    l10n::register_catalogues(res.path(), "zr");
    // A snapshot of the winning texts, used twice: after German is added on top, and for a
    // registry where German came first.
    auto before = texts(registry);
    auto result = l10n::register_folder(game_resources, "de", registry);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.registered, 0u);
    EXPECT_EQ(result.errors, 0u);
    EXPECT_EQ(texts(registry), before);
    EXPECT_FALSE(registry.contains("KEY_STORE_VIEW_TITLE"));
    // A key without a text comes back as its own name, so this shows that German supplied none.
    EXPECT_EQ(registry.lookup("TIME_DURATION_DAYS"), "TIME_DURATION_DAYS");

    engine::message_registry german_first;
    EXPECT_EQ(l10n::register_folder(game_resources, "de", german_first).registered, 0u);
    l10n::register_catalogues(res.path(), "zr", german_first);
    EXPECT_EQ(texts(german_first), before);
}

TEST_F(registration_test, the_default_and_german_data_files_are_clean) {
    auto& registry = engine::messages();
    auto defaults = l10n::register_folder(game_resources, "default", registry);
    EXPECT_EQ(defaults.registered, 11u);
    EXPECT_EQ(defaults.errors, 0u);
    const std::pair<const char*, const char*> expected[] = {
        {"TIME_SPAN_WEEKS", "{0} w {1} d"},  {"TIME_SPAN_DAYS", "{0} d {1} h"},
        {"TIME_SPAN_HOURS", "{0} h {1} m"},  {"TIME_SPAN_MINUTES", "{0} m {1} s"},
        {"TIME_SPAN_SECONDS", "{0} s"},      {"TIME_MORE_THAN_WEEK_AGO", "more than a week ago"},
        {"TIME_A_WEEK_AGO", "a week ago"},   {"TIME_DAYS_AGO", "{0}d ago"},
        {"TIME_HOURS_AGO", "{0}h ago"},      {"TIME_MINUTES_AGO", "{0}m ago"},
        {"TIME_SECONDS_AGO", "{0}s ago"}};
    // Equal sizes, plus every expected key found below, mean that the folder holds these keys and
    // no others.
    ASSERT_EQ(registry.size(), std::size(expected));
    for (auto [key, text] : expected) {
        ASSERT_TRUE(registry.contains(key)) << key;
        EXPECT_EQ(*registry.registered_text(key), text) << key;
    }
    EXPECT_EQ(l10n::register_folder(game_resources, "de", registry).errors, 0u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(registration_test, a_catalogue_with_no_messages_is_an_error) {
    // One file of zero bytes, and one with only a comment and a blank line: neither yields a
    // message.
    const char* contents[] = {"", "# only the header survived\n\n"};
    for (const char* content : contents) {
        write("en", content);
        // The error list is compared as a whole, so the entry from the previous content must not
        // remain.
        engine::logs().clear_entries();
        engine::message_registry registry;
        auto report = l10n::register_catalogues(res.path(), "zr", registry);
        EXPECT_EQ(report.errors, 1u) << content;
        EXPECT_EQ(errors(), std::vector<std::string>{"l10n/en/messages: the catalogue holds no messages (empty or cut "
                                                     "short)"})
            << content;
        EXPECT_EQ(registry.lookup("KEY_TUTORIAL_BUST_04"), "Sweets cost you.");  // the others still register
    }
}

}  // namespace
