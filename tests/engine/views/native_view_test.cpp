/*
 * Checks how views are nested, updated, removed and touched, driving the shared view service by
 * ticks, taps and drags. A root view and an optional modal view receive each frame, which passes
 * down through menu window, window stack, windows and subviews. A removed view leaves its parent
 * at once but is marked deleted only when the running event is over. The service writes pushes,
 * pops, removals and deletions to an event list, which the tests compare as text.
 */
#include "engine/views/native_view.hpp"

#include <gtest/gtest.h>

#include "engine/views/view_controller.hpp"
#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::vec2;

// A root of 1 by 1 covers the points that the taps and drags below use.
std::shared_ptr<engine::widget> screen_widget() {
    auto w = std::make_shared<engine::widget>();
    w->set_size(1, 1);
    return w;
}

class native_view_test : public velmora_test::headless {};

TEST_F(native_view_test, geometry_and_input_belong_to_the_root_widget) {
    auto root = std::make_shared<engine::widget>();
    // Size and enabled state are set or read on the widget here and seen through the view, and the
    // other way round.
    root->set_size(1, 0.1);
    auto v = std::make_shared<engine::widget_view>(root);
    v->set_origin({0, 0.2});
    EXPECT_EQ(v->origin(), (vec2{0, 0.2}));
    EXPECT_EQ(v->size(), (vec2{1, 0.1}));
    v->disable();
    EXPECT_FALSE(root->enabled());
    v->enable();
    EXPECT_TRUE(root->enabled());
}

TEST_F(native_view_test, frames_reach_every_update_signal_of_the_shown_tree) {
    auto first = std::make_shared<engine::window_view>(screen_widget());
    auto stack = std::make_shared<engine::window_stack>(first);
    auto pushed = std::make_shared<engine::window_view>(screen_widget());
    auto panel = std::make_shared<engine::widget_view>(screen_widget());
    stack->push(pushed);
    stack->add_subview(panel);
    auto menu_window = std::make_shared<engine::side_menu_window>(stack);
    // Only the outermost view is handed over; the stack, its windows and the panel are reached
    // through it.
    engine::views().set_root_view(menu_window);
    auto dialog = std::make_shared<engine::widget_view>(screen_widget());
    engine::views().show_modal_view(dialog);

    std::vector<std::string> order;
    for (auto& [v, name] : std::vector<std::pair<engine::native_view_ptr, std::string>>{
             {menu_window, "menu"}, {stack, "stack"}, {first, "first"}, {pushed, "pushed"}, {panel, "panel"}, {dialog, "dialog"}}) {
        // The handler copies name because the list in the loop head is gone by the time tick runs,
        // whereas order lives until the end of the test.
        v->update_signal.connect([&order, name](double dt) { order.push_back(name + " " + std::to_string(static_cast<int>(dt * 1000))); });
    }
    tick(0.016);
    // Parents come before what they hold, the stack's windows before its subview, and the modal
    // dialog last. A window covered by a pushed one is still updated.
    EXPECT_EQ(order, (std::vector<std::string>{"menu 16", "stack 16", "first 16", "pushed 16", "panel 16", "dialog 16"}));
}

TEST_F(native_view_test, removed_subviews_leave_the_screen_at_once_and_are_deleted_after_the_event) {
    auto window = std::make_shared<engine::window_view>(screen_widget());
    engine::views().set_root_view(window);
    auto overlay = std::make_shared<engine::widget_view>(screen_widget());
    window->add_subview(overlay);
    // Starts as true so that the check below also fails if the handler never runs.
    bool deleted_during = true;
    // Removing itself from inside its own update: still alive until the frame is over.
    overlay->update_signal.connect([&](double) {
        window->remove_subview(*overlay);
        deleted_during = overlay->deleted();
    });
    tick(0.016);
    EXPECT_FALSE(deleted_during);
    EXPECT_TRUE(overlay->deleted());
    EXPECT_TRUE(window->subviews().empty());
    const auto& events = engine::views().events();
    ASSERT_GE(events.size(), 3u);
    // Only the tail of the list is compared, as setting up the views may add events before it.
    EXPECT_EQ(events[events.size() - 2], "remove subview widget_view from window_view");
    EXPECT_EQ(events.back(), "delete widget_view");
    // The view is no longer a child, so this returns false. Passing it is still valid, since
    // deleted() is a mark and the local pointer keeps the object alive.
    EXPECT_FALSE(window->remove_subview(*overlay));
}

