// The tutorial stage machine: stage lists run stage by stage with their debug lines, analytics
// records and the final report to the server; skips from outside and from inside a stage
// function; the clean-up and naming rules; the touch filter and the request controller given
// back at a stage's end, at the end of a run and at a reset; Back.

#include "game/scripts/velmora2/tutorial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/analytics/analytics.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/service.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/network/game_online_controller.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/network/tutorial_online_controller.hpp"
#include "native/network/tutorial_step.hpp"
#include "tests/support/session.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using velmora2::stage_result;
using velmora2::tutorial_machine;
using velmora2::tutorial_stage;

// Each test gets a logged-in player and a server with twenty replies queued for the step report.
// The stage helpers below all write to the one trace, so its order is the order in which the
// machine called stage functions, clean-ups and completions.
class tutorial_test : public velmora_test::session {
public:
    void SetUp() override {
        session::SetUp();
        log_in();
        // The server takes every report (a silent one would hold the queue up).
        for (int i = 0; i < 20; ++i) server->reply(std::string(proto::record_tutorial_step_path));
    }

    // The short form, as the shell's tests use it.
    std::vector<tutorial_stage> stages(int n) {
        // Labels count from 0 while the machine counts stages from 1, so "start 0" is written by
        // the machine's stage 1. The lambdas take i by value because they run long after the loop
        // is over.
        std::vector<tutorial_stage> out;
        for (int i = 0; i < n; ++i)
            out.push_back({[this, i] { trace.push_back("start " + std::to_string(i)); },
                           [this, i] { trace.push_back("clean " + std::to_string(i)); }});
        return out;
    }
    // A stage named `name` (none: unnamed) that writes "run <label>" and whose clean-up writes
    // "clean <label>"; `also` runs inside the stage function.
    tutorial_stage stage(std::string label, std::optional<std::string> name,
                         std::function<void(tutorial_machine&)> also = {}) {
        // Label, name and also are copied into the lambda, since the machine calls it after this
        // helper has returned. The extra action runs before the stage_result is handed back, so a
        // skip made there happens while the machine has neither this stage's clean-up nor its
        // name.
        return tutorial_stage([this, label, name, also](tutorial_machine& m) {
            trace.push_back("run " + label);
            if (also) also(m);
            return stage_result{[this, label](tutorial_machine&) { trace.push_back("clean " + label); }, name};
        });
    }
    // Stages "s1".."sN", named "n1".."nN".
    std::vector<tutorial_stage> named(int n) {
        // Counting from 1 keeps the label equal to the machine's stage number: named(4) started at
        // stage 3 writes "run s3" first.
        std::vector<tutorial_stage> out;
        for (int i = 1; i <= n; ++i) out.push_back(stage("s" + std::to_string(i), "n" + std::to_string(i)));
        return out;
    }

    // The analytics records written so far, as "code:stepId".
    static std::vector<std::string> records() {
        // A missing field turns into "?", so a record without a step shows up in the compared text
        // as "HEAT:?" instead of dropping out of the list unseen. The type is checked here, which
        // makes every test that reads the records check it too.
        std::vector<std::string> out;
        for (const auto& e : engine::analytics().events()) {
            if (e.kind != "event") continue;
            EXPECT_EQ(e.record.get("type").text_or(""), "tutorial");
            out.push_back(e.record.get("tutorialCode").text_or("?") + ":" + e.record.get("stepId").text_or("?"));
        }
        return out;
    }
    // The reports the server has had, as body lines.
    std::vector<std::string> reports() {
        // The network is run first, so that a report still waiting in the queue is counted. An
        // expectation of no reports would otherwise prove nothing.
        run_network();
        std::vector<std::string> out;
        for (const auto& r : server->requests())
            if (r.wire.path == proto::record_tutorial_step_path) {
                auto body = r.body;
                // The request id is taken out of a copy of the body: the expected line then needs
                // no id, and the server's own list of requests stays as it was received.
                std::erase_if(body.children, [](const velmora2::xml_node& c) { return c.name == proto::request_id; });
                out.push_back(velmora_test::body_line(body));
            }
        return out;
    }
    // The step is passed with its number already in front, for example "2_n2", the same form the
    // analytics records carry as stepId.
    static std::string report(const std::string& name, const std::string& step) {
        return "request(tutorial_name=" + name + ",tutorial_step_name=" + step + ",finalize=true)";
    }
    std::vector<std::string> machine_lines() const {
        // Other code may write debug lines as well, so the two prefixes used by the machine pick
        // out its own lines and keep their order.
        std::vector<std::string> out;
        for (const auto& l : log_texts(engine::log_level::debug))
            if (l.starts_with("stage ") || l.starts_with("next stage=")) out.push_back(l);
        return out;
    }

