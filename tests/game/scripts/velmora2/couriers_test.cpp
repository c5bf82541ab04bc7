/*
 * Pins the fixed record of the eight couriers: names, pictures, gender and chase lines, held in
 * parallel arrays that one index reaches. The cases turn a tag from 1 to 8 into that index and
 * compare the entries. The texts come from the message table when the record is loaded, so the
 * start-up helpers run before any case reads it.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/l10n/messages.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

class couriers_test : public velmora_test::dialog_fixture {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        util::bootstrap();
    }
};

TEST_F(couriers_test, the_record_by_tag) {
    struct row {
        int tag;
        std::string name, image, gender;
    };
    const auto& c = velmora2::couriers();
    for (const row& r : {row{1, "Brick", "ui/characters/ch_brick_modal:filtered", "male"},
                         row{2, "Jay", "ui/characters/ch_jay_modal:filtered", "male"},
                         row{3, "Hank", "ui/characters/ch_runner_modal_2:filtered", "male"},
                         row{4, "Lily", "ui/characters/ch_runner_modal_3:filtered", "female"},
                         row{5, "Tyrell", "ui/characters/ch_runner_modal_4:filtered", "male"},
                         row{6, "Yuri", "ui/characters/ch_runner_modal_5:filtered", "male"},
                         row{7, "Dash", "ui/characters/ch_runner_modal_6:filtered", "male"},
                         row{8, "Rod", "ui/characters/ch_runner_modal_7:filtered", "male"}}) {
        SCOPED_TRACE(r.tag);
        auto i = velmora2::couriers_record::index(r.tag);
        EXPECT_EQ(c.names[i], r.name);
        EXPECT_EQ(c.image_large[i], r.image);
        EXPECT_EQ(c.gender[i], r.gender);
        EXPECT_EQ(c.avatars[i], "ui/runners/ch_runner_avatar_" + std::to_string(r.tag) + ":filtered");
        EXPECT_EQ(c.share_icons[i], c.share_icons[0]);
        // A line that still starts with KEY_ would be a message key that found no text.
        for (const auto& line : c.chase_texts[i]) EXPECT_FALSE(line.empty() || line.starts_with("KEY_"));
    }
}

TEST_F(couriers_test, only_tags_one_and_two_share_their_lines) {
    const auto& c = velmora2::couriers();
    EXPECT_EQ(c.chase_texts[0], c.chase_texts[1]);
    // The set drops repeats, so the count is of distinct lines. Tag 1 is left out because its
    // lines equal those of tag 2; the seven other couriers bring 21, three each on average.
    std::set<std::string> lines;
    for (int tag = 2; tag <= 8; ++tag)
        for (const auto& l : c.chase_texts[velmora2::couriers_record::index(tag)]) lines.insert(l);
    EXPECT_EQ(lines.size(), 21u);
}

TEST_F(couriers_test, texts_are_those_of_load_time) {
    // This read makes sure the record is loaded before the message changes.
    const std::string before = velmora2::couriers().name(8);
    engine::messages().add("KEY_RUNNER_NAME_ROD", "Roderick");
    EXPECT_EQ(velmora2::couriers().name(8), before);
}

TEST_F(couriers_test, tags_outside_the_eight_are_refused) {
    EXPECT_THROW(velmora2::couriers_record::index(0), std::logic_error);
    EXPECT_THROW(velmora2::couriers_record::index(9), std::logic_error);
    // Where index throws, checked_tag falls back to tag 1, and it passes a valid tag through.
    EXPECT_EQ(velmora2::couriers_record::checked_tag(9), 1);
    EXPECT_EQ(velmora2::couriers_record::checked_tag(7), 7);
}

}  // namespace
