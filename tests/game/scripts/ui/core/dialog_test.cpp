/*
 * Checks how a modal dialog ends and what its opener hears. A small question dialog and a plain
 * view are shown through show_dialog, then ended by a choice, by Back, by finalize or by a full
 * dismissal. Handlers write down what they received and whether a modal was still open at that
 * moment, which turns the order of closing and calling back into comparable text. The rule behind
 * the tests is that the modal closes first and the handler then runs once, except after a
 * dismissal, when it does not run.
 */
#include "game/scripts/ui/core/dialog.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/util/final_step.hpp"
#include "tests/support/headless.hpp"

namespace {

using ui::core::view;
using ui::core::view_controller;

// Zero is a real choice here, so an unset result has to be told apart from RESULT_CANCEL by an
// empty optional and not by its number.
enum class question_result { RESULT_CANCEL = 0, RESULT_CONFIRM = 1 };

// A dialog with a choice and a Back that chooses nothing; its update may end it by itself.
class question : public ui::core::dialog<question_result> {
public:
    static constexpr ui::core::view_type kind_name = "test.question";
    using result_code = question_result;
    using enum result_code;

    engine::widget_ptr build_ui() {
        auto root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        return root;
    }
    // Finalizes without calling done, so the result stays empty and the handler hears "none".
    void back() override { finalize(); }
};

// A view that is no dialog, shown as a modal all the same (a screen such as the runners list).
class screen : public view {
public:
    static constexpr ui::core::view_type kind_name = "test.screen";
    engine::widget_ptr build_ui() { return std::make_shared<engine::widget>(); }
    void back() override { finalize(); }
};

class dialog_test : public velmora_test::headless {
protected:
    static std::shared_ptr<question> make() { return view::builder<question>().build(); }
    // The engine's own controller beneath the script one. The tests look at both, since a modal
    // has to disappear from each list.
    static engine::view_controller& native() { return view_controller().instance(); }
    static bool open() { return view_controller().has_modal_views(); }

    // Shows a question whose handler notes what it heard and whether the modal was closed then.
    std::shared_ptr<question> show(bool blur = true) {
        return ui::core::show_dialog(
            make(),
            [this](std::optional<question_result> r) {
                // open() is asked inside the handler, because asking after the dialog has ended
                // could not show which of the two came first. A confirmed question gives "1,
                // closed".
                heard.push_back((r ? std::to_string(static_cast<int>(*r)) : std::string("none")) +
                                (open() ? ", still open" : ", closed"));
            },
            blur);
    }

