#include "app/console/console.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/support/headless.hpp"

namespace {

class console_test : public velmora_test::headless {
protected:
    velmora_app::options opts() const {
        velmora_app::options o;
        o.data_dir = dir.path() / "var";
        o.game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";
        o.session = std::filesystem::path(VELMORA_SOURCE_DIR) / "app" / "sessions" / "scripted.txt";
        o.interactive = true;
        // A new player of these sessions starts without the initial tutorial, which has its
        // own sessions (and the scripted one plays it).
        o.initial_tutorial = false;
        return o;
    }
    // Plays a console script on the test's data folder; answers what the run printed.
    std::string play(const std::string& script) const { return play(opts(), script); }
    static std::string play(const velmora_app::options& o, const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out, err;
        EXPECT_EQ(velmora_app::run(o, in, out, err), 0) << err.str();
        return out.str();
    }
    struct played {
        int code;
        std::string out, err;
    };
    // Plays a command file, as `velmora` without --interactive does (as `./dev run` does with
    // `initial_tutorial`: a new player goes through the initial tutorial first).
    played play_file(const std::filesystem::path& session, bool initial_tutorial = false) const {
        auto o = opts();
        o.interactive = false;
        o.initial_tutorial = initial_tutorial;
        o.session = session;
        std::istringstream in;
        std::ostringstream out, err;
        int code = velmora_app::run(o, in, out, err);
        return {code, out.str(), err.str()};
    }
    // A new start of the app: a new process, with only the data folder kept.
    static void restart() {
        velmora2::reset_process_records();
        engine::reset_services();
    }
    std::filesystem::path write_file(const std::string& name, const std::string& text) const {
        auto path = dir.path() / name;
        std::ofstream(path) << text;
        return path;
    }
    velmora_test::temp_dir dir;
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The screen printed under a step's header "== <step>", up to the next header.
std::string step_screen(const std::string& text, const std::string& step) {
    auto at = text.find("== " + step + "\n");
    if (at == std::string::npos) return {};
    auto end = text.find("\n== ", at + 1);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The whole number after the first `what` of a step's screen (-1 when there is none).
long figure(const std::string& text, const std::string& step, const std::string& what) {
    const std::string s = step_screen(text, step);
    auto at = s.find(what);
    return at == std::string::npos ? -1 : std::stol(s.substr(at + what.size()));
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
    for (const char* usage :
         {"  tap <name or text>", "  seek <name>", "  await [not] <name or text> [seconds]", "  deal <amount>|cancel",
          "  back ", "  wait <seconds>", "  settle [seconds]", "  trips [seconds]", "  move <lat>,<lon>[,<metres>]",
          "  walk <north>,<east>", "  screen [title]", "  log ", "  background ", "  foreground ", "  raise <condition>",
          "  grant <boost> [seconds]", "  loan ",
          "  if [not] <name or text>", "  else ", "  while [not] <name or text>", "  define <command>", "  end ",
          "  tutorial [check|offer <name>]", "  help ", "  quit "})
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

// The quests carousel at the console: a quest pin opens it, next and prev page through it, and
// the buttons the pages share by name are tapped on the page shown (the others lie beyond the
// carousel's clip): the second page's Continue, then its task rows.
TEST_F(console_test, the_quests_carousel_pages_and_its_buttons_are_tapped_on_the_page_shown) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "tap btn_show_map\n"
        "wait 125\n"
        "seek quest:street_run-1\n"
        "tap quest:street_run-1\n"
        "settle\n"
        "wait 1\n"
        "screen first page\n"
        "tap next\n"
        "settle\n"
        "wait 1\n"
        "screen second page\n"
        "tap continue\n"
        "wait 1\n"
        "screen its tasks\n"
        "tap prev\n"
        "wait 1\n"
        "screen back\n"
        "quit\n");
    EXPECT_NE(step_screen(text, "first page").find("\"Big Tony\""), std::string::npos) << text;
    EXPECT_EQ(step_screen(text, "first page").find("\"Roxy\""), std::string::npos) << "the page beside it is not on screen";
    const std::string second = step_screen(text, "second page");
    EXPECT_NE(second.find("\"Roxy\""), std::string::npos) << text;
    EXPECT_EQ(second.find("\"Big Tony\""), std::string::npos);
    EXPECT_NE(second.find("text_button #prev"), std::string::npos);
    EXPECT_EQ(second.find("text_button #next"), std::string::npos) << "the last page";
    const std::string tasks = step_screen(text, "its tasks");
    EXPECT_NE(tasks.find("\"Sell 10 "), std::string::npos) << tasks;
    EXPECT_NE(tasks.find("\"Earn 300 Cash\""), std::string::npos) << tasks;
    EXPECT_NE(step_screen(text, "back").find("\"Big Tony\""), std::string::npos) << text;
    EXPECT_EQ(count("\n" + text, "\nerror:"), 0u) << text;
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

// The tutorial machine in the app: the check runs through the main screen's tutorial start,
// its finger shows with the touch filter's rectangle, `tutorial` prints the machine's state,
// and the server keeps the finished check across a restart of the app, where offering it again
// is refused.
TEST_F(console_test, the_tutorial_check_shows_the_machine_at_work_and_stays_finished_after_a_restart) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "tutorial\n"
        "tutorial check\n"
        "await ui.tutorial_overlays.brief_view\n"
        "tap Tap To Continue\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "await finger\n"
        "screen finger\n"
        "tutorial\n"
        "tap btn_market\n"
        "await ui.tutorial_overlays.brief_police_view\n"
        "tap Busted!\n"
        "settle\n"
        "tutorial\n"
        "tutorial offer crew\n"
        "tutorial sideways\n"
        "quit\n");
    EXPECT_EQ(count(text, "error: a tap on 'Tap To Continue' would not reach it"), 1u) << "the speech takes no tap at first:\n" << text;
    const std::string finger = step_screen(text, "finger");
    EXPECT_NE(finger.find("overlay_sprite #finger [ui/tutorial/tutorial_finger_ill:filtered] turned 180 deg"), std::string::npos)
        << finger;
    EXPECT_NE(finger.find("\ntouch filter: "), std::string::npos) << finger;
    EXPECT_NE(text.find("running: TUTORIAL_CHECK, stage 2 of 3 (tap_market)\n"), std::string::npos) << text;
    EXPECT_EQ(count(text, "running: none\n"), 2u) << text;
    EXPECT_EQ(count(text, "finished on the server: none\n"), 2u);
    EXPECT_EQ(count(text, "finished on the server: TUTORIAL_CHECK (3_police)\n"), 1u) << text;
    EXPECT_EQ(count(text, "error: the server does not offer 'crew': a trigger name is"), 1u) << text;
    EXPECT_EQ(count(text, "error: tutorial takes nothing, check or offer <name>"), 1u);

