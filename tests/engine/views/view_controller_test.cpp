/*
 * Drives the shared view controller with simulated taps, pinches, back presses and lifecycle
 * calls, and checks who receives them. Most tests build small views around one counting button,
 * hand them to the controller as root or modal view, and then read the click counts, the event log
 * or the screen dump. Modal views come before the root, and the touch filter is asked before
 * either gets a tap. The controller keeps its state between calls, so the order of steps inside a
 * test matters.
 */
#include "engine/views/view_controller.hpp"

#include <gtest/gtest.h>

#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::vec2;

// A full-screen view holding one button at `origin` with `size`.
struct button_view {
    std::shared_ptr<engine::native_view> view;
    std::shared_ptr<engine::text_button> button;
    int clicks = 0;
};

std::unique_ptr<button_view> make_button_view(const std::string& name, vec2 origin, vec2 size, bool full_screen = true) {
    auto bv = std::make_unique<button_view>();
    auto root = std::make_shared<engine::widget>();
    if (full_screen) root->set_size(1, 1);
    else {
        // The smaller view moves the rectangle to the root, and the button then starts at the
        // root's own corner. With both left at the given origin, the button would be shifted
        // twice.
        root->set_origin(origin);
        root->set_size(size);
        origin = {0, 0};
    }
    bv->button = std::make_shared<engine::text_button>();
    bv->button->set_text(name);
    bv->button->set_origin(origin);
    bv->button->set_size(size);
    // The click handler holds a bare pointer to the struct, so the struct must outlive any tap on
    // its button. It lives on the heap, which keeps its address the same when the owning pointer
    // is returned.
    auto* raw = bv.get();
    bv->button->clicked.connect([raw](engine::button&) { ++raw->clicks; });
    root->add_child(bv->button);
    bv->view = std::make_shared<engine::widget_view>(root);
    bv->view->set_name(name);
    return bv;
}

class view_controller_test : public velmora_test::headless {};

TEST_F(view_controller_test, the_top_modal_view_takes_touches_and_back_before_the_root) {
    auto& c = engine::views();
    auto main = make_button_view("main", {0.4, 0.4}, {0.2, 0.2});
    auto dialog = make_button_view("dialog", {0.4, 0.8}, {0.2, 0.1}, false);
    c.set_root_view(main->view);
    std::vector<std::string> backs;
    main->view->back_signal.connect([&] { backs.push_back("main"); });
    dialog->view->back_signal.connect([&] { backs.push_back("dialog"); });

    EXPECT_TRUE(c.tap({0.5, 0.5}));
    c.show_modal_view(dialog->view);
    EXPECT_FALSE(c.tap({0.5, 0.5}));  // the modal covers everything: nothing below is reached
    // The dialog spans 0.4 to 0.6 across and 0.8 to 0.9 down, so this point hits its button.
    EXPECT_TRUE(c.tap({0.5, 0.85}));
    // The first back goes to the dialog alone. Only after the dialog is closed does the second one
    // reach the root view.
    c.back();
    c.close_modal_view(*dialog->view);
    c.back();
    EXPECT_EQ(main->clicks, 1);
    EXPECT_EQ(dialog->clicks, 1);
    EXPECT_EQ(backs, (std::vector<std::string>{"dialog", "main"}));
}

TEST_F(view_controller_test, modal_views_show_with_or_without_blur_and_again_on_top) {
    auto& c = engine::views();
    auto a = make_button_view("a", {0, 0}, {1, 1});
    auto b = make_button_view("b", {0, 0}, {1, 1});
    c.show_modal_view(a->view);
    c.show_modal_view(b->view, false);
    c.show_modal_view(a->view);
    // Showing a view that is already up moves it to the top instead of listing it twice, which
    // leaves b at index 0 with its own blur setting.
    ASSERT_EQ(c.modal_views().size(), 2u);
    EXPECT_EQ(c.top_modal_view(), a->view);
    EXPECT_FALSE(c.modal_views()[0].blur);
    EXPECT_TRUE(c.close_modal_view(*a->view));
    // A view that is no longer shown answers false and adds no line to the event log.
    EXPECT_FALSE(c.close_modal_view(*a->view));
    EXPECT_EQ(c.events(), (std::vector<std::string>{"show modal widget_view \"a\" blurred", "show modal widget_view \"b\" unblurred",
                                                     "show modal widget_view \"a\" blurred again", "close modal widget_view \"a\""}));
}

TEST_F(view_controller_test, the_touch_filter_lets_only_touches_inside_its_rectangle_through) {
    auto& c = engine::views();
    auto main = make_button_view("main", {0, 0}, {1, 1});
    c.set_root_view(main->view);
    struct row {
        const char* what;
        std::function<void()> setup;
        vec2 point;
        bool passes;
    };
    // The rows run in order on one controller and build on each other. The row named outside sets
    // nothing up and relies on the rectangle of the row before it. Disabling keeps the rectangle,
    // so the last row is held back by the empty one set two rows earlier. An empty rectangle lets
    // nothing through, not even a touch on its own corner.
    const row rows[] = {
        {"no rectangle", [&] { c.reset_touch_filter(); }, {0.9, 0.9}, true},
        {"inside", [&] { c.set_touch_filter({0.1, 0.1}, {0.2, 0.2}); }, {0.2, 0.2}, true},
        {"outside", [] {}, {0.9, 0.9}, false},
        {"empty rectangle", [&] { c.set_touch_filter({0, 0}, {0, 0}); }, {0, 0}, false},
        {"filter disabled", [&] { c.disable_touch_filter(); }, {0.9, 0.9}, true},
        {"enabled again", [&] { c.enable_touch_filter(); }, {0.9, 0.9}, false},
    };
    for (const auto& r : rows) {
        r.setup();
        // Clicks add up over the rows, so each row looks at the difference.
        int before = main->clicks;
        c.tap(r.point);
        EXPECT_EQ(main->clicks - before, r.passes ? 1 : 0) << r.what;
    }
}

