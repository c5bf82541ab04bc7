#pragma once
// `velmora2.couriers` (module scripts/velmora2/couriers): the eight runner characters. Every
// runner slot of the player carries a tag from 1 to 8 naming its character; this record gives,
// for each tag, the small avatar, the large picture, the display name, the grammatical gender
// and the three lines the runner says after escaping a chase.
//
// The lists are indexed by the tag less one (`index(tag)`). Names and
// escape lines are finished texts, looked up once when the record is first read, so the
// message catalogue must be registered before that; a later change of the catalogue does not
// reach them. The record is a process record and is never written after it was built.

#include <array>
#include <cstddef>
#include <string>

namespace velmora2 {

inline constexpr int courier_count = 8;

struct couriers_record {
    couriers_record();

    std::array<std::string, courier_count> avatars;
    std::array<std::string, courier_count> image_large;
    std::array<std::string, courier_count> names;
    // "male" or "female".
    std::array<std::string, courier_count> gender;
    std::array<std::array<std::string, 3>, courier_count> chase_texts;

    // True for a tag from 1 to 8.
    static bool valid_tag(int tag) { return tag >= 1 && tag <= courier_count; }
    // The list index of a tag; a tag outside 1 to 8 is a programmer error.
    static std::size_t index(int tag);
};

// The record (built on first use).
const couriers_record& couriers();

}  // namespace velmora2
