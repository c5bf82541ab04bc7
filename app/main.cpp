// velmora: starts the game on its data folder against the simulated game server and plays it
// headless: the scripted session of its command file (no arguments; sessions/scripted.txt
// beside the executable, or another with --play), or the commands of standard input
// (`--interactive`). See app/console/console.hpp for the commands, app/console/chat.hpp for a
// real chat server (`--chat`). The device's photo gallery is a folder of pictures (`--gallery`;
// see app/console/console.hpp).
//
// The clock: a person at the console (`--interactive`) plays on the real clock, so the world
// goes on while the app is closed, as it does on a phone; a command file plays on the clock
// the world was saved with, so that it plays the same on every run. `--real-clock` and
// `--fixed-clock` choose the other.
//
// A new player goes through the initial tutorial first (the simulated server names it);
// `--no-initial-tutorial` starts new players without it.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "app/console/console.hpp"
#include "engine/core/service.hpp"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: velmora [--interactive | --play <command file>] [--real-clock | --fixed-clock] [--data <folder>] "
                 "[--location <lat>,<lon>] [--game <folder of the game's files>] "
                 "[--chat <host>:<port>] [--chat-ca <PEM file>] [--gallery <folder of pictures>] "
                 "[--no-initial-tutorial]\n");
}

// The build puts the scripted session beside the executable (app/CMakeLists.txt), so it goes
// with the executable wherever that is started from.
std::filesystem::path scripted_session(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path() / "sessions" / "scripted.txt";
}

}  // namespace

int main(int argc, char** argv) {
    velmora_app::options o;
#ifdef VELMORA_SOURCE_DIR
    o.game_dir = VELMORA_SOURCE_DIR "game";
#else
    o.game_dir = "game";
#endif
    o.session = scripted_session(argv[0]);
    std::optional<bool> real_clock;  // as the options chose; else by who plays
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            o.data_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            o.game_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--play") == 0 && i + 1 < argc) {
            o.session = argv[++i];
        } else if (std::strcmp(argv[i], "--location") == 0 && i + 1 < argc) {
            o.location = velmora_app::parse_location(argv[++i]);
            if (!o.location) {
                std::fprintf(stderr, "velmora: --location wants <lat>,<lon> in degrees, got '%s'\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--chat") == 0 && i + 1 < argc) {
            o.chat = velmora_app::parse_chat_address(argv[++i]);
            if (!o.chat) {
                std::fprintf(stderr, "velmora: --chat wants <host>:<port> (port 1 to 65535), got '%s'\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--chat-ca") == 0 && i + 1 < argc) {
            o.chat_ca = argv[++i];
        } else if (std::strcmp(argv[i], "--gallery") == 0 && i + 1 < argc) {
            o.gallery = argv[++i];
        } else if (std::strcmp(argv[i], "--interactive") == 0) {
            o.interactive = true;
        } else if (std::strcmp(argv[i], "--real-clock") == 0) {
            real_clock = true;
        } else if (std::strcmp(argv[i], "--fixed-clock") == 0) {
            real_clock = false;
        } else if (std::strcmp(argv[i], "--no-initial-tutorial") == 0) {
            o.initial_tutorial = false;
        } else {
            usage();
            return 2;
        }
    }
    if (real_clock.value_or(o.interactive)) o.real_clock = velmora_app::system_clock_seconds;
    const int code = velmora_app::run(o, std::cin, std::cout, std::cerr);
    // The platform services go newest first while all of them still stand: left to the
    // destruction of statics at exit, a screen still open (a picture loading from the web, in
    // the inbox) was torn down after the download service it cancels with.
    engine::reset_services();
    return code;
}
