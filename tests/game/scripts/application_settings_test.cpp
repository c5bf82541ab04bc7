/*
 * Checks the persistent settings: a tree of values reached by dotted keys, changed in memory,
 * written to a file by flush and read back when the store is built again. The store is built at
 * the first settings() call after a reset, so a test that prepares a file writes it before that
 * call. File contents that do not parse or hold a wrong kind lead to a clean start, and the
 * Facebook token is kept in the credential store instead of the settings file.
 */
#include "game/scripts/application_settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/core/build_info.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/table_dump.hpp"
#include "engine/credentials/credential_store.hpp"
#include "game/scripts/lib/records.hpp"
#include "tests/support/headless.hpp"

namespace {

using velmora2::settings;
using util::value;

// Gives a test a fresh store. The records belong to the process, so without the resets values set
// in one test would still be there in the next.
class settings_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        velmora2::reset_process_records();
        // Has to be set before the first settings() call, because a clean start takes its
        // "version" from here.
        engine::build().build_number = 2400;
    }
    void TearDown() override {
        // Goes in the reverse order of SetUp: the records are dropped before the headless base is
        // taken down.
        velmora2::reset_process_records();
        headless::TearDown();
    }
    // The process ends and starts again: the store is built from the file afresh.
    static void restart() { velmora2::reset_process_records(); }
    // Parses the file itself and bypasses the store in memory, so it shows what was flushed. A
    // file that does not load gives nil.
    static value file_tree() {
        auto r = engine::load_table_dump_file(velmora2::settings_path);
        return r.ok() ? r.value : value{};
    }
    // The raw text lets a test search for a secret wherever it might stand, not just under its
    // usual key. A file that cannot be read gives "".
    static std::string file_text() { return engine::files().read(velmora2::settings_path).value_or(""); }
};

TEST_F(settings_test, a_clean_start_holds_the_running_build_and_writes_nothing_until_the_first_flush) {
    EXPECT_EQ(settings().get("version"), value(2400));
    EXPECT_TRUE(settings().clean_start());
    EXPECT_FALSE(engine::files().exists(velmora2::settings_path));
    settings().set("sound_fx_enabled", false);
    settings().flush();
    // Compares the whole tree, so the flush may write nothing beyond the version and the one
    // changed key. The false must be stored as a value and not be taken for a missing one.
    EXPECT_EQ(file_tree(), value(util::table{{"version", 2400}, {"sound_fx_enabled", false}}));
}

TEST_F(settings_test, get_walks_without_creating_and_plain_reads_create_records) {
    EXPECT_TRUE(settings().get("social.FACEBOOK").is_nil());
    settings().flush();
    EXPECT_TRUE(file_tree().get("social").is_nil()) << "get creates no record";

    EXPECT_EQ(settings().field("social"), value::make_table());
    settings().flush();
    EXPECT_EQ(file_tree().get("social"), value::make_table()) << "a plain read creates an empty record";

    // `tutorial` does not exist yet; set creates the records on the way to its key.
    settings().set("tutorial.selected_tutorial_name", "crew");
    EXPECT_EQ(settings().get("tutorial.selected_tutorial_name"), value("crew"));
    EXPECT_EQ(settings().get("tutorial..selected_tutorial_name."), value("crew")) << "empty parts are skipped";
    // `at` gives a handle on the record at a path, and a value set through it is found under the
    // full dotted key. The stored 3.0 then wins over the default 2.0.
    settings().at("dev.game").set("tile_scale", 3.0);
    EXPECT_EQ(settings().get("dev.game.tile_scale", 2.0), value(3.0));
}

// Each case: what was stored, the key read, its default and the answer.
struct get_case {
    const char* name;
    value stored;
    const char* key;
    value fallback;
    value expected;
};
// googletest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const get_case& c, std::ostream* os) { *os << c.name; }

class settings_get : public settings_test, public ::testing::WithParamInterface<get_case> {};

TEST_P(settings_get, answers_the_stored_value_or_the_default) {
    const auto& c = GetParam();
    // In "absent_gives_default" this stores nil, which is the same as having no key.
    settings().set("rated", c.stored);
    EXPECT_EQ(settings().get(c.key, c.fallback), c.expected);
    EXPECT_EQ(settings().get("rated"), c.stored) << "the default is never stored";
}

