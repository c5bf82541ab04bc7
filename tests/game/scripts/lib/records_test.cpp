#include "game/scripts/lib/records.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "tests/support/headless.hpp"

namespace {

using velmora2::process_record;
using velmora2::reset_process_records;
using velmora2::reset_session_records;
using velmora2::session_record;

// What the records of one test did, in order. Kept outside the records, so it outlives them.
std::vector<std::string> trace;

template <int N>
struct probe {
    int value = 0;
    probe() { trace.push_back("build " + std::to_string(N)); }
    ~probe() { trace.push_back("drop " + std::to_string(N)); }
};

// Reaches another record while it is built, and again while it is dropped.
struct dependent {
    dependent() {
        session_record<probe<1>>();
        trace.push_back("build dependent");
    }
    ~dependent() {
        trace.push_back("drop dependent, 1 holds " + std::to_string(session_record<probe<1>>().value));
    }
};

// Reaches a record dropped before it: that one is built afresh and dropped by the same reset.
struct late_user {
    late_user() { trace.push_back("build late_user"); }
    ~late_user() {
        session_record<probe<2>>().value = 7;
        trace.push_back("drop late_user");
    }
};

// A process record that leaves a session record behind when it goes.
struct process_leaving_session {
    ~process_leaving_session() { session_record<probe<3>>(); }
};

struct self_reaching {
    self_reaching() { session_record<self_reaching>(); }
};

struct failing_once {
    static inline int attempts = 0;
    failing_once() {
        if (++attempts == 1) throw std::runtime_error("not yet");
    }
};

// Builds itself again every time it goes, while the switch is on.
bool rebuild = false;
struct rebuilding {
    ~rebuilding() {
        if (rebuild) session_record<rebuilding>();
    }
};

class records_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        trace.clear();
    }
};

TEST_F(records_test, session_records_go_with_the_session_and_process_records_stay) {
    process_record<probe<1>>().value = 1;
    session_record<probe<1>>().value = 2;  // the same type in the other lifetime is its own record
    EXPECT_EQ(process_record<probe<1>>().value, 1);

    reset_session_records();
    EXPECT_EQ(process_record<probe<1>>().value, 1);
    EXPECT_EQ(session_record<probe<1>>().value, 0) << "a fresh session record";

    reset_process_records();
    EXPECT_EQ(process_record<probe<1>>().value, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"build 1", "build 1", "drop 1", "build 1", "drop 1", "drop 1",
                                               "build 1"}));
}

TEST_F(records_test, newest_first_and_a_record_before_what_it_reached_while_built) {
    session_record<probe<1>>();
    session_record<probe<2>>();
    reset_session_records();
    // A record built inside another one's constructor is complete first, so it goes last.
    session_record<dependent>();
    session_record<probe<1>>().value = 5;
    reset_session_records();
    EXPECT_EQ(trace, (std::vector<std::string>{"build 1", "build 2", "drop 2", "drop 1", "build 1",
                                               "build dependent", "drop dependent, 1 holds 5", "drop 1"}));
}

TEST_F(records_test, a_destructor_that_reaches_a_dropped_record_gets_a_fresh_one_that_goes_too) {
    session_record<late_user>();
    session_record<probe<2>>();
    reset_session_records();
    EXPECT_EQ(trace, (std::vector<std::string>{"build late_user", "build 2", "drop 2", "build 2", "drop late_user",
                                               "drop 2"}));
    trace.clear();
    EXPECT_EQ(session_record<probe<2>>().value, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"build 2"}));
}

TEST_F(records_test, the_process_reset_also_drops_what_process_records_leave_behind) {
    process_record<process_leaving_session>();
    reset_process_records();
    EXPECT_EQ(trace, (std::vector<std::string>{"build 3", "drop 3"}));
}

TEST_F(records_test, the_platform_and_the_game_reset_apart) {
    engine::logs().info("platform entry");
    process_record<probe<1>>().value = 1;
    reset_session_records();
    reset_process_records();
    EXPECT_EQ(log_texts(engine::log_level::info), (std::vector<std::string>{"platform entry"}));

    process_record<probe<1>>().value = 2;
    engine::reset_services();
    EXPECT_EQ(process_record<probe<1>>().value, 2);
}

TEST_F(records_test, building_faults) {
    EXPECT_THROW(session_record<self_reaching>(), std::logic_error);
    // A constructor that fails leaves no record behind: the next use builds it again.
    EXPECT_THROW(process_record<failing_once>(), std::runtime_error);
    EXPECT_NO_THROW(process_record<failing_once>());
    EXPECT_EQ(failing_once::attempts, 2);
}

TEST_F(records_test, records_that_rebuild_themselves_without_end_stop_the_reset) {
    rebuild = true;
    session_record<rebuilding>();
    EXPECT_THROW(reset_session_records(), std::logic_error);
    rebuild = false;
    reset_session_records();
}

}  // namespace
