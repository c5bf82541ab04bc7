// velmora: starts the game on its data folder against the simulated game server and plays it
// headless: a short scripted session (no arguments), or the commands of standard input
// (`--interactive`). See app/console/console.hpp for the commands, app/console/chat.hpp for a
// real chat server (`--chat`).

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/console/console.hpp"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: velmora [--interactive] [--data <folder>] [--location <lat>,<lon>] "
                 "[--game <folder of the game's files>] [--chat <host>:<port>] [--chat-ca <PEM file>]\n");
}

}  // namespace

int main(int argc, char** argv) {
    velmora_app::options o;
#ifdef VELMORA_SOURCE_DIR
    o.game_dir = VELMORA_SOURCE_DIR "game";
#else
    o.game_dir = "game";
#endif
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            o.data_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            o.game_dir = argv[++i];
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
        } else if (std::strcmp(argv[i], "--interactive") == 0) {
            o.interactive = true;
        } else {
            usage();
            return 2;
        }
    }
    return velmora_app::run(o, std::cin, std::cout, std::cerr);
}
