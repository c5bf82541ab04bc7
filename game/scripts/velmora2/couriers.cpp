/*
 * Fills one shared record of runner texts and pictures from a constant table and hands it out
 * read-only. couriers() requires the module, whose load_step walks the tags and writes each
 * character's entries at the place index gives. Bad tags are met in two ways: index treats them as
 * an error, while checked_tag replaces them so that outside data can still be shown.
 */
#include "game/scripts/velmora2/couriers.hpp"

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/lib/records.hpp"

namespace velmora2 {

namespace {

// The message keys and pictures of one tag, as the module step reads them.
struct courier_character {
    // The name and chase entries are keys, turned into text by load_step; the picture and gender
    // are copied as they stand.
    std::string_view name_key;
    std::string_view image_large;
    std::string_view gender;
    std::array<std::string_view, 3> chase_keys;
};

// Shared by tags 1 and 2, which therefore speak the same three lines.
constexpr std::array<std::string_view, 3> brick_and_jay = {"KEY_CHASE_RUNAWAY_BRICK_AND_JAY_1", "KEY_CHASE_RUNAWAY_BRICK_AND_JAY_2",
                                                           "KEY_CHASE_RUNAWAY_BRICK_AND_JAY_3"};

// Runner 8's gender is given as "male": the only text that selects on it treats every value
// but "female" alike, and the sharing posts pass it on.
const std::array<courier_character, courier_count> characters = {{
    {"KEY_RUNNER_NAME_BRICK", "ui/characters/ch_brick_modal:filtered", "male", brick_and_jay},
    {"KEY_RUNNER_NAME_JAY", "ui/characters/ch_jay_modal:filtered", "male", brick_and_jay},
    {"KEY_RUNNER_NAME_HANK", "ui/characters/ch_runner_modal_2:filtered", "male",
     {"KEY_CHASE_RUNAWAY_HANK_1", "KEY_CHASE_RUNAWAY_HANK_2", "KEY_CHASE_RUNAWAY_HANK_3"}},
    {"KEY_RUNNER_NAME_LILY", "ui/characters/ch_runner_modal_3:filtered", "female",
     {"KEY_CHASE_RUNAWAY_LILY_1", "KEY_CHASE_RUNAWAY_LILY_2", "KEY_CHASE_RUNAWAY_LILY_3"}},
    {"KEY_RUNNER_NAME_TYRELL", "ui/characters/ch_runner_modal_4:filtered", "male",
     {"KEY_CHASE_RUNAWAY_TYRELL_1", "KEY_CHASE_RUNAWAY_TYRELL_2", "KEY_CHASE_RUNAWAY_TYRELL_3"}},
    {"KEY_RUNNER_NAME_YURI", "ui/characters/ch_runner_modal_5:filtered", "male",
     {"KEY_CHASE_RUNAWAY_YURI_1", "KEY_CHASE_RUNAWAY_YURI_2", "KEY_CHASE_RUNAWAY_YURI_3"}},
    {"KEY_RUNNER_NAME_DASH", "ui/characters/ch_runner_modal_6:filtered", "male",
     {"KEY_CHASE_RUNAWAY_DASH_1", "KEY_CHASE_RUNAWAY_DASH_2", "KEY_CHASE_RUNAWAY_DASH_3"}},
    {"KEY_RUNNER_NAME_ROD", "ui/characters/ch_runner_modal_7:filtered", "male",
     {"KEY_CHASE_RUNAWAY_ROD_1", "KEY_CHASE_RUNAWAY_ROD_2", "KEY_CHASE_RUNAWAY_ROD_3"}},
}};

void load_step() {
    auto& r = process_record<couriers_record>();
    for (int tag = 1; tag <= courier_count; ++tag) {
        // The rows of the table must stay in tag order, since tag 1 reads row 0 and tag 8 row 7.
        std::size_t i = couriers_record::index(tag);
        const auto& c = characters[i];
        // The avatar path is built from the tag itself, while the large pictures are numbered
        // differently: tag 3 has avatar 3 but modal picture 2.
        r.avatars[i] = "ui/runners/ch_runner_avatar_" + std::to_string(tag) + ":filtered";
        r.image_large[i] = std::string(c.image_large);
        r.names[i] = engine::messages().lookup(c.name_key);
        r.gender[i] = std::string(c.gender);
        for (std::size_t k = 0; k < 3; ++k) r.chase_texts[i][k] = engine::messages().lookup(c.chase_keys[k]);
        r.share_icons[i] = std::string(courier_share_icon);
    }
}

}  // namespace

constexpr util::module_definition couriers_module{"velmora2/couriers", &load_step};

std::size_t couriers_record::index(int tag) {
    // Checked before the subtraction is cast: tag 0 would give -1, which as an unsigned index lies
    // far outside the arrays.
    util::ensure(valid_tag(tag), "runner tag " + std::to_string(tag) + " is not in 1 to 8");
    return static_cast<std::size_t>(tag - 1);
}

int couriers_record::checked_tag(int tag) {
    if (valid_tag(tag)) return tag;
    engine::logs().error("runner tag " + std::to_string(tag) + " from the native core is not in 1 to 8; runner 1 shown");
    return 1;
}

const couriers_record& couriers() {
    util::require(couriers_module);
    return process_record<couriers_record>();
}

}  // namespace velmora2
