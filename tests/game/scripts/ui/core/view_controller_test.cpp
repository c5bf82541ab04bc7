/*
 * Checks how the ui layer's list of open modal views stays in step with the engine's own. Showing
 * a view enters it in both lists and closing takes it out, while finalizing releases the view but
 * leaves it listed; dismissing does both. Separate view_controller() calls see the same list, and
 * native() reaches the engine's controller so that a test can compare the two sides. The tests
 * also cover repeated, unknown and already finalized views, where the lists could drift apart.
 */
#include "game/scripts/ui/core/view_controller.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using ui::core::view;
using ui::core::view_controller;

class dialog : public view {
public:
    static constexpr ui::core::view_type kind_name = "test.dialog";
    static constexpr int RESULT_CANCEL = 0;
    static constexpr int RESULT_CONFIRM = 1;

    engine::widget_ptr build_ui() {
        // From here on, a dialog that ends without a choice reads as cancelled.
        result = RESULT_CANCEL;
        auto root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        return root;
    }
    // The code is set before finalize(), because finalize() runs the finished handler, which may
    // read it. A dialog holding 1 that gets Back therefore reports 0.
    void back() override {
        result = RESULT_CANCEL;
        finalize();
    }
    // Differs from both result codes, so it marks a dialog whose build_ui has not run yet.
    int result = -1;
};

class view_controller_test : public velmora_test::headless {
protected:
    std::shared_ptr<dialog> make() { return view::builder<dialog>().build(); }
    engine::view_controller& native() { return view_controller().instance(); }
};

TEST_F(view_controller_test, a_modal_view_counts_as_open_from_show_to_close) {
    auto d = make();
    EXPECT_FALSE(view_controller().has_modal_views());
    view_controller().show_modal_view(d);
    EXPECT_TRUE(view_controller().has_modal_views());
    EXPECT_EQ(native().top_modal_view(), d->pdata());
    EXPECT_TRUE(native().modal_views()[0].blur);  // blurred unless told otherwise
    view_controller().close_modal_view(d);
    EXPECT_FALSE(view_controller().has_modal_views());
    EXPECT_TRUE(native().modal_views().empty());
    EXPECT_TRUE(d->valid());  // closing never finalizes
}

TEST_F(view_controller_test, closing_a_view_never_shown_or_already_closed_changes_nothing) {
    auto shown = make();
    auto stranger = make();
    view_controller().show_modal_view(shown);
    // Drops the event logged by the show above, so that the lists checked below hold closings
    // alone.
    native().clear_events();
    view_controller().close_modal_view(stranger);
    EXPECT_TRUE(native().events().empty());
    view_controller().close_modal_view(shown);
    view_controller().close_modal_view(shown);
    // One entry for three close calls: the stranger and the repeated close never reached the
    // engine.
    EXPECT_EQ(native().events(), (std::vector<std::string>{"close modal widget_view \"test.dialog\""}));
}

TEST_F(view_controller_test, showing_twice_keeps_one_record_and_one_close_forgets_it) {
    auto d = make();
    view_controller().show_modal_view(d, false);
    // The second show asks for a different blur, yet it must not add a second record, or the
    // single close below would leave the dialog counted as open.
    view_controller().show_modal_view(d);
    EXPECT_EQ(view_controller().modal_views().size(), 1u);
    EXPECT_EQ(native().events().size(), 2u);  // shown natively twice
    view_controller().close_modal_view(d);
    EXPECT_FALSE(view_controller().has_modal_views());
}

TEST_F(view_controller_test, a_finalized_modal_that_was_never_closed_stays_open_until_closed) {
    auto d = make();
    view_controller().show_modal_view(d);
    engine::views().back();  // the dialog's Back: cancel code, finalize
    EXPECT_EQ(d->result, dialog::RESULT_CANCEL);
    EXPECT_FALSE(d->valid());
    EXPECT_TRUE(view_controller().has_modal_views());
    EXPECT_NE(native().top_modal_view(), nullptr);
    engine::views().back();  // a further Back reaches a released view: ignored
    // By now the finalized dialog no longer gives out its native view, so the native one to close
    // has to come from the record made when it was shown.
    view_controller().close_modal_view(d);  // still closes its native modal view
    EXPECT_FALSE(view_controller().has_modal_views());
    EXPECT_TRUE(native().modal_views().empty());
}

TEST_F(view_controller_test, the_finished_handler_closes_before_acting_on_the_result) {
    auto d = make();
    view_controller().show_modal_view(d);
    std::vector<std::string> seen;
    auto record = std::make_shared<ui::core::view_delegate>();
    // Closing comes first so that code acting on the result, which might open another dialog, no
    // longer finds this one open. The cast holds because this record is installed on a dialog and
    // nothing else.
    record->finished = [&](view& v) {
        view_controller().close_modal_view(v);
        seen.push_back("closed, open now: " + std::string(view_controller().has_modal_views() ? "yes" : "no") +
                       ", result " + std::to_string(static_cast<dialog&>(v).result));
    };
    ui::core::delegate_builder(record).build(*d);
    // Must precede finalize(), which calls the handler before it returns.
    d->result = dialog::RESULT_CONFIRM;
    d->finalize();
    EXPECT_EQ(seen, (std::vector<std::string>{"closed, open now: no, result 1"}));
}

TEST_F(view_controller_test, the_full_reset_loop_empties_the_registry) {
    // The test keeps no pointer to these three, so the registry has to keep them alive until they
    // are dismissed.
    for (int i = 0; i < 3; ++i) view_controller().show_modal_view(make());
    int closed = 0;
    while (view_controller().has_modal_views()) {
        // A copy, not a reference: dismissing removes the registry's entry, and v is still needed
        // to check the view afterwards. The loop ends because the list shrinks by one each round,
        // from 3 to 0.
        auto v = view_controller().modal_views().front();
        EXPECT_FALSE(view_controller().dismissing(*v));
        view_controller().dismiss_modal_view(v);
        EXPECT_TRUE(v->finalized());
        EXPECT_FALSE(view_controller().dismissing(*v)) << "only while it finalizes";
        ++closed;
    }
    EXPECT_EQ(closed, 3);
    EXPECT_TRUE(native().modal_views().empty());
    view_controller().dismiss_modal_view(nullptr);  // nothing to dismiss: nothing happens
}

TEST_F(view_controller_test, root_view_and_frame_time_go_to_the_engine) {
    auto d = make();
    view_controller().set_root_view(*d);
    EXPECT_EQ(native().root_view(), d->pdata());
    int frames = 0;
    // Counts frames on the native side, which shows that update() was passed on to the engine and
    // from there to the root view.
    d->pdata()->update_signal.connect([&](double) { ++frames; });
    view_controller().update(0.016);
    EXPECT_EQ(frames, 1);
    d->finalize();
    // A finalized view has no native view left to show, so showing it is an assertion error,
    // whereas closing one is allowed.
    EXPECT_THROW(view_controller().show_modal_view(d), util::assertion_error);
}

}  // namespace
