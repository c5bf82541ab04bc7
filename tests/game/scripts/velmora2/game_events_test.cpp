/*
 * Drives the queue that shows one game event at a time. Queued events wait in priority order; each
 * frame, while none is current, the queue offers them from the top until a start routine returns
 * true, and that event stays current until something finalizes it. The cases queue labelled
 * events, tick the headless engine and compare the trace of offers, the waiting list and the
 * current event. Further cases change the queue from inside a start routine, drop the session, and
 * check the ready-made event kinds with the conditions that hold them back.
 */
#include "game/scripts/velmora2/game_events.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/assertion.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "tests/game/scripts/velmora2/events_fixture.hpp"

namespace {

using velmora2::game_event;
using velmora2::game_event_ptr;
using velmora2::game_events;

// Events with labels whose start routines a case switches on and off; each frame's offers are
// traced as "-label" (declined) and "+label" (shown).
class probe {
public:
    // What a case says about one event: the label is for the trace, the id is the kind by which a
    // new event replaces a waiting one, unless multiple is set.
    struct plan {
        std::string label;
        std::string id;
        int priority;
        bool multiple;
        bool can_show;
    };

    // Builds the event without queueing it. The start routine holds a pointer to this probe and
    // its own copy of the label, so the probe has to outlive the events it made.
    game_event_ptr make(const plan& s) {
        can_[s.label] = s.can_show;
        auto event = game_events().build(
            s.id, s.priority,
            [this, label = s.label](const game_event_ptr&) {
                // The answer is looked up at each offer and not fixed when the event is built, so
                // a later call of allow changes what a waiting event does on the next frame.
                const bool yes = can_[label];
                trace_ += (trace_.empty() ? "" : " ") + std::string(yes ? "+" : "-") + label;
                return yes;
            },
            s.multiple);
        labels_[event.get()] = s.label;
        return event;
    }
    game_event_ptr queue(const plan& s) {
        auto event = make(s);
        game_events().queue(event);
        return event;
    }
    // Works by label, so it also accepts the label of an event that has been replaced; that
    // changes nothing, since the event is no longer offered.
    void allow(const std::string& label, bool yes = true) { can_[label] = yes; }

