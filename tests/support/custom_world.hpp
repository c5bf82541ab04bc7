#pragma once
// A simulated world of the test's own: a copy of the game's data files (native/data) in a folder
// of the test, with world.json changed by the test, for a simulated game server to read.
//
//     auto dir = velmora_test::custom_world(data_dir() / "rules", [](nlohmann::json& world) {
//         world["new_player"]["level"] = 4;
//     });
//     auto server = std::make_shared<velmora2::native::simulated_server>(dir);

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "native/db/databases.hpp"

namespace velmora_test {

inline std::filesystem::path custom_world(const std::filesystem::path& dir, const std::function<void(nlohmann::json&)>& edit) {
    std::filesystem::create_directories(dir);
    for (const auto& f : std::filesystem::directory_iterator(velmora2::native::default_data_dir()))
        std::filesystem::copy_file(f.path(), dir / f.path().filename(), std::filesystem::copy_options::overwrite_existing);
    nlohmann::json world;
    std::ifstream(dir / "world.json") >> world;
    if (edit) edit(world);
    std::ofstream(dir / "world.json") << world.dump(2);
    return dir;
}

}  // namespace velmora_test
