// The runners-busy prompt: what it shows for the player's COURIERS level, and the result each
// way out reports.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/views/view_controller.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/runners_busy.hpp"
#include "native/core/player.hpp"
#include "tests/game/scripts/ui/status_panel_fixture.hpp"

namespace {

using ui::runners_busy;

class runners_busy_test : public velmora_test::status_panel_fixture {
protected:
    // The level is written into the player data before the login, so a prompt that show() builds
    // afterwards meets a player who already has it. It has to be called before show(), as the look
    // test does.
    void log_in_with_couriers_level(int level) {
        auto s = player();
        s.skill_levels[1] = level;
        log_in_player(std::move(s));
    }

    // Shows a prompt as a dialog that keeps its result.
    std::shared_ptr<runners_busy> show() {
        // The callback counts its calls as well as keeping the result, because an empty outcome
        // alone is ambiguous: it is empty before the prompt ends and also when the prompt ends
        // without a result. finished_calls tells the two apart.
        return ui::core::show_dialog(runners_busy::create(), [this](std::optional<runners_busy::result_code> r) {
            ++finished_calls;
            outcome = r;
        });
    }

    std::optional<runners_busy::result_code> outcome;
};

struct look_case {
    const char* name;
    int couriers_level;
    const char* picture;
    const char* speaker;
};

class runners_busy_look : public runners_busy_test, public ::testing::WithParamInterface<look_case> {};

TEST_P(runners_busy_look, the_runner_of_the_couriers_level_speaks) {
    const auto& c = GetParam();
    log_in_with_couriers_level(c.couriers_level);
    auto prompt = show();
    // The picture and the speaker change with the level: level 1 gives the first modal picture and
    // Slim, level 3 gives the third and Ace. The expectations below these two are the same for
    // both cases.
    EXPECT_EQ(prompt->ui.dialog.character->texture(), c.picture);
    EXPECT_EQ(prompt->ui.dialog.speaker->text(), c.speaker);
    EXPECT_EQ(prompt->ui.dialog.title->text(), "All Runners Busy!");
    EXPECT_EQ(prompt->ui.dialog.text->text(), text("KEY_RUNNERS_BUSY_TEXT"));
    EXPECT_EQ(prompt->ui.dialog.text->rows(), 4);
    EXPECT_EQ(prompt->ui.manage->text(), "Manage");
    EXPECT_EQ(prompt->ui.manage->texture(), "ui/btn_lower_normal:filtered");
    EXPECT_EQ(prompt->ui.manage->tag(), 0);
    EXPECT_EQ(prompt->ui.dialog.close_button->tag(), 1);
    EXPECT_EQ(prompt->ui.dialog.close_button->click_sound(), "ui/UI_Back.wav");
}

INSTANTIATE_TEST_SUITE_P(cases, runners_busy_look,
                         ::testing::Values(look_case{"level_1", 1, "ui/characters/ch_runner_modal_1:filtered", "Runner, Slim"},
                                           look_case{"level_3", 3, "ui/characters/ch_runner_modal_3:filtered", "Runner, Ace"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tap goes in as a screen point at the widget's centre, through the view controller, and not
// as a direct call on the button. The return value is what the controller reports for that tap, so
// the callers assert it.
bool tap_widget(const engine::widget& w) { return engine::views().tap(w.screen_rect().center()); }

struct way_out_case {
    const char* name;
    // An ASSERT that fails inside an act leaves only that lambda, so the expectations of the test
    // body still run after it.
    std::function<void(runners_busy&)> act;
    runners_busy::result_code result;
};

class runners_busy_ways_out : public runners_busy_test, public ::testing::WithParamInterface<way_out_case> {};

TEST_P(runners_busy_ways_out, each_way_out_reports_its_result_once) {
    log_in_player();
    auto prompt = show();
    GetParam().act(*prompt);
    EXPECT_EQ(finished_calls, 1);
    // An empty optional never equals a plain result code, so a prompt that ended without a result
    // fails here too.
    EXPECT_EQ(outcome, GetParam().result);
    EXPECT_FALSE(has_modal_views());
    EXPECT_FALSE(prompt->valid());
}

INSTANTIATE_TEST_SUITE_P(
    cases, runners_busy_ways_out,
    ::testing::Values(way_out_case{"manage", [](runners_busy& p) { ASSERT_TRUE(tap_widget(*p.ui.manage)); }, runners_busy::RESULT_MANAGE},
                      way_out_case{"close", [](runners_busy& p) { ASSERT_TRUE(tap_widget(*p.ui.dialog.close_button)); },
                                   runners_busy::RESULT_CANCEL},
                      way_out_case{"back", [](runners_busy&) { engine::views().back(); }, runners_busy::RESULT_CANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(runners_busy_test, finalized_from_outside_it_has_no_result) {
    log_in_player();
    auto prompt = show();
    prompt->finalize();
    EXPECT_EQ(finished_calls, 1);
    // One call with an empty optional: an end from outside is reported to the callback, but as no
    // choice, unlike Back and the close button, which give RESULT_CANCEL.
    EXPECT_FALSE(outcome.has_value());
}

TEST_F(runners_busy_test, test_shows_the_prompt_without_handling_it) {
    log_in_player();
    auto prompt = runners_busy::test();
    // The size is asserted first because back() on an empty list is undefined.
    ASSERT_EQ(modal_views().size(), 1u);
    EXPECT_EQ(modal_views().back(), prompt);
    prompt->back();
    EXPECT_EQ(prompt->result(), runners_busy::RESULT_CANCEL);
}

}  // namespace