// A key that goes on below something that is not a record counts as absent: with `rated` = 3,
// "rated.x.y" gives the default "d". A stored false is a value, so the default true must not
// replace it.
INSTANTIATE_TEST_SUITE_P(cases, settings_get,
                         ::testing::Values(get_case{"stored_false_stays_false", false, "rated", true, false},
                                           get_case{"absent_gives_default", value{}, "rated", true, true},
                                           get_case{"through_a_boolean", false, "rated.x", 7, 7},
                                           get_case{"through_a_number", 3, "rated.x.y", "d", "d"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(settings_test, a_set_through_a_value_that_is_not_a_record_is_logged_and_changes_nothing) {
    settings().set("rated", true);
    // Nothing can be stored below a boolean. The alternative, replacing `rated` with a record,
    // would lose its value.
    settings().set("rated.x", 1);
    EXPECT_EQ(settings().get("rated"), value(true));
    // Stops the test here if the log is empty, since the next line reads its first entry.
    ASSERT_EQ(log_texts(engine::log_level::error).size(), 1u);
    EXPECT_NE(log_texts(engine::log_level::error)[0].find("\"rated\" holds a boolean"), std::string::npos);
    EXPECT_FALSE(settings().at("rated.y").valid());
    // Setting through the invalid handle must be harmless and leave `rated` as it was.
    settings().at("rated.y").set("z", 1);
    EXPECT_EQ(settings().get("rated"), value(true));
}

TEST_F(settings_test, storing_nil_removes_the_key) {
    settings().set("social.FACEBOOK", util::table{{"id", "1"}});
    settings().set("social.FACEBOOK", value{});
    settings().flush();
    // Just the FACEBOOK key goes; the record that held it stays, now empty.
    EXPECT_EQ(file_tree().get("social"), value::make_table());
}

TEST_F(settings_test, kinds_survive_a_restart_and_unflushed_changes_do_not) {
    // Differs from the running build 2400, so reading 2246 after the restart shows that it came
    // from the file.
    settings().set("version", 2246);
    settings().set("sound_fx_enabled", false);
    settings().set("last_app_suspend", 1700000123.5);
    settings().set("dev.game.tile_scale", 2.0);
    // The quotes and the line break have to be escaped in the file to come back unchanged.
    settings().set("tutorial.selected_tutorial_name", "crew \"quoted\" \n");
    settings().flush();
    settings().set("rated", true);  // never flushed
    auto before = settings().tree();
    restart();
    EXPECT_FALSE(settings().clean_start());
    EXPECT_EQ(settings().get("version"), value(2246));
    // 2.0 has no fraction, so a dump that wrote it as 2 would bring it back as an integer.
    EXPECT_TRUE(settings().get("dev.game.tile_scale").is_real());
    EXPECT_TRUE(settings().get("rated").is_nil());
    auto after = settings().tree();
    // `rated` is the one change that was not flushed. Once it is added the trees must be equal,
    // which checks the other keys and their kinds in one go.
    after.as_table().set("rated", true);
    EXPECT_EQ(after, before);
}

// A file that cannot be read back is moved aside, logged, and the start is clean.
class settings_garbled : public settings_test, public ::testing::WithParamInterface<const char*> {};

TEST_P(settings_garbled, files_are_moved_aside_and_the_start_is_clean) {
    ASSERT_TRUE(engine::files().write(velmora2::settings_path, GetParam()));
    EXPECT_EQ(settings().get("version"), value(2400));
    EXPECT_TRUE(settings().clean_start());
    EXPECT_FALSE(engine::files().exists(velmora2::settings_path));
    // The moved file keeps its exact bytes, so its contents can still be looked at afterwards.
    EXPECT_EQ(engine::files().read(velmora2::settings_bad_path), std::string(GetParam()));
    ASSERT_EQ(log_texts(engine::log_level::error).size(), 1u);
    EXPECT_NE(log_texts(engine::log_level::error)[0].find("settings.sv.bad"), std::string::npos);
}

// A table that breaks off, a statement that returns no table, a returned number, and bytes that
// are no program text.
INSTANTIATE_TEST_SUITE_P(cases, settings_garbled,
                         ::testing::Values("return { [\"version\"] = ", "os.execute('rm -rf /')", "return 5",
                                           "\x01\x02garbage"));

// A known key of another kind than the game takes would make the game read its default for good
// (or refuse to store below it): such a file is garbled too. Each case: the file, the key named.
struct wrong_kind_case {
    const char* name;
    const char* text;
    // A part of the expected error text, mostly the dotted key, so the log has to name the entry
    // that was refused.
    const char* said;
};
void PrintTo(const wrong_kind_case& c, std::ostream* os) { *os << c.name; }

class settings_wrong_kind : public settings_test, public ::testing::WithParamInterface<wrong_kind_case> {};

TEST_P(settings_wrong_kind, is_garbled_the_start_is_clean_and_the_identity_can_be_stored) {
    const auto& c = GetParam();
    ASSERT_TRUE(engine::files().write(velmora2::settings_path, c.text));
    EXPECT_TRUE(settings().clean_start());
    EXPECT_EQ(settings().get("version"), value(2400));
    EXPECT_EQ(engine::files().read(velmora2::settings_bad_path), std::string(c.text));
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
    // This is what the clean start makes possible: had `social = 5` been kept, a set below it
    // would be refused and the identity lost.
    settings().set("social.FACEBOOK", util::table{{"id", "42"}, {"token", "T"}, {"network", "FACEBOOK"}});
    settings().flush();
    EXPECT_EQ(file_tree().get("social").get("FACEBOOK").get("id"), value("42"));
    // One set is split in two places: the id goes to the file and the token to the credential
    // store.
    EXPECT_EQ(engine::credentials().read(velmora2::facebook_token_credential), "T");
}

// The kind depends on the key: an id must be text, so 42 is refused where "42" is taken, and a
// version must be whole, so 795.5 is refused. A missing key is no error; several of these files
// have no version.
INSTANTIATE_TEST_SUITE_P(
    cases, settings_wrong_kind,
    ::testing::Values(
        wrong_kind_case{"social_a_number", "return { version = 2400, social = 5 }", "\"social\" is not a record"},
        wrong_kind_case{"identity_a_text", "return { social = { FACEBOOK = \"me\" } }", "\"social.FACEBOOK\""},
        wrong_kind_case{"identity_id_a_number", "return { social = { FACEBOOK = { id = 42 } } }",
                        "\"social.FACEBOOK.id\""},
        wrong_kind_case{"sound_a_text", "return { sound_fx_enabled = \"yes\" }", "\"sound_fx_enabled\""},
        wrong_kind_case{"version_a_real", "return { version = 795.5 }", "not a whole number"},
        wrong_kind_case{"suspend_a_record", "return { last_app_suspend = {} }", "\"last_app_suspend\""},
        wrong_kind_case{"scale_below_a_boolean", "return { dev = { game = true } }", "\"dev.game\""},
        wrong_kind_case{"tutorial_a_number", "return { tutorial = { selected_tutorial_name = 3 } }",
                        "\"tutorial.selected_tutorial_name\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored token goes only when the game takes the identity away, never because a file
// (a garbled one's clean start, or one from before) has no identity record.
TEST_F(settings_test, a_missing_identity_record_never_removes_the_stored_token) {
    // Stored directly, so the token is there while none of the files below has an identity for it.
    ASSERT_TRUE(engine::credentials().write(velmora2::facebook_token_credential, "SECRET-TOKEN"));
    for (const char* text : {"return { version = 2400 }", "return { social = 5 }", "garbage"}) {
        SCOPED_TRACE(text);
        // Drops the store of the previous round first, so that the settings() call below reads the
        // new text.
        restart();
        ASSERT_TRUE(engine::files().write(velmora2::settings_path, text));
        settings().set("rated", true);
        settings().flush();
        EXPECT_EQ(engine::credentials().read(velmora2::facebook_token_credential), "SECRET-TOKEN");
    }
    settings().set("social", util::table{{"FACEBOOK", util::table{{"id", "42"}}}});
    // Removing the parent counts as taking the identity away, although the key social.FACEBOOK
    // itself is not named.
    settings().set("social", value{});  // the whole record with the identity in it
    settings().flush();
    EXPECT_EQ(engine::credentials().read(velmora2::facebook_token_credential), std::nullopt);
}

TEST_F(settings_test, the_identity_token_goes_to_the_credential_store_never_to_the_file) {
    // A file written before the credential store holds the token in the identity record.
    engine::files().write(velmora2::settings_path,
                          "return { version = 2400, social = { FACEBOOK = { id = \"42\", avatar_url = \"u\", "
                          "token = \"SECRET-TOKEN\", network = \"FACEBOOK\" } } }");
    EXPECT_EQ(settings().identity_token(), "SECRET-TOKEN") << "read as before";
    EXPECT_EQ(settings().get("social.FACEBOOK.id"), value("42"));
    // An unrelated change is enough: the flush that follows moves the token out of the file and
    // leaves the rest of the identity there.
    settings().set("sound_fx_enabled", true);
    settings().flush();
    EXPECT_EQ(file_text().find("SECRET-TOKEN"), std::string::npos);
    EXPECT_TRUE(file_tree().get("social").get("FACEBOOK").get("token").is_nil());
    EXPECT_EQ(file_tree().get("social").get("FACEBOOK").get("id"), value("42"));
    EXPECT_EQ(engine::credentials().read(velmora2::facebook_token_credential), "SECRET-TOKEN");
    EXPECT_EQ(settings().identity_token(), "SECRET-TOKEN");

    // stat needs a real path, so the store's own path is resolved first.
    auto store = engine::files().resolve(engine::credential_store_path);
    ASSERT_TRUE(store);
    struct stat st {};
    ASSERT_EQ(::stat(store->c_str(), &st), 0);
    // The mask 0777 drops the file type bits. 0600 leaves read and write to the owner and nothing
    // to the group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by its owner only";

    restart();
    // The file no longer holds the token, so this answer has to come from the credential store.
    EXPECT_EQ(settings().identity_token(), "SECRET-TOKEN") << "across a restart";
    settings().set("social.FACEBOOK", value{});
    settings().flush();
    EXPECT_EQ(engine::credentials().read(velmora2::facebook_token_credential), std::nullopt)
        << "logging out drops the token too";
    // Looks through the log entries of the whole test, the move and the logout included.
    for (const auto& e : engine::logs().entries()) EXPECT_EQ(e.text.find("SECRET-TOKEN"), std::string::npos);
}

}  // namespace
