/*
 * Builds one small window and compares its text dump, line by line, with the widgets that can be
 * seen, then checks the form of a single line with geometry.
 */
#include "engine/widgets/widget_dump.hpp"

#include <gtest/gtest.h>

#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

class widget_dump_test : public velmora_test::headless {};

TEST_F(widget_dump_test, lists_what_is_on_screen_by_depth_with_text_and_state) {
    auto root = std::make_shared<engine::frame>();
    root->set_texture("ui/window_modal_large:filtered");
    root->set_size(0.8, 0.4);
    auto column = std::make_shared<engine::vertical_layout>();
    auto label = std::make_shared<engine::text_label>();
    label->set_id("info_label");
    // The line break must come out as the two characters \n, so that each widget keeps to one line
    // of the dump.
    label->set_text("Saved.\nAll good");
    auto row_holder = std::make_shared<engine::widget>();  // an unnamed group: left out
    auto row = std::make_shared<engine::horizontal_layout>();
    auto ok = std::make_shared<engine::text_button>();
    ok->set_text("OK");
    ok->set_texture("ui/btn_lower_normal:filtered");
    auto no = std::make_shared<engine::text_button>();
    no->set_text("No");
    no->disable();
    auto gone = std::make_shared<engine::text_label>();
    gone->set_text("hidden");
    // A hidden widget gets no line at all, while the disabled button before it is listed and
    // marked.
    gone->hide();
    row->add_widget(ok);
    row->add_widget(no);
    row->add_widget(gone);
    row_holder->set_layout(row);
    auto bar = std::make_shared<engine::progress_bar>();
    bar->set_value(0.375);
    bar->set_text("150/400");
    auto badge = std::make_shared<engine::count_badge>();
    badge->set_count(3);
    // With the number switched off the badge is dumped as marked, and its count of 3 does not
    // appear.
    badge->set_number_display(false);
    column->add_widget(label);
    column->add_widget(row_holder);
    column->add_widget(bar);
    column->add_widget(badge);
    root->set_layout(column);

    // The two buttons are indented like the label, although they sit one widget deeper: the
    // unnamed group adds neither a line nor a level.
    EXPECT_EQ(engine::dump_widget_tree(*root),
              "frame [ui/window_modal_large:filtered]\n"
              "  text_label #info_label \"Saved.\\nAll good\"\n"
              "  text_button \"OK\" [ui/btn_lower_normal:filtered]\n"
              "  text_button \"No\" (disabled)\n"
              "  progress_bar \"150/400\" value 0.375\n"
              "  count_badge (marked)\n");

    // Geometry is off unless asked for, and dump_line leaves out the children.
    engine::dump_options with_geometry;
    with_geometry.geometry = true;
    EXPECT_EQ(engine::dump_line(*root, with_geometry), "frame [ui/window_modal_large:filtered] at 0,0 size 0.8x0.4");
}

}  // namespace
