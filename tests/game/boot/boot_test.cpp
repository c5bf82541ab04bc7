/*
 * Runs the game's start-up on its real files, on an empty folder and on copies with one file
 * broken, and checks what is ready afterwards. Start-up reports failure through its result and the
 * error log and still returns, so the tests read both. Texts, styles, sounds and the build record
 * are shared by the whole process, which is why they can be asked for directly after the call. A
 * further test resets the session twice and checks that this shared state stays as it was.
 */
#include "game/boot/boot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/l10n/markup.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "tests/support/headless.hpp"

namespace {

const std::filesystem::path game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

// Inside a test the bare name boot means this fixture, so the start-up function has to be called
// as velmora2::boot.
class boot : public velmora_test::headless {};

TEST_F(boot, everything_is_in_place_before_the_entry_module) {
    auto report = velmora2::boot(game_dir);
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
    EXPECT_EQ(bundle().theme, "zr");
    // The themed overlay is registered, and registration is over.
    EXPECT_EQ(engine::messages().lookup("KEY_FB_SHARING_APP_NAME"), "Velmora: Mint Rivals");
    // Texts can no longer be registered once start-up is done, so a catalogue has to be added
    // during it.
    EXPECT_FALSE(engine::messages().registration_open());
    EXPECT_TRUE(ui::config_loaded());
    EXPECT_NE(engine::text_styles().find("small_hl_red"), nullptr);
    // The toolkit reaches texts and sounds.
    EXPECT_EQ(engine::widget_toolkit().message("KEY_BTN_OK"), "OK");
    // The sound is asked of the toolkit but looked for in the sound pool, which shows that
    // start-up has joined the two.
    engine::widget_toolkit().play_sound("ui/UI_Click_05.wav");
    ASSERT_EQ(engine::sounds().played().size(), 1u);
}

TEST_F(boot, markup_accepts_only_known_pictures_and_styles) {
    velmora2::boot(game_dir);
    auto known = engine::read_markup(
        "[img src='ui/icons/ico_cash_tiny:filtered'/][style id='small_hl']3[/style]");
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[0].kind, engine::markup_kind::picture);
    EXPECT_EQ(known[1].kind, engine::markup_kind::style);
    // The style differs from the known one only in its capitals, so names must match in case. What
    // is not known stays in the result as plain text instead of being dropped.
    auto unknown = engine::read_markup("[img src='ui/no_such_picture'/][style id='Small_HL']3[/style]");
    for (const auto& node : unknown) EXPECT_EQ(node.kind, engine::markup_kind::text);
}

TEST_F(boot, the_modules_that_work_when_they_load_are_loaded_in_turn) {
    velmora2::boot(game_dir);
    // Each module is looked up by its path, and a failure prints that path.
    for (const auto* module : {&ui::text_styles_module, &ui::config_module, &ui::information_view_module})
        EXPECT_TRUE(util::module_loaded(module->path)) << module->path;
    EXPECT_EQ(ui::information_view::button_config().at(ui::information_view::BUTTON_OK).text, "OK");
}

TEST_F(boot, the_game_resets_twice_on_the_platform_as_it_was) {
    velmora2::boot(game_dir);
    // One sound is played before the resets. The count must still be 1 after each of them: a reset
    // neither clears the record nor plays anything.
    engine::widget_toolkit().play_sound("ui/UI_Click_05.wav");
    // The errors are kept from before the resets, so one added or removed by a reset shows as a
    // difference.
    const auto errors = log_texts(engine::log_level::error);

    // The second round starts from what the first left behind, so it fails if a reset works only
    // once.
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE("reset " + std::to_string(game));
        // The busy overlay belongs to the game start: the reset force-closes it, then the
        // session records go.
        ui::event_view::show("busy");
        ASSERT_EQ(ui::event_view::count(), 1u);
        ui::event_view::force_close();
        velmora2::reset_session_records();
        EXPECT_EQ(ui::event_view::count(), 0u);
        EXPECT_EQ(ui::event_view::shared(), nullptr);

        // What the process loaded still answers, without loading again.
        EXPECT_EQ(engine::messages().lookup("KEY_FB_SHARING_APP_NAME"), "Velmora: Mint Rivals");
        EXPECT_FALSE(engine::messages().registration_open());
        EXPECT_TRUE(ui::text_styles().contains("small_hl_red"));
        EXPECT_NE(engine::text_styles().find("small_hl_red"), nullptr);
        EXPECT_EQ(bundle().theme, "zr");
        EXPECT_TRUE(ui::config_loaded());
        EXPECT_EQ(ui::information_view::button_config().at(ui::information_view::BUTTON_OK).text, "OK");
        // The platform kept its state: the toolkit's hooks, what it recorded, the log.
        EXPECT_EQ(engine::widget_toolkit().message("KEY_BTN_OK"), "OK");
        EXPECT_EQ(engine::sounds().played().size(), 1u);
        EXPECT_EQ(log_texts(engine::log_level::error), errors);
        EXPECT_TRUE(engine::views().modal_views().empty());
    }
}

