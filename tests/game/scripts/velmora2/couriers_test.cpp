#include "game/scripts/velmora2/couriers.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/assertion.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using couriers_test = velmora_test::dialog_fixture;
using velmora2::couriers;
using velmora2::couriers_record;

TEST_F(couriers_test, the_eight_runners) {
    const auto& c = couriers();
    const std::array<std::string, 8> names{"Brick", "Jay", "Hank", "Lily", "Tyrell", "Yuri", "Dash", "Rod"};
    for (int tag = 1; tag <= 8; ++tag) {
        const auto i = couriers_record::index(tag);
        EXPECT_EQ(c.names[i], names[i]);
        EXPECT_EQ(c.avatars[i], "ui/runners/ch_runner_avatar_" + std::to_string(tag) + ":filtered");
        EXPECT_EQ(c.gender[i], tag == 4 ? "female" : "male");
    }
    EXPECT_EQ(c.image_large[0], "ui/characters/ch_brick_modal:filtered");
    EXPECT_EQ(c.image_large[7], "ui/characters/ch_runner_modal_7:filtered");
    EXPECT_EQ(c.chase_texts[0], c.chase_texts[1]) << "Brick and Jay share their lines";
    std::set<std::string> lines;
    for (int tag = 2; tag <= 8; ++tag)
        for (const auto& l : c.chase_texts[couriers_record::index(tag)]) lines.insert(l);
    EXPECT_EQ(lines.size(), 21u);
    EXPECT_EQ(c.chase_texts[2][0], text("KEY_CHASE_RUNAWAY_HANK_1"));
    EXPECT_THROW(couriers_record::index(0), util::assertion_error);
    EXPECT_THROW(couriers_record::index(9), util::assertion_error);
}

}  // namespace
