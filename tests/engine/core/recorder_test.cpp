// The record switch: the engine's recorders keep what happened only while it is on, and what
// the services do is the same either way.

#include "engine/core/recorder.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/file_store.hpp"
#include "engine/core/service.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/textures/texture_service.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

// One routine both drives the recorders and counts what they hold, so the test can compare the
// same eleven counts with the switch off and with it on.
class record_switch : public velmora_test::headless {
protected:
    // Does one of each recorded thing (`round` keeps the names apart) and answers what each
    // recorder holds, by name.
    static std::map<std::string, std::size_t> record_one_of_each(const std::string& round, engine::text_button& b,
                                                                 engine::text_style& s,
                                                                 engine::animated_title_label& title) {
        engine::views().set_root_view(std::make_shared<engine::widget_view>());
        engine::sounds().play("ui/UI_Back.wav");
        engine::music().queue("music/theme.ogg");
        engine::music().play();
        // The file is named after the round and holds the round's name, so reading it back shows
        // that this write happened.
        EXPECT_TRUE(engine::files().write("/home/" + round + ".txt", round));
        (void)engine::text_styles().find("no_such_style_" + round);
        engine::widget_toolkit().play_sound("ui/UI_Click.wav");
        (void)engine::textures().resolve("no/such/texture/" + round);
        b.set_primary_color(engine::tintable_button::state::normal, engine::color_rgba(1, 2, 3));
        s.set_outline_radius(2);
        title.push_state("", "Title " + round);
        // The counts are kept apart on purpose. The one failed style lookup counts both as a
        // request and as a miss, and the toolkit's click must not show up in sounds().played(), or
        // that count would be 2.
        return {{"view controller events", engine::views().events().size()},
                {"sounds", engine::sounds().played().size()},
                {"music calls", engine::music().calls().size()},
                {"file writes", engine::files().writes().size()},
                {"style requests", engine::text_styles().requests().size()},
                {"style misses", engine::text_styles().misses().size()},
                {"toolkit sounds", engine::widget_toolkit().played_sounds().size()},
                {"texture misses", engine::textures().misses().size()},
                {"button colours", b.color_history().size()},
                {"style history", s.history().size()},
                {"title history", title.history().size()}};
    }
};

TEST_F(record_switch, the_fixture_records_and_the_app_does_not) {
    EXPECT_TRUE(engine::recorder().recording()) << "the test fixture turns it on";
    // Resetting the services undoes the fixture's setup, the switch included, so the data folder
    // and a log sink have to be set again before the round below writes a file.
    engine::reset_services();
    EXPECT_FALSE(engine::recorder().recording()) << "off by default, as in the app";
    engine::files().set_root(data_dir());
    // This sink drops each line it is given.
    engine::logs().install([](engine::log_level, std::string_view) {});

    engine::text_button b;
    engine::text_style s(12, engine::color_rgba(0, 0, 0), "font.ttf");
    engine::animated_title_label title;
    for (const auto& [recorder, kept] : record_one_of_each("off", b, s, title)) EXPECT_EQ(kept, 0u) << recorder;
    // The services did their work all the same.
    EXPECT_EQ(engine::files().read("/home/off.txt"), "off");
    EXPECT_EQ(engine::music().current_state(), engine::music_player::state::playing);
    EXPECT_EQ(b.primary_color(engine::tintable_button::state::normal), engine::color_rgba(1, 2, 3));
    EXPECT_EQ(s.outline_radius(), 2);
    EXPECT_EQ(title.current().title, "Title off");

    // The same button, style and title go through a second round. A count of 1 means that nothing
    // from the silent round was added later, and that setting the same colour and outline radius
    // again is still recorded.
    engine::recorder().record(true);
    for (const auto& [recorder, kept] : record_one_of_each("on", b, s, title)) EXPECT_EQ(kept, 1u) << recorder;
}

}  // namespace
