#pragma once
// Geographic points and the map's tile grid, as the native client core, the simulated game
// server and the main screen share them.
//
// The tile grid is the usual Web-Mercator one: at zoom z it has n = 2^z tiles a side, tile
// (0, 0) at the top left (longitude -180, the northern edge of the projection). A point's tile
// coordinates are fractions: its tile is their floor. `tile_point` is the inverse: the
// geographic point at tile coordinates (x, y), so (x + 0.5, y + 0.5) is the centre of tile
// (x, y). Latitudes beyond the projection's edge (about 85.05 degrees) give coordinates beyond
// the grid; nothing here clamps them.

#include <cmath>

namespace velmora2 {

struct geo_point {
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    friend bool operator==(const geo_point&, const geo_point&) = default;
};

// Tile coordinates at a zoom: whole parts name the tile, fractions the place inside it.
struct tile_point {
    double x = 0;
    double y = 0;
    friend bool operator==(const tile_point&, const tile_point&) = default;
};

inline constexpr double pi = 3.14159265358979323846;
// The earth's radius the accuracy test of a location fix uses, in metres.
inline constexpr double earth_radius_m = 6378.1 * 1000;

// x = (longitude + 180) / 360 * n, y = (1 - ln(tan(lat) + 1 / cos(lat)) / pi) / 2 * n.
inline tile_point tile_coordinates(geo_point p, int zoom) {
    double n = std::pow(2.0, zoom);
    double lat = p.latitude * pi / 180;
    return {(p.longitude + 180) / 360 * n, (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / pi) / 2 * n};
}

inline geo_point tile_geo_point(tile_point t, int zoom) {
    double n = std::pow(2.0, zoom);
    double lat = std::atan(std::sinh(pi * (1 - 2 * t.y / n)));
    return {lat * 180 / pi, t.x / n * 360 - 180};
}

}  // namespace velmora2
