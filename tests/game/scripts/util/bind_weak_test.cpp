// A callback bound to an owner that may be gone: it runs while the owner lives (and, for an
// owner with `valid()`, while that answers true), answers a value-initialised result otherwise,
// runs its `gone` routine instead, and keeps the owner through the call.

#include "game/scripts/util/bind_weak.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct counter {
    std::vector<std::string> heard;
    void hear(const std::string& what) { heard.push_back(what); }
    int twice(int x) const { return 2 * x; }
};

struct view_like : std::enable_shared_from_this<view_like> {
    bool open = true;
    int taps = 0;
    bool valid() const { return open; }
    void tap() { ++taps; }
    std::function<void()> later() { return util::bind_weak(this, &view_like::tap); }
};

TEST(bind_weak, runs_while_the_owner_lives_and_drops_itself_after) {
    auto owner = std::make_shared<counter>();
    std::function<void(const std::string&)> hear = util::bind_weak(owner, &counter::hear);
    std::function<int(int)> twice = util::bind_weak(owner, &counter::twice);
    std::function<void()> lambda = util::bind_weak(owner, [](counter& c) { c.hear("lambda"); });
    hear("one");
    lambda();
    EXPECT_EQ(twice(4), 8);
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"one", "lambda"}));
    owner.reset();
    hear("two");
    lambda();
    EXPECT_EQ(twice(4), 0) << "a value-initialised answer once the owner is gone";
}

TEST(bind_weak, an_owner_that_is_no_longer_valid_counts_as_gone) {
    auto v = std::make_shared<view_like>();
    auto tap = v->later();
    tap();
    v->open = false;
    tap();
    EXPECT_EQ(v->taps, 1);
}

TEST(bind_weak, the_gone_routine_runs_in_place_of_the_call) {
    int released = 0;
    auto owner = std::make_shared<counter>();
    auto release = [&released] { ++released; };
    std::function<void()> f = util::bind_weak(owner, [](counter& c) { c.hear("ran"); }, release);
    f();
    EXPECT_EQ(released, 0);
    owner.reset();
    f();
    EXPECT_EQ(released, 1);
}

TEST(bind_weak, the_owner_lives_through_a_call_that_drops_its_last_holder) {
    auto holder = std::make_shared<std::shared_ptr<counter>>(std::make_shared<counter>());
    std::weak_ptr<counter> weak = *holder;
    std::function<void()> f = util::bind_weak(weak, [holder](counter& c) {
        holder->reset();  // the last strong holder goes
        c.hear("still here");
    });
    f();
    EXPECT_TRUE(weak.expired()) << "released once the call is over";
}

}  // namespace
