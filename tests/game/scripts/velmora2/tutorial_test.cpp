#include "game/scripts/velmora2/tutorial.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/frame_loop.hpp"
#include "engine/core/service.hpp"
#include "game/scripts/lib/records.hpp"
#include "tests/support/headless.hpp"

namespace {

class tutorial_test : public velmora_test::headless {
protected:
    std::vector<velmora2::tutorial_stage> stages(int n) {
        std::vector<velmora2::tutorial_stage> out;
        for (int i = 0; i < n; ++i)
            out.push_back({[this, i] { trace.push_back("start " + std::to_string(i)); },
                           [this, i] { trace.push_back("clean " + std::to_string(i)); }});
        return out;
    }
    std::vector<std::string> trace;
};

TEST_F(tutorial_test, stages_run_in_order_and_the_last_one_completes_the_tutorial) {
    auto& t = velmora2::tutorial();
    EXPECT_EQ(t.current_stage(), nullptr);
    t.start("initial", stages(2), [this] { trace.push_back("done"); });
    ASSERT_NE(t.current_stage(), nullptr);
    t.next_stage();
    t.next_stage();
    EXPECT_EQ(t.current_stage(), nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"start 0", "clean 0", "start 1", "clean 1", "done"}));
}

TEST_F(tutorial_test, reset_runs_the_clean_up_forgets_everything_and_skips_the_completion) {
    auto& t = velmora2::tutorial();
    t.start("crew", stages(2), [this] { trace.push_back("done"); });
    t.set_back_handler([] { return true; });
    t.reset();
    EXPECT_EQ(t.current_stage(), nullptr);
    EXPECT_TRUE(t.name().empty());
    EXPECT_EQ(trace, (std::vector<std::string>{"start 0", "clean 0"}));
    EXPECT_FALSE(t.on_back()) << "the back handler went with the reset";
    EXPECT_TRUE(engine::frames().stop_requested());
}

TEST_F(tutorial_test, on_back_answers_the_handler_and_ends_the_run_loop_only_without_one) {
    struct row {
        bool has_handler;
        bool answer;
        bool expected;
        bool stops;
    };
    for (auto r : {row{true, true, true, false}, row{true, false, false, false}, row{false, false, false, true}}) {
        velmora2::reset_process_records();
        engine::reset_services();
        auto& t = velmora2::tutorial();
        t.start("heat", stages(1));
        if (r.has_handler) t.set_back_handler([a = r.answer] { return a; });
        EXPECT_EQ(t.on_back(), r.expected);
        EXPECT_EQ(engine::frames().stop_requested(), r.stops);
    }
}

}  // namespace