TEST_F(view_controller_test, lifecycle_signals_fire_once_per_change) {
    auto& c = engine::views();
    std::vector<std::string> seen;
    c.moved_to_background.connect([&] { seen.push_back("background"); });
    c.moved_to_foreground.connect([&] { seen.push_back("foreground"); });
    c.enter_foreground();  // already in the foreground
    c.enter_background();
    c.enter_background();
    c.enter_foreground();
    // Of the four calls only the two that change the state send a signal.
    EXPECT_EQ(seen, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(view_controller_test, the_screen_dump_shows_the_root_and_the_modal_views_in_order) {
    auto& c = engine::views();
    auto first = std::make_shared<engine::window_view>(std::make_shared<engine::widget>());
    first->set_name("main");
    auto stack = std::make_shared<engine::window_stack>(first);
    auto label_root = std::make_shared<engine::widget>();
    label_root->set_size(1, 1);
    auto title = std::make_shared<engine::text_label>();
    title->set_id("title");
    title->set_text("Account");
    label_root->add_child(title);
    auto account = std::make_shared<engine::window_view>(label_root);
    account->set_name("account");
    stack->push(account);
    c.set_root_view(stack);
    auto dialog = make_button_view("OK", {0.4, 0.5}, {0.2, 0.1}, false);
    c.show_modal_view(dialog->view);
    // For a stack the dump lists the window on top, here account, and only counts the pushed ones;
    // main does not appear. Modal views follow, numbered from 1, and deeper widgets are indented
    // further.
    EXPECT_EQ(c.screen_dump(),
              "root view: window_stack (1 pushed)\n"
              "  window_view \"account\"\n"
              "    text_label #title \"Account\"\n"
              "modal view 1 (blurred background): widget_view \"OK\"\n"
              "  text_button \"OK\"\n");
    // While a touch filter rectangle is set, the dump ends with it.
    c.set_touch_filter({0.4, 0.5}, {0.2, 0.1});
    EXPECT_NE(c.screen_dump().find("  text_button \"OK\"\ntouch filter: 0.4,0.5 size 0.2,0.1\n"), std::string::npos)
        << c.screen_dump();
    c.disable_touch_filter();
    // Disabling stops the filtering but keeps the rectangle in the dump, marked as such; resetting
    // removes it altogether.
    EXPECT_NE(c.screen_dump().find("touch filter: 0.4,0.5 size 0.2,0.1 (not filtering)\n"), std::string::npos);
    c.reset_touch_filter();
    EXPECT_EQ(c.screen_dump().find("touch filter"), std::string::npos);
}

}  // namespace

namespace {

// A widget that takes touches and writes down the pinches it hears.
class pinch_pad : public engine::widget {
public:
    bool accepts_touches() const override { return true; }
    void pinch_began(vec2 p) override { heard.push_back("began " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void pinch_moved(vec2, double factor) override { factors.push_back(factor); }
    void pinch_ended() override { heard.push_back("ended"); }
    std::vector<std::string> heard;
    std::vector<double> factors;
};

TEST_F(view_controller_test, a_pinch_reaches_the_touch_target_under_its_centre_step_by_step) {
    auto& c = engine::views();
    auto root = std::make_shared<engine::widget>();
    root->set_size(1, 1);
    auto pad = std::make_shared<pinch_pad>();
    pad->set_origin(0.25, 0.25);
    pad->set_size(0.5, 0.5);
    root->add_child(pad);
    auto label = std::make_shared<engine::text_label>();  // over the pad, takes no touches
    label->set_origin(0.4, 0.4);
    label->set_size(0.2, 0.2);
    label->set_text("over it");
    pad->add_child(label);
    c.set_root_view(std::make_shared<engine::widget_view>(root));

    // The span grows from 0.25 to 0.5 in four steps of 0.0625. Each factor is measured against the
    // starting span, not the step before: 0.3125 / 0.25 = 1.25 first, 0.5 / 0.25 = 2 last.
    EXPECT_TRUE(c.pinch({0.5, 0.5}, 0.25, 0.5, 4));
    EXPECT_EQ(pad->heard, (std::vector<std::string>{"began 0.500000,0.500000", "ended"}));
    EXPECT_EQ(pad->factors, (std::vector<double>{1.25, 1.5, 1.75, 2.0}));
    // The pad covers 0.25 to 0.75 both ways, so this centre misses it.
    EXPECT_FALSE(c.pinch({0.1, 0.1}, 0.2, 0.1)) << "nothing takes touches there";
    c.set_touch_filter({0, 0}, {0.3, 0.3});
    EXPECT_FALSE(c.pinch({0.5, 0.5}, 0.2, 0.1)) << "the touch filter holds pinches too";
    // The two refused pinches added no factors to the four from the first one.
    EXPECT_EQ(pad->factors.size(), 4u);
    // A factor is a ratio to the starting span, so a span of zero is refused by an assertion.
    EXPECT_THROW(c.pinch({0.5, 0.5}, 0, 0.1), util::assertion_error);
    const auto& events = c.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "pinch 0.5,0.5 span 0.25 to 0.5"), events.end());
}

}  // namespace
