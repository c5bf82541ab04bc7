/*
 * Drives the script helpers with small inputs and compares their results, log texts and
 * exceptions. Tests on the fixture run with log sinks in place, so an error becomes a log entry
 * that can be read back and the calling code goes on. The no-sinks test takes the sinks away first
 * and sees the other mode, where print writes to stdout and errors are thrown. Module tests share
 * one registry of paths, which a new start or a process reset puts back to nothing loaded, and the
 * order of defining, requiring and resetting is what they check.
 */
#include "game/scripts/lib/bootstrap.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/assertion.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/service.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/lib/records.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::log_level;
using util::value;

class bootstrap : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        // The start decides between logging and plain mode by the sinks it finds, so the headless
        // set-up has to run before it. The qualifier is needed too, because the bare name means
        // this fixture here.
        util::bootstrap();
    }
    std::vector<std::string> debug() const { return log_texts(log_level::debug); }
    std::vector<std::string> errors() const { return log_texts(log_level::error); }
};

TEST_F(bootstrap, print_joins_present_arguments_without_separator) {
    util::print();
    // Nil and an empty optional count as absent, and a call left with no present argument writes
    // no entry at all, not an empty one.
    util::print(value{}, std::optional<int>{});
    EXPECT_TRUE(debug().empty());
    util::print(42, "abc", true);
    util::print(1.5, value{}, std::optional<int>{7}, "x");
    EXPECT_EQ(debug(), (std::vector<std::string>{"42abctrue", "1.57x"}));
}

TEST_F(bootstrap, error_report_layout) {
    // The line number is taken from the source, so the first error call must stay directly below
    // this line and the call without arguments two lines below that one.
    const int line = __LINE__ + 1;
    util::error("boom");
    // Level 0 leaves the location out, so this report starts with its message.
    util::error("quiet", 0);
    util::error();
    util::error(12.5);
    auto e = errors();
    ASSERT_EQ(e.size(), 4u);
    const std::string where = "'tests/game/scripts/lib/bootstrap_test.cpp':";
    // A search backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(e[0].rfind(where + std::to_string(line) + ": boom\nstack traceback:", 0), 0u) << e[0];
    EXPECT_EQ(e[1].rfind("quiet\nstack traceback:", 0), 0u) << e[1];
    EXPECT_EQ(e[2].rfind(where + std::to_string(line + 2) + ": \nstack traceback:", 0), 0u) << e[2];
    EXPECT_NE(e[3].find(": 12.5\n"), std::string::npos);
}

// A helper that reports for its own caller passes its caller's location on.
void checked_helper(int x, std::source_location where = std::source_location::current()) {
    // The default argument is evaluated where checked_helper is called, so the location handed on
    // with level 3 is the line of that call and not this one.
    if (x < 0) util::error("negative", 3, where);
}

TEST_F(bootstrap, error_for_the_callers_caller) {
    const int line = __LINE__ + 1;
    checked_helper(-1);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find(":" + std::to_string(line) + ": negative"), std::string::npos);
}

// Reports may end up in a support mail: a frame line names a function and where it lies,
// never an argument or a local variable.
[[gnu::noinline]] void report_with_secret(const std::string& password) {
    // Puts the password into a local as well, so the report is made while both a parameter and a
    // local variable hold it.
    const std::string token = password + "-token";
    util::error("login failed");
    EXPECT_FALSE(token.empty());
}

TEST_F(bootstrap, stack_trace_lists_frames_only) {
    report_with_secret("hunter2");
    const std::string report = errors().at(0);
    // If the heading were absent, substr would throw on the npos position, so a report without a
    // trace cannot pass unnoticed.
    const auto trace = report.substr(report.find("stack traceback:"));
    EXPECT_NE(trace.find('\t'), std::string::npos);  // at least one frame line
    EXPECT_EQ(report.find("hunter2"), std::string::npos) << report;
}

TEST_F(bootstrap, error_returns_to_its_caller) {
    bool after = false;
    util::error("go on");
    after = true;
    EXPECT_TRUE(after);
}

