#pragma once
// `velmora2.couriers` (module "velmora2/couriers"): the eight runner characters. Every runner
// slot of the player carries a tag from 1 to 8 naming its character; this record gives, for
// each tag, the small avatar, the large picture, the display name, the grammatical gender, the
// three lines the runner says after escaping a chase and the picture of shared posts.
//
// The lists are indexed by the tag less one (`index(tag)`). Names and escape lines are
// finished texts, looked up once when the module loads, so the message catalogue must be
// registered before (the start-up defines the module after the catalogues); a later change of
// the catalogue does not reach them. The record is a process record, never written after its
// module step filled it; readers share it.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "game/scripts/lib/bootstrap.hpp"

namespace velmora2 {

inline constexpr int courier_count = 8;

struct couriers_record {
    std::array<std::string, courier_count> avatars;
    std::array<std::string, courier_count> image_large;
    std::array<std::string, courier_count> names;
    // "male" or "female".
    std::array<std::string, courier_count> gender;
    std::array<std::array<std::string, 3>, courier_count> chase_texts;
    std::array<std::string, courier_count> share_icons;

    // True for a tag from 1 to 8.
    static bool valid_tag(int tag) { return tag >= 1 && tag <= courier_count; }
    // The list index of a tag; a tag outside 1 to 8 is a programmer error.
    static std::size_t index(int tag);
    // A tag from outside (the native core): itself when valid, else 1, logged.
    static int checked_tag(int tag);

    const std::string& name(int tag) const { return names[index(tag)]; }
    const std::string& avatar(int tag) const { return avatars[index(tag)]; }
};

// The address of the share picture (one for all tags).
inline constexpr std::string_view courier_share_icon = "https://static.velmora.game/share/runner.png";

extern const util::module_definition couriers_module;

// The record; requires the module first.
const couriers_record& couriers();

}  // namespace velmora2
