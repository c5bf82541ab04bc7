// The simulated server's trading rules on their own: heat of a deal, the bribe's price, the
// storage room, the price check, and the police draw growing with the heat.

#include "native/server/simulated_deals.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace rules = velmora2::native::deal_rules;

// The tests call the trading rules directly, with no app or server, on small rule tables that this
// helper nests under the "trades" key where the rules look for them. Fixed figures check the heat,
// bribe, storage and price sums. The police draw is checked by its shares over many seeds.
util::value trades(util::table t) {
    util::value r = util::value::make_table();
    r["trades"] = util::value(std::move(t));
    return r;
}

TEST(simulated_deals, heat_bribe_and_storage_follow_the_rules) {
    auto r = trades({{"heat_per_deal", 2}, {"heat_per_cash", 0.01}, {"payoff_gold_per_cash", 0.02}, {"payoff_gold_min", 1},
                     {"storage_capacity", 100}, {"storage_per_level", 50}});
    EXPECT_DOUBLE_EQ(rules::heat_of_deal(r, 0), 2);
    // The heat is the flat part plus the cash part: 2 + 500 x 0.01 = 7.
    EXPECT_DOUBLE_EQ(rules::heat_of_deal(r, 500), 7);
    struct bribe { double cash; std::int64_t gold; };
    // The bribe is the cash times 0.02, rounded up and at least 1: 51 gives 1.02 and so 2, 840
    // gives 16.8 and so 17.
    for (auto c : {bribe{0, 1}, bribe{10, 1}, bribe{50, 1}, bribe{51, 2}, bribe{840, 17}}) {
        SCOPED_TRACE(c.cash);
        EXPECT_EQ(rules::payoff_price(r, c.cash), c.gold);
    }
    EXPECT_EQ(rules::storage_capacity(r, 0), 100);
    EXPECT_EQ(rules::storage_capacity(r, 2), 200);
    // A level below zero counts as level 0.
    EXPECT_EQ(rules::storage_capacity(r, -3), 100);
}

TEST(simulated_deals, a_price_passes_only_when_it_is_the_servers_own) {
    EXPECT_TRUE(rules::same_price(10.5, 10.5));
    // The product may differ from 8.55 in its last binary digits, so the comparison needs a small
    // tolerance, yet one narrower than 0.01.
    EXPECT_TRUE(rules::same_price(9.5 * 0.9, 8.55));
    EXPECT_FALSE(rules::same_price(10.49, 10.5));
    EXPECT_FALSE(rules::same_price(std::nan(""), 10.5));
}

TEST(simulated_deals, the_draw_is_seeded_and_heat_makes_chases_and_busts_likelier) {
    auto r = trades({{"chase_chance", 0.1}, {"chase_chance_heat", 0.5}, {"bust_share", 0.3}, {"bust_share_heat", 0.5},
                     {"chase_rp_reward", 5}, {"fb_share_chance", 0.5}, {"payoff_gold_per_cash", 0.02}, {"payoff_gold_min", 1}});
    auto a = rules::decide(r, 42, 0.5, 500);
    auto b = rules::decide(r, 42, 0.5, 500);
    EXPECT_EQ(a.chased, b.chased);
    EXPECT_EQ(a.busted, b.busted);
    EXPECT_EQ(a.fb_share, b.fb_share);
    int cold_chases = 0, hot_chases = 0, cold_busts = 0, hot_busts = 0;
    // The seeds are fixed, so the counts repeat on every run.
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
        auto cold = rules::decide(r, seed, 0, 500);
        auto hot = rules::decide(r, seed, 1, 500);
        cold_chases += cold.chased;
        hot_chases += hot.chased;
        cold_busts += cold.busted;
        hot_busts += hot.busted;
        // A bust is a chase; only an escape earns respect, only a bust has a bribe.
        EXPECT_TRUE(!hot.busted || hot.chased);
        EXPECT_EQ(hot.rp_reward, hot.chased && !hot.busted ? 5 : 0);
        EXPECT_DOUBLE_EQ(hot.payoff_price, hot.busted ? 10 : 0);
        EXPECT_TRUE(!hot.fb_share || hot.busted);
    }
    EXPECT_NEAR(cold_chases / 2000.0, 0.1, 0.03);
    EXPECT_NEAR(hot_chases / 2000.0, 0.6, 0.04);
    // At heat 1 the chase chance is 0.1 + 0.5 = 0.6 and the bust share 0.3 + 0.5 = 0.8, so 0.48 of
    // the deals end in a bust.
    EXPECT_NEAR(hot_busts / 2000.0, 0.6 * 0.8, 0.04);
    EXPECT_LT(cold_busts, hot_busts);
}

TEST(simulated_deals, no_chance_of_a_chase_never_meets_the_police) {
    auto r = trades({{"chase_chance", 0}, {"chase_chance_heat", 0}});
    for (std::uint64_t seed = 1; seed <= 200; ++seed) EXPECT_FALSE(rules::decide(r, seed, 1, 100).chased);
}

}  // namespace