    restart();
    const std::string again = play("tap Skip and Play as Guest\nwait 2\ntutorial\ntutorial offer TUTORIAL_CHECK\nquit\n");
    EXPECT_EQ(count(again, "finished on the server: TUTORIAL_CHECK (3_police)\n"), 1u) << again;
    EXPECT_EQ(count(again, "error: the server does not offer 'TUTORIAL_CHECK': the player has finished TUTORIAL_CHECK already"), 1u)
        << again;
}

// The scripted tutorials in the app, each started by its trigger and played through at the
// console: the first bust (the developer hook busts the next deal) starts the busting tutorial in
// place of the bust screen, the heat and crew tutorials start from the trigger the server names
// (offered here; the next state poll brings it), and `tutorial` names what the touch filter and each finger's tip reach, so a
// person knows what to tap.
TEST_F(console_test, the_first_bust_starts_the_busting_tutorial_which_plays_through_at_the_console) {
    const std::string bust = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "raise bust\n"
        "tap offer_0\n"
        "deal 1\n"
        "wait 4\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "tap Busted!\n"
        "tap Busted!\n"
        "wait 1\n"
        "tutorial\n"
        "tap bribe\n"
        "settle\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "settle\n"
        "tutorial\n"
        "quit\n");
    EXPECT_EQ(count("\n" + bust, "\nerror:"), 0u) << bust;
    EXPECT_NE(bust.find("running: BUSTING, stage 6 of 7 (bribe)\ntrigger: BUSTING\n"), std::string::npos) << bust;
    EXPECT_NE(bust.find("\ntouches reach: frame/bribe\nfinger: "), std::string::npos) << bust;
    EXPECT_NE(bust.find(" on frame/bribe\n"), std::string::npos) << bust;
    EXPECT_NE(bust.find("finished on the server: BUSTING (7_message5)\n"), std::string::npos) << bust;
}

TEST_F(console_test, the_heat_tutorial_starts_from_its_trigger_and_plays_through_at_the_console) {
    const std::string heat = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "tutorial offer HEAT\n"
        "wait 6\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "tap offer_1\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "deal 1\n"
        "wait 4\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "tutorial\n"
        "tap heat_drop\n"
        "wait 1\n"
        "tap payoff\n"
        "settle\n"
        "tap close\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "settle\n"
        "tutorial\n"
        "quit\n");
    EXPECT_EQ(count("\n" + heat, "\nerror:"), 0u) << heat;
    EXPECT_NE(heat.find("running: HEAT, stage 7 of 10 (tap_lower_hit)\n"), std::string::npos) << heat;
    EXPECT_NE(heat.find("\ntouches reach: exposure/heat_drop\n"), std::string::npos) << heat;
    EXPECT_NE(heat.find("finished on the server: HEAT (10_message7)\n"), std::string::npos) << heat;
}

// A new player at rank 1: the crew opens for the tutorial all the same; the suppliers' second
// level is not for hire yet, so a tap on Hire gives the finger and the touches back.
TEST_F(console_test, the_crew_tutorial_starts_from_its_trigger_and_never_locks_the_console_out) {
    const std::string crew = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "tutorial offer CREW\n"
        "wait 6\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "tap footer/btn_crew\n"
        "wait 2\n"
        "await Tap To Continue\n"
        "tap Tap To Continue\n"
        "tap skill_2/tab\n"
        "wait 1\n"
        "tap upgrade_2/buy\n"
        "tutorial\n"
        "quit\n");
    EXPECT_EQ(count("\n" + crew, "\nerror:"), 0u) << crew;
    EXPECT_NE(crew.find("running: CREW, stage 7 of 10 (hire)\ntrigger: CREW\ntouch filter: none\nfinger: "), std::string::npos)
        << crew;
    EXPECT_NE(crew.find(" on upgrade_2/buy\n"), std::string::npos) << crew;
}

// `raise` takes every condition the simulated server knows, and its help line and its error
// name each one, so none is hidden from a person at the console.
TEST_F(console_test, raise_names_every_condition_the_server_takes) {
    const std::string text = play("help\nraise answer_lost\nraise nonsense\nquit\n");
    const auto help_at = text.find("\n  raise <condition>");
    ASSERT_NE(help_at, std::string::npos) << text;
    const std::string help = text.substr(help_at, text.find('\n', help_at + 1) - help_at);
    const auto error_at = text.find("error: raise needs one of ");
    ASSERT_NE(error_at, std::string::npos) << text;
    const std::string error = text.substr(error_at, text.find('\n', error_at) - error_at);
    for (const char* name : {"session_expired", "connection_failure", "answer_lost", "http_error", "not_recognized",
                             "update", "forced_update", "fame_drop", "news"}) {
        EXPECT_TRUE(velmora2::native::raised_condition_named(name)) << name;
        EXPECT_NE(help.find(name), std::string::npos) << name << " in " << help;
        EXPECT_NE(error.find(name), std::string::npos) << name << " in " << error;
    }
    EXPECT_EQ(count(text, "error: raise"), 1u) << "answer_lost is taken:\n" << text;
}

// A boost the simulated server grants wears off while the console waits, and its notice closes
// with its close button; the loan shark's window opens from the side menu and takes a loan.
TEST_F(console_test, a_granted_boost_wears_off_and_the_loan_shark_lends) {
    const std::string text = play(
        "grant cash 5\n"
        "loan\n"
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "grant cash 5\n"
        "grant gold 5\n"
        "grant respect -1\n"
        "wait 10\n"
        "screen boost over\n"
        "tap close\n"
        "screen closed\n"
        "loan\n"
        "tap offer_1\n"
        "tap accept\n"
        "settle\n"
        "screen loan taken\n"
        "quit\n");
    EXPECT_EQ(count(text, "error: grant: no player is logged in"), 1u) << text;
    EXPECT_EQ(count(text, "error: loan needs a logged-in game"), 1u) << text;
    EXPECT_EQ(count(text, "error: grant needs one of cash, respect, protection"), 2u) << text;
    const auto over = text.find("== boost over");
    const auto closed = text.find("== closed");
    const auto taken = text.find("== loan taken");
    ASSERT_NE(over, std::string::npos);
    ASSERT_NE(closed, std::string::npos);
    ASSERT_NE(taken, std::string::npos);
    EXPECT_NE(text.substr(over, closed - over).find("widget_view \"ui.wore_off_cash_boost\""), std::string::npos) << text;
    EXPECT_EQ(text.substr(closed).find("ui.wore_off_cash_boost"), std::string::npos) << "closed";
    const std::string loan = text.substr(taken);
    EXPECT_NE(loan.find("window_view \"ui.loan_shark\""), std::string::npos) << text;
    EXPECT_NE(loan.find("price_button #pay \"Pay\" price \"250\""), std::string::npos) << loan;
}

