// The leaderboard row: the user's row against another player's (background, pointer, arrow),
// the score in digit groups, taps that ask for the chat (never on the user's row), the
// place-cell width that the first row of the run fixes, and a level the database lacks.

#include "game/scripts/ui/widgets/leaderboard_row.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/toolkit.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "native/core/world.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::widgets::leaderboard_row;

// A screen holding one widget a little below the top, so that taps reach it.
class holder : public ui::core::view {
public:
    static constexpr ui::core::view_type kind_name = "test.row_holder";
    // The root covers the whole 1 by 1 screen. The content is placed before it is handed over,
    // because the pointer is empty after the move.
    engine::widget_ptr build_ui(engine::widget_ptr content) {
        auto root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        content->set_origin(0, 0.3);
        root->add_child(std::move(content));
        return root;
    }
};

class leaderboard_row_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    // The log-in has to come before a test asks for the row of "p1", which is built from the live
    // player and not from a database record.
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        log_in();  // the user "p1"
        auto& db = velmora2::ProfileDatabase();
        // The two profiles serve different tests: q7 has a level the database knows and a name
        // long enough to need cutting, while q9 has level 77, which the database lacks.
        db.add({"q7", "Vic the very long named hustler", 3, "http://pic/q7", true});
        db.add({"q9", "Nobody", 77, "", true});
        // The missing-level test reads these entries back, so recording has to be on before a row
        // is built.
        engine::logs().start_recording();
    }
    // Builds a row with defaults, so that a test spells out only the values it checks. The id "p1"
    // takes the player instance, and other ids are looked up in the profile database. The callback
    // captures the fixture and appends to chats, so a row must not be tapped after the fixture is
    // gone.
    engine::widget_ptr row(const std::string& id, std::int64_t place = 12, std::int64_t score = 5, double margin = 0.02) {
        auto profile = id == "p1" ? velmora2::ProfilePtr(velmora2::Player_GetInstance()) : velmora2::ProfileDatabase().get(id);
        return leaderboard_row::create(profile, place, score, margin, [this](const std::string& who) { chats.push_back(who); });
    }
    // Puts the widget on screen as a modal view, which the tap tests need, and keeps the view in
    // shown so that a test can finalize and close it.
    void show(engine::widget_ptr w) {
        shown = ui::core::view::builder<holder>().build(std::move(w));
        ui::core::view_controller().show_modal_view(shown);
    }
    static std::string label(const engine::widget_ptr& w, std::string_view id) {
        auto l = w->find<engine::text_label>(id);
        return l ? l->text() : "<none>";
    }
    // The picture's own size as the toolkit reports it, so the expected sizes below follow the
    // artwork and are not fixed numbers.
    static engine::vec2 texture(std::string_view id) { return engine::widget_toolkit().texture(std::string(id)).size; }

    // Ids passed to the callback, in the order of the taps.
    std::vector<std::string> chats;
    std::shared_ptr<holder> shown;
};

TEST_F(leaderboard_row_test, the_users_row_has_its_background_and_pointer_and_no_arrow) {
    auto own = row("p1");
    auto background = own->find<engine::container_button>("own_row");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->texture(), ui::widgets::row_own_texture);
    auto pointer = own->find<engine::picture>("pointer");
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->texture(), ui::widgets::row_pointer_texture);
    const auto p = texture(ui::widgets::row_pointer_texture);
    // Only the width is stretched: a pointer picture 0.05 wide would show 0.09 wide at its own
    // height.
    EXPECT_DOUBLE_EQ(pointer->size().x, 1.8 * p.x);
    EXPECT_DOUBLE_EQ(pointer->size().y, p.y);
    EXPECT_DOUBLE_EQ(pointer->screen_rect().origin.x, own->screen_rect().origin.x) << "at the row's own left edge";
    EXPECT_EQ(own->find_child("arrow"), nullptr);
    // The user's row keeps an empty widget of the arrow's size where other rows have the arrow.
    auto gap = own->find_child("arrow_space");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->size(), texture(ui::widgets::row_arrow_texture)) << "the columns line up with the others' rows";

    auto other = row("q7");
    auto b = other->find<engine::container_button>("row");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->texture(), ui::widgets::row_other_texture);
    EXPECT_EQ(other->find_child("pointer"), nullptr);
    ASSERT_NE(other->find<engine::picture>("arrow"), nullptr);
    EXPECT_EQ(other->find<engine::picture>("arrow")->texture(), ui::widgets::row_arrow_texture);

    for (const auto& r : {own, other}) {
        // With the margin of 0.02 on both sides the row is 0.96 wide.
        EXPECT_DOUBLE_EQ(r->size().x, 1 - 2 * 0.02);
        // This relies on the background being the row's first child; a child inserted before it
        // would be measured instead.
        auto bg = std::dynamic_pointer_cast<engine::widget>(r->children().front());
        EXPECT_DOUBLE_EQ(bg->geometry().origin.x, 0.02) << "the background stands the margin in";
        // The row has to be as tall as the taller of its content and its background, and the
        // user's row must also hold the pointer.
        EXPECT_GE(r->size().y, r->find_child("content")->size().y);
        EXPECT_GE(r->size().y, bg->preferred_size().y);
    }
    EXPECT_GE(own->size().y, pointer->size().y);
}

