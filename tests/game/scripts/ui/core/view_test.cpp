#include "game/scripts/ui/core/view.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using ui::core::delegate_builder;
using ui::core::view;
using ui::core::view_delegate;

using journal = std::vector<std::string>;

// A screen that writes every hook into a journal.
class test_window : public ui::core::window {
public:
    static constexpr ui::core::view_type kind_name = "test.test_window";
    engine::widget_ptr build_ui(journal* j, std::string name) {
        log = j;
        name_ = std::move(name);
        log->push_back(name_ + " build_ui valid=" + (valid() ? "true" : "false"));
        auto root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        return root;
    }
    void update(double dt) override { log->push_back(name_ + " update " + std::to_string(static_cast<int>(dt * 1000))); }
    void on_destroy() override { log->push_back(name_ + " on_destroy"); }
    void moved_to_foreground(bool from_background) override {
        log->push_back(name_ + " moved_to_foreground " + (from_background ? "true" : "false"));
    }
    void moved_to_background() override { log->push_back(name_ + " moved_to_background"); }
    std::string title() const override { return name_; }

    journal* log = nullptr;
    std::string name_;
};

// A screen with its own clean-up in `destroy`.
class cleaning_window : public test_window {
public:
    static constexpr ui::core::view_type kind_name = "test.cleaning_window";
    void destroy() override { log->push_back(name_ + " own destroy"); }
};

class crew_window : public test_window {
public:
    static constexpr ui::core::view_type kind_name = "test.crew_window";
};

class plain_view : public view {
public:
    static constexpr ui::core::view_type kind_name = "test.plain_view";
};
class gesture : public ui::core::move_gesture_view {
public:
    static constexpr ui::core::view_type kind_name = "test.gesture";
};

class view_test : public velmora_test::headless {
protected:
    std::shared_ptr<test_window> window(const std::string& name) { return view::builder<test_window>().build(&log, name); }

    // A delegate that journals every handler, named after its view.
    std::shared_ptr<view_delegate> journaling_delegate(const std::string& name) {
        auto d = std::make_shared<view_delegate>();
        d->finished = [this, name](view& v) {
            log.push_back(name + " finished valid=" + (v.valid() ? "true" : "false"));
        };
        d->on_back = [this, name](view&) { log.push_back(name + " on_back"); };
        d->destroy = [this, name, raw = d.get()](view_delegate& record) {
            log.push_back(name + " delegate destroy" + (&record == raw ? " (the record)" : ""));
        };
        return d;
    }

    journal log;
};

TEST_F(view_test, building_runs_build_ui_first_then_wraps_the_root_in_the_kinds_native_view) {
    auto w = window("crew");
    EXPECT_EQ(log, (journal{"crew build_ui valid=false"}));
    ASSERT_TRUE(w->valid());
    EXPECT_STREQ(w->pdata()->kind(), "window_view");
    EXPECT_NE(w->pdata()->root_widget(), nullptr);
    EXPECT_EQ(w->pdata()->name(), "test.test_window");
    // The plain fallback is in force.
    ASSERT_NE(w->delegate(), nullptr);
    EXPECT_FALSE(w->delegate()->on_window_pushed);

    struct row {
        engine::native_view_ptr native;
        const char* kind;
    };
    const row rows[] = {
        {view::builder<plain_view>().build()->pdata(), "widget_view"},
        {view::builder<gesture>().build()->pdata(), "move_gesture_view"},
        {view::builder<ui::core::stacked_window>().build()->pdata(), "window_stack"},
        {view::builder<ui::core::side_menu>().build()->pdata(), "side_menu_window"},
    };
    for (const auto& r : rows) EXPECT_STREQ(r.native->kind(), r.kind);
}

TEST_F(view_test, the_native_update_and_back_signals_reach_update_and_back) {
    auto w = window("crew");
    ui::core::delegate_builder(journaling_delegate("crew")).build(*w);
    engine::views().set_root_view(w->pdata());
    tick(0.016);
    engine::views().back();
    EXPECT_EQ(log, (journal{"crew build_ui valid=false", "crew update 16", "crew on_back"}));
}