// The scripted session of `./dev run` is a command file played through the console. It keeps
// its world in the data folder: every run on the same folder walks the same trade part through
// the game's own screens, because each run brings its runners home and collects them.
TEST_F(console_test, the_scripted_session_plays_the_same_trades_on_every_run_on_one_data_folder) {
    const auto session = opts().session;
    const char* steps[] = {"entry", "main window", "side menu open", "side menu closed", "walked into the next tile",
                           "market opened where the player stands", "sold to a dealer", "bought from a dealer",
                           "runners back, their pins on the map", "a finished deal tapped on the map", "its drops collected",
                           "runners list", "a finished deal collected from the runners list", "a quest tapped on the map",
                           "the quest's task", "the goods handed over", "its reward dropped", "the avatar change explained",
                           "the photo scaled and moved in the crop view", "the uploaded avatar to confirm",
                           "the private chat: the message, the answer and the reply", "log"};
    for (int run = 1; run <= 3; ++run) {
        if (run > 1) restart();
        const auto [code, all, err] = play_file(session, /*initial_tutorial=*/true);
        EXPECT_EQ(code, 0) << "run " << run << ": " << err;
        const std::string text = all.substr(0, all.find("== log\n"));  // the steps, without the log
        EXPECT_EQ(count(text, "\nerror:"), 0u) << "run " << run << ":\n" << text;
        EXPECT_EQ(count(text, "== login\n"), run == 1 ? 1u : 0u) << "run " << run;
        EXPECT_EQ(count(text, "ui.runners_busy"), 0u) << "run " << run;
        EXPECT_EQ(count(text, "== runners back from an earlier run"), 0u) << "every run brings its runners home";
        std::size_t at = 0;
        for (const char* step : steps) {
            auto found = all.find("== " + std::string(step) + "\n", at);
            ASSERT_NE(found, std::string::npos) << "run " << run << " lacks " << step << "\n" << all;
            at = found;
        }
        // Two sold, three bought and brought home by the runner whose pin was tapped.
        const long stored = figure(text, "market opened where the player stands", "storage ");
        EXPECT_EQ(figure(text, "sold to a dealer", "storage "), stored - 2) << "run " << run;
        EXPECT_EQ(figure(text, "its drops collected", "storage "), stored + 1) << "run " << run;
        EXPECT_NE(step_screen(text, "runners back, their pins on the map").find("overlay_marker #deal:2"), std::string::npos);
        EXPECT_NE(step_screen(text, "a finished deal tapped on the map").find("overlay_marker #loot:"), std::string::npos)
            << "the drops fall from the pin";
        EXPECT_NE(step_screen(text, "a quest tapped on the map").find("widget_view \"ui.quests_view\""), std::string::npos);
        // The carousel pages to the quest beside the street run and back, shows the task, takes the goods and
        // turns to the reward.
        EXPECT_EQ(count(text, "== the next quest's page\n") + count(text, "== the quest before\n"), 1u) << "run " << run;
        EXPECT_NE(step_screen(text, "the quest's task").find("text_button #give"), std::string::npos) << "run " << run;
        EXPECT_NE(step_screen(text, "the goods handed over").find("text_button #collect"), std::string::npos) << "run " << run;
        // The map was dragged to the quest's pin; the quest goes once its reward is collected.
        const std::string quest = step_screen(text, "a quest tapped on the map");
        const auto pin = quest.find("#quest:");
        ASSERT_NE(pin, std::string::npos) << quest;
        const std::string dropped = step_screen(text, "its reward dropped");
        EXPECT_EQ(dropped.find("ui.quests_view"), std::string::npos);
        EXPECT_EQ(dropped.find(quest.substr(pin, quest.find(' ', pin) - pin) + " "), std::string::npos) << dropped;
        const std::string chat = step_screen(text, "the private chat: the message, the answer and the reply");
        EXPECT_NE(chat.find("#line \"Deal, see you there\""), std::string::npos) << chat;
        // The avatar change: a new avatar each run, confirmed after the server's answer.
        EXPECT_NE(step_screen(text, "the photo scaled and moved in the crop view").find("image \"skyline.png\" 480x640 zoom 1.5"),
                  std::string::npos);
        EXPECT_NE(step_screen(text, "the uploaded avatar to confirm").find("avatar image \"skyline.png\" crop "), std::string::npos);
        EXPECT_NE(all.find("avatar change: confirmed avatar avatar-" + std::to_string(run) + "\n"), std::string::npos);
    }
}

// The player's place on the leaderboard a step's screen shows: the place of its own row (-1
// when the screen shows none).
long own_place(const std::string& text, const std::string& step) {
    const std::string s = step_screen(text, step);
    auto row = s.find("#own_row");
    if (row == std::string::npos) return -1;
    const std::string what = "#place \"";
    auto at = s.find(what, row);
    return at == std::string::npos ? -1 : std::stol(s.substr(at + what.size()));
}

