/*
 * Drives the timed event queues frame by frame and checks which routine runs when. Each frame
 * walks the queues in the order they were created, passes over those that are locked or whose
 * filter says no, and runs the first due routine it meets, so one at most. The fixture schedules
 * routines that note a label, sets the clock, steps a frame and compares the labels noted. Tables
 * of cases cover order, locks and routines that change the queues while running; single tests
 * cover ids, filters, direct runs, live records, removal, resets and bad times.
 */
#include "game/scripts/velmora2/timed_events.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/assertion.hpp"
#include "tests/game/scripts/velmora2/events_fixture.hpp"

namespace {

using velmora2::timed_event_id;
using velmora2::timed_event_queues;
using velmora2::timed_events;

class timed_events_test : public velmora_test::events_fixture {
protected:
    // Schedules a routine that notes its label when it runs.
    timed_event_id add(const std::string& queue, double when, const std::string& label) {
        // The label is captured by value because the caller's string may be gone when the routine
        // runs. The fixture is captured by pointer, so the routine may only run while the test is
        // alive.
        auto id = timed_events().queue(queue, when, [this, label] { ran.push_back(label); });
        ids[label] = id;
        return id;
    }
    // Steps one frame with the clock at `now` and answers the labels that ran on it.
    std::string frame_at(double now) {
        // The clock is set before the step, because the step compares due times with it. Clearing
        // the notes first means the answer covers this frame alone: an empty text says that
        // nothing ran, and two routines on one frame would read "a x".
        velmora2::native::clock().set(now);
        ran.clear();
        tick(frame_dt);
        std::string out;
        for (const auto& r : ran) out += (out.empty() ? "" : " ") + r;
        return out;
    }
    // Steps a frame without moving the time on, for tests where something other than the clock
    // decides.
    std::string frame() { return frame_at(velmora2::server_time()); }