TEST_F(leaderboard_row_test, a_tap_on_another_players_row_or_avatar_asks_for_the_chat_the_users_does_nothing) {
    auto other = row("q7");
    show(other);
    // Three different children are tapped, and each tap must end in the one callback with the id
    // of the row's player.
    ASSERT_TRUE(tap(*other->find_child("nickname")));
    ASSERT_TRUE(tap(*other->find_child("avatar")));
    ASSERT_TRUE(tap(*other->find_child("score")));
    EXPECT_EQ(chats, (std::vector<std::string>{"q7", "q7", "q7"}));
    // The first view is closed before the next one is shown, so that the later taps meet the
    // user's row.
    shown->finalize();
    ui::core::view_controller().close_modal_view(*shown);

    chats.clear();
    auto own = row("p1");
    show(own);
    // The result of the tap is left unchecked here, because only the absence of a chat request
    // matters.
    tap(*own->find_child("nickname"));
    tap(*own->find_child("avatar"));
    EXPECT_TRUE(chats.empty());
    // A view is still on screen after the taps, so the empty chat list does not come from the row
    // having been closed.
    EXPECT_FALSE(engine::views().screen_dump().empty());
}

struct score_case {
    std::int64_t score;
    const char* shown;
};

TEST_F(leaderboard_row_test, scores_show_in_groups_of_three_digits_and_the_place_as_given) {
    // The cases sit around the first separator (999 and 1000), keep the zeros inside a group (1
    // 200 005), and include 12 billion, which does not fit in 32 bits.
    for (auto c : {score_case{1'200'005, "1 200 005"}, score_case{999, "999"}, score_case{1000, "1 000"},
                   score_case{0, "0"}, score_case{12'000'000'000, "12 000 000 000"}}) {
        auto r = row("q7", 4, c.score);
        EXPECT_EQ(label(r, "score"), c.shown) << c.score;
        EXPECT_FALSE(r->find<engine::text_label>("score")->word_wrap());
    }
    auto r = row("q7", 123);
    EXPECT_EQ(label(r, "place"), "123");
    EXPECT_FALSE(r->find<engine::text_label>("place")->word_wrap());
    // Alignment is a set of flags, so only the right bit is tested and others may be set beside
    // it.
    EXPECT_TRUE(r->find<engine::text_label>("place")->text_alignment() & engine::align::right);
    EXPECT_EQ(label(r, "nickname"), "Vic the very long named hustler");
    EXPECT_TRUE(r->find<engine::text_label>("nickname")->elide()) << "a long nickname is cut with an ellipsis";
    EXPECT_TRUE(r->find<engine::text_label>("level_name")->elide());
    // The expected name is looked up through the same databases, so the test does not depend on
    // the wording of the level names.
    EXPECT_EQ(label(r, "level_name"), velmora2::StringsDatabase().get(velmora2::LevelsDatabase().get(3)->getNameKey()));
    EXPECT_EQ(r->find<engine::count_badge>("level_badge")->count(), 3);
}

TEST_F(leaderboard_row_test, the_first_row_of_the_run_fixes_the_place_cell_width_for_every_later_one) {
    // The width is shared by all rows and has no value until the first one is built, so no row may
    // be created before this check.
    EXPECT_FALSE(leaderboard_row::place_cell_width());
    const double pointer = 1.8 * texture(ui::widgets::row_pointer_texture).x;
    auto first = row("q7", 4, 5, 0.02);
    ASSERT_TRUE(leaderboard_row::place_cell_width());
    // The width comes from the stretched pointer less the margin of the first row, here 0.02.
    EXPECT_DOUBLE_EQ(*leaderboard_row::place_cell_width(), 0.93 * pointer - 0.02);
    // A margin of 0.05 would by itself give a cell 0.03 narrower; the later row must still take
    // the width already fixed, or the place columns would not line up.
    auto later = row("p1", 5, 5, 0.05);
    EXPECT_DOUBLE_EQ(later->find_child("place_cell")->size().x, 0.93 * pointer - 0.02);
    EXPECT_DOUBLE_EQ(first->find_child("place_cell")->size().x, later->find_child("place_cell")->size().x);

    velmora2::reset_process_records();  // a new run of the program
    ASSERT_TRUE(load_bundle(velmora_test::game_dir / bundle_file));
    // Building the row is enough to fix the width again, this time from the margin 0.05, so the
    // returned widget is dropped.
    row("q7", 4, 5, 0.05);
    EXPECT_DOUBLE_EQ(*leaderboard_row::place_cell_width(), 0.93 * pointer - 0.05);
}

TEST_F(leaderboard_row_test, a_level_the_database_lacks_leaves_the_name_empty_with_one_log_line) {
    auto r = row("q9");
    EXPECT_EQ(label(r, "level_name"), "");
    // The badge shows the profile's level number even when there is no description to name it.
    EXPECT_EQ(r->find<engine::count_badge>("level_badge")->count(), 77);
    std::size_t lines = 0;
    // Each comparison adds 0 or 1, so this counts the entries whose whole text matches, level and
    // player id included.
    for (const auto& e : engine::logs().entries()) lines += e.text == "can't find level 77 description(player id=q9)";
    EXPECT_EQ(lines, 1u);
}

}  // namespace
