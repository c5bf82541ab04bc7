// The native item picture: its image arrives on the next frame (once, whatever was set before),
// its marks and lock show in the screen dump, and its shake ends by itself where it started.

#include <gtest/gtest.h>

#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "native/widgets/game_widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using velmora2::native::item_widget;

class item_widget_test : public velmora_test::headless {};

TEST_F(item_widget_test, the_image_arrives_on_the_next_frame_once_for_the_last_item_set) {
    auto w = std::make_shared<item_widget>();
    int arrived = 0;
    auto c = w->downloaded.connect_scoped([&] { ++arrived; });
    EXPECT_EQ(engine::dump_line(*w), "item_widget no item");
    w->set_item(5);
    // Two sets before a frame must give one arrival, not two: the count stays 0 until the tick,
    // then reads 1, and the picture is of item 6, the later one.
    w->set_item(6);
    EXPECT_EQ(arrived, 0);
    EXPECT_FALSE(w->image_ready());
    EXPECT_EQ(engine::dump_line(*w), "item_widget item 6 loading");
    tick(1.0 / 60);
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(w->image_ready());
    EXPECT_EQ(w->item_id(), 6);
    tick(1.0 / 60, 3);
    EXPECT_EQ(arrived, 1) << "nothing more until another item";
    // A negative id is held as 0, and setting it still counts as a set, so the next frame raises
    // the count from 1 to 2.
    w->set_item(-3);
    EXPECT_EQ(w->item_id(), 0);
    tick(1.0 / 60);
    EXPECT_EQ(arrived, 2);
}

TEST_F(item_widget_test, marks_and_lock_show_in_the_dump_and_the_lock_keeps_its_style) {
    auto w = std::make_shared<item_widget>();
    w->set_id("item_ico");
    w->set_item(4);
    tick(1.0 / 60);
    struct mark_case {
        bool is_new, better;
        std::optional<std::string> lock;
        const char* line;
    };
    // The rows share one widget, so they also check that marks go away again: the last row must
    // drop the "new" and "better" that the row before it turned on, and replace its lock text. The
    // order in the line is fixed: new, better, then the lock.
    for (const auto& c : {mark_case{false, false, std::nullopt, "item_widget #item_ico item 4"},
                          mark_case{true, false, std::nullopt, "item_widget #item_ico item 4 new"},
                          mark_case{false, true, std::nullopt, "item_widget #item_ico item 4 better"},
                          mark_case{true, true, "Lvl 4", "item_widget #item_ico item 4 new better locked \"Lvl 4\""},
                          mark_case{false, false, "Lvl 12", "item_widget #item_ico item 4 locked \"Lvl 12\""}}) {
        w->set_new_mark(c.is_new);
        w->set_better_mark(c.better);
        w->set_lock(c.lock);
        EXPECT_EQ(engine::dump_line(*w), c.line);
        EXPECT_EQ(w->new_mark(), c.is_new);
        EXPECT_EQ(w->better_mark(), c.better);
        EXPECT_EQ(w->lock(), c.lock);
    }
    auto style = std::make_shared<engine::text_style>(12, engine::color{1, 1, 1, 1}, "Dimbo Regular.ttf");
    w->set_lock_text_style(style);
    EXPECT_EQ(w->lock_text_style(), style);
    EXPECT_FALSE(w->accepts_touches()) << "a picture, not a button";
}

TEST_F(item_widget_test, a_shake_ends_by_itself_where_it_started) {
    auto w = std::make_shared<item_widget>();
    w->set_item(2);
    w->startShakeAnimation();
    EXPECT_TRUE(w->shaking());
    // A quarter of the way in, the picture is off its place; the full shake time added next makes
    // 1.25 of it in all, past the end.
    tick(item_widget::shake_time / 4);
    EXPECT_NE(w->offset().x, 0);
    EXPECT_NE(engine::dump_line(*w).find("shaking"), std::string::npos);
    tick(item_widget::shake_time);
    EXPECT_FALSE(w->shaking());
    // An exact zero: the end must put the offset back, not leave a small remainder of the last
    // swing.
    EXPECT_EQ(w->offset().x, 0);
    EXPECT_EQ(w->shake_count(), 1);
}

}  // namespace