TEST(bootstrap_no_sinks, print_uses_stdout_and_error_aborts) {
    engine::reset_services();
    engine::logs().remove();
    util::bootstrap();
    EXPECT_FALSE(util::has_log_sinks());
    testing::internal::CaptureStdout();
    util::print(1, "a", value{}, true);
    engine::logs().info("info line");
    // Plain mode separates the arguments with tabs and spells out nil, while the logged form joins
    // them and skips nil.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\ta\tnil\ttrue\ninfo line\n");
    EXPECT_THROW(util::error("stop"), util::script_error);
    EXPECT_THROW(engine::logs().error("stop"), util::script_error);
    EXPECT_THROW(engine::logs().critical("stop"), util::script_error);
    // Starting over keeps the plain mode: the stand-in sinks are not the engine's.
    util::bootstrap();
    EXPECT_FALSE(util::has_log_sinks());
    testing::internal::CaptureStdout();
    util::print("a", value{}, std::string("b\0c", 3));
    // The length is given because a plain literal would end at the zero byte; a, tab, nil, tab, b,
    // zero, c and newline make 10 bytes.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("a\tnil\tb\0c\n", 10));
    try {
        util::error("plain message");
        ADD_FAILURE() << "error went on";
    } catch (const util::script_error& e) {
        // The exception carries the bare message, without the location and trace that a logged
        // report has.
        EXPECT_STREQ(e.what(), "plain message");
    }
    // An engine that offers its sinks later is taken up by the next start.
    engine::logs().install([](engine::log_level, std::string_view) {});
    util::bootstrap();
    EXPECT_TRUE(util::has_log_sinks());
    // With sinks taken up again, the same call that threw above now returns.
    EXPECT_NO_THROW(util::error("reported"));
    engine::reset_services();
}

struct split_case {
    std::string text, separators;
    std::vector<std::string> parts;
};

// Empty parts are dropped wherever they arise, so "a.b..c." gives three parts and "..." gives
// none. The separators are a set of single characters, not one string: ",;" splits at either.
TEST(split, cases) {
    const split_case cases[] = {
        {"a.b..c.", ".", {"a", "b", "c"}},
        {"", ".", {}},
        {"...", ".", {}},
        {"a:b.c", ":", {"a", "b.c"}},
        {"x,y;z", ",;", {"x", "y", "z"}},
        {"music.volume", ".", {"music", "volume"}},
    };
    for (const auto& c : cases) EXPECT_EQ(util::split(c.text, c.separators), c.parts) << c.text;
    EXPECT_EQ(util::split("a:b::c"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(bootstrap, set_and_find) {
    auto s = util::set({"a", "b", "a", value{}, "c"});
    // The repeated "a" adds nothing and the nil ends the list, so "c" is not reached; skipping the
    // nil would have given 3.
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s.get("a"), value(true));
    EXPECT_EQ(s.get("b"), value(true));
    util::table codes{{1, 200}, {2, 304}};
    EXPECT_EQ(util::find(codes, 304), std::optional<util::key>(2));
    EXPECT_FALSE(util::find(codes, 500).has_value());
    // Numbers are equal by value whatever their kind.
    EXPECT_EQ(util::find(codes, 304.0), std::optional<util::key>(2));
    EXPECT_FALSE(util::find(codes, 304.5).has_value());
    EXPECT_FALSE(util::find(codes, "304").has_value());
    util::table reals{{"x", 0.5}, {"y", 2.0}};
    EXPECT_EQ(util::find(reals, 2), std::optional<util::key>("y"));
    // 2.0 is stored under the integer key 2, while 2.5 is left out with one error and the rest of
    // the list is still taken.
    auto numbers = util::set({2.0, 3, 2.5});
    EXPECT_EQ(numbers, (util::table{{2, true}, {3, true}}));
    EXPECT_EQ(errors().size(), 1u);  // 2.5 cannot be a key
}

TEST_F(bootstrap, json_helpers) {
    value record = util::table{{"a", 1}, {"b", util::table{{1, "x"}}}};
    // A table keyed from 1 upwards is written as an array, and reading the array back gives the
    // same keys, so the record survives the round trip.
    EXPECT_EQ(util::to_json(record), R"({"a":1,"b":["x"]})");
    EXPECT_EQ(util::to_json(record, true), "{\n  \"a\": 1,\n  \"b\": [\n    \"x\"\n  ]\n}");
    EXPECT_EQ(util::from_json(R"({"a":1,"b":["x"]})"), record);
    EXPECT_TRUE(util::from_json("{oops").is_nil());
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(bootstrap, modules_load_once_by_path) {
    int runs = 0;
    std::vector<std::string> order;
    util::define_module("ui/core/view", [&] {
        ++runs;
        order.push_back("view");
    });
    util::define_module("ui/core/window", [&] {
        util::require("ui/core/view");
        order.push_back("window");
    });
    // This path counts as loaded straight after the start, although the test never defined it.
    EXPECT_TRUE(util::module_loaded("lib/math"));
    util::require("ui/core/window");
    util::require("ui/core/view");
    util::require("ui/core/window");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"view", "window"}));
    EXPECT_THROW(util::require("no/such/module"), util::assertion_error);
}

