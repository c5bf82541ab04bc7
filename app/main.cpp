// velmora: boots the engine stand-in and the game layer's runtime.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/textures/texture_service.hpp"
#include "game/scripts/bundle.hpp"
#include "game/scripts/lib/bootstrap.hpp"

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
    const std::filesystem::path game_dir = o.game_dir;

    engine::logs().install_stderr();
    engine::files().set_root(o.data_dir);
    // What the engine has in place before the first game module runs: the start-up helpers,
    // the build record and the art tables.
    util::bootstrap();
    load_bundle(game_dir / bundle_file);
    engine::textures().load_manifest(game_dir / "textures" / "manifest.dump");
    engine::textures().load_resolution_groups(game_dir / "resolution_group_list.dump");

    engine::logs().info("velmora: runtime ready, theme " + bundle().theme + ", data folder " +
                        engine::files().root().string());
    return 0;
}