    std::vector<std::string> heard;
};

TEST_F(dialog_test, done_sets_the_result_once_and_finalizes) {
    auto d = make();
    EXPECT_FALSE(d->result().has_value()) << "no choice is not the first constant";
    // One call does both steps: it stores the choice and finalizes the dialog, after which valid()
    // is false.
    d->done(question::RESULT_CONFIRM);
    EXPECT_EQ(d->result(), question::RESULT_CONFIRM);
    EXPECT_TRUE(d->finalized());
    EXPECT_FALSE(d->valid());
    d->done(question::RESULT_CANCEL);  // later ends change nothing
    EXPECT_EQ(d->result(), question::RESULT_CONFIRM);

    auto ended_outside = make();
    // The dialog is already finalized when done is called, so the choice comes too late and is
    // dropped.
    ended_outside->finalize();
    ended_outside->done(question::RESULT_CONFIRM);
    EXPECT_FALSE(ended_outside->result().has_value()) << "a dialog ended from outside keeps no choice";

    auto released = make();
    // Release is a different end from finalize: finalized() stays false, yet done is ignored all
    // the same.
    released->release();
    released->done(question::RESULT_CONFIRM);
    EXPECT_FALSE(released->result().has_value());
    EXPECT_FALSE(released->finalized());
}

TEST_F(dialog_test, show_dialog_closes_the_modal_before_it_calls_back) {
    struct way {
        const char* name;
        bool blur;
        std::function<void(question&)> end;
        std::vector<std::string> heard;
    };
    // Each row pairs a way to end the dialog with the one line its handler must write. Only done
    // carries a value; Back and an outside finalize both give "none".
    const way ways[] = {
        {"a choice", true, [](question& q) { q.done(question::RESULT_CONFIRM); }, {"1, closed"}},
        {"a choice without blur", false, [](question& q) { q.done(question::RESULT_CANCEL); }, {"0, closed"}},
        {"Back without a choice", true, [](question&) { engine::views().back(); }, {"none, closed"}},
        {"ended by its opener", true, [](question& q) { q.finalize(); }, {"none, closed"}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        heard.clear();
        auto d = show(w.blur);
        ASSERT_TRUE(view_controller().is_modal(*d));
        // The blur flag is read from the native modal entry, so it has to have passed through
        // show_dialog unchanged.
        EXPECT_EQ(native().modal_views().at(0).blur, w.blur);
        w.end(*d);
        EXPECT_EQ(heard, w.heard);
        EXPECT_FALSE(open());
        EXPECT_TRUE(native().modal_views().empty());
        // The dialog object outlives its modal because d still holds it. A late done on it must
        // not call the handler again.
        d->done(question::RESULT_CONFIRM);
        EXPECT_EQ(heard.size(), 1u) << "heard once";
    }
}

TEST_F(dialog_test, the_full_reset_closes_a_dialog_without_its_follow_up_and_drops_the_handler) {
    int released = 0;
    // The step counts in released either when run() is called or when its last holder lets go, and
    // copies share the one step.
    util::final_step lock([&] { ++released; });
    auto d = ui::core::show_dialog(make(), [this, lock](std::optional<question_result>) {
        heard.push_back("follow-up");
        lock.run();
    });
    // Drops the test's own copy. If it stayed, the step would still have a holder after the
    // dismissal and released would be 0 at the check below.
    lock = util::final_step();  // only the handler holds the step now
    // Dismissing takes the modal away without finalizing through the player's path, so the handler
    // is destroyed and not called.
    view_controller().dismiss_modal_view(d);
    EXPECT_TRUE(heard.empty()) << "no restore callback, request or busy overlay after the reset";
    EXPECT_FALSE(d->result().has_value());
    EXPECT_FALSE(open());
    EXPECT_TRUE(native().modal_views().empty());
    EXPECT_EQ(released, 1) << "what the handler held goes with it";

    // The same dialog ended by its player runs its follow-up, and the step only once.
    util::final_step second([&] { ++released; });
    auto e = ui::core::show_dialog(make(), [this, second](std::optional<question_result>) {
        heard.push_back("follow-up");
        second.run();
    });
    second = util::final_step();
    e->done(question::RESULT_CANCEL);
    EXPECT_EQ(heard, (std::vector<std::string>{"follow-up"}));
    // run() inside the handler raised the count from 1 to 2, and destroying the handler afterwards
    // must not raise it to 3.
    EXPECT_EQ(released, 2);
}

TEST_F(dialog_test, a_view_that_is_no_dialog_closes_before_its_handler_too) {
    std::vector<std::string> seen;
    // A plain view has no result, so its handler takes no argument.
    auto s = ui::core::show_dialog(view::builder<screen>().build(),
                                   [&] { seen.push_back(open() ? "still open" : "closed"); });
    engine::views().back();
    EXPECT_EQ(seen, (std::vector<std::string>{"closed"}));

    auto quiet = ui::core::show_dialog(view::builder<screen>().build());  // closing is all it does
    view_controller().dismiss_modal_view(quiet);
    EXPECT_FALSE(open());

    auto dismissed = ui::core::show_dialog(view::builder<screen>().build(), [&] { seen.push_back("after reset"); });
    view_controller().dismiss_modal_view(dismissed);
    // Still the single "closed" from the Back above: the dismissed view must not have added "after
    // reset".
    EXPECT_EQ(seen.size(), 1u);

    // Clears what the earlier dialogs recorded, so an event found below can only come from the
    // null call.
    native().clear_events();
    EXPECT_EQ(ui::core::show_dialog(std::shared_ptr<question>()), nullptr);
    EXPECT_TRUE(native().events().empty()) << "a null dialog shows nothing";
}

TEST_F(dialog_test, a_handler_that_opens_the_next_dialog_finds_the_first_one_closed) {
    std::shared_ptr<question> second;
    auto first = ui::core::show_dialog(make(), [&](std::optional<question_result>) {
        EXPECT_FALSE(open());
        // Opens the second dialog while the first one's done call is still running, so closing the
        // first must not remove or hide the newcomer.
        second = show();
    });
    first->done(question::RESULT_CONFIRM);
    ASSERT_NE(second, nullptr);
    // Only the second dialog is listed, so the first was taken off before its handler ran and the
    // two never stacked.
    EXPECT_EQ(view_controller().modal_views(), (std::vector<ui::core::view_ptr>{second}));
    second->done(question::RESULT_CANCEL);
    // Only the second question, opened through show, writes to heard, so one entry is expected
    // although two dialogs ended.
    EXPECT_EQ(heard, (std::vector<std::string>{"0, closed"}));
}

}  // namespace