TEST_F(console_test, the_leaderboards_open_from_the_footer_page_through_the_boards_and_find_the_players_row) {
    const std::string text = play(
        "tap facebook\n"
        "wait 2\n"
        "tap btn_show_map\n"
        "tap btn_leaderboard\n"
        "settle\n"
        "await own_row\n"
        "screen fame\n"
        "tap next_board\n"
        "screen respect\n"
        "tap prev_board\n"
        "tap prev_board\n"
        "screen cash\n"
        "tap category_friends\n"
        "settle\n"
        "screen friends\n"
        "back\n"
        "screen closed\n");
    EXPECT_EQ(count(text, "\nerror:"), 0u) << text;
    const struct {
        const char* step;
        const char* board;
    } boards[] = {{"fame", "Fame"}, {"respect", "Respect"}, {"cash", "Cash"}};
    for (const auto& b : boards) {
        const std::string screen = step_screen(text, b.step);
        EXPECT_NE(screen.find("widget_view \"ui.top_hustlers\""), std::string::npos) << screen;
        EXPECT_NE(screen.find("#board_title \"" + std::string(b.board) + "\""), std::string::npos) << screen;
        EXPECT_GT(own_place(text, b.step), 100) << "a new player stands below the first hundred: " << b.step;
    }
    // The simulated Facebook user's friends who play, with the player among them.
    const std::string friends = step_screen(text, "friends");
    EXPECT_NE(friends.find("#category_friends \"Friends\" [ui/top_hustler/btn_glossy_blue:filtered]"), std::string::npos);
    EXPECT_GE(own_place(text, "friends"), 1);
    EXPECT_LE(own_place(text, "friends"), 6);
    EXPECT_EQ(step_screen(text, "closed").find("ui.top_hustlers"), std::string::npos);
}

TEST_F(console_test, the_scripted_sessions_trades_move_the_players_place_on_the_leaderboards) {
    const auto [code, text, err] = play_file(opts().session);
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(count(text, "\nerror:"), 0u) << text;
    const long before = own_place(text, "leaderboards before the trades");
    const long after = own_place(text, "leaderboards after the trades");
    ASSERT_GT(before, 0) << text;
    ASSERT_GT(after, 0) << text;
    EXPECT_LT(after, before) << "the fame of the trades lifts the player";
    EXPECT_NE(step_screen(text, "the next board").find("#board_title \"Respect\""), std::string::npos);
    EXPECT_NE(step_screen(text, "the cash board after the trades").find("#board_title \"Cash\""), std::string::npos);
}

// `./dev run` on a fresh data folder: the new player goes through the initial tutorial before
// the trades, its stages in the output with the finger, the speech and the touch filter on the
// screen, and the server keeps it as finished, so the next run goes straight to the trades.
TEST_F(console_test, the_scripted_session_plays_the_initial_tutorial_first_and_not_again) {
    const auto first = play_file(opts().session, /*initial_tutorial=*/true);
    EXPECT_EQ(first.code, 0) << first.err;
    const std::string text = first.out.substr(0, first.out.find("== log\n"));
    EXPECT_EQ(count(text, "\nerror:"), 0u) << text;
    EXPECT_NE(text.find("running: INITIAL, stage 1 of 37 (message1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("running: INITIAL, stage 37 of 37 (finished)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("finished on the server: INITIAL (37_finished)\n"), std::string::npos) << text;
    const std::string market = step_screen(text, "a finger on the Market button, touches limited to it");
    EXPECT_NE(market.find("overlay_sprite #finger [ui/tutorial/tutorial_finger_ill:filtered]"), std::string::npos) << market;
    EXPECT_NE(market.find("focus_rings #rings"), std::string::npos) << market;
    EXPECT_NE(market.find("\ntouch filter: "), std::string::npos) << "the rectangle a person may tap\n" << market;
    const std::string speech = step_screen(text, "the initial tutorial's first speech: the market of made-up dealers is set up");
    EXPECT_NE(speech.find("rich_text #text \"Welcome to the streets, boss!"), std::string::npos) << speech;
    const std::string guided = step_screen(text, "the card's guided amount gesture in the purchase editor");
    EXPECT_NE(guided.find("guided"), std::string::npos) << guided;
    EXPECT_NE(guided.find("picture #finger"), std::string::npos) << guided;
    EXPECT_LT(text.find("== the tutorial's closing speech"), text.find("== sold to a dealer\n")) << "before its trades";

    restart();
    const auto second = play_file(opts().session, /*initial_tutorial=*/true);
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out.find("running: INITIAL"), std::string::npos) << "not again";
    EXPECT_NE(second.out.find("== sold to a dealer\n"), std::string::npos);
}

// A run that finds runners an earlier run left out (the app was ended with a runner on its way)
// waits for them and collects them from the runners list first, then plays the same trades.
TEST_F(console_test, the_scripted_session_first_brings_home_the_runners_an_earlier_run_left_out) {
    const std::string left = play(
        "tap facebook\n"
        "wait 2\n"
        "tap switch_to_selling\n"
        "tap order_0\n"
        "deal 2\n"
        "wait 4\n"
        "screen\n"
        "quit\n");
    ASSERT_NE(left.find("overlay_marker #deal:1"), std::string::npos) << left;
    restart();
    const auto [code, text, err] = play_file(opts().session);
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(count(text, "\nerror:"), 0u) << text;
    auto home = text.find("== runners back from an earlier run collected from the runners list\n");
    ASSERT_NE(home, std::string::npos) << text;
    EXPECT_LT(text.find("== market opened where the player stands\n"), home);
    EXPECT_LT(home, text.find("== sold to a dealer\n"));
    EXPECT_NE(text.find("== a finished deal collected from the runners list\n"), std::string::npos);
}

