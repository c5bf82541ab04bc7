// The plain activity report: its texts and the ways out.

#include "game/scripts/ui/activity_log_view.hpp"

#include <gtest/gtest.h>

#include "game/scripts/ui/format.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

class activity_log_view_test : public velmora_test::dialog_fixture {};

TEST_F(activity_log_view_test, shows_the_report_and_keeps_its_arguments) {
    auto v = ui::activity_log_view::create({{1}, {2}}, 40, 3, 7'200);
    EXPECT_EQ(v->get_type(), "ui.activity_log_view");
    EXPECT_EQ(v->deals.size(), 2u);
    EXPECT_EQ(v->rp_earned, 40);
    EXPECT_EQ(v->fame_earned, 3);
    EXPECT_DOUBLE_EQ(v->seconds_away, 7'200);
    EXPECT_EQ(v->ui.title->text(), text("KEY_ACTIVITY_REPORT_TITLE"));
    EXPECT_EQ(v->ui.subtitle->text(),
              engine::messages().lookup("KEY_ACTIVITY_REPORT_SUBTITLE", ui::format::duration_string(7'200, true)));
    EXPECT_EQ(v->ui.collect->text(), text("KEY_ACTIVITY_REPORT_COLLECT"));
}

TEST_F(activity_log_view_test, collect_and_back_finish_it_once) {
    for (bool by_back : {false, true}) {
        auto v = ui::activity_log_view::create({{1}}, 0, 0, 0);
        ui::core::view_controller().show_modal_view(v);
        install_closing_delegate(v);
        finished_calls = 0;
        if (by_back) engine::views().back();
        else ASSERT_TRUE(tap(*v->ui.collect));
        engine::views().back();
        EXPECT_EQ(finished_calls, 1) << by_back;
        EXPECT_FALSE(has_modal_views()) << by_back;
    }
}

}  // namespace