TEST_F(native_view_test, the_window_stack_pushes_and_pops_over_its_first_window) {
    auto first = std::make_shared<engine::window_view>(screen_widget());
    first->set_name("main");
    auto stack = std::make_shared<engine::window_stack>(first);
    EXPECT_EQ(stack->top(), first);
    EXPECT_EQ(stack->pop(), nullptr);  // the first window never leaves
    auto crew = std::make_shared<engine::window_view>(screen_widget());
    crew->set_name("crew");
    stack->push(crew);
    EXPECT_EQ(stack->top(), crew);
    // The size counts pushed windows and leaves out the first one, although top() falls back to
    // it.
    EXPECT_EQ(stack->size(), 1u);
    EXPECT_EQ(stack->pop(), crew);
    EXPECT_EQ(stack->top(), first);
    // A pop with nothing pushed is recorded too, and a popped window is deleted after it has left
    // the stack.
    EXPECT_EQ(engine::views().events(),
              (std::vector<std::string>{"pop window_stack: nothing pushed", "push window_view \"crew\" on window_stack",
                                        "pop window_view \"crew\" from window_stack", "delete window_view \"crew\""}));
}

TEST_F(native_view_test, the_side_menu_window_moves_its_window_aside_over_the_menu) {
    auto root = screen_widget();
    auto button = std::make_shared<engine::image_button>();
    button->set_size(0.1, 0.1);
    int clicks = 0;
    button->clicked.connect([&](engine::button&) { ++clicks; });
    root->add_child(button);
    auto window = std::make_shared<engine::window_view>(root);
    auto side = std::make_shared<engine::side_menu_window>(window);
    engine::views().set_root_view(side);
    auto menu_root = screen_widget();
    auto entry = std::make_shared<engine::image_button>();
    entry->set_size(0.8, 0.1);
    int entries = 0;
    entry->clicked.connect([&](engine::button&) { ++entries; });
    menu_root->add_child(entry);
    auto menu = std::make_shared<engine::widget_view>(menu_root);

    EXPECT_FALSE(side->is_open());
    // With the menu closed this reaches the window's button, which is the first of the two clicks.
    engine::views().tap({0.05, 0.05});
    side->open(menu);
    // Moves the button from 0 to 0.1 across to 0.8 to 0.9, so the tap at 0.85 hits it, while the
    // entry, 0.8 wide, lies under the tap at 0.05.
    side->set_window_offset({0.8, 0});
    EXPECT_TRUE(side->is_open());
    engine::views().tap({0.05, 0.05});  // the menu now lies under the point
    engine::views().tap({0.85, 0.05});  // the moved window's button
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(entries, 1);
    side->close();
    EXPECT_FALSE(side->is_open());
    EXPECT_EQ(side->window_offset(), (vec2{0.8, 0}));  // the offset is the caller's to reset
}

TEST_F(native_view_test, the_move_gesture_view_reports_each_move_and_the_release) {
    auto window = std::make_shared<engine::window_view>(screen_widget());
    auto gesture = std::make_shared<engine::move_gesture_view>();
    gesture->set_origin({0.8, 0});
    gesture->set_size({0.2, 1});
    window->add_subview(gesture);
    engine::views().set_root_view(window);
    std::vector<std::string> seen;
    gesture->moved.connect([&](vec2 p) { seen.push_back("move " + std::to_string(static_cast<int>(p.x * 100))); });
    gesture->released.connect([&](vec2 p) { seen.push_back("release " + std::to_string(static_cast<int>(p.x * 100))); });

    engine::views().tap({0.9, 0.5});
    // Two steps from 0.9 to 0.5 give moves at 0.7 and 0.5, then the release. Both points lie left
    // of the view's edge at 0.8, so a touch that began inside stays with the view until it ends.
    engine::views().drag({0.9, 0.5}, {0.5, 0.5}, 2);
    engine::views().tap({0.5, 0.5});  // outside the gesture: not reported
    // The tap at 0.9 gives a release without any move before it.
    EXPECT_EQ(seen, (std::vector<std::string>{"release 90", "move 70", "move 50", "release 50"}));
}

}  // namespace
