#pragma once
// A levels table of a test's own: the game databases loaded from a copy of native/data whose
// levels.json holds one rank per threshold (rank i + 1 starts at thresholds[i] RP and is named
// by the game string 1001 + i, as the shipped ranks are). The copy goes into `folder`, which
// the caller owns (a test's data folder).
//
// Header only: it needs the native databases, which a suite links through its folder.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "native/db/databases.hpp"

namespace velmora_test {

inline void load_levels_table(const std::filesystem::path& folder, const std::vector<std::int64_t>& thresholds) {
    namespace fs = std::filesystem;
    const fs::path data = folder / "levels_data";
    fs::create_directories(data);
    fs::copy(velmora2::native::default_data_dir(), data, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    std::string levels = "{ \"levels\": [";
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        levels += (i ? ", " : "") + std::string("{ \"id\": ") + std::to_string(i + 1) +
                  ", \"respect_points\": " + std::to_string(thresholds[i]) + ", \"name_key\": " + std::to_string(1001 + i) +
                  ", \"sharing_reward\": " + std::to_string(i) + " }";
    }
    levels += "] }\n";
    std::ofstream(data / "levels.json", std::ios::trunc) << levels;
    velmora2::native::load_databases(data);
}

}  // namespace velmora_test
