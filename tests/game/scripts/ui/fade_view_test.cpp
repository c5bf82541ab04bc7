/*
 * Checks a layer that covers a window: where it lies, how a touch on it travels from the engine's
 * views through its button to dismiss, and how hide removes it. The fixture first makes a bare
 * window the root view, so a layer added as its subview gets the taps sent to the engine.
 */
#include "game/scripts/ui/fade_view.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::fade_view;

class plain_window : public ui::core::window {
public:
    static constexpr ui::core::view_type kind_name = "test.plain_window";
    engine::widget_ptr build_ui() {
        auto root = std::make_shared<engine::widget>();
        root->set_id("window");
        root->set_size(1, 1);
        return root;
    }
};

// A layer that does something with a touch outside its content.
class counting_fade : public fade_view {
public:
    static constexpr ui::core::view_type kind_name = "test.counting_fade";
    void dismiss() override { ++dismissals; }
    int dismissals = 0;
};

class fade_view_test : public velmora_test::dialog_fixture {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        window = ui::core::view::builder<plain_window>().build();
        // Taps go in through engine::views(), so the window must be the root view before a test
        // adds a layer to it.
        engine::views().set_root_view(window->pdata());
    }
    std::shared_ptr<plain_window> window;
};

TEST_F(fade_view_test, lies_over_the_whole_window_at_once) {
    auto fade = fade_view::create(window);
    EXPECT_EQ(fade->parent_window.lock(), window);
    ASSERT_EQ(window->pdata()->subviews().size(), 1u);
    EXPECT_EQ(window->pdata()->subviews()[0], fade->pdata());
    EXPECT_EQ(fade->ui.fade->texture(), "ui/fade:filtered");
    EXPECT_EQ(fade->ui.fade->mode(), engine::picture_mode::stretch);
    EXPECT_EQ(fade->ui.fade->screen_rect(), (engine::rect{{0, 0}, {1, 1}}));
    EXPECT_EQ(fade->ui.button->screen_rect(), (engine::rect{{0, 0}, {1, 1}}));
    EXPECT_NE(screen().find("picture #fade [ui/fade:filtered]"), std::string::npos) << screen();
    // A touch anywhere reaches the layer's button; the plain layer does nothing with it.
    EXPECT_TRUE(engine::views().tap({0.9, 0.1}));
    EXPECT_EQ(fade->ui.button->click_count(), 1);
    EXPECT_TRUE(fade->valid());
}

TEST_F(fade_view_test, a_touch_calls_dismiss_of_a_derived_layer) {
    // Building the derived type through the builder means the parent link and the subview entry,
    // which create leaves already set, have to be made by hand here.
    auto fade = ui::core::view::builder<counting_fade>().build();
    fade->parent_window = window;
    window->add_subview(*fade);
    engine::views().tap({0.5, 0.5});
    engine::views().tap({0.1, 0.9});
    EXPECT_EQ(fade->dismissals, 2);
}

TEST_F(fade_view_test, hide_takes_it_off_and_finalizes_it) {
    auto fade = fade_view::create(window);
    // The native view is held separately because its deletion is checked after hide has finalized
    // the layer, once flush_deletions has run the pending deletions.
    auto native = fade->pdata();
    fade->hide();
    EXPECT_FALSE(fade->valid());
    EXPECT_TRUE(fade->finalized());
    EXPECT_TRUE(window->pdata()->subviews().empty());
    EXPECT_EQ(screen().find("#fade"), std::string::npos);
    engine::views().flush_deletions();
    EXPECT_TRUE(native->deleted());
    fade->hide();  // a second hide does nothing
    EXPECT_TRUE(window->valid());
}

TEST_F(fade_view_test, needs_a_window) {
    // A null window is refused with an assertion error, so no layer exists without a parent.
    EXPECT_THROW(fade_view::create(nullptr), util::assertion_error);
}

}  // namespace
