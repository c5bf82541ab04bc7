#include "game/scripts/velmora2/couriers.hpp"

#include "engine/core/assertion.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/lib/records.hpp"

namespace velmora2 {

namespace {

struct character {
    std::string_view name_key;
    std::string_view image_large;
    std::string_view gender;
    std::string_view chase_prefix;  // the escape lines are the prefix followed by 1, 2 and 3
};

// Rod (tag 8) is a man: the bust screen's share line says "him".
constexpr std::array<character, courier_count> characters{{
    {"KEY_RUNNER_NAME_BRICK", "ui/characters/ch_brick_modal:filtered", "male", "KEY_CHASE_RUNAWAY_BRICK_AND_JAY_"},
    {"KEY_RUNNER_NAME_JAY", "ui/characters/ch_jay_modal:filtered", "male", "KEY_CHASE_RUNAWAY_BRICK_AND_JAY_"},
    {"KEY_RUNNER_NAME_HANK", "ui/characters/ch_runner_modal_2:filtered", "male", "KEY_CHASE_RUNAWAY_HANK_"},
    {"KEY_RUNNER_NAME_LILY", "ui/characters/ch_runner_modal_3:filtered", "female", "KEY_CHASE_RUNAWAY_LILY_"},
    {"KEY_RUNNER_NAME_TYRELL", "ui/characters/ch_runner_modal_4:filtered", "male", "KEY_CHASE_RUNAWAY_TYRELL_"},
    {"KEY_RUNNER_NAME_YURI", "ui/characters/ch_runner_modal_5:filtered", "male", "KEY_CHASE_RUNAWAY_YURI_"},
    {"KEY_RUNNER_NAME_DASH", "ui/characters/ch_runner_modal_6:filtered", "male", "KEY_CHASE_RUNAWAY_DASH_"},
    {"KEY_RUNNER_NAME_ROD", "ui/characters/ch_runner_modal_7:filtered", "male", "KEY_CHASE_RUNAWAY_ROD_"},
}};

}  // namespace

couriers_record::couriers_record() {
    const auto& messages = engine::messages();
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const auto& c = characters[i];
        avatars[i] = "ui/runners/ch_runner_avatar_" + std::to_string(i + 1) + ":filtered";
        image_large[i] = std::string(c.image_large);
        names[i] = messages.lookup(c.name_key);
        gender[i] = std::string(c.gender);
        for (std::size_t n = 0; n < 3; ++n)
            chase_texts[i][n] = messages.lookup(std::string(c.chase_prefix) + std::to_string(n + 1));
    }
}

std::size_t couriers_record::index(int tag) {
    util::ensure(valid_tag(tag), "runner tag out of 1 to 8: " + std::to_string(tag));
    return static_cast<std::size_t>(tag - 1);
}

const couriers_record& couriers() { return process_record<couriers_record>(); }

}  // namespace velmora2