TEST_F(boot, missing_files_are_logged_and_start_up_goes_on) {
    velmora_test::temp_dir empty;
    // The folder has none of the game's files, yet the call returns a report instead of stopping
    // the program.
    auto report = velmora2::boot(empty.path());
    EXPECT_FALSE(report.ok());
    auto errors = log_texts(engine::log_level::error);
    EXPECT_FALSE(errors.empty());
    // Without the build record the themed overlay is left out, and the log says so.
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "build record: no theme, so the themed catalogue overlay (l10n/en_<theme>) is left out and "
                        "the plain English texts show"),
              errors.end());
    // With no catalogue loaded a lookup gives back the key itself.
    EXPECT_EQ(engine::messages().lookup("KEY_BTN_OK"), "KEY_BTN_OK");
}

// The game's files, copied, with one of them broken.
class broken_game_files : public boot {
protected:
    // The tests damage the copy, so the source folder stays whole for the others.
    void SetUp() override {
        boot::SetUp();
        std::filesystem::copy(game_dir, copy.path(), std::filesystem::copy_options::recursive);
    }
    std::vector<std::string> errors() const { return log_texts(engine::log_level::error); }
    velmora_test::temp_dir copy;
};

TEST_F(broken_game_files, an_empty_or_cut_catalogue_fails_the_start_up) {
    // The second case is cut in the middle of a key on its second line, hence the 2 in the
    // message. The good first line does not save the start-up: one skipped line is enough for it
    // to fail.
    const std::pair<std::string, const char*> cases[] = {
        {"", "l10n/en/messages: the catalogue holds no messages (empty or cut short)"},
        {"KEY_BTN_OK \"OK\"\nKEY_BTN_CAN", "l10n/en/messages:2: a text in double quotes must follow the key; line skipped"},
    };
    for (const auto& [content, error] : cases) {
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before start-up reads it.
        std::ofstream(copy.path() / "l10n" / "en" / "messages", std::ios::binary | std::ios::trunc) << content;
        engine::logs().clear_entries();
        // A finished start-up closes registration, so the second case needs a new registry,
        // without the texts and state of the first.
        engine::messages() = engine::message_registry();
        EXPECT_FALSE(velmora2::boot(copy.path()).ok()) << content;
        auto logged = errors();
        EXPECT_NE(std::find(logged.begin(), logged.end(), error), logged.end()) << content;
    }
}

TEST_F(broken_game_files, a_folder_in_place_of_the_build_record_is_called_one) {
    // The file has to go first, as a directory cannot be made under a name that is taken.
    std::filesystem::remove(copy.path() / bundle_file);
    std::filesystem::create_directory(copy.path() / bundle_file);
    EXPECT_FALSE(velmora2::boot(copy.path()).ok());
    auto logged = errors();
    // The size is asserted because the next check reads the first entry. The folder error comes
    // first as the cause, and the missing theme follows from it.
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[0], "build record '" + (copy.path() / bundle_file).string() + "' is a folder, not a file");
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "build record: no theme, so the themed catalogue overlay (l10n/en_<theme>) is left out and "
                        "the plain English texts show"),
              logged.end());
}

}  // namespace