    // Filled by stage functions, clean-ups and completion handlers alike; a test that runs several
    // cases has to clear it between them.
    std::vector<std::string> trace;
};

// Two stages need just two calls of next_stage because start runs the first one itself. The first
// call cleans up stage 1 and runs stage 2, the second cleans up stage 2 and then calls the
// completion.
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

TEST_F(tutorial_test, a_run_logs_each_stage_records_each_named_step_and_reports_the_last_to_the_server) {
    auto& t = velmora2::tutorial();
    // The list is kept in a variable, so that current_stage can be compared with its entries
    // afterwards. The middle stage has no name, which makes the machine fill in "unnamed_stage_2".
    std::vector<tutorial_stage> list{stage("a", "intro"), stage("b", std::nullopt), stage("c", "finished")};
    int completions = 0;
    t.start("CREW", list, [&] {
        ++completions;
        EXPECT_EQ(t.current_stage(), nullptr) << "inside the completion no stage runs";
        EXPECT_FALSE(t.stage_key()) << "the machine is idle";
        trace.push_back("done");
    });
    // A start goes through the same step as any later move: it leaves stage 0, which has no name
    // and so an empty pair of brackets, and goes on to stage 1. Stage 0 gets log lines but no
    // analytics record.
    EXPECT_EQ(machine_lines(), (std::vector<std::string>{"stage 0 finished()", "next stage=1"}));
    EXPECT_TRUE(records().empty()) << "no record for stage 0";
    EXPECT_EQ(t.current_stage(), list[0]) << "the list's own entry: hooks compare with it";
    EXPECT_NE(t.current_stage(), list[1]);
    EXPECT_EQ(t.stage_name(), "intro");
    EXPECT_TRUE(t.at_stage("CREW", 1));
    EXPECT_FALSE(t.at_stage("HEAT", 1));

    t.next_stage();
    EXPECT_EQ(t.stage_name(), "unnamed_stage_2");
    t.next_stage();
    // Two stages have been left by now and have their records, yet the server has heard nothing:
    // the report belongs to the end of the run and names the last stage alone.
    EXPECT_TRUE(reports().empty()) << "nothing before the end";
    t.next_stage();
    t.next_stage();  // idle: nothing more
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"run a", "clean a", "run b", "clean b", "run c", "clean c", "done"}));
    // The "finished" line carries the bare name, or the filled-in one for stage 2, while the
    // records below put the number in front: "stage 1 finished(intro)" goes with "CREW:1_intro".
    EXPECT_EQ(machine_lines(),
              (std::vector<std::string>{"stage 0 finished()", "next stage=1", "stage 1 finished(intro)", "next stage=2",
                                        "stage 2 finished(unnamed_stage_2)", "next stage=3", "stage 3 finished(finished)",
                                        "next stage=4"}));
    EXPECT_EQ(records(), (std::vector<std::string>{"CREW:1_intro", "CREW:2_unnamed_stage_2", "CREW:3_finished"}));
    EXPECT_EQ(reports(), std::vector<std::string>{report("CREW", "3_finished")});
    EXPECT_TRUE(callbacks->calls.empty());
}