// On the real clock (what `velmora --interactive` plays on) the world goes on while the app is
// closed: a runner sent before quitting has finished its trip when the app starts again 600 s
// later, and the clock has gone on by those 600 s. A run without a real clock, as the scripted
// session and the tests play, goes on from the saved clock: its runner is where it was.
TEST_F(console_test, on_the_real_clock_a_runner_goes_on_with_its_trip_while_the_app_is_closed) {
    constexpr double saved_at = 1'760'000'000;
    auto o = opts();
    o.real_clock = [] { return saved_at; };
    const std::string left = play(o,
                                  "tap facebook\n"
                                  "wait 2\n"
                                  "tap switch_to_selling\n"
                                  "tap order_0\n"
                                  "deal 2\n"
                                  "wait 4\n"
                                  "screen\n"
                                  "quit\n");
    ASSERT_NE(left.find("overlay_marker #deal:1"), std::string::npos) << left;
    const auto saved = [](const std::filesystem::path& data) {
        auto text = [&] {
            std::ifstream f(data / "server" / "world.dump");
            std::stringstream s;
            s << f.rdbuf();
            return s.str();
        }();
        auto world = engine::read_table_dump(text);
        EXPECT_TRUE(world.ok()) << world.error;
        return world.value.get("clock").number_or(-1);
    };
    const double saved_clock = saved(o.data_dir);
    ASSERT_GT(saved_clock, 0);
    // The same world for a run on the fixed clock.
    auto fixed = opts();
    fixed.data_dir = dir.path() / "fixed";
    std::filesystem::copy(o.data_dir, fixed.data_dir, std::filesystem::copy_options::recursive);

    const std::string runners =
        "wait 1\n"
        "screen start\n"
        "if ui.activity_log_view\n"
        "  tap collect\n"
        "  wait 1\n"
        "end\n"
        "tap couriers_bar/more\n"
        "screen runners\n"
        "quit\n";
    const auto delivery = [](const std::string& text) {
        const std::string list = step_screen(text, "runners");
        const auto at = list.find("progress_bar #delivery \"", list.find("frame #courier_1"));
        return at == std::string::npos ? std::string() : list.substr(at + 24, list.find('"', at + 24) - at - 24);
    };
    restart();
    o.real_clock = [] { return saved_at + 600; };
    const std::string later = play(o, runners);
    EXPECT_NE(step_screen(later, "start").find("ui.activity_log_view"), std::string::npos)
        << "a dealer took up the player's offer meanwhile: " << later;
    EXPECT_EQ(delivery(later), "Done!") << later;
    EXPECT_NE(step_screen(later, "runners").find("\"Collect\""), std::string::npos) << later;
    EXPECT_GE(saved(o.data_dir), saved_clock + 600);
    EXPECT_LT(saved(o.data_dir), saved_clock + 630);

    restart();
    const std::string same = play(fixed, runners);
    EXPECT_EQ(step_screen(same, "start").find("ui.activity_log_view"), std::string::npos) << same;
    EXPECT_EQ(delivery(same).rfind("1m 5", 0), 0u) << "still on its way: " << same;
    EXPECT_LT(saved(fixed.data_dir), saved_clock + 30);
}

// The own-price editor opens from a card's price field and the console sets the price with it.
TEST_F(console_test, price_sets_an_own_price_through_the_open_editor) {
    const std::string text = play(
        "tap facebook\n"
        "wait 2\n"
        "tap card_1/own_offer\n"
        "wait 1\n"
        "screen opened\n"
        "price 25\n"
        "screen sent\n"
        "price 3\n"
        "quit\n");
    const auto opened = text.find("== opened\n");
    const auto sent = text.find("== sent\n");
    ASSERT_NE(opened, std::string::npos) << text;
    ASSERT_NE(sent, std::string::npos) << text;
    const std::string editor = text.substr(opened, sent - opened);
    EXPECT_NE(editor.find("price_editor"), std::string::npos) << editor;
    EXPECT_NE(editor.find("#ok"), std::string::npos) << editor;
    EXPECT_NE(editor.find("#price_more"), std::string::npos) << editor;
    const std::string after = text.substr(sent);
    EXPECT_EQ(after.find("price_editor"), std::string::npos) << after;
    EXPECT_NE(after.find("offer 25 order"), std::string::npos) << after;
    EXPECT_EQ(count(text, "error: no price editor is open"), 1u) << text;
}

// The editors' amounts are whole numbers of 64 bits: one beyond them is refused with one error
// line, never taken as the largest, and the editor stays open for the next try.
TEST_F(console_test, an_amount_or_price_beyond_64_bits_is_refused_and_the_editor_stays_open) {
    const std::string text = play(
        "tap facebook\n"
        "wait 2\n"
        "tap card_1/own_offer\n"
        "wait 1\n"
        "price 9223372036854775808\n"
        "price 18446744073709551616\n"
        "price +-3\n"
        "screen price_open\n"
        "price cancel\n"
        "tap switch_to_selling\n"
        "tap order_0\n"
        "deal 99999999999999999999\n"
        "deal -9223372036854775809\n"
        "screen deal_open\n"
        "deal cancel\n"
        "screen after\n"
        "quit\n");
    const std::string price_error = "error: price needs an amount from 0 to 9223372036854775807 or 'cancel', got '";
    const std::string deal_error = "error: deal needs an amount from 1 to 9223372036854775807 or 'cancel', got '";
    EXPECT_EQ(count(text, price_error + "9223372036854775808'"), 1u) << text;
    EXPECT_EQ(count(text, price_error + "18446744073709551616'"), 1u) << text;
    EXPECT_EQ(count(text, price_error + "+-3'"), 1u) << text;
    EXPECT_EQ(count(text, deal_error + "99999999999999999999'"), 1u) << text;
    EXPECT_EQ(count(text, deal_error + "-9223372036854775809'"), 1u) << text;
    EXPECT_EQ(count("\n" + text, "\nerror:"), 5u) << text;
    EXPECT_NE(step_screen(text, "price_open").find("price_editor"), std::string::npos) << text;
    EXPECT_NE(step_screen(text, "deal_open").find("deal_editor"), std::string::npos) << text;
    EXPECT_EQ(step_screen(text, "after").find("deal_editor"), std::string::npos) << text;
}

// A command file is played through to its end; a command that fails prints its error line, the
// game goes on, and the run ends with exit code 1. A file that cannot be read is named.
TEST_F(console_test, a_command_file_with_a_failed_command_ends_with_exit_code_1) {
    auto [code, out, err] = play_file(write_file("session.txt", "screen first\nfly\nif profile\nscreen last\n"));
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("== first\n"), std::string::npos) << out;
    EXPECT_EQ(count(out, "error: unknown command 'fly'"), 1u) << out;
    EXPECT_EQ(count(out, "error: the input ended inside 'if profile'"), 1u) << out;
    EXPECT_EQ(out.find("== last"), std::string::npos) << "a block runs once its end is read";
    restart();
    const auto missing = dir.path() / "no_such.txt";
    auto [missing_code, missing_out, missing_err] = play_file(missing);
    EXPECT_EQ(missing_code, 1);
    EXPECT_NE(missing_err.find("'" + missing.string() + "'"), std::string::npos) << missing_err;
}

