#pragma once
// The app's run of the game, headless: it starts the platform stand-ins and the game on a data
// folder, runs the frame loop on a virtual clock (1/60 s a frame, no waiting), and plays the
// commands of a command file (the scripted session of `./dev run`, app/sessions/scripted.txt)
// or of standard input (`--interactive`) through the console: the same commands either way.
//
// Platform simulation: the device reports the start location on the first frame (and others
// when told to move); the core polls the simulated server's state every few seconds; a Facebook
// login is answered on the next frame as logged in with a fixed simulated user, and the
// graph's "me" request with that user's id and picture; the chat logins go to the simulated
// world's chat (native/server/simulated_chat.hpp), whose players write now and then, or to a
// real chat server when one is configured (app/console/chat.hpp: `--chat <host>:<port>`; the
// frames then follow the wall clock). The device's photo gallery offers the pictures of a
// folder (`options::gallery`); the console's `gallery` lists them and picks the one the player
// taps when the gallery opens next.
//
// Console commands, one a line (blank lines and lines starting with "#" are skipped): the
// table in console.cpp gives each one's name, arguments, help line and handler, and `help`
// prints it. Widgets are named as screen_search.hpp says. `if`, `while` and `define` open a
// block that runs once its `end` is read. An unknown command or widget prints one line
// "error: ..." and the game goes on; a command file with such a line ends with exit code 1.

#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/console/chat.hpp"
#include "engine/location/location_provider.hpp"
#include "engine/store/purchase_service.hpp"

namespace velmora2::native {
class simulated_server;
}

namespace velmora_app {

struct options {
    std::filesystem::path data_dir = "var";
    std::filesystem::path game_dir;
    std::optional<engine::location> location;  // --location; else the setting, else the default
    bool interactive = false;
    std::filesystem::path session;  // the command file played unless interactive
    // The real clock, seconds since 1970 UTC: with one, the simulated server's clock goes on by
    // the real time that passed since the world was saved (native/server/simulated_server.hpp),
    // as a game server's clock runs on while the app is closed. None (the default) keeps the
    // saved clock, so that a scripted session or a test plays the same on every run.
    std::function<double()> real_clock;
    // Whether the simulated server names the initial tutorial for a new player (world.json);
    // --no-initial-tutorial: a new player starts without it.
    bool initial_tutorial = true;
    std::optional<chat_address> chat;     // --chat; else the settings, else the in-process chat
    std::optional<std::string> chat_ca;  // --chat-ca; else the setting "chat.ca"
    // The folder the device's gallery offers (engine/device/image_picker.hpp): --gallery; else,
    // for a command file, the "gallery" folder beside it when there is one (the scripted
    // session's pictures); else the data folder's "gallery" folder.
    std::optional<std::filesystem::path> gallery;
};

// The gallery's folder for these options (above).
std::filesystem::path gallery_folder(const options& o);

// The device's clock now, in seconds since 1970 UTC: the app's one reading of the wall clock,
// given to `options::real_clock` by `velmora --interactive` (and --real-clock).
double system_clock_seconds();

// The default start location when neither the option nor the setting "app.location" gives one.
inline constexpr engine::location default_location{52.520008, 13.404954, true};

// Parses "<lat>,<lon>[,<accuracy in metres>]"; none when it is not two or three numbers in
// range (the accuracy not negative).
std::optional<engine::location> parse_location(const std::string& text);

// How the app's platform store answers the game's purchases (run.cpp): each purchase is
// answered on the frame after the one it was asked on, with the first planned answer (the
// console's `purchase` plans them), or as purchased when none is planned.
struct store_answers {
    struct answer {
        engine::purchase_state state = engine::purchase_state::purchased;
        std::string error;  // the store's error text of a failed purchase
    };
    std::deque<answer> planned;
};

// The whole run: answers the process's exit code. Errors go to `err`.
int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err);

// A console over a started game (exposed for tests).
class console {
public:
    // `server` takes `raise`; without one it is refused. `store` takes the planned answers of
    // `purchase`; without one it is refused.
    explicit console(std::ostream& out, std::shared_ptr<velmora2::native::simulated_server> server = nullptr,
                     store_answers* store = nullptr);
    ~console();
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // Runs one command line; false when the run is to end.
    bool execute(const std::string& line);
    // The end of the input: a block still open is an error.
    void finish();
    // How many commands failed so far (each printed one "error:" line).
    int failures() const;
    static void advance(double seconds);

private:
    struct state;  // what the commands work on, and their table
    std::unique_ptr<state> state_;
};

std::string screen();

}  // namespace velmora_app
