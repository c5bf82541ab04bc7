/*
 * Checks that the shared update screen runs its queued steps one call per frame and reports the
 * end once. A scripted step writes its name down on every call, so the trace tells which step each
 * frame ran, while a counter on the finished signal tells when the queue ran out. Frames do
 * nothing until the screen is opened.
 */
#include "engine/views/update_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/frame_loop.hpp"
#include "tests/support/headless.hpp"

namespace {

class counted_step : public engine::update_step {
public:
    counted_step(std::string name, int calls, std::vector<std::string>& trace)
        : name_(std::move(name)), left_(calls), trace_(trace) {}
    std::string text() const override { return name_; }
    bool step() override {
        trace_.push_back(name_);
        // True asks for another call: a count of 2 answers true, then false, while a count of 1
        // answers false at once.
        return --left_ > 0;
    }

private:
    std::string name_;
    int left_;
    std::vector<std::string>& trace_;
};

class update_screen_test : public velmora_test::headless {};

TEST_F(update_screen_test, runs_steps_in_the_order_added_one_call_a_frame_then_finishes_once) {
    std::vector<std::string> trace;
    int finished = 0;
    auto& screen = engine::updates();
    auto c = screen.finished.connect_scoped([&] { ++finished; });
    screen.open();
    screen.add_step(std::make_unique<counted_step>("a", 2, trace));
    screen.add_step(std::make_unique<counted_step>("b", 1, trace));
    tick(1.0 / 60, 3);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "a", "b"}));
    // Three frames use up the calls, yet the signal waits for a later frame.
    EXPECT_EQ(finished, 0);
    tick(1.0 / 60, 3);
    EXPECT_EQ(finished, 1);
    screen.close();
    EXPECT_EQ(screen.events(), (std::vector<std::string>{"open", "step a", "step b", "finished", "close"}));
}

TEST_F(update_screen_test, with_no_step_it_finishes_on_the_first_frame_and_a_closed_screen_runs_nothing) {
    int finished = 0;
    auto& screen = engine::updates();
    auto c = screen.finished.connect_scoped([&] { ++finished; });
    tick(1.0 / 60);
    EXPECT_EQ(finished, 0);
    screen.open();
    tick(1.0 / 60);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(screen.is_finished());
}

}  // namespace
