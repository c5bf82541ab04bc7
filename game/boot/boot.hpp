#pragma once
// The steps the engine runs before the game's entry module: the start-up helpers, the build
// record, the art tables, every message catalogue (registration then closes: modules look texts
// up while they load, and nothing may register later), the modules that do work when they load
// (text styles, layout constants, standard button texts: one list, in start-up order), the
// game's native widget kinds, and the hooks through which the widget toolkit reaches textures,
// texts and sounds.

#include <filesystem>

namespace velmora2 {

struct boot_report {
    bool bundle = false;            // the build record read without a problem
    bool textures = false;          // the texture manifest read
    bool resolution_groups = false; // the resolution group list read
    std::size_t catalogue_errors = 0;
    bool ok() const { return bundle && textures && resolution_groups && catalogue_errors == 0; }
};

// `game_dir` is the folder of the game's files (bundle.dump, l10n/, textures/, ui/). Every
// problem is logged and start-up goes on with what could be read.
boot_report boot(const std::filesystem::path& game_dir);

}  // namespace velmora2