// Every subscription of a view ends with it: a view dropped by an earlier handler of the same
// notification (its last owner let go) hears nothing more, from native signals, its buttons or
// the game's signals. The handlers below capture the bare view on purpose: only the scoped
// handles keep them from reaching it (the sanitizer build would see a call to a dead view).
TEST_F(view_test, a_view_destroyed_while_its_signals_fire_hears_nothing_afterwards) {
    util::signal<int> game_event;
    auto button = std::make_shared<engine::text_button>();
    auto screen = std::make_shared<engine::widget_view>();
    engine::views().set_root_view(screen);

    std::shared_ptr<test_window> w;
    auto make = [&] {
        w = window("crew");
        test_window* bare = w.get();
        w->keep(button->clicked.connect_scoped([bare](engine::button&) { bare->log->push_back(bare->name_ + " clicked"); }));
        w->keep(game_event.connect([bare](int v) { bare->log->push_back(bare->name_ + " event " + std::to_string(v)); }));
        screen->add_subview(w->pdata());
    };
    // Connected before the view's handlers, so each runs first and drops the view.
    auto drop_on_click = button->clicked.connect_scoped([&](engine::button&) { w.reset(); });
    engine::scoped_connection drop_on_event = game_event.connect([&](int) { w.reset(); });
    // An earlier subview drops it during the frame, before the view's turn.
    auto killer = std::make_shared<engine::widget_view>();
    screen->add_subview(killer);
    auto drop_on_frame = killer->update_signal.connect_scoped([&](double) { w.reset(); });

    make();
    button->click();
    make();
    game_event.notify(1);
    make();
    std::weak_ptr<test_window> weak = w;
    tick(0.016);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(log, (journal{"crew build_ui valid=false", "crew build_ui valid=false", "crew build_ui valid=false"}));

    // And once gone for good, later notifications find no handler of it left.
    drop_on_click.disconnect();
    drop_on_event.disconnect();
    drop_on_frame.disconnect();
    button->click();
    game_event.notify(2);
    tick(0.016);
    EXPECT_EQ(button->clicked.size(), 0u);
    EXPECT_TRUE(game_event.empty());
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(view_test, finalize_ends_the_subscriptions_of_the_view) {
    util::signal<> game_event;
    auto w = window("crew");
    int events = 0;
    w->keep(game_event.connect([&events] { ++events; }));
    game_event.notify();
    w->finalize();
    game_event.notify();
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(game_event.empty());
}

TEST_F(view_test, finalize_runs_finished_on_destroy_and_destroy_once_and_leaves_the_view_invalid) {
    auto w = window("crew");
    delegate_builder(journaling_delegate("crew")).build(*w);
    std::weak_ptr<test_window> weak = w;
    w->finalize();
    EXPECT_EQ(log, (journal{"crew build_ui valid=false", "crew finished valid=true", "crew on_destroy",
                            "crew delegate destroy (the record)"}));
    EXPECT_FALSE(w->valid());
    EXPECT_EQ(w->delegate(), nullptr);
    EXPECT_EQ(w->pdata(), nullptr);
    // A late reply that kept a weak pointer drops itself.
    auto reply = [weak] {
        auto v = weak.lock();
        return v && v->valid();
    };
    EXPECT_FALSE(reply());
    log.clear();
    w->finalize();
    w->back();
    EXPECT_TRUE(log.empty());
}

TEST_F(view_test, a_type_with_its_own_destroy_still_ends_invalid) {
    auto w = view::builder<cleaning_window>().build(&log, "sound_check");
    delegate_builder(journaling_delegate("sound_check")).build(*w);
    auto native = w->pdata();
    w->finalize();
    // Its own clean-up runs instead of the base one (so the delegate's destroy is not called),
    // and the view is released all the same.
    EXPECT_EQ(log, (journal{"sound_check build_ui valid=false", "sound_check finished valid=true", "sound_check on_destroy",
                            "sound_check own destroy"}));
    EXPECT_FALSE(w->valid());
    EXPECT_EQ(w->delegate(), nullptr);
    // The released view hears no more frames nor Back keys from its old native view.
    log.clear();
    native->tick(0.016);
    native->back_signal.notify();
    // Its own clean-up does not run twice either, and Back reaches no delegate.
    w->finalize();
    w->back();
    EXPECT_TRUE(log.empty());
}

TEST_F(view_test, the_delegate_record_is_shared_and_lacking_handlers_fall_back) {
    auto w = window("crew");
    auto record = std::make_shared<view_delegate>();
    record->finished = [this](view&) { log.push_back("finished"); };
    delegate_builder(record).build(*w);
    EXPECT_EQ(w->delegate(), record);  // not copied
    w->back();                         // no on_back: the plain fallback does nothing
    record->on_back = [this](view&) { log.push_back("late on_back"); };
    w->back();  // added after the install, still seen: it is the same record
    w->finalize();
    EXPECT_EQ(log, (journal{"crew build_ui valid=false", "late on_back", "finished", "crew on_destroy"}));
}

TEST_F(view_test, window_defaults_and_type_tags) {
    auto w = view::builder<ui::core::window>().build();
    EXPECT_EQ(w->title(), "Window");
    EXPECT_EQ(w->tag(), "");
    EXPECT_EQ(w->icon(), std::nullopt);
    EXPECT_TRUE(w->has_title_background());
    auto crew = view::builder<crew_window>().build(&log, "crew");
    EXPECT_EQ(crew->get_type(), ui::core::type_of<crew_window>());
    EXPECT_NE(crew->get_type(), ui::core::type_of<test_window>());
    EXPECT_EQ(w->get_type(), ui::core::type_of<ui::core::window>());
}

TEST_F(view_test, subviews_size_origin_and_input_go_through_the_native_view) {
    auto w = window("main");
    auto panel = view::builder<plain_view>().build();
    w->add_subview(panel);
    EXPECT_EQ(w->pdata()->subviews().size(), 1u);
    w->remove_subview(panel);
    EXPECT_TRUE(w->pdata()->subviews().empty());
    EXPECT_TRUE(panel->pdata()->deleted());  // no event running: deleted at once
    w->set_origin(0, 0.1);
    w->set_size(1, 0.9);
    EXPECT_EQ(w->get_origin(), (engine::vec2{0, 0.1}));
    EXPECT_EQ(w->get_size(), (engine::vec2{1, 0.9}));
    w->disable();
    EXPECT_FALSE(w->pdata()->enabled());
    w->enable();
    EXPECT_TRUE(w->pdata()->enabled());
    w->finalize();
    EXPECT_THROW(w->get_size(), util::assertion_error);
}

class stack_test : public view_test {
protected:
    void SetUp() override {
        view_test::SetUp();
        main = window("main");
        stack = ui::core::stacked_window::builder(main).build();
        auto d = std::make_shared<view_delegate>();
        d->on_window_pushed = [this](ui::core::stacked_window& s) {
            log.push_back("on_window_pushed size=" + std::to_string(s.size()) + " top=" + s.top()->title());
        };
        d->on_window_poped = [this](ui::core::stacked_window& s) {
            log.push_back("on_window_poped size=" + std::to_string(s.size()) + " top=" + s.top()->title());
        };
        stack_delegate = d;
        delegate_builder(d).build(*stack);
        log.clear();
    }

    std::shared_ptr<test_window> main;
    std::shared_ptr<ui::core::stacked_window> stack;
    std::shared_ptr<view_delegate> stack_delegate;
};

TEST_F(stack_test, a_stack_with_only_its_first_window) {
    EXPECT_EQ(stack->size(), 0u);
    EXPECT_EQ(stack->top(), main);
    EXPECT_EQ(stack->first(), main);
    EXPECT_STREQ(stack->pdata()->kind(), "window_stack");
    EXPECT_EQ(stack->native()->first(), main->pdata());
}

TEST_F(stack_test, push_window_calls_in_order) {
    auto crew = window("crew");
    log.clear();
    engine::views().clear_events();
    stack->push_window(crew);
    EXPECT_EQ(log, (journal{"main moved_to_background", "on_window_pushed size=1 top=crew", "crew moved_to_foreground false"}));
    EXPECT_EQ(stack->native()->top(), crew->pdata());
    EXPECT_EQ(engine::views().events().front(), "push window_view \"test.test_window\" on window_stack \"ui.core.stacked_window\"");
}

TEST_F(stack_test, pop_window_finalizes_the_top_while_still_in_the_stack) {
    auto crew = window("crew");
    auto gear = window("gear");
    stack->push_window(crew);
    stack->push_window(gear);
    auto d = std::make_shared<view_delegate>();
    d->finished = [this](view& v) {
        log.push_back("gear finished top=" + stack->top()->title() + " size=" + std::to_string(stack->size()) +
                      " native top is it=" + (stack->native()->top() == v.pdata() ? "yes" : "no"));
    };
    delegate_builder(d).build(*gear);
    log.clear();
    stack->pop_window();
    EXPECT_EQ(log, (journal{"gear finished top=gear size=2 native top is it=no", "gear on_destroy",
                            "on_window_poped size=1 top=crew", "crew moved_to_foreground true"}));
    EXPECT_FALSE(gear->valid());
    EXPECT_EQ(stack->top(), crew);
}

TEST_F(stack_test, pop_on_an_empty_stack_still_tells_the_delegate_and_the_first_window) {
    stack->pop_window();
    EXPECT_EQ(log, (journal{"on_window_poped size=0 top=main", "main moved_to_foreground true"}));
    EXPECT_TRUE(main->valid());
}

TEST_F(stack_test, back_without_on_back_pops_on_a_stack_and_does_nothing_elsewhere) {
    auto crew = window("crew");
    stack->push_window(crew);
    log.clear();
    engine::views().set_root_view(stack->pdata());
    engine::views().back();  // the installed delegate lacks on_back: the stack fallback pops
    EXPECT_EQ(stack->size(), 0u);
    EXPECT_FALSE(crew->valid());
    // A delegate with its own on_back replaces the pop.
    stack_delegate->on_back = [this](view&) { log.push_back("own back"); };
    stack->push_window(window("gear"));
    engine::views().back();
    EXPECT_EQ(stack->size(), 1u);
    EXPECT_EQ(log.back(), "own back");

    auto w = window("plain");
    delegate_builder(view_delegate{}).build(*w);  // no handlers at all
    log.clear();
    w->back();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(w->valid());
}

TEST_F(stack_test, view_builder_gives_even_a_stack_type_the_plain_fallback) {
    auto s = view::builder<ui::core::stacked_window>().build();
    s->back();  // plain fallback: Back does nothing, the stack stays as it is
    EXPECT_TRUE(s->valid());
    delegate_builder(view_delegate{}).build(*s);
    EXPECT_TRUE(static_cast<bool>(s->delegate()));
    EXPECT_TRUE(s->fallback_delegate()->on_window_pushed);  // only now the stack fallback fills in
}

TEST_F(stack_test, the_side_menu_opens_a_view_over_its_window_and_moves_the_window) {
    auto menu = ui::core::side_menu::builder(stack).build();
    EXPECT_FALSE(menu->is_open());
    EXPECT_EQ(menu->wrapped_window(), stack);
    EXPECT_EQ(menu->native()->window(), stack->pdata());
    auto bar = view::builder<plain_view>().build();
    menu->open(bar);
    EXPECT_TRUE(menu->is_open());
    EXPECT_EQ(menu->native()->menu(), bar->pdata());
    menu->set_window_offset({0.8, 0});
    EXPECT_EQ(menu->window_offset(), (engine::vec2{0.8, 0}));
    menu->close();
    EXPECT_FALSE(menu->is_open());
    EXPECT_FALSE(menu->native()->is_open());
    // Back on the side menu goes to its delegate, like any other view.
    auto d = std::make_shared<view_delegate>();
    d->on_back = [this](view&) { log.push_back("menu back"); };
    delegate_builder(d).build(*menu);
    engine::views().set_root_view(menu->pdata());
    engine::views().back();
    EXPECT_EQ(log, (journal{"menu back"}));
}

}  // namespace
