#include "app/console/console.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/service.hpp"
#include "game/scripts/lib/records.hpp"
#include "tests/support/headless.hpp"

namespace {

class console_test : public velmora_test::headless {
protected:
    velmora_app::options opts() const {
        velmora_app::options o;
        o.data_dir = dir.path() / "var";
        o.game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";
        o.interactive = true;
        return o;
    }
    // Plays a console script on the test's data folder; answers what the run printed.
    std::string play(const std::string& script) const {
        std::istringstream in(script);
        std::ostringstream out, err;
        EXPECT_EQ(velmora_app::run(opts(), in, out, err), 0) << err.str();
        return out.str();
    }
    velmora_test::temp_dir dir;
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(console_test, a_scripted_session_opens_the_side_menu_and_closes_it_again) {
    const std::string text = play(
        "# a guest plays\n"
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "screen\n"
        "tap profile\n"
        "screen\n"
        "dance\n"
        "tap no_such_widget\n"
        "back\n"
        "screen\n"
        "quit\n"
        "screen\n");
    EXPECT_EQ(count(text, "side_menu_window"), 3u) << text;
    EXPECT_EQ(count(text, "error: unknown command 'dance'"), 1u);
    EXPECT_EQ(count(text, "error: no widget named or showing 'no_such_widget'"), 1u);
    auto open_at = text.find("profile_bar");
    EXPECT_NE(open_at, std::string::npos) << "the side menu showed";
    EXPECT_EQ(text.find("profile_bar", text.rfind("side_menu_window")), std::string::npos) << "and closed again";
}

// `help` lists every command the console takes, one a line with its arguments, so a person
// finds them without the README; an unknown command points at it.
TEST_F(console_test, help_lists_every_command_with_its_arguments) {
    const std::string text = play("help\nfly\nquit\n");
    for (const char* usage : {"  tap <name or text>", "  deal <amount>|cancel", "  back ", "  wait <seconds>",
                              "  move <lat>,<lon>[,<metres>]", "  screen", "  background ", "  foreground ",
                              "  raise <condition>", "  help ", "  quit "})
        EXPECT_EQ(count(text, "\n" + std::string(usage)), 1u) << usage << "\n" << text;
    EXPECT_EQ(count(text, "error: unknown command 'fly' (help lists the commands)"), 1u) << text;
}

TEST_F(console_test, a_widget_is_named_below_its_parent_where_its_name_stands_in_several_places) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "tap couriers_bar/more\n"
        "screen\n"
        "back\n"
        "tap no_such_bar/more\n"
        "quit\n");
    EXPECT_EQ(count(text, "widget_view \"ui.couriers\""), 1u) << text;  // the runners list
    EXPECT_EQ(count(text, "error: no widget named or showing 'no_such_bar/more'"), 1u);
}

TEST_F(console_test, the_map_follows_the_players_moves_after_the_login) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "screen\n"
        "move 48.8566,2.3522,15\n"
        "tap btn_show_map\n"
        "tap btn_market\n"
        "screen\n"
        "move 91,0\n"
        "quit\n");
    auto moved = text.find("#geoname \"France/Paris\"");
    EXPECT_NE(text.find("#geoname \"Germany/Berlin\""), std::string::npos) << text;
    ASSERT_NE(moved, std::string::npos) << text;
    EXPECT_NE(text.find("user_location_pin at 48.86,2.352", moved > 2000 ? moved - 2000 : 0), std::string::npos) << text;
    EXPECT_NE(text.find("map_widget #map_widget centre 48.86,2.352"), std::string::npos) << "the market opened where the player stands";
    EXPECT_EQ(count(text, "error: move needs <lat>,<lon>[,<accuracy in metres>], got '91,0'"), 1u);
}

// The server offers a timed quest at the login: its pin stands on the map once it is on show.
TEST_F(console_test, a_quest_the_server_offers_shows_on_the_map_from_its_time) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "tap btn_show_map\n"
        "screen\n"
        "wait 35\n"
        "screen\n"
        "quit\n");
    auto pin = text.find("overlay_marker #quest:street_run-1 quest \"street_run-1\"");
    ASSERT_NE(pin, std::string::npos) << text;
    EXPECT_EQ(text.find("overlay_marker #quest:"), pin) << "not before it is on show";
    EXPECT_NE(text.rfind("0 quests", pin), std::string::npos) << text;
}

