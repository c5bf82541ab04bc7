#pragma once
// The app's run of the game, headless: it starts the platform stand-ins and the game on a data
// folder, runs the frame loop on a virtual clock (1/60 s a frame, no waiting), and plays either
// a short scripted session or the commands of a console.
//
// Platform simulation: the device reports the start location on the first frame (and others
// when told to move); the core polls the simulated server's state every few seconds; a Facebook
// login is answered on the next frame as logged in with a fixed simulated user, and the
// graph's "me" request with that user's id and picture; the chat logins go to the simulated
// world's chat (native/server/simulated_chat.hpp), whose players write now and then, or to a
// real chat server when one is configured (app/console/chat.hpp: `--chat <host>:<port>`; the
// frames then follow the wall clock).
//
// Console commands, one a line (blank lines and lines starting with "#" are skipped):
//   tap <name or text>   taps the widget with that child name, or showing that text; the top
//                        modal view is searched first, then the root view
//   back                 the device's Back key
//   wait <seconds>       advances the virtual clock by that many seconds
//   move <lat>,<lon>[,<metres>]  the device reports that location (with that horizontal
//                        accuracy, 0 when not given), then the answers are waited for
//   screen               prints the screen dump
//   background           the app moves to the background (the device's home key)
//   foreground           the app comes back to the foreground
//   raise <condition>    the simulated game server shows a condition at its next answer
//                        ("session_expired", "connection_failure", "http_error",
//                        "not_recognized", "update", "forced_update", "fame_drop", "news")
//   quit                 ends the run (so does the end of the input, or the game ending its
//                        run loop)
// A tap or a Back is followed by half a second of frames, so that answers come in. An unknown
// command or widget prints one line "error: ..." and the game goes on.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/console/chat.hpp"
#include "engine/location/location_provider.hpp"

namespace velmora2::native {
class simulated_server;
}

namespace velmora_app {

struct options {
    std::filesystem::path data_dir = "var";
    std::filesystem::path game_dir;
    std::optional<engine::location> location;  // --location; else the setting, else the default
    bool interactive = false;
    std::optional<chat_address> chat;     // --chat; else the settings, else the in-process chat
    std::optional<std::string> chat_ca;  // --chat-ca; else the setting "chat.ca"
};

// The default start location when neither the option nor the setting "app.location" gives one.
inline constexpr engine::location default_location{52.520008, 13.404954, true};

// Parses "<lat>,<lon>[,<accuracy in metres>]"; none when it is not two or three numbers in
// range (the accuracy not negative).
std::optional<engine::location> parse_location(const std::string& text);

// The whole run: answers the process's exit code. Errors go to `err`.
int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err);

// A console over a started game (exposed for tests).
class console {
public:
    explicit console(std::ostream& out, std::shared_ptr<velmora2::native::simulated_server> server = nullptr)
        : out_(out), server_(std::move(server)) {}
    // Runs one command line; false when the run is to end.
    bool execute(const std::string& line);
    static void advance(double seconds);

private:
    std::ostream& out_;
    std::shared_ptr<velmora2::native::simulated_server> server_;  // for `raise`; none: refused
};

std::string screen();

}  // namespace velmora_app