// if/else/while/define blocks, as a person may type them: a block runs once its end is read;
// a condition is a widget that shows (or a view that is open), negated with not.
TEST_F(console_test, blocks_run_their_lines_by_what_shows) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "if profile\n"
        "  screen shown\n"
        "else\n"
        "  screen not shown\n"
        "end\n"
        "if not profile\n"
        "  screen negated\n"
        "end\n"
        "if no_such_widget\n"
        "  screen never\n"
        "else\n"
        "  if ui.main_view\n"
        "    screen nested\n"
        "  end\n"
        "end\n"
        "define twice\n"
        "  screen again\n"
        "  screen again\n"
        "end\n"
        "twice\n"
        "define help\n"
        "end\n"
        "define loop\n"
        "  loop\n"
        "end\n"
        "loop\n"
        "tap couriers_bar/more\n"
        "while ui.couriers\n"
        "  screen list\n"
        "  back\n"
        "end\n"
        "while profile\n"
        "  wait 0\n"
        "end\n"
        "else\n"
        "end\n"
        "quit\n");
    EXPECT_EQ(count(text, "== shown\n"), 1u) << text;
    EXPECT_EQ(count(text, "== nested\n"), 1u) << text;
    EXPECT_EQ(count(text, "== again\n"), 2u) << text;
    EXPECT_EQ(count(text, "== list\n"), 1u) << "the list closed with Back ends the while";
    for (const char* never : {"== not shown", "== negated", "== never"}) EXPECT_EQ(count(text, never), 0u) << never;
    EXPECT_EQ(count(text, "error: define needs a one-word name that is not a command already, got 'help'"), 1u) << text;
    EXPECT_EQ(count(text, "error: 'loop' calls commands 16 deep"), 1u) << text;
    EXPECT_EQ(count(text, "error: while 'profile' still holds after 100 rounds"), 1u) << text;
    EXPECT_EQ(count(text, "error: else or end outside of an if, while or define"), 2u) << text;
}

// The map's pins are tapped by what they stand for: a runner's finished deal by the runner
// (its drops fall), a dealer by its name, a quest by its id; a pin beyond the map's view is
// out of reach until the map is dragged to it.
TEST_F(console_test, map_pins_are_tapped_by_what_they_stand_for) {
    const std::string trade = play(
        "tap facebook\n"
        "wait 2\n"
        "tap switch_to_selling\n"
        "tap order_0\n"
        "deal 2\n"
        "wait 4\n"
        "trips\n"
        "wait 5.5\n"
        "tap btn_show_map\n"
        "screen pins\n"
        "tap deal:1\n"
        "wait 0.5\n"
        "screen tapped\n"
        "tap pin:Nobody\n"
        "quit\n");
    const std::string pins = step_screen(trade, "pins");
    ASSERT_NE(pins.find("overlay_marker #deal:1 deal \"1\""), std::string::npos) << trade;
    EXPECT_NE(pins.find("#couriers_bar\n            picture #icon [ui/ico_courier:filtered]\n            text_label #text \"1/2\""),
              std::string::npos)
        << pins;
    // Collected from its pin: the drops fall, the pin goes and the runner is free again.
    const std::string collected = step_screen(trade, "tapped");
    EXPECT_NE(collected.find("overlay_marker #loot:"), std::string::npos) << trade;
    EXPECT_EQ(collected.find("#deal:1"), std::string::npos) << trade;
    EXPECT_NE(collected.find("#couriers_bar\n            picture #icon [ui/ico_courier:filtered]\n            text_label #text \"2/2\""),
              std::string::npos)
        << collected;
    EXPECT_EQ(count(trade, "error: no widget named or showing 'pin:Nobody' on screen"), 1u) << trade;
    EXPECT_EQ(count("\n" + trade, "\nerror:"), 1u) << trade;
    // A dealer the map shows, by the name its offers go by: the last one, drawn over the others.
    const auto at = pins.rfind("#pin:");
    ASSERT_NE(at, std::string::npos) << pins;
    const std::string dealer = pins.substr(at + 1, pins.find(' ', at) - at - 1);
    restart();
    const std::string tapped = play(
        "wait 2\n"
        "if btn_show_map\n"
        "  tap btn_show_map\n"
        "end\n"
        "seek " + dealer + "\n"
        "tap " + dealer + "\n"
        "walk 0,0.03\n"
        "tap btn_market\n"
        "await quest:* 40\n"
        "seek quest:*\n"
        "tap btn_show_map\n"
        "tap quest:*\n"
        "seek quest:*\n"
        "tap quest:*\n"
        "screen quest\n"
        "quit\n");
    EXPECT_EQ(count(tapped, "error: cannot bring 'quest:*' into reach: the map takes no drags now"), 1u) << tapped;
    EXPECT_EQ(count(tapped, "error: a tap on 'quest:*' would not reach it"), 1u) << tapped;
    EXPECT_EQ(count("\n" + tapped, "\nerror:"), 2u) << dealer << " taps\n" << tapped;
    EXPECT_NE(step_screen(tapped, "quest").find("widget_view \"ui.quests_view\""), std::string::npos) << tapped;
}

// await advances the clock frame by frame up to its bound: a quest the server offers at the
// login goes on show a while later.
TEST_F(console_test, await_waits_up_to_its_bound_for_a_widget_to_show) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "await quest:* 10\n"
        "await quest:* 40\n"
        "screen shown\n"
        "await not profile 0\n"
        "await profile\n"
        "await\n"
        "quit\n");
    EXPECT_EQ(count(text, "error: 'quest:*' did not show within 10 s"), 1u) << text;
    EXPECT_NE(step_screen(text, "shown").find("overlay_marker #quest:"), std::string::npos) << text;
    EXPECT_EQ(count(text, "error: 'profile' still shows after 0 s"), 1u) << text;
    EXPECT_EQ(count(text, "error: await needs"), 1u) << text;
    EXPECT_EQ(count("\n" + text, "\nerror:"), 3u) << text;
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
    EXPECT_EQ(velmora_app::parse_location("+1.5e1,.5,7."), (engine::location{15, 0.5, true, 7}));
    for (auto bad : {"", "52.5", "91,0", "0,181", "a,b", "1,2,-3", "1,2,3,4", "nan,0", "1,2,inf"})
        EXPECT_FALSE(velmora_app::parse_location(bad)) << bad;
}

// Only decimal numbers are numbers: no hexadecimal, no inf or nan spelled any way, nothing
// after the digits.
TEST_F(console_test, locations_take_decimal_numbers_only) {
    for (auto bad : {"0x10,0x10", "0x1p3,0", "1,2,0x10", "infinity,0", "1,2,+inf", "-nan,0", "1,2,NAN", "1e,2", "1.2.3,4",
                     "1,2,1e400", "1 2,3", "1,2,3m", "--1,2", ".,2", "1,e5"})
        EXPECT_FALSE(velmora_app::parse_location(bad)) << bad;
}

