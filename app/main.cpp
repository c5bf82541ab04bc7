// velmora: boots the engine stand-in and the game layer's runtime.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/lib/bootstrap.hpp"

int main(int argc, char** argv) {
    std::string data_dir = "var";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) data_dir = argv[++i];
        else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: velmora [--data <folder>]\n");
            return 0;
        }
    }
    engine::logs().install_stderr();
    engine::files().set_root(data_dir);
    util::bootstrap();
    engine::logs().info("velmora: runtime ready, data folder " + engine::files().root().string());
    return 0;
}