// Every way from one stage to another, each from a fresh machine: the stages that ran and were
// cleaned up, the analytics records and the server's report.
TEST_F(tutorial_test, every_transition_runs_the_stages_it_should_and_reports_what_it_should) {
    // The drive function receives the fixture as an argument, so a row can use its stage helpers
    // and trace. The three lists hold what this row alone should add.
    struct row {
        const char* name;
        std::function<void(tutorial_test&, tutorial_machine&)> drive;
        std::vector<std::string> trace;
        std::vector<std::string> records;
        std::vector<std::string> reports;
    };
    const std::vector<row> rows{
        {"plain next stages to the end",
         [](tutorial_test& f, tutorial_machine& m) {
             m.start("HEAT", f.named(2));
             m.next_stage();
             m.next_stage();
         },
         {"run s1", "clean s1", "run s2", "clean s2"},
         {"HEAT:1_n1", "HEAT:2_n2"},
         {report("HEAT", "2_n2")}},
        {"a start at stage 3 reports nothing for stage 2",
         [](tutorial_test& f, tutorial_machine& m) {
             // Starting at 3 skips stages 1 and 2 without running them, so the first record is
             // "HEAT:3_n3". The empty handlers are there because the start stage is the argument
             // after them.
             m.start("HEAT", f.named(4), velmora2::tutorial_run_handlers{}, 3);
             m.next_stage();
             m.next_stage();
         },
         {"run s3", "clean s3", "run s4", "clean s4"},
         {"HEAT:3_n3", "HEAT:4_n4"},
         {report("HEAT", "4_n4")}},
        {"a skip from a handler goes to its target",
         [](tutorial_test& f, tutorial_machine& m) {
             m.start("HEAT", f.named(5));
             m.next_stage();
             // The skip sets the target and leaves stage 2 running; the following next_stage
             // cleans up s2 and runs s5. Stages 3 and 4 leave no trace and no record.
             m.skip_to_stage(5);
             m.next_stage();
             m.next_stage();
         },
         {"run s1", "clean s1", "run s2", "clean s2", "run s5", "clean s5"},
         {"HEAT:1_n1", "HEAT:2_n2", "HEAT:5_n5"},
         {report("HEAT", "5_n5")}},
        {"a skip past the last stage ends the run",
         [](tutorial_test& f, tutorial_machine& m) {
             m.start("HEAT", f.named(3));
             // There is no stage 9 in a list of three, so the next move cleans up s1 and ends the
             // run. The report names stage 1, the last one that ran, and not the target or the end
             // of the list.
             m.skip_to_stage(9);
             m.next_stage();
         },
         {"run s1", "clean s1"},
         {"HEAT:1_n1"},
         {report("HEAT", "1_n1")}},
        {"a reset mid-stage cleans up once and reports nothing",
         [](tutorial_test& f, tutorial_machine& m) {
             m.start("HEAT", f.named(3));
             m.next_stage();
             // Stage 2 is cleaned up but gets no record, since it was abandoned and not finished.
             // The two calls after it find an idle machine, which is why "clean s2" stands in the
             // trace once.
             m.reset();
             m.next_stage();
             m.reset();
         },
         {"run s1", "clean s1", "run s2", "clean s2"},
         {"HEAT:1_n1"},
         {}},
        {"a start while one runs resets it first; the new one begins cleanly",
         [](tutorial_test& f, tutorial_machine& m) {
             m.start("HEAT", f.named(3));
             // The first run is dropped as by a reset: s1 is cleaned up, but "HEAT:1_n1" is
             // missing from the records and HEAT has no report.
             m.start("BUSTING", {f.stage("b1", "bust")});
             m.next_stage();
         },
         {"run s1", "clean s1", "run b1", "clean b1"},
         {"BUSTING:1_bust"},
         {report("BUSTING", "1_bust")}},
        {"next stage asked for from a clean-up is ignored",
         [](tutorial_test& f, tutorial_machine& m) {
             // This clean-up asks for the next stage while the machine is already on its way from
             // stage 1 to stage 2. If the call counted, s2 would be left at once and s3 would run;
             // the trace has to stop at "run s2".
             auto eager = velmora2::tutorial_stage([&f](tutorial_machine&) {
                 f.trace.push_back("run s1");
                 return stage_result{[&f](tutorial_machine& mm) {
                                         f.trace.push_back("clean s1");
                                         mm.next_stage();
                                     },
                                     "n1"};
             });
             m.start("HEAT", {eager, f.stage("s2", "n2"), f.stage("s3", "n3")});
             m.next_stage();
         },
         {"run s1", "clean s1", "run s2"},
         {"HEAT:1_n1"},
         {}},
        {"an empty list starts nothing",
         [](tutorial_test&, tutorial_machine& m) {
             m.start("HEAT", {});
             m.next_stage();
         },
         {},
         {},
         {}},
    };
    // The rows share one fixture, so the machine, the analytics and the trace are renewed for each
    // of them. The eager row ends with a stage still running, which must not reach into the row
    // after it.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        velmora2::reset_process_records();
        engine::analytics() = engine::analytics_tracker{};
        trace.clear();
        // The server keeps its requests from row to row, so the count taken here marks where this
        // row's own reports begin. Taking it also runs the network, so nothing left over from the
        // row before arrives later.
        const auto before = reports().size();
        // Fetched after the process records were reset, so that no reference to the machine of the
        // row before is used.
        auto& m = velmora2::tutorial();
        r.drive(*this, m);
        EXPECT_EQ(trace, r.trace);
        EXPECT_EQ(records(), r.records);
        auto all = reports();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), r.reports);
    }
}