    // Hands the trace over and leaves it empty, so each comparison covers only the offers since
    // the last one.
    std::string take_trace() { return std::exchange(trace_, {}); }
    // An event that this probe did not make reads as a question mark.
    std::string label(const game_event_ptr& e) const {
        auto it = labels_.find(e.get());
        return it == labels_.end() ? "?" : it->second;
    }
    std::vector<std::string> waiting() const {
        std::vector<std::string> out;
        for (const auto& e : game_events().events()) out.push_back(label(e));
        return out;
    }
    // Empty text means that no event is current.
    std::string current() const {
        const auto& c = game_events().current_event();
        return c ? label(c) : "";
    }

private:
    std::map<std::string, bool> can_;
    // The addresses serve as keys only and are not followed. If a new event gets the address of
    // one that is gone, make overwrites the old label.
    std::map<const game_event*, std::string> labels_;
    std::string trace_;
};

class game_events_test : public velmora_test::events_fixture {
protected:
    // The fixture drops the game records in TearDown, before this member is destroyed, so no
    // queued routine outlives the probe it points to.
    probe p;
};

// --- insertion -------------------------------------------------------------------------------

struct insertion_case {
    const char* name;
    std::vector<probe::plan> queued;
    // The labels expected to wait, first to be offered at the front.
    std::vector<std::string> waiting;
};
// Cases print as their names in test listings.
void PrintTo(const insertion_case& c, std::ostream* os) { *os << c.name; }

class game_events_insertion : public game_events_test, public ::testing::WithParamInterface<insertion_case> {};

TEST_P(game_events_insertion, keeps_the_waiting_list_in_priority_order) {
    for (const auto& s : GetParam().queued) p.queue(s);
    EXPECT_EQ(p.waiting(), GetParam().waiting);
    EXPECT_EQ(p.take_trace(), "");  // nothing starts inside `queue`
}

// In the third case crew2 removes crew1, which has the same id, and enters as a newcomer of
// priority 83, so it lands behind other83 and ahead of low at 40. The id alone decides a
// replacement: t2 with priority 10 still removes t1 with 60. Kinds that allow several are only
// sorted.
INSTANTIATE_TEST_SUITE_P(
    cases, game_events_insertion,
    ::testing::Values(
        insertion_case{"higher_first",
                       {{"a", "NEWS", 40, false, true}, {"b", "GAME_UPDATE", 100, false, true}, {"c", "TUTORIAL", 60, false, true}},
                       {"b", "c", "a"}},
        insertion_case{"equal_priorities_first_come_first_served",
                       {{"a", "X", 5, true, true}, {"b", "Y", 5, true, true}, {"c", "Z", 5, true, true}},
                       {"a", "b", "c"}},
        insertion_case{"a_replacement_goes_to_the_back_of_its_level",
                       {{"crew1", "CREW_MEMBER_DELIVERED", 83, false, true},
                        {"other83", "OTHER", 83, false, true},
                        {"low", "NEWS", 40, false, true},
                        {"crew2", "CREW_MEMBER_DELIVERED", 83, false, true}},
                       {"other83", "crew2", "low"}},
        insertion_case{"several_of_a_multiple_kind_wait",
                       {{"b1", "BONUS_EXPIRED", 75, true, true}, {"b2", "BONUS_EXPIRED", 75, true, true}, {"b3", "BONUS_EXPIRED", 75, true, true}},
                       {"b1", "b2", "b3"}},
        insertion_case{"the_same_id_with_another_priority_is_still_replaced",
                       {{"t1", "TUTORIAL", 60, false, true}, {"t2", "TUTORIAL", 10, false, true}},
                       {"t2"}},
        insertion_case{"a_tutorial_queued_on_every_refresh_waits_once",
                       {{"t1", "TUTORIAL", 60, false, true}, {"t2", "TUTORIAL", 60, false, true}, {"t3", "TUTORIAL", 60, false, true}},
                       {"t3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The line is written when the event is queued and not when it shows, so the lines follow the
// order of the calls.
TEST_F(game_events_test, every_queued_event_writes_its_debug_line) {
    p.queue({"a", "FAME_DROP", 85, false, true});
    p.queue({"b", "BONUS_EXPIRED", 75, true, true});
    EXPECT_THAT(log_texts(engine::log_level::debug),
                ::testing::ElementsAre("new game event: FAME_DROP with priority=85", "new game event: BONUS_EXPIRED with priority=75"));
}

// Without the last argument a kind does not allow several. The owner is set as soon as the event
// is built, before it is queued, and queueing a null event is an assertion failure.
TEST_F(game_events_test, build_fills_the_record_and_does_not_queue) {
    auto e = game_events().build("NEWS", 40, [](const game_event_ptr&) { return true; });
    EXPECT_EQ(e->id, "NEWS");
    EXPECT_EQ(e->priority, 40);
    EXPECT_FALSE(e->allow_multiple);
    EXPECT_EQ(e->owner(), &game_events());
    EXPECT_TRUE(game_events().events().empty());
    EXPECT_THROW(game_events().queue(nullptr), util::assertion_error);
}

// --- frame steps -------------------------------------------------------------------------------

// Before each frame's tick some commands run: "finalize" (the current event), "allow x",
// "deny x", "queue x" (a new event of plan x), "reset"; then the frame's trace is compared.
struct frame {
    // The commands run in this order, all before the frame's single tick.
    std::vector<std::string> before;
    std::string trace;
};

struct step_case {
    const char* name;
    std::vector<probe::plan> plans;  // all queued before the first frame, unless named "later_*"
    std::vector<frame> frames;
};
void PrintTo(const step_case& c, std::ostream* os) { *os << c.name; }

class game_events_steps : public game_events_test, public ::testing::WithParamInterface<step_case> {};

TEST_P(game_events_steps, trace_frame_by_frame) {
    const auto& c = GetParam();
    // Looks a plan up by its label, so the queue command can bring in a later_ plan in the middle
    // of a case.
    auto plan_of = [&](const std::string& label) {
        for (const auto& s : c.plans)
            if (s.label == label) return s;
        ADD_FAILURE() << "no plan " << label;
        // Only gives the lambda a value to return after the failure is reported.
        return probe::plan{};
    };
    for (const auto& s : c.plans)
        if (s.label.rfind("later_", 0) != 0) p.queue(s);
    int n = 0;
    for (const auto& f : c.frames) {
        ++n;
        for (const auto& cmd : f.before) {
            std::istringstream in(cmd);
            std::string verb, arg;
            in >> verb >> arg;
            // There must be a current event here, so a case may use finalize only after a frame
            // that showed one.
            if (verb == "finalize") game_events().current_event()->finalize();
            else if (verb == "allow") p.allow(arg);
            else if (verb == "deny") p.allow(arg, false);
            else if (verb == "queue") p.queue(plan_of(arg));
            else if (verb == "reset") game_events().reset();
            else ADD_FAILURE() << "unknown command " << cmd;
        }
        tick(frame_dt);
        EXPECT_EQ(p.take_trace(), f.trace) << "frame " << n;
    }
}

// Read a row as commands and then the expected offers. In the case of the first that can show, a
// declines and b starts; then b is finalized and a allowed, so the next frame starts a at priority
// 30, and c comes last. A declined event is offered again on each frame in which nothing is
// current, while an empty trace means that one was current or none waited. In the last case
// allowing t1 has no effect, because later_t2 has replaced it.
INSTANTIATE_TEST_SUITE_P(
    cases, game_events_steps,
    ::testing::Values(
        step_case{"one_start_per_frame_and_none_while_one_is_current",
                  {{"a", "A", 10, false, true}, {"b", "B", 10, false, true}},
                  {{{}, "+a"}, {{}, ""}, {{}, ""}, {{"finalize"}, "+b"}, {{}, ""}, {{"finalize"}, ""}}},
        step_case{"a_declining_event_keeps_its_place_and_a_lower_one_shows",
                  {{"a", "A", 20, false, false}, {"b", "B", 10, false, true}},
                  {{{}, "-a +b"}, {{}, ""}, {{"finalize"}, "-a"}, {{}, "-a"}, {{"allow a"}, "+a"}}},
        step_case{"equal_priorities_start_in_queue_order",
                  {{"a", "A", 5, false, true}, {"b", "B", 5, false, true}, {"c", "C", 5, false, true}},
                  {{{}, "+a"}, {{"finalize"}, "+b"}, {{"finalize"}, "+c"}}},
        step_case{"three_bonus_expired_show_one_after_another",
                  {{"b1", "BONUS_EXPIRED", 75, true, true}, {"b2", "BONUS_EXPIRED", 75, true, true}, {"b3", "BONUS_EXPIRED", 75, true, true}},
                  {{{}, "+b1"}, {{}, ""}, {{"finalize"}, "+b2"}, {{"finalize"}, "+b3"}, {{"finalize"}, ""}}},
        step_case{"news_queued_while_news_is_current_waits_for_it",
                  {{"n1", "NEWS", 40, false, true}, {"later_n2", "NEWS", 40, false, true}},
                  {{{}, "+n1"}, {{"queue later_n2"}, ""}, {{}, ""}, {{"finalize"}, "+later_n2"}}},
        step_case{"a_higher_event_queued_later_is_offered_first",
                  {{"a", "A", 10, false, false}, {"later_b", "B", 50, false, true}},
                  {{{}, "-a"}, {{"queue later_b"}, "+later_b"}, {{"finalize"}, "-a"}}},
        step_case{"the_first_that_can_show_wins_when_several_can",
                  {{"a", "A", 30, false, false}, {"b", "B", 20, false, true}, {"c", "C", 20, false, true}},
                  {{{}, "-a +b"}, {{"finalize", "allow a"}, "+a"}, {{"finalize"}, "+c"}}},
        step_case{"after_reset_nothing_shows_until_new_events_are_queued",
                  {{"a", "A", 10, false, true}, {"b", "B", 10, false, true}, {"later_c", "C", 10, false, true}},
                  {{{}, "+a"}, {{"reset"}, ""}, {{}, ""}, {{"queue later_c"}, "+later_c"}}},
        step_case{"a_replacement_while_the_old_one_declines",
                  {{"t1", "TUTORIAL", 60, false, false}, {"later_t2", "TUTORIAL", 60, false, false}},
                  {{{}, "-t1"}, {{"queue later_t2"}, "-later_t2"}, {{"allow t1"}, "-later_t2"}, {{"allow later_t2"}, "+later_t2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(game_events_test, an_event_never_starts_inside_queue) {
    p.queue({"a", "A", 10, false, true});
    EXPECT_EQ(p.take_trace(), "");
    EXPECT_EQ(p.current(), "");
    tick(frame_dt);
    EXPECT_EQ(p.take_trace(), "+a");
    EXPECT_EQ(p.current(), "a");
    EXPECT_TRUE(game_events().events().empty());  // the current event is not waiting
}

// Finalizing any event of the running game ends the current one, whichever it is. Here b is called
// and a ends, while b itself keeps waiting and can still be offered.
TEST_F(game_events_test, finalize_clears_whichever_event_is_current) {
    auto a = p.queue({"a", "A", 10, false, true});
    auto b = p.queue({"b", "B", 5, false, false});
    tick(frame_dt);
    ASSERT_EQ(p.current(), "a");
    b->finalize();  // not b's place to do so, but it ends the current event all the same
    EXPECT_EQ(p.current(), "");
    EXPECT_FALSE(a->current());
    EXPECT_TRUE(b->waiting());
}

// A reset has to cut the tie between the queue and the events it held. Otherwise the late finalize
// of the old event would end the new one, as the case before shows for two events of the same
// game.
TEST_F(game_events_test, a_finalize_from_before_a_reset_leaves_the_next_game_alone) {
    auto old = p.queue({"old", "NEWS", 40, false, true});
    tick(frame_dt);
    game_events().reset();
    p.queue({"new", "NEWS", 40, false, true});
    tick(frame_dt);
    ASSERT_EQ(p.current(), "new");
    old->finalize();  // e.g. the old game's news modal closing late
    EXPECT_EQ(p.current(), "new");
}

// Dropping the session records leaves the old event without an owner, so its finalize has nothing
// to act on. Queueing it again ties it to the new queue, where it starts like any other.
TEST_F(game_events_test, events_go_with_the_session_records) {
    auto old = p.queue({"old", "NEWS", 40, false, true});
    // Priority 60 puts this one ahead of the news at 40, so it is offered and declines first.
    p.queue({"waits", "TUTORIAL", 60, false, false});
    tick(frame_dt);
    EXPECT_EQ(p.take_trace(), "-waits +old");
    velmora2::reset_session_records();
    EXPECT_EQ(old->owner(), nullptr);
    old->finalize();  // harmless
    EXPECT_TRUE(game_events().events().empty());
    EXPECT_EQ(game_events().current_event(), nullptr);
    tick(frame_dt);
    EXPECT_EQ(p.take_trace(), "");  // the waiting tutorial went with the old game
    // An event of the old game may be queued into the new one.
    game_events().queue(old);
    tick(frame_dt);
    EXPECT_EQ(p.take_trace(), "+old");
}

// --- routines that change the queue while they start ----------------------------------------------

TEST_F(game_events_test, events_queued_by_a_starting_routine_wait_for_the_next_frame) {
    std::vector<std::string> trace;
    auto make = [&](const std::string& label, int priority, bool show) {
        // The label and the answer are copied because the routine runs long after this helper has
        // returned; the trace is shared by reference and lives as long as the case.
        return game_events().build(label, priority, [&trace, label, show](const game_event_ptr&) {
            trace.push_back(label);
            return show;
        });
    };
    auto declines = game_events().build("D", 50, [&](const game_event_ptr&) {
        trace.push_back("D");
        // The trace has one entry only during the very first offer, so EARLY is queued once.
        if (trace.size() == 1) game_events().queue(make("EARLY", 90, true));
        return false;
    });
    game_events().queue(declines);
    game_events().queue(make("LOW", 10, true));
    tick(frame_dt);
    // The event queued during the walk is not offered in it, however high its priority.
    EXPECT_EQ(trace, (std::vector<std::string>{"D", "LOW"}));
    // LOW has to end first, since nothing is offered while an event is current. After that EARLY
    // at 90 comes ahead of D at 50, so D is not offered a second time.
    game_events().current_event()->finalize();
    tick(frame_dt);
    EXPECT_EQ(trace, (std::vector<std::string>{"D", "LOW", "EARLY"}));
}

TEST_F(game_events_test, a_starting_routine_that_replaces_its_own_kind) {
    // Shows and queues the next of its kind: it is the current event, the new one waits.
    int shown = 0;
    auto first = game_events().build("TUTORIAL", 60, [&](const game_event_ptr&) {
        ++shown;
        // The new event has the same id as the one that is just starting, so queueing it removes
        // the old one from the waiting list in the middle of the walk. The starting event must
        // still become current, and the new one must stay in the list. The comma expression counts
        // the start and then returns true.
        game_events().queue(game_events().build("TUTORIAL", 60, [&](const game_event_ptr&) { return ++shown, true; }));
        return true;
    });
    game_events().queue(first);
    tick(frame_dt);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(game_events().current_event(), first);
    ASSERT_EQ(game_events().events().size(), 1u);
    EXPECT_NE(game_events().events()[0], first);
    first->finalize();
    tick(frame_dt);
    EXPECT_EQ(shown, 2);
}

// The routine queues its replacement and then declines. The declined event must not return to the
// list, where two of a kind that allows only one would then wait; three more frames confirm that
// it is not offered again.
TEST_F(game_events_test, a_declining_routine_that_replaces_its_own_kind_is_dropped) {
    int offers = 0;
    auto first = game_events().build("NEWS", 40, [&](const game_event_ptr&) {
        ++offers;
        game_events().queue(game_events().build("NEWS", 40, [](const game_event_ptr&) { return false; }));
        return false;
    });
    game_events().queue(first);
    tick(frame_dt);
    EXPECT_FALSE(first->waiting());
    ASSERT_EQ(game_events().events().size(), 1u);
    EXPECT_NE(game_events().events()[0], first);
    tick(frame_dt, 3);
    EXPECT_EQ(offers, 1);
}

TEST_F(game_events_test, a_screen_that_closes_inside_its_own_start_leaves_the_queue_idle) {
    auto blink = game_events().build("FAME_DROP", 85, [](const game_event_ptr& self) {
        // The event ends before its routine has returned. The true that follows must not make it
        // current afterwards, or the queue would wait for a finalize that has already happened.
        self->finalize();
        return true;
    });
    game_events().queue(blink);
    p.queue({"next", "NEWS", 40, false, true});
    tick(frame_dt);
    EXPECT_EQ(game_events().current_event(), nullptr);
    // The frame is used up by the start even though nothing stayed current; the next event is
    // offered only on the following tick.
    EXPECT_TRUE(game_events().events().size() == 1u);
    tick(frame_dt);
    EXPECT_EQ(p.take_trace(), "+next");
}

// The reset empties the list while the walk goes through it. The walk has to stop there: the
// second event is not offered, and the returned true does not make the first one current.
TEST_F(game_events_test, a_reset_inside_a_start_routine_ends_the_walk) {
    auto resets = game_events().build("X", 50, [](const game_event_ptr&) {
        game_events().reset();
        return true;
    });
    game_events().queue(resets);
    p.queue({"after", "Y", 10, false, true});
    tick(frame_dt);
    EXPECT_EQ(p.take_trace(), "");
    EXPECT_EQ(game_events().current_event(), nullptr);
    EXPECT_TRUE(game_events().events().empty());
}

// Goes further than the reset: the queue's own record is dropped while one of its routines runs.
// The local pointer keeps the event alive for the check that it has no owner left.
TEST_F(game_events_test, a_session_dropped_inside_a_start_routine_is_safe) {
    auto drops = game_events().build("X", 50, [](const game_event_ptr&) {
        velmora2::reset_session_records();
        return true;
    });
    game_events().queue(drops);
    tick(frame_dt);
    EXPECT_EQ(game_events().current_event(), nullptr);
    EXPECT_EQ(drops->owner(), nullptr);
}

TEST_F(game_events_test, queueing_an_event_that_waits_moves_it_and_the_current_one_is_refused) {
    auto a = p.queue({"a", "A", 10, true, false});
    auto b = p.queue({"b", "B", 10, true, false});
    // Both kinds allow several, so this is no replacement by id: the same event is queued twice
    // and must wait once, now behind b at the same priority.
    game_events().queue(a);
    EXPECT_EQ(p.waiting(), (std::vector<std::string>{"b", "a"}));
    p.allow("b");
    tick(frame_dt);
    EXPECT_EQ(p.current(), "b");
    // The current event may not wait at the same time, so this call is logged as an error and the
    // list keeps only a.
    game_events().queue(b);
    EXPECT_EQ(p.waiting(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u);
}

// --- the event kinds ------------------------------------------------------------------------------

struct kind_case {
    const velmora2::game_event_creator* creator;
    const char* id;
    int priority;
    bool multiple;
    // Whether the kind starts while a modal view is open; where it is false, the event waits until
    // the view has closed.
    bool shows_over_modal_views;
};
void PrintTo(const kind_case& c, std::ostream* os) { *os << c.id; }

class game_event_kinds : public game_events_test, public ::testing::WithParamInterface<kind_case> {};

// The first frame runs with a modal view open and the second without it. A kind that starts over
// the view is already current in the second frame and is not offered again, and one that waited
// starts then, so both end with one start.
TEST_P(game_event_kinds, creators_build_their_kind_and_wait_for_modal_views_as_told) {
    const auto& c = GetParam();
    int shown = 0;
    // No condition of its own is passed, so for the tutorial and the news too only the modal view
    // can hold the start back.
    auto e = c.creator->create([&](const game_event_ptr&) { return ++shown, true; });
    EXPECT_EQ(e->id, c.id);
    EXPECT_EQ(e->priority, c.priority);
    EXPECT_EQ(e->allow_multiple, c.multiple);
    EXPECT_EQ(e->owner(), &game_events());

    auto modal = open_modal();
    game_events().queue(e);
    tick(frame_dt);
    EXPECT_EQ(shown, c.shows_over_modal_views ? 1 : 0);
    close_modal(modal);
    tick(frame_dt);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(game_events().current_event(), e);
}

// The bonus notice is the only kind of which several may wait. Crew delivery, bonus, tutorial and
// news wait for modal views, and the other four do not.
INSTANTIATE_TEST_SUITE_P(
    cases, game_event_kinds,
    ::testing::Values(kind_case{&velmora2::game_update_event, "GAME_UPDATE", 100, false, true},
                      kind_case{&velmora2::fame_drop_event, "FAME_DROP", 85, false, true},
                      kind_case{&velmora2::crew_delivery_event, "CREW_MEMBER_DELIVERED", 83, false, false},
                      kind_case{&velmora2::activity_report_event, "ACTIVITY_REPORT", 80, false, true},
                      kind_case{&velmora2::bonus_expired_event, "BONUS_EXPIRED", 75, true, false},
                      kind_case{&velmora2::quest_expired_event, "QUEST_EXPIRED", 70, false, true},
                      kind_case{&velmora2::tutorial_event, "TUTORIAL", 60, false, false},
                      kind_case{&velmora2::news_event, "NEWS", 40, false, false}),
    [](const auto& info) { return std::string(info.param.id); });

// News has two obstacles here, the current update and the open view, and they are taken away one
// at a time. Finalizing the update alone is not enough, which the two extra frames confirm.
TEST_F(game_events_test, an_update_notice_shows_over_a_modal_view_and_news_waits_for_both) {
    auto modal = open_modal();
    std::vector<std::string> shown;
    auto update = velmora2::game_update_event.create([&](const game_event_ptr&) {
        shown.push_back("update");
        return true;
    });
    auto news = velmora2::news_event.create(
        [&](const game_event_ptr&) {
            shown.push_back("news");
            return true;
        },
        velmora2::news_conditions{[] { return true; }, [] { return std::string(); }, [] { return false; }});
    game_events().queue(update);
    game_events().queue(news);
    tick(frame_dt);
    EXPECT_EQ(shown, (std::vector<std::string>{"update"}));
    update->finalize();
    tick(frame_dt, 2);
    EXPECT_EQ(shown, (std::vector<std::string>{"update"}));  // the modal view is still open
    close_modal(modal);
    tick(frame_dt);
    EXPECT_EQ(shown, (std::vector<std::string>{"update", "news"}));
}

// The tutorial has its own condition beside the modal view. While that is false it declines, and
// the bonus notice goes first anyway with 75 against 60.
TEST_F(game_events_test, a_tutorial_waits_for_the_main_screen_while_a_later_bonus_notice_shows) {
    bool main_screen_on_top = false;
    std::vector<std::string> shown;
    auto tutorial = velmora2::tutorial_event.create(
        [&](const game_event_ptr&) {
            shown.push_back("tutorial");
            return true;
        },
        [&] { return main_screen_on_top; });
    auto bonus = velmora2::bonus_expired_event.create([&](const game_event_ptr&) {
        shown.push_back("bonus");
        return true;
    });
    auto modal = open_modal();
    game_events().queue(tutorial);
    game_events().queue(bonus);
    tick(frame_dt);
    EXPECT_TRUE(shown.empty());
    close_modal(modal);
    tick(frame_dt);
    EXPECT_EQ(shown, (std::vector<std::string>{"bonus"}));
    bonus->finalize();
    tick(frame_dt);
    // The bonus has ended and the tutorial is the only one waiting, yet it still declines because
    // the main screen is not on top.
    EXPECT_EQ(shown.size(), 1u);
    main_screen_on_top = true;
    tick(frame_dt);
    EXPECT_EQ(shown, (std::vector<std::string>{"bonus", "tutorial"}));
}

struct news_case {
    const char* name;
    bool player;
    const char* trigger;
    bool stage;
    bool ready;
};
void PrintTo(const news_case& c, std::ostream* os) { *os << c.name; }

class news_conditions_cases : public ::testing::TestWithParam<news_case> {};

TEST_P(news_conditions_cases, news_waits_for_a_player_without_tutorial) {
    const auto& c = GetParam();
    // The readers refer to the case's values and are called only when the conditions are asked, on
    // the next line.
    velmora2::news_conditions cond{[&] { return c.player; }, [&] { return std::string(c.trigger); }, [&] { return c.stage; }};
    EXPECT_EQ(cond(), c.ready);
}

// Each of the last three rows changes one value of the ready row, so any one of them alone must
// hold the news back.
INSTANTIATE_TEST_SUITE_P(cases, news_conditions_cases,
                         ::testing::Values(news_case{"ready", true, "", false, true},
                                           news_case{"no_player", false, "", false, false},
                                           news_case{"trigger", true, "BUSTING", false, false},
                                           news_case{"stage_runs", true, "", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three readers differ when left empty: without a player reader there is no player and the
// news waits, while an empty trigger or stage reader is no obstacle.
TEST(news_conditions_defaults, a_missing_player_reader_means_no_player) {
    EXPECT_FALSE(velmora2::news_conditions{}());
    velmora2::news_conditions player_only{[] { return true; }, {}, {}};
    EXPECT_TRUE(player_only());
}

// --- the two frame handlers ---------------------------------------------------------------------

// Their order within a frame is the order in which they were attached: an event queued by a
// timed routine starts on the same frame when the timed queues step first, else on the next.
TEST_F(game_events_test, an_event_queued_by_a_timed_routine_starts_on_the_same_or_next_frame) {
    for (bool timed_first : {true, false}) {
        SCOPED_TRACE(timed_first ? "timed queues first" : "game events first");
        // The frame handlers keep the order in which they were first attached, so each pass needs
        // a fresh game. The framework's own SetUp and TearDown still pair up around these calls.
        // The TearDown also drops the last pass's routines, which refer to variables of that pass.
        TearDown();
        SetUp();
        // The first use of a queue attaches it to the frame loop, so this call alone decides the
        // order; the same call two lines down changes nothing when it has already been made.
        if (timed_first) velmora2::timed_events();
        game_events();
        velmora2::timed_events();
        int shown_on = 0;
        int frame = 0;
        // A delay of 0 makes the routine due on the first tick.
        velmora2::timed_events().queue(0, [&] {
            game_events().queue(velmora2::fame_drop_event.create([&](const game_event_ptr&) { return shown_on = frame, true; }));
        });
        // Stops once the event has shown, or after three frames, so a start that never comes
        // leaves shown_on at 0 and fails the check.
        for (frame = 1; frame <= 3 && shown_on == 0; ++frame) tick(frame_dt);
        // With the timed queues first, frame 1 queues the event and then offers it. In the other
        // order the game events have already stepped in frame 1, so the offer comes in frame 2.
        EXPECT_EQ(shown_on, timed_first ? 1 : 2);
    }
}

}  // namespace