// The accuracy takes any finite number from 0: a subnormal one, and one so small that it is 0.
TEST_F(console_test, a_tiny_accuracy_is_taken_as_it_is) {
    auto subnormal = velmora_app::parse_location("1,2,4e-320");
    ASSERT_TRUE(subnormal);
    EXPECT_GT(subnormal->horizontal_accuracy, 0);
    EXPECT_LT(subnormal->horizontal_accuracy, std::numeric_limits<double>::min());
    auto underflow = velmora_app::parse_location("1,2,1e-400");
    ASSERT_TRUE(underflow);
    EXPECT_EQ(underflow->horizontal_accuracy, 0);
    EXPECT_EQ(velmora_app::parse_location("1,2,-0"), (engine::location{1, 2, true, 0}));
}

// Commands refuse what they cannot take with one error line, and the game goes on: a tap with
// no name (it would tap some unnamed widget), numbers that are not decimal.
TEST_F(console_test, a_tap_without_a_name_and_numbers_that_are_not_decimal_are_refused) {
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "tap \n"
        "tap\n"
        "move 0x10,0x10\n"
        "wait 0x10\n"
        "wait inf\n"
        "await profile 0x1\n"
        "move 48.8566,2.3522,4e-320\n"
        "screen\n"
        "quit\n");
    EXPECT_EQ(count(text, "error: tap needs the name or text of a widget"), 2u) << text;
    EXPECT_EQ(count(text, "error: move needs <lat>,<lon>[,<accuracy in metres>], got '0x10,0x10'"), 1u) << text;
    EXPECT_EQ(count(text, "error: wait needs a number of seconds from 0 to 86400, got '0x10'"), 1u) << text;
    EXPECT_EQ(count(text, "error: wait needs a number of seconds from 0 to 86400, got 'inf'"), 1u) << text;
    EXPECT_EQ(count(text, "error: 'profile 0x1' did not show"), 1u) << "0x1 is no bound but part of the name:\n" << text;
    EXPECT_EQ(count("\n" + text, "\nerror:"), 6u) << text;
    EXPECT_NE(text.find("#geoname \"France/Paris\""), std::string::npos) << "the subnormal accuracy was taken:\n" << text;
}

// A person at the console reads what one of the world's players wrote in the inbox, answers it
// through the text prompt, and finds the conversation again after the app starts anew.
TEST_F(console_test, a_world_players_message_is_answered_in_the_inbox_and_kept_over_a_restart) {
    const std::string first = play(
        "tap Skip and Play as Guest\nwait 2\ntype too early\nwait 200\ntap conversations\ntap tab_messages\n"
        "screen messages\ntap contact:*\nscreen chat\ntap input\ntype Deal, see you there\nwait 15\n"
        "screen answered\nquit\n");
    EXPECT_NE(first.find("error: no text field is being edited (tap one first)"), std::string::npos) << first;
    const std::string messages = step_screen(first, "messages");
    const auto at = messages.find("#contact:");
    ASSERT_NE(at, std::string::npos) << "a world player's message is listed:\n" << messages;
    const std::string contact = messages.substr(at + 1, messages.find(' ', at) - at - 1);
    const std::string chat = step_screen(first, "chat");
    EXPECT_EQ(count(chat, "frame_chat_message_other:filtered"), 1u) << chat;
    const std::string answered = step_screen(first, "answered");
    EXPECT_NE(answered.find("#line \"Deal, see you there\""), std::string::npos) << answered;
    EXPECT_EQ(count(answered, "frame_chat_message_other:filtered"), 2u) << "the world player answered:\n" << answered;

    restart();
    const std::string second = play("tap Skip and Play as Guest\nwait 2\ntap conversations\ntap tab_messages\ntap " + contact +
                                    "\nscreen after restart\nquit\n");
    const std::string after = step_screen(second, "after restart");
    EXPECT_NE(after.find("#line \"Deal, see you there\""), std::string::npos) << after;
    EXPECT_GE(count(after, "frame_chat_message_other:filtered"), 2u) << after;
    EXPECT_EQ(count("\n" + second, "\nerror:"), 0u) << second;
}

// The scripted session's trades bring a new player to rank 2: the level-up shows after the
// collection that reached it, with the rank and its name, and its close button takes it away.
TEST_F(console_test, the_scripted_sessions_trades_raise_the_player_to_rank_2_and_the_level_up_closes) {
    const auto [code, text, err] = play_file(opts().session);
    EXPECT_EQ(code, 0) << err;
    const std::string up = step_screen(text, "level up");
    ASSERT_FALSE(up.empty()) << text;
    EXPECT_NE(up.find("widget_view \"ui.levelup\""), std::string::npos) << up;
    EXPECT_NE(up.find("count_badge #level_badge [ui/ico_level_large:filtered] 2"), std::string::npos) << up;
    EXPECT_NE(up.find("#rank_name \"Lookout\""), std::string::npos) << up;
    EXPECT_NE(up.find("container_button #share"), std::string::npos) << up;
    EXPECT_LT(text.find("== a finished deal collected from the runners list\n"), text.find("== level up\n"));
    EXPECT_EQ(step_screen(text, "a quest tapped on the map").find("ui.levelup"), std::string::npos) << "closed";
}