// The simulated server raises the callbacks' conditions, so the app shows them: a failed
// connection shows the network message, Try again sends the request again; a forced update
// shows its notice.
TEST_F(console_test, raised_server_conditions_show_in_the_app) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "raise connection_failure\n"
        "background\n"
        "wait 700\n"
        "foreground\n"
        "wait 1\n"
        "screen\n"
        "tap Try again\n"
        "wait 1\n"
        "screen\n"
        "raise nonsense\n"
        "quit\n");
    const auto shown = text.find("Try again");
    ASSERT_NE(shown, std::string::npos) << "the renewal after a long absence failed to connect:\n" << text;
    EXPECT_EQ(text.find("Try again", text.rfind("side_menu_window")), std::string::npos) << "closed and sent again";
    EXPECT_EQ(count(text, "error: raise needs one of"), 1u);
}

// The scripted session keeps its world in the data folder: every run on the same folder walks
// the same trade part through the game's own screens, because each run brings its runners home
// and collects them, and a run collects what an earlier one left out before trading.
TEST_F(console_test, the_scripted_session_plays_the_same_trades_on_every_run_on_one_data_folder) {
    auto o = opts();
    o.interactive = false;
    const char* steps[] = {"== sold to a dealer\n",
                           "== bought from a dealer\n",
                           "== runners back, their pins on the map\n",
                           "== a finished deal tapped on the map\n",
                           "== its drops collected\n",
                           "== runners list\n",
                           "== a finished deal collected from the runners list\n"};
    for (int run = 1; run <= 3; ++run) {
        if (run > 1) {
            // A new start of the app: a new process, with only the data folder kept.
            velmora2::reset_process_records();
            engine::reset_services();
        }
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(velmora_app::run(o, in, out, err), 0) << "run " << run << ": " << err.str();
        const std::string all = out.str();
        const std::string text = all.substr(0, all.find("== log\n"));  // the steps, without the log
        EXPECT_EQ(count(text, "\nerror:"), 0u) << "run " << run << ":\n" << text;
        EXPECT_EQ(count(text, "== login\n"), run == 1 ? 1u : 0u) << "run " << run;
        EXPECT_EQ(count(text, "ui.runners_busy"), 0u) << "run " << run;
        std::size_t at = 0;
        for (const char* step : steps) {
            auto found = text.find(step, at);
            ASSERT_NE(found, std::string::npos) << "run " << run << " lacks " << step << text;
            at = found;
        }
        EXPECT_NE(text.find("overlay_marker #deal:"), std::string::npos) << "the runners' pins show";
    }
}

TEST_F(console_test, a_data_folder_that_cannot_be_made_is_named_and_ends_the_run) {
    auto blocker = dir.path() / "file";
    std::ofstream(blocker) << "x";
    auto o = opts();
    o.data_dir = blocker / "var";
    std::istringstream in("quit\n");
    std::ostringstream out, err;
    EXPECT_EQ(velmora_app::run(o, in, out, err), 1);
    EXPECT_NE(err.str().find("'" + o.data_dir.string() + "'"), std::string::npos) << err.str();
}

TEST_F(console_test, locations_parse_as_two_numbers_in_range_and_an_optional_accuracy) {
    EXPECT_EQ(velmora_app::parse_location("52.5,13.4"), (engine::location{52.5, 13.4, true}));
    EXPECT_EQ(velmora_app::parse_location(" -33.9 , 151.2 "), (engine::location{-33.9, 151.2, true}));
    EXPECT_EQ(velmora_app::parse_location("1,2,30"), (engine::location{1, 2, true, 30}));
    for (auto bad : {"", "52.5", "91,0", "0,181", "a,b", "1,2,-3", "1,2,3,4", "nan,0", "1,2,inf"})
        EXPECT_FALSE(velmora_app::parse_location(bad)) << bad;
}

}  // namespace
