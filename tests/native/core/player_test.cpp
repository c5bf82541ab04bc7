/*
 * Drives the client's player through the server's own entry point: receive_player_state makes the
 * player or updates it, Player_GetInstance hands out a holder on it, and Player_Destroy lets it
 * go. The lock cases check when held states are applied and how often the stats signal runs.
 * Further tests cover respect points and levels, the lifetime of signal connections, list bounds
 * and the server clock. The player is reached through global functions, so the player tests send a
 * state before they take a holder.
 */
#include "native/core/player.hpp"

#include <gtest/gtest.h>

#include "native/core/enums.hpp"
#include "native/core/holder.hpp"
#include "native/core/server_time.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/signal_spy.hpp"

namespace {

using velmora2::player_state;

class player_test : public velmora_test::headless {
protected:
    // The id stays "p1", so successive states describe the same player and a test varies just the
    // amounts.
    static player_state state(std::int64_t money, std::int64_t gold = 10) {
        player_state s;
        s.id = "p1";
        s.nickname = "Rook";
        s.money = money;
        s.gold = gold;
        return s;
    }
};

TEST_F(player_test, the_first_server_state_creates_the_player_and_destroy_lets_it_go) {
    EXPECT_FALSE(velmora2::Player_IsCreated());
    EXPECT_EQ(velmora2::Player_GetInstance().get(), nullptr);
    velmora2::native::receive_player_state(state(500));
    ASSERT_TRUE(velmora2::Player_IsCreated());
    auto kept = velmora2::Player_GetInstance();
    EXPECT_EQ(kept->getMoney(), 500);
    EXPECT_EQ(kept->getNickname(), "Rook");
    // A player holder converts to a profile holder, so code that works on profiles can read the
    // player too.
    velmora2::ProfilePtr profile = kept;
    EXPECT_EQ(profile->id(), "p1");

    velmora2::Player_Destroy();
    EXPECT_FALSE(velmora2::Player_IsCreated());
    EXPECT_EQ(kept->getMoney(), 500) << "a holder kept past the destroy still reads the last state";
    // The id is again "p1", yet the object must be new. Since kept still holds the old one, its
    // address cannot be reused, which is what makes the pointer comparison meaningful.
    velmora2::native::receive_player_state(state(20));
    EXPECT_NE(velmora2::Player_GetInstance().get(), kept.get()) << "the next login makes a new player";
}

// Each case: the locks taken, the server updates in between, what the player reads after each
// unlock, and how often the stats signal ran.
struct lock_case {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    int locks;
    std::vector<std::int64_t> updates;  // money of each server update while locked
    // One entry per unlock, so its length has to equal locks.
    std::vector<std::int64_t> after_unlocks;
    std::size_t signals;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const lock_case& c, std::ostream* os) { *os << c.name; }

class player_locks : public player_test, public ::testing::WithParamInterface<lock_case> {};

TEST_P(player_locks, held_updates_apply_when_the_last_lock_goes) {
    const auto& c = GetParam();
    velmora2::native::receive_player_state(state(100));
    auto p = velmora2::Player_GetInstance();
    // Connected after the first state, so the count covers just what the locked updates cause.
    velmora_test::signal_spy<> stats(p->getStatsChangedSignalProxy());
    for (int i = 0; i < c.locks; ++i) p->lockUpdates();
    for (auto m : c.updates) velmora2::native::receive_player_state(state(m));
    EXPECT_EQ(p->getMoney(), 100) << "no update replaces the local state while a lock is held";
    std::vector<std::int64_t> seen;
    // With two locks and a held update of 250, the first unlock still reads 100 and the second
    // reads 250, with one signal in total.
    for (int i = 0; i < c.locks; ++i) {
        p->unlockUpdates();
        seen.push_back(p->getMoney());
    }
    EXPECT_EQ(seen, c.after_unlocks);
    EXPECT_EQ(stats.count(), c.signals);
    EXPECT_EQ(p->lock_count(), 0);
}

// Of the updates 200 and 300 the second replaces the first while both wait, so one signal runs,
// not two.
INSTANTIATE_TEST_SUITE_P(cases, player_locks,
                         ::testing::Values(lock_case{"one_lock_no_update", 1, {}, {100}, 0},
                                           lock_case{"one_lock_two_updates_latest_wins", 1, {200, 300}, {300}, 1},
                                           lock_case{"two_locks", 2, {250}, {100, 250}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(player_test, an_unlock_without_a_lock_is_logged_and_changes_nothing) {
    velmora2::native::receive_player_state(state(100));
    auto p = velmora2::Player_GetInstance();
    p->unlockUpdates();
    // The count stays at 0 rather than going to -1, so the next state is not held back.
    EXPECT_EQ(p->lock_count(), 0);
    ASSERT_EQ(log_texts(engine::log_level::error).size(), 1u);
    velmora2::native::receive_player_state(state(7));
    EXPECT_EQ(p->getMoney(), 7) << "updates still apply at once";
}

TEST_F(player_test, respect_points_raise_the_level_by_the_thresholds) {
    // The thresholds are the points at which levels 1, 2 and 3 begin. 99 points stay below 100, so
    // level 1; 99 + 250 = 349 passes both 100 and 300, so one call goes from level 1 straight to
    // 3.
    velmora2::native::set_level_thresholds({0, 100, 300});
    velmora2::native::receive_player_state(state(0));
    auto p = velmora2::Player_GetInstance();
    velmora_test::signal_spy<> stats(p->getStatsChangedSignalProxy());
    p->addRespectPoints(99);
    EXPECT_EQ(p->getLevel(), 1);
    p->addRespectPoints(250);
    EXPECT_EQ(p->getLevel(), 3);
    EXPECT_EQ(p->getRespectPoints(), 349);
    // A negative amount is ignored: the points stay at 349 and no signal runs, which leaves the
    // count at the two earlier additions.
    p->addRespectPoints(-5);
    EXPECT_EQ(p->getRespectPoints(), 349);
    EXPECT_EQ(stats.count(), 2u);
}

TEST_F(player_test, scoped_connections_end_with_their_owner_and_clear_drops_every_handler) {
    velmora2::native::receive_player_state(state(0));
    auto p = velmora2::Player_GetInstance();
    auto proxy = p->getStatsChangedSignalProxy();
    int runs = 0;
    {
        auto c = velmora2::native::connect_scoped(proxy, [&runs] { ++runs; });
        EXPECT_TRUE(proxy.connected(c.id()));
        p->addRespectPoints(1);
    }
    // The scoped connection ended with the block above, so this change no longer reaches the
    // handler and runs stays at 1.
    p->addRespectPoints(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(proxy.size(), 0u);

    proxy.connect([&runs] { ++runs; });
    proxy.connect([&runs] { ++runs; });
    proxy.clear();
    p->addRespectPoints(1);
    EXPECT_EQ(runs, 1);

    // A scoped connection that outlives the player does nothing when it goes.
    auto late = velmora2::native::connect_scoped(proxy, [] {});
    // Drop the test's own holder first, because a kept holder keeps the player alive past the
    // destroy. The connection late is still in scope and disconnects at the closing brace, after
    // the player has gone.
    p = nullptr;
    velmora2::Player_Destroy();
}

TEST_F(player_test, lists_count_from_zero_and_refuse_an_index_past_the_end) {
    velmora2::native_list<int> list({4, 5});
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0), 4);
    // With two entries the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(list.at(2), std::logic_error);
    velmora2::holder<int> empty;
    EXPECT_EQ(empty.get(), nullptr);
    // get() reports an empty holder as null, while dereferencing it throws instead of reading
    // through a null pointer.
    EXPECT_THROW(*empty, std::logic_error);
    EXPECT_EQ(velmora2::Avatar_SizeLarge, 2);
}

TEST_F(player_test, the_clock_driver_advances_the_server_clock_with_the_frames) {
    // Four frames of 0.5 seconds with the driver alive take the clock from 100 to 102. The same
    // four frames after the driver has gone add nothing.
    velmora2::native::clock().set(100);
    {
        velmora2::native::clock_driver driver;
        tick(0.5, 4);
    }
    tick(0.5, 4);
    EXPECT_DOUBLE_EQ(velmora2::server_time(), 102);
}

}  // namespace