// The crew tutorial's skip: stage 1 skips to the last stage from inside its own function. What
// stage 1 returns is stored for stage 10 (its clean-up, no name: "unnamed_stage_10"); stage 10's
// own clean-up and name are dropped, stages 2 to 9 never run, and stage 1 gives no record.
TEST_F(tutorial_test, a_skip_from_inside_a_stage_function_follows_the_naming_and_clean_up_rules) {
    auto& m = velmora2::tutorial();
    std::vector<tutorial_stage> list;
    // The nested next_stage runs stage 10 while the function of s1 has not returned. The result of
    // s10 is therefore stored first and that of s1 comes last and replaces it, which is where the
    // rules above come from.
    list.push_back(stage("s1", std::nullopt, [](tutorial_machine& mm) {
        mm.skip_to_stage(10);
        mm.next_stage();
    }));
    for (int i = 2; i <= 10; ++i) list.push_back(stage("s" + std::to_string(i), "n" + std::to_string(i)));
    m.start("CREW", list);
    EXPECT_EQ(m.stage_key(), 10u);
    EXPECT_EQ(m.current_stage(), list[9]);
    EXPECT_EQ(m.stage_name(), "unnamed_stage_10");
    EXPECT_TRUE(records().empty()) << "stage 1 had no name yet";
    m.next_stage();
    EXPECT_EQ(trace, (std::vector<std::string>{"run s1", "run s10", "clean s1"}));
    EXPECT_EQ(records(), std::vector<std::string>{"CREW:10_unnamed_stage_10"});
    EXPECT_EQ(reports(), std::vector<std::string>{report("CREW", "10_unnamed_stage_10")});
}

TEST_F(tutorial_test, reset_runs_the_clean_up_forgets_everything_and_skips_the_completion) {
    auto& t = velmora2::tutorial();
    int abandoned = 0;
    // The second handler is the one a reset calls in place of the completion, so "done" must not
    // show up in the trace.
    t.start("crew", stages(2), velmora2::tutorial_run_handlers{[this] { trace.push_back("done"); }, [&] { ++abandoned; }});
    // The handler answers true, so if it outlived the reset, on_back below would return true as
    // well.
    t.set_back_handler([] { return true; });
    t.reset();
    EXPECT_EQ(t.current_stage(), nullptr);
    EXPECT_TRUE(t.name().empty());
    EXPECT_EQ(trace, (std::vector<std::string>{"start 0", "clean 0"}));
    EXPECT_EQ(abandoned, 1) << "the starter takes its set-up back";
    t.reset();
    EXPECT_EQ(abandoned, 1) << "once";
    EXPECT_FALSE(t.on_back()) << "the back handler went with the reset";
    // The stop was requested by the on_back call just above: with no handler left, Back ends the
    // run loop.
    EXPECT_TRUE(engine::frames().stop_requested());
    EXPECT_TRUE(reports().empty());
}

// The filter a stage sets ends with it; the one its clean-up sets is handed to the next stage,
// which ends it in turn; the end of the run and a reset leave none, so no path leaves the game
// without touches.
TEST_F(tutorial_test, a_touch_filter_set_by_a_stage_never_outlives_it) {
    auto& views = engine::views();
    auto& m = velmora2::tutorial();
    const engine::rect button{{0.4, 0.9}, {0.2, 0.1}};
    // An empty rectangle is still a filter that has been set, unlike having no filter at all. The
    // checks below tell the two apart.
    const engine::rect nothing{{0, 0}, {0, 0}};
    auto filters = [&views](const engine::rect& r) { views.set_touch_filter(r.origin, r.size); };
    std::vector<tutorial_stage> list{
        tutorial_stage([&](tutorial_machine&) {
            filters(button);
            return stage_result{[&](tutorial_machine&) { filters(nothing); }, "hands_over"};
        }),
        tutorial_stage([&](tutorial_machine&) {
            EXPECT_EQ(views.touch_filter(), nothing) << "the clean-up's filter reaches the next stage";
            return stage_result{};
        }),
        tutorial_stage([&](tutorial_machine&) {
            // This stage has no clean-up, so the filter it sets can only be removed by the machine
            // when the run ends.
            filters(button);
            return stage_result{};
        }),
    };
    m.start("HEAT", list);
    EXPECT_EQ(views.touch_filter(), button);
    m.next_stage();
    m.next_stage();
    EXPECT_EQ(views.touch_filter(), button);
    m.next_stage();
    EXPECT_FALSE(views.touch_filter()) << "the end of the run";

    // In the running case the clean-up of the first stage sets the empty filter during the reset
    // itself, so the reset has to drop the filter after the clean-up, not before. In the idle case
    // no stage owns the filter, and it still has to go.
    for (bool stage_running : {true, false}) {
        SCOPED_TRACE(stage_running ? "a reset mid-stage" : "a reset while idle");
        if (stage_running) m.start("HEAT", list);
        else filters(button);
        m.reset();
        EXPECT_FALSE(views.touch_filter());
        // The point lies outside the button, whose height range is 0.9 to 1.0, so it is a touch
        // that a filter left behind would hold back.
        EXPECT_TRUE(engine::views().touch_passes({0.5, 0.5})) << "touches reach the game";
    }
}