// Each rank notice shows in the app and the console closes it with its own button: the respect
// modal from the status panel's respect bar and the fame drop the server raises, which takes
// the player's fame as a day away would. (The notice of a timed quest that ran out after its
// progress had started needs a quest activated in the carousel and worked on: the quests' own
// tests follow it.)
TEST_F(console_test, the_console_opens_and_closes_each_rank_notice) {
    // A player with 250 fame, whom a day away costs a tenth of it.
    play("tap Skip and Play as Guest\nwait 2\nquit\n");
    const auto world_file = opts().data_dir / "server" / "world.dump";
    const auto read_world = [&] {
        std::ifstream f(world_file);
        std::stringstream text;
        text << f.rdbuf();
        return engine::read_table_dump(text.str());
    };
    const auto world_fame = [&]() -> std::optional<double> {
        auto world = read_world();
        if (!world.ok() || world.value.get("accounts").as_table().size() != 1) return std::nullopt;
        return world.value.get("accounts").as_table().begin()->second.get("fame").number_or(-1);
    };
    {
        auto world = read_world();
        ASSERT_TRUE(world.ok()) << world.error;
        auto& accounts = world.value["accounts"].as_table();
        ASSERT_EQ(accounts.size(), 1u);
        accounts.begin()->second["fame"] = 250;
        const auto written = engine::write_table_dump(world.value);
        ASSERT_TRUE(written.ok()) << written.error;
        std::ofstream(world_file, std::ios::trunc) << written.text;
    }
    ASSERT_EQ(world_fame(), 250.0);
    restart();
    const std::string text = play(
        "tap Skip and Play as Guest\n"
        "wait 2\n"
        "tap highlight/more\n"
        "screen respect\n"
        "tap close\n"
        "raise fame_drop\n"
        "wait 6\n"
        "screen fame drop\n"
        "tap Lets hustle!\n"
        "screen closed\n"
        "quit\n");
    EXPECT_EQ(count("\n" + text, "\nerror:"), 0u) << text;
    const std::pair<const char*, const char*> shown[] = {{"respect", "widget_view \"ui.respect_modal\""},
                                                         {"fame drop", "widget_view \"ui.fame_drop_view\""}};
    for (const auto& [step, view] : shown) EXPECT_NE(step_screen(text, step).find(view), std::string::npos) << step << text;
    EXPECT_NE(step_screen(text, "respect").find("#to_next \"100 RP to next Rank\""), std::string::npos);
    EXPECT_NE(step_screen(text, "fame drop").find("#loss \"-25\""), std::string::npos);
    EXPECT_NE(step_screen(text, "fame drop").find("#time \"" + ui::format::duration_string(86400, true) + "\""),
              std::string::npos)
        << "a day away";
    EXPECT_EQ(world_fame(), 225.0) << "the server keeps the lowered fame";
    EXPECT_EQ(step_screen(text, "fame drop").find("ui.respect_modal"), std::string::npos);
    EXPECT_EQ(step_screen(text, "closed").find("ui.fame_drop_view"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(console_test, the_gallery_lists_and_picks_its_pictures_and_the_crop_view_takes_drags_and_pinches) {
    const auto pictures = dir.path() / "pictures";
    std::filesystem::create_directories(pictures);
    // A real PNG header (the gallery reads no more of it) and a file that is none.
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR\0\0\x02\x80\0\0\x03\xc0\x08\x02\0\0\0", 21);
    std::ofstream(pictures / "me.png", std::ios::binary) << png;
    std::ofstream(pictures / "notes.jpg") << "text";
    auto o = opts();
    o.gallery = pictures;
    const std::string out = play(o,
                                 "avatar\n"
                                 "tap Skip and Play as Guest\nwait 2\n"
                                 "gallery\ngallery 3\ngallery nope.png\ngallery 1\n"
                                 "avatar\ntap choose_image\n"
                                 "drag selection 2,0\npinch selection 20\npinch selection 1.5\ndrag selection 0,-0.05\n"
                                 "screen crop\nback\nscreen after back\n");
    EXPECT_NE(out.find("error: the avatar change needs a logged-in player"), std::string::npos) << out;
    EXPECT_NE(out.find("  1 me.png png 640x960, 29 bytes\n  2 notes.jpg not a PNG or JPEG, 4 bytes\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("error: the gallery has no picture '3'"), std::string::npos);
    EXPECT_NE(out.find("error: the gallery has no picture 'nope.png'"), std::string::npos);
    EXPECT_NE(out.find("error: drag needs a way of -1 to 1"), std::string::npos);
    EXPECT_NE(out.find("error: pinch needs <name or text> <factor from 0.1 to 10>"), std::string::npos);
    const std::string crop = step_screen(out, "crop");
    EXPECT_NE(crop.find("widget_view \"ui.image_customization_view\""), std::string::npos) << crop;
    EXPECT_NE(crop.find("picture_selector #picture image \"me.png\" 640x960 zoom 1.5 (1 to 2.5)"), std::string::npos) << crop;
    EXPECT_EQ(step_screen(out, "after back").find("ui.image_customization_view"), std::string::npos)
        << "Back leaves the crop view and the flow";
}

// The Bank from the footer, as `velmora --interactive` plays it: a gold pack bought through the
// platform store (the gold rises with the server's answer to its receipt), one the player
// declines and one the store fails (no gold), a video watched for free gold, then a cash boost
// bought with gold (the cash bar shows the boost's ribbon).
TEST_F(console_test, the_bank_sells_gold_packs_for_money_and_a_cash_boost_for_gold) {
    const std::string buy_pack = "tap pack:com.korvath.vq_kpt.gold_pack_1/buy\nsettle\n";
    const std::string text = play("tap Skip and Play as Guest\nwait 2\ntap btn_show_map\ntap btn_bank\nscreen bank\n" + buy_pack +
                                  "screen bought\ntap OK\npurchase decline\n" + buy_pack +
                                  "screen declined\npurchase fail no card\n" + buy_pack +
                                  "screen failed\ntap OK\ntap offer:VUNGLE/complete\nvideo watch\nscreen watched\n"
                                  "tap btn_premium\ntap premium:CASH_BOOST/buy\nsettle\nback\nwait 3\nscreen boosted\n"
                                  "purchase maybe\nvideo watch\nquit\n");
    auto gold = [&](const std::string& step) {
        const std::string s = step_screen(text, step);
        auto bar = s.find("widget #gold_bar");
        auto at = bar == std::string::npos ? bar : s.find("#text \"", bar);
        return at == std::string::npos ? -1 : std::stol(s.substr(at + 7));
    };
    EXPECT_NE(step_screen(text, "bank").find("window_view \"ui.store_view\""), std::string::npos) << text;
    EXPECT_EQ(gold("bank"), 10);
    EXPECT_EQ(gold("bought"), 110);
    EXPECT_NE(step_screen(text, "bought").find("Thank you for your purchase!"), std::string::npos);
    EXPECT_EQ(gold("declined"), 110);
    EXPECT_EQ(step_screen(text, "declined").find("ui.information_view"), std::string::npos) << "a decline says nothing";
    EXPECT_EQ(gold("failed"), 110);
    EXPECT_NE(step_screen(text, "failed").find("no card"), std::string::npos);
    EXPECT_EQ(gold("watched"), 115);
    EXPECT_EQ(gold("boosted"), 90);
    const std::string boosted = step_screen(text, "boosted");
    EXPECT_NE(boosted.find("#modifier \"x2\""), std::string::npos) << boosted;
    EXPECT_EQ(boosted.find("ui.store_view"), std::string::npos) << "Back left the store";
    EXPECT_NE(text.find("error: purchase needs accept, decline or fail [reason]; got 'maybe'"), std::string::npos);
    EXPECT_NE(text.find("error: no video plays"), std::string::npos);
}

}  // namespace