TEST_F(bootstrap, a_module_that_fails_part_way_is_not_loaded) {
    int runs = 0;
    util::define_module("ui/broken", [&] {
        ++runs;
        // The first run throws out of require, which must leave the module unloaded so that the
        // second call runs it again; the third finds it loaded, giving two runs.
        if (runs == 1) throw util::assertion_error("missing part");
    });
    EXPECT_THROW(util::require("ui/broken"), util::assertion_error);
    EXPECT_FALSE(util::module_loaded("ui/broken"));
    util::require("ui/broken");
    util::require("ui/broken");
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(util::module_loaded("ui/broken"));
}

TEST_F(bootstrap, modules_that_load_each_other_stop) {
    int a = 0, b = 0;
    // Requiring "a" runs it, which runs "b", which asks for "a" again. That inner call returns at
    // once because "a" is already under way, so the recursion ends with one run each.
    util::define_module("a", [&] { ++a; util::require("b"); });
    util::define_module("b", [&] { ++b; util::require("a"); });
    util::require("a");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

int self_defined_runs = 0;
// The body captures nothing, so it counts in a variable outside the tests; tests using the count
// set it to 0 first.
constexpr util::module_definition self_defined{"ui/self_defined", [] { ++self_defined_runs; }};

TEST_F(bootstrap, a_module_definition_is_required_by_path_or_defines_itself) {
    self_defined_runs = 0;
    // Without a start-up that defined it, the module's own accessor defines and loads it.
    util::require(self_defined);
    util::require(self_defined);
    util::require("ui/self_defined");
    EXPECT_EQ(self_defined_runs, 1);

    // Defined first, it loads by its path; requiring the definition later runs nothing more.
    util::bootstrap();
    util::define_module(self_defined);
    // Defining a module stores its body without running it; the new start has also forgotten the
    // load made above.
    EXPECT_FALSE(util::module_loaded("ui/self_defined"));
    util::require("ui/self_defined");
    util::require(self_defined);
    EXPECT_EQ(self_defined_runs, 2);
}

TEST_F(bootstrap, what_a_module_loaded_stays_through_a_game_reset) {
    self_defined_runs = 0;
    util::require(self_defined);
    velmora2::reset_session_records();
    util::require(self_defined);
    EXPECT_TRUE(util::module_loaded("ui/self_defined"));
    EXPECT_EQ(self_defined_runs, 1);
    // The registry is a process record: a fresh process starts with nothing loaded.
    velmora2::reset_process_records();
    EXPECT_FALSE(util::module_loaded("ui/self_defined"));
}

TEST_F(bootstrap, load_file_reads_afresh) {
    engine::files().write("/home/tracker.sv", "return { n = 1 }");
    EXPECT_EQ(util::load_file("/home/tracker.sv").value.get("n"), value(1));
    engine::files().write("/home/tracker.sv", "return { n = 2 }");
    EXPECT_EQ(util::load_file("/home/tracker.sv").value.get("n"), value(2));
    engine::files().write("/home/tracker.sv", "return { n = ");
    auto broken = util::load_file("/home/tracker.sv");
    EXPECT_FALSE(broken.ok());
    EXPECT_NE(broken.error.find("/home/tracker.sv"), std::string::npos);
}

}  // namespace