    std::vector<std::string> ran;
    // The id last given to each label; the re-entry cases look up their siblings here.
    std::map<std::string, timed_event_id> ids;
};

// --- ids -----------------------------------------------------------------------------------

TEST_F(timed_events_test, ids_count_from_0_across_queues_and_go_on_after_reset) {
    // Only this queue has to be created: "default" is there from the start.
    timed_events().create_queue("item_delivery");
    EXPECT_EQ(add("default", 5000, "a"), 0);
    EXPECT_EQ(add("item_delivery", 5000, "b"), 1);
    EXPECT_EQ(timed_events().queue(5000, [] {}), 2);
    timed_events().reset();
    // The queue is still there and the counter goes on.
    EXPECT_TRUE(timed_events().queue_exists("item_delivery"));
    EXPECT_EQ(add("item_delivery", 5000, "c"), 3);
    // Also through the full reset, which keeps the queues.
    velmora2::reset_session_records();
    EXPECT_EQ(add("item_delivery", 5000, "d"), 4);
    // The two are "c" and "d". The plain reset dropped "b", while the full reset of the session
    // left "c" scheduled.
    EXPECT_EQ(timed_events().find_queue("item_delivery")->events.size(), 2u);
}

// --- order and timing --------------------------------------------------------------------------

struct scheduled {
    std::string queue;
    double when;
    std::string label;
};

// One run of the order test. The routines are scheduled in the order listed, which need not be the
// order of their queues or of their due times.
struct order_case {
    const char* name;
    std::vector<std::string> queues;  // created in this order, after "default"
    std::vector<scheduled> routines;
    std::vector<std::pair<double, std::string>> frames;  // the clock on that frame, what ran
};
// Cases print as their names in test listings.
void PrintTo(const order_case& c, std::ostream* os) { *os << c.name; }

class timed_events_order : public timed_events_test, public ::testing::WithParamInterface<order_case> {};

TEST_P(timed_events_order, one_routine_per_frame_in_the_documented_order) {
    const auto& c = GetParam();
    // The queues come first, since scheduling into one that does not exist throws.
    for (const auto& q : c.queues) timed_events().create_queue(q);
    for (const auto& r : c.routines) add(r.queue, r.when, r.label);
    EXPECT_TRUE(ran.empty());  // nothing runs inside `queue`
    int n = 0;
    for (const auto& [now, expected] : c.frames) EXPECT_EQ(frame_at(now), expected) << "frame " << ++n;
}

// The case tables are built outside the fixture and need its start time under a short name.
constexpr double t0 = velmora_test::events_fixture::start_time;

// A due time only decides whether a routine may run, never its place. In the last case the clock
// jumps to t0 + 30 with everything due: "tutorial" (t0 + 20) goes first because "default" is the
// oldest queue, then "cash" (t0 + 10) before "respect" (t0 + 5) because it was scheduled first.
// The limit itself counts as due: a routine for t0 + 0.5 waits at t0 + 0.4375 and runs at t0 +
// 0.5.
INSTANTIATE_TEST_SUITE_P(
    cases, timed_events_order,
    ::testing::Values(
        order_case{"due_at_0_runs_at_the_next_frame", {}, {{"default", 0, "a"}}, {{t0, "a"}, {t0, ""}}},
        order_case{"a_past_time_is_due_at_once", {}, {{"default", t0 - 300, "a"}}, {{t0, "a"}}},
        order_case{"waits_for_its_server_time",
                   {},
                   {{"default", t0 + 0.5, "a"}},
                   {{t0, ""}, {t0 + 0.25, ""}, {t0 + 0.4375, ""}, {t0 + 0.5, "a"}, {t0 + 1, ""}}},
        order_case{"two_queues_due_on_one_frame_take_two_frames",
                   {"upgrade_delivery"},
                   {{"upgrade_delivery", 0, "x"}, {"default", 0, "a"}},
                   {{t0, "a"}, {t0, "x"}, {t0, ""}}},
        order_case{"within_a_queue_the_first_scheduled_runs_first",
                   {},
                   {{"default", t0 - 1, "first"}, {"default", 0, "second"}, {"default", t0 - 5, "third"}},
                   {{t0, "first"}, {t0, "second"}, {t0, "third"}}},
        order_case{"queues_are_visited_in_creation_order",
                   {"zeta", "alpha"},
                   {{"alpha", 0, "in_alpha"}, {"zeta", 0, "in_zeta"}, {"default", 0, "in_default"}},
                   {{t0, "in_default"}, {t0, "in_zeta"}, {t0, "in_alpha"}}},
        order_case{"a_routine_not_yet_due_does_not_hold_back_a_later_one",
                   {},
                   {{"default", t0 + 60, "later"}, {"default", 0, "now"}},
                   {{t0, "now"}, {t0 + 59, ""}, {t0 + 60, "later"}}},
        order_case{"due_together_after_a_jump_of_the_clock",
                   {"bonus_expired"},
                   {{"bonus_expired", t0 + 10, "cash"}, {"bonus_expired", t0 + 5, "respect"}, {"default", t0 + 20, "tutorial"}},
                   {{t0 + 30, "tutorial"}, {t0 + 30, "cash"}, {t0 + 30, "respect"}, {t0 + 30, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- locks ---------------------------------------------------------------------------------------

struct lock_case {
    const char* name;
    // Applied after the routine has been scheduled and before the one frame is stepped.
    std::function<void(timed_event_queues&)> setup;
    bool runs;
};
void PrintTo(const lock_case& c, std::ostream* os) { *os << c.name; }

class timed_events_locks : public timed_events_test, public ::testing::WithParamInterface<lock_case> {};

// The routine in "q" is due at once and no queue has a filter, so only the counts can hold it
// back. "other" stays empty and is there for the cases that lock a different queue.
TEST_P(timed_events_locks, counts_gate_the_frame_step) {
    timed_events().create_queue("q");
    timed_events().create_queue("other");
    add("q", 0, "a");
    GetParam().setup(timed_events());
    EXPECT_EQ(frame(), GetParam().runs ? "a" : "");
}

// The two kinds of count are judged differently. A queue runs only at exactly 0, so one unlock too
// many (-1) holds it just as a lock does, while the global count blocks only above 0. Two locks
// and one unlock leave 1, which still holds the queue. Resetting the lock of a named queue leaves
// the global count alone; resetting with no name clears the global count and those of the queues.
INSTANTIATE_TEST_SUITE_P(
    cases, timed_events_locks,
    ::testing::Values(
        lock_case{"no_lock", [](timed_event_queues&) {}, true},
        lock_case{"queue_locked", [](timed_event_queues& t) { t.lock("q"); }, false},
        lock_case{"queue_locked_twice_unlocked_once", [](timed_event_queues& t) { t.lock("q"), t.lock("q"), t.unlock("q"); }, false},
        lock_case{"queue_lock_balanced", [](timed_event_queues& t) { t.lock("q"), t.unlock("q"); }, true},
        lock_case{"queue_count_below_0_holds_it", [](timed_event_queues& t) { t.unlock("q"); }, false},
        lock_case{"another_queue_locked", [](timed_event_queues& t) { t.lock("other"); }, true},
        lock_case{"global_lock", [](timed_event_queues& t) { t.lock(); }, false},
        lock_case{"global_lock_balanced", [](timed_event_queues& t) { t.lock(), t.unlock(); }, true},
        lock_case{"global_count_below_0_blocks_nothing", [](timed_event_queues& t) { t.unlock(); }, true},
        lock_case{"lock_of_a_missing_queue_does_nothing", [](timed_event_queues& t) { t.lock("missing"); }, true},
        lock_case{"reset_lock_of_the_queue", [](timed_event_queues& t) { t.lock("q"), t.lock("q"), t.reset_lock("q"); }, true},
        lock_case{"reset_lock_of_the_queue_leaves_the_global_count",
                  [](timed_event_queues& t) { t.lock(), t.lock("q"), t.reset_lock("q"); }, false},
        lock_case{"reset_lock_of_all", [](timed_event_queues& t) { t.lock(), t.lock("q"), t.unlock("other"), t.reset_lock(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(timed_events_test, lock_counts_are_readable) {
    timed_events().lock();
    timed_events().lock("default");
    timed_events().lock("default");
    // The global count and the queue's own are kept apart: one lock without a name and two on
    // "default" read as 1 and 2, not as a sum.
    EXPECT_EQ(timed_events().locks(), 1);
    EXPECT_EQ(timed_events().find_queue("default")->locks, 2);
    timed_events().reset_lock();
    EXPECT_EQ(timed_events().locks(), 0);
    EXPECT_EQ(timed_events().find_queue("default")->locks, 0);
}

// --- filters -------------------------------------------------------------------------------------

TEST_F(timed_events_test, a_filter_holds_its_queue_and_is_asked_on_every_visit) {
    bool open = false;
    int asked = 0;
    // The comma counts the call first and then answers with the present value of the flag.
    timed_events().create_queue("gated", [&] { return ++asked, open; });
    add("gated", 0, "g1");
    add("gated", 0, "g2");
    // Due a second after the start, so it never runs here; were it due, it would take the frame
    // and the filter would not be asked.
    add("default", t0 + 1, "d");
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(asked, 2);
    timed_events().lock("gated");
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(asked, 2);  // a locked queue is skipped before its filter
    timed_events().unlock("gated");
    open = true;
    EXPECT_EQ(frame(), "g1");
    EXPECT_EQ(frame(), "g2");
    EXPECT_EQ(frame(), "");  // still asked while empty
    // The 2 from before plus one for each of the last three frames, the empty one included.
    EXPECT_EQ(asked, 5);
    // A routine due in a visited queue stops the walk before a later queue's filter.
    add("default", 0, "d0");
    EXPECT_EQ(frame(), "d0");
    EXPECT_EQ(asked, 5);
    timed_events().lock();
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(asked, 5);  // the global count stops the step before any filter
}

// The item delivery queue's condition: no modal view, a player, no pending tutorial trigger.
TEST_F(timed_events_test, an_item_delivery_due_under_a_modal_view_runs_once_it_closes) {
    bool player = true;
    std::string trigger;
    // A filter put together from the view controller and two local values, so that the test can
    // close each of the three conditions by itself.
    timed_events().create_queue("item_delivery", [&] {
        return !ui::core::view_controller().has_modal_views() && player && trigger.empty();
    });
    add("item_delivery", t0 + 10, "delivered");
    auto modal = open_modal();
    // A due routine that its filter holds back is not lost: it stays in the queue past its time
    // and waits.
    EXPECT_EQ(frame_at(t0 + 10), "");
    EXPECT_EQ(frame_at(t0 + 20), "");
    close_modal(modal);
    // The view is closed now, so from here on the trigger alone, and then the missing player
    // alone, must hold the queue.
    trigger = "CREW";
    EXPECT_EQ(frame(), "");
    trigger.clear();
    player = false;
    EXPECT_EQ(frame(), "");
    player = true;
    EXPECT_EQ(frame(), "delivered");
}

// --- exec ---------------------------------------------------------------------------------------

TEST_F(timed_events_test, exec_runs_at_once_whatever_the_locks_and_the_time) {
    timed_events().create_queue("q");
    // Due in an hour, and then locked both ways, so that no frame would run it now.
    auto id = add("q", t0 + 3600, "a");
    timed_events().lock();
    timed_events().lock("q");
    timed_events().exec(id);
    // Checked without stepping a frame: the routine ran inside the call. It has also left its
    // queue, so its id no longer finds a record.
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    EXPECT_EQ(timed_events().get(id), nullptr);
    timed_events().exec(id);  // gone: nothing
    timed_events().exec(999);
    EXPECT_EQ(ran.size(), 1u);
}

// Unlike the locks and the time, a filter that says no is respected. The routine is then not run
// but gets the due time 0, so it goes on the first frame after the filter opens, although its own
// hour has not passed.
TEST_F(timed_events_test, exec_under_a_closed_filter_makes_the_routine_due_at_once) {
    bool open = false;
    timed_events().create_queue("q", [&] { return open; });
    auto id = add("q", t0 + 3600, "a");
    timed_events().exec(id);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(timed_events().get(id)->when, 0);
    EXPECT_EQ(frame(), "");
    open = true;
    EXPECT_EQ(frame(), "a");
}

// --- live records --------------------------------------------------------------------------------

TEST_F(timed_events_test, get_answers_the_live_record_whose_when_can_be_moved) {
    timed_events().create_queue("bonus_expired");
    auto cash = add("bonus_expired", t0 + 10, "cash");
    auto respect = add("bonus_expired", t0 + 10, "respect");
    auto record = timed_events().get("bonus_expired", cash);
    ASSERT_NE(record, nullptr);
    // Both forms answer the same record, so a change made through one is seen through the other.
    EXPECT_EQ(record, timed_events().get(cash));
    EXPECT_EQ(timed_events().get("default", cash), nullptr);  // another queue does not hold it
    record->when = t0 + 20;  // the boost was extended
    timed_events().get(respect)->when = t0 - 1;  // into the past: the next frame
    // "cash" was scheduled first but now waits for t0 + 20, so "respect" is the only one due. At
    // t0 + 10, the old time of "cash", nothing may run.
    EXPECT_EQ(frame(), "respect");
    EXPECT_EQ(frame_at(t0 + 10), "");
    EXPECT_EQ(frame_at(t0 + 20), "cash");
    // Once run the record is detached.
    EXPECT_EQ(timed_events().get(cash), nullptr);
    // The test still holds the record after its routine has run; making it due must not bring the
    // routine back.
    record->when = 0;
    EXPECT_EQ(frame(), "");
    timed_events().unqueue(cash);  // no effect
    // A queue that does not exist is a caller error and throws, while an id that an existing queue
    // does not hold only answers null.
    EXPECT_THROW(timed_events().get("never_created", cash), util::assertion_error);
}

// --- removal -------------------------------------------------------------------------------------

TEST_F(timed_events_test, unqueue_clear_queue_and_unqueue_all) {
    timed_events().create_queue("q");
    auto a = add("default", 0, "a");
    add("default", 0, "b");
    add("q", 0, "c");
    add("q", 0, "d");
    timed_events().unqueue(a);
    // Removing the same id a second time has no effect and leaves "b" in place.
    timed_events().unqueue(a);
    timed_events().clear_queue("never_created");  // nothing
    EXPECT_EQ(frame(), "b");
    // "c" and "d" are both due and would take the next two frames; clearing their queue drops them
    // together.
    timed_events().clear_queue("q");
    EXPECT_EQ(frame(), "");
    add("default", 0, "e");
    add("q", 0, "f");
    timed_events().unqueue_all();
    EXPECT_EQ(frame(), "");
    // Removing all routines empties the queues but keeps the queues themselves and their order.
    EXPECT_EQ(timed_events().queue_names(), (std::vector<std::string>{"default", "q"}));
}

TEST_F(timed_events_test, create_queue_over_an_existing_one_starts_it_afresh_in_its_place) {
    // The old queue is given a filter that never opens, a routine and a lock. Had any of them
    // survived the second creation, "crew" would not be the first to run below.
    timed_events().create_queue("upgrade_delivery", [] { return false; });
    timed_events().create_queue("item_delivery");
    add("upgrade_delivery", 0, "old");
    timed_events().lock("upgrade_delivery");
    timed_events().create_queue("upgrade_delivery");
    EXPECT_EQ(timed_events().find_queue("upgrade_delivery")->events.size(), 0u);
    EXPECT_EQ(timed_events().find_queue("upgrade_delivery")->locks, 0);
    // The queue created anew keeps its old place in the walk instead of moving to the end.
    EXPECT_EQ(timed_events().queue_names(), (std::vector<std::string>{"default", "upgrade_delivery", "item_delivery"}));
    add("item_delivery", 0, "item");
    add("upgrade_delivery", 0, "crew");  // no filter now, and visited before item_delivery
    EXPECT_EQ(frame(), "crew");
    EXPECT_EQ(frame(), "item");
}

TEST_F(timed_events_test, reset_keeps_the_queues_and_their_filters) {
    bool open = false;
    timed_events().create_queue("item_delivery", [&] { return open; });
    add("item_delivery", 0, "before");
    timed_events().lock();
    timed_events().lock("item_delivery");
    timed_events().reset();
    EXPECT_EQ(timed_events().locks(), 0);
    auto id = add("item_delivery", 0, "after");
    // "before" had id 0, and the reset does not turn the counter back.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(frame(), "");  // the filter is still the queue's
    open = true;
    // Had "before" outlived the reset it would run here instead, being the first one scheduled.
    EXPECT_EQ(frame(), "after");
}

TEST_F(timed_events_test, the_queues_survive_the_full_reset_of_the_session) {
    timed_events().create_queue("upgrade_delivery");
    // The address is compared as well, so a reference taken before the session reset still refers
    // to the queues in use after it.
    auto* before = &timed_events();
    velmora2::reset_session_records();
    EXPECT_EQ(&timed_events(), before);
    EXPECT_TRUE(timed_events().queue_exists("upgrade_delivery"));
    add("upgrade_delivery", 0, "a");
    EXPECT_EQ(frame(), "a");
}

// --- caller errors and bad times -------------------------------------------------------------------

TEST_F(timed_events_test, scheduling_into_a_queue_never_created_is_a_caller_error) {
    EXPECT_THROW(timed_events().queue("item_delivery", 0, [] {}), util::assertion_error);
    // The failed call must not use up an id, so the next routine still gets 0.
    EXPECT_EQ(timed_events().next_id(), 0);
}

TEST_F(timed_events_test, a_due_time_that_is_not_a_number_is_logged_and_due_at_once) {
    // Each comparison with NaN is false, so such a time could never be reached by the clock. It is
    // logged and taken as due at once, so that the routine is not stuck in its queue.
    add("default", std::numeric_limits<double>::quiet_NaN(), "a");
    ASSERT_EQ(log_texts(engine::log_level::error).size(), 1u);
    EXPECT_THAT(log_texts(engine::log_level::error)[0], ::testing::HasSubstr("not a number"));
    EXPECT_EQ(frame(), "a");
    // Infinity, in contrast, is kept as a time that never comes, even with the clock at 1e300.
    add("default", std::numeric_limits<double>::infinity(), "never");
    EXPECT_EQ(frame_at(1e300), "");
}

// --- routines that change the queues while they run ---------------------------------------------------

struct reentry_case {
    const char* name;
    // The body of routine "a"; "a" and then "b" are due at once in "default", "x" in "other".
    std::function<void(timed_events_test&, timed_event_queues&, std::map<std::string, timed_event_id>&)> body;
    // What each frame in turn must run; labels that ran on the same frame are joined by a space.
    std::vector<std::string> frames;
};
void PrintTo(const reentry_case& c, std::ostream* os) { *os << c.name; }

class timed_events_reentry : public timed_events_test, public ::testing::WithParamInterface<reentry_case> {
public:
    // The case bodies are lambdas outside the class and cannot reach the protected list of labels,
    // so they note theirs through this.
    void note(const std::string& label) { ran.push_back(label); }
};

TEST_P(timed_events_reentry, a_running_routine_may_change_its_own_queue) {
    timed_events().create_queue("other");
    // Scheduled by hand and not through add, because this routine has to run the body of the case
    // after noting its own label. The ids are passed by reference, so the body also finds "b" and
    // "x", which are scheduled after it.
    ids["a"] = timed_events().queue(0, [this] {
        ran.push_back("a");
        GetParam().body(*this, timed_events(), ids);
    });
    add("default", 0, "b");
    add("other", 0, "x");
    int n = 0;
    for (const auto& expected : GetParam().frames) EXPECT_EQ(frame(), expected) << "frame " << ++n;
}

// A running routine has already left its queue, so unqueueing itself changes nothing and looking
// itself up finds nothing. Whatever the body does to the queues counts from the next frame on:
// with "default" locked, "b" stays behind and only "x" follows. Running "x" directly is not bound
// to one routine a frame, so it shares the frame with "a", and "b" takes the next.
INSTANTIATE_TEST_SUITE_P(
    cases, timed_events_reentry,
    ::testing::Values(
        reentry_case{"nothing", [](auto&, auto&, auto&) {}, {"a", "b", "x", ""}},
        reentry_case{"queues_into_its_own_queue",
                     [](timed_events_test& t, timed_event_queues& q, auto&) {
                         // The cast holds because these bodies are only run by the re-entry suite,
                         // whose fixture is the derived class.
                         auto* self = static_cast<timed_events_reentry*>(&t);
                         // "c" lands behind "b" in "default" but still runs before "x", as its
                         // queue is visited first.
                         q.queue(0, [self] { self->note("c"); });
                     },
                     {"a", "b", "c", "x", ""}},
        reentry_case{"unqueues_a_sibling", [](auto&, timed_event_queues& q, auto& ids) { q.unqueue(ids["b"]); }, {"a", "x", ""}},
        reentry_case{"unqueues_itself", [](auto&, timed_event_queues& q, auto& ids) { q.unqueue(ids["a"]); }, {"a", "b", "x", ""}},
        reentry_case{"finds_itself_gone",
                     [](timed_events_test& t, timed_event_queues& q, auto& ids) {
                         static_cast<timed_events_reentry*>(&t)->note(q.get(ids["a"]) ? "found" : "gone");
                     },
                     {"a gone", "b", "x", ""}},
        reentry_case{"clears_its_own_queue", [](auto&, timed_event_queues& q, auto&) { q.clear_queue("default"); }, {"a", "x", ""}},
        reentry_case{"creates_its_own_queue_anew", [](auto&, timed_event_queues& q, auto&) { q.create_queue("default"); }, {"a", "x", ""}},
        reentry_case{"locks_its_own_queue", [](auto&, timed_event_queues& q, auto&) { q.lock("default"); }, {"a", "x", "", ""}},
        reentry_case{"execs_a_sibling_at_once", [](auto&, timed_event_queues& q, auto& ids) { q.exec(ids["x"]); }, {"a x", "b", ""}},
        reentry_case{"resets_everything", [](auto&, timed_event_queues& q, auto&) { q.reset(); }, {"a", "", ""}},
        reentry_case{"moves_a_sibling_later",
                     [](auto&, timed_event_queues& q, auto& ids) { q.get(ids["b"])->when = t0 + 3600; },
                     {"a", "x", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(timed_events_test, a_filter_that_creates_its_queue_anew_is_safe) {
    int calls = 0;
    timed_events().create_queue("self_renewing", [&] {
        ++calls;
        // Replaces the queue, and with it the very filter that is running at this moment. The new
        // filter does not count its calls, so the count stays at 1.
        timed_events().create_queue("self_renewing", [] { return true; });
        return true;
    });
    add("self_renewing", 0, "dropped");
    // Nothing runs although the filter said yes: "dropped" went with the old queue, and the step
    // must not go on to use it.
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(calls, 1);
    add("self_renewing", 0, "kept");
    EXPECT_EQ(frame(), "kept");
}

TEST_F(timed_events_test, routines_dropping_the_queues_themselves_are_safe) {
    timed_events().queue(0, [this] {
        velmora2::reset_process_records();
        // Noted after the queues are gone, so the running routine and what it captured have to
        // outlive the queue it came from.
        ran.push_back("dropped");
    });
    EXPECT_EQ(frame(), "dropped");
    // The next use builds the queues afresh, "default" included.
    EXPECT_EQ(timed_events().next_id(), 0);
    add("default", 0, "fresh");
    EXPECT_EQ(frame(), "fresh");
}

}  // namespace
