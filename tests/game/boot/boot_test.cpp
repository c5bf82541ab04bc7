#include "game/boot/boot.hpp"

#include <gtest/gtest.h>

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

class boot : public velmora_test::headless {};

TEST_F(boot, everything_is_in_place_before_the_entry_module) {
    auto report = velmora2::boot(game_dir);
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
    EXPECT_EQ(bundle().theme, "zr");
    // The themed overlay is registered, and registration is over.
    EXPECT_EQ(engine::messages().lookup("KEY_FB_SHARING_APP_NAME"), "Velmora: Mint Rivals");
    EXPECT_FALSE(engine::messages().registration_open());
    EXPECT_TRUE(ui::config_loaded());
    EXPECT_NE(engine::text_styles().find("small_hl_red"), nullptr);
    // The toolkit reaches texts and sounds.
    EXPECT_EQ(engine::widget_toolkit().message("KEY_BTN_OK"), "OK");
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
    auto unknown = engine::read_markup("[img src='ui/no_such_picture'/][style id='Small_HL']3[/style]");
    for (const auto& node : unknown) EXPECT_EQ(node.kind, engine::markup_kind::text);
}

TEST_F(boot, the_modules_that_work_when_they_load_are_loaded_in_turn) {
    velmora2::boot(game_dir);
    for (const auto* module : {&ui::text_styles_module, &ui::config_module, &ui::information_view_module})
        EXPECT_TRUE(util::module_loaded(module->path)) << module->path;
    EXPECT_EQ(ui::information_view::button_config().at(ui::information_view::BUTTON_OK).text, "OK");
}

TEST_F(boot, the_game_resets_twice_on_the_platform_as_it_was) {
    velmora2::boot(game_dir);
    engine::widget_toolkit().play_sound("ui/UI_Click_05.wav");
    const auto errors = log_texts(engine::log_level::error);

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
    auto report = velmora2::boot(empty.path());
    EXPECT_FALSE(report.ok());
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
    EXPECT_EQ(engine::messages().lookup("KEY_BTN_OK"), "KEY_BTN_OK");
}

}  // namespace
