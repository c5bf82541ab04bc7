// velmora: boots the engine stand-in and the game layer's runtime, then prints what is on
// screen.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/views/view_controller.hpp"
#include "game/boot/boot.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"

namespace {

struct options {
    std::string data_dir = "var";
#ifdef VELMORA_SOURCE_DIR
    std::string game_dir = VELMORA_SOURCE_DIR "game";
#else
    std::string game_dir = "game";
#endif
};

bool parse(int argc, char** argv, options& o) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            o.data_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            o.game_dir = argv[++i];
        } else {
            std::printf("usage: velmora [--data <folder>] [--game <folder of the game's files>]\n");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    if (!parse(argc, argv, o)) return 2;

    engine::logs().install_stderr();
    engine::files().set_root(o.data_dir);
    auto report = velmora2::boot(o.game_dir);

    // The native client core: its databases, the simulated game server (its world saved in the
    // data folder) and the server clock driven by the frame loop.
    auto databases = velmora2::native::load_databases();
    velmora2::network::set_server(std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir()));
    velmora2::native::clock_driver clock_driver;
    velmora2::settings();
    engine::logs().info(std::string("velmora: runtime ready") + (report.ok() ? "" : " (with errors, see above)") +
                        ", theme " + bundle().theme + ", data folder " + engine::files().root().string());

    // One frame, so that views lay themselves out, then what is on screen.
    engine::frames().tick(1.0 / 60);
    std::string screen = engine::views().screen_dump();
    if (screen.empty() || screen.back() != '\n') screen += '\n';
    std::fputs(screen.c_str(), stdout);
    // The game's records go before the platform services they may still use.
    velmora2::reset_process_records();
    return report.ok() && databases.ok() ? 0 : 1;
}