// A stage that swaps in a controller of its own (as the initial tutorial does) finds the game's
// own put back at the end of the run and at a reset; a stage list that swapped nothing leaves
// the controller as it is.
TEST_F(tutorial_test, the_games_own_request_controller_is_put_back_at_the_end_and_at_a_reset) {
    auto& facade = network::online_controller();
    // The test installs an instance it holds itself, so the checks can compare with exactly that
    // one and not just with some controller of the right type.
    auto game = network::game_online_controller::create();
    facade.install_game_controller(game);
    auto& m = velmora2::tutorial();
    // The stage returns no clean-up, so whatever puts the game's controller back is the machine
    // and not the stage.
    auto swap = tutorial_stage([](tutorial_machine&) {
        auto& f = network::online_controller();
        f.set_default(network::tutorial_online_controller::create());
        return stage_result{};
    });
    struct row {
        const char* name;
        bool reset;
    };
    for (const row r : {row{"the end of the run", false}, row{"a reset", true}}) {
        SCOPED_TRACE(r.name);
        // The second row starts from what the first one restored. The check that follows proves
        // that the swap took place, without which the final comparison would hold for nothing.
        m.start("INITIAL", {swap, tutorial_stage{}});
        EXPECT_NE(facade.default_controller(), game);
        if (r.reset) m.reset();
        else {
            m.next_stage();
            m.next_stage();
        }
        EXPECT_FALSE(m.current_stage());
        EXPECT_EQ(facade.default_controller(), game) << "the known instance, whatever was installed before the swap";
    }
    EXPECT_FALSE(facade.restore_game_controller()) << "in place already";
}

TEST_F(tutorial_test, on_back_answers_the_handler_and_ends_the_run_loop_only_without_one) {
    // A false answer has two meanings here: a handler that declined leaves the loop running, while
    // a missing handler stops it. That is why the stop request has a column of its own; the answer
    // is unused in the row without a handler.
    struct row {
        bool has_handler;
        bool answer;
        bool expected;
        bool stops;
    };
    for (auto r : {row{true, true, true, false}, row{true, false, false, false}, row{false, false, false, true}}) {
        velmora2::reset_process_records();
        // The services are reset along with the records, so each row starts with no stop request
        // and no handler from the row before.
        engine::reset_services();
        auto& t = velmora2::tutorial();
        t.start("heat", stages(1));
        if (r.has_handler) t.set_back_handler([a = r.answer] { return a; });
        EXPECT_EQ(t.on_back(), r.expected);
        EXPECT_EQ(engine::frames().stop_requested(), r.stops);
    }
}

TEST_F(tutorial_test, stages_keep_their_identity_through_copies) {
    // Both stages are built from the same empty function and still differ: identity comes from the
    // construction and is shared by copies. Comparing current_stage with an entry of the caller's
    // list depends on this.
    tutorial_stage a{[] {}}, b{[] {}};
    const tutorial_stage copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_NE(a, b);
    EXPECT_NE(tutorial_stage{}, tutorial_stage{}) << "two stages that show nothing are two stages";
    EXPECT_EQ(tutorial_stage::none(), nullptr);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(velmora2::step_id(7, "hire"), "7_hire");
    EXPECT_EQ(velmora2::unnamed_stage(10), "unnamed_stage_10");
}

}  // namespace
