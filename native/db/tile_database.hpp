#pragma once
// `velmora2.TileDatabase()`: the native map tile cache. What the game calls of it is
// `moveCache(from, to)`: a step of the update screen that moves the tile cache folder from one
// game path to another in its first call. A cache already at the new place wins (the old
// folder is removed); a folder that is not there moves nothing, and the step ends all the same.

#include <memory>
#include <string>

#include "engine/views/update_screen.hpp"

namespace velmora2 {

class TileDatabaseImpl {
public:
    std::unique_ptr<engine::update_step> moveCache(std::string from_folder, std::string to_folder) const;
};

const TileDatabaseImpl& TileDatabase();

}  // namespace velmora2
