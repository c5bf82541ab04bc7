/*
 * Turns the world's JSON rules into a simulated population with scores and ranks any list of
 * scored entries into leaderboard places. Rules are read first, with defaults for what is absent
 * and a logged error for what is malformed. Every player's figures then come from a generator
 * seeded by the world seed and the player's id, so the same inputs give the same players on each
 * run. Invented crowd members draw their respect points and get a level from them, while chat
 * players already have a level and draw points that fit it. Ranking is separate: it needs only ids
 * and scores, and reorders the list it is given.
 */
#include "native/server/rankings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/server/simulated_world.hpp"

namespace velmora2::native::rankings {

namespace {

// Best first; equal scores by id.
bool better(const entry& a, const entry& b) { return a.score != b.score ? a.score > b.score : a.id < b.id; }

void complain(std::string_view what) { engine::logs().error("simulated server: world.json's " + std::string(what)); }

// What a crowd's figures are drawn from (world.json's "players").
struct crowd_rules {
    // Zero unless the rules ask for a crowd. The other defaults still matter then, because
    // rank_chat_players draws its figures from them.
    std::int64_t count = 0;
    std::int64_t first_id = 7001;
    std::int64_t first_facebook_id = 200001;
    std::vector<std::string> nicknames;
    std::int64_t respect_max = 40000;
    double fame_per_respect_min = 0.05, fame_per_respect_max = 0.3;
    std::int64_t cash_min = 100, cash_max = 3000;
    double cash_per_respect_min = 0.5, cash_per_respect_max = 4;
};

// A [low, high] pair of numbers from 0 on, or none (logged as `name`).
bool read_range(const util::value& v, std::string_view name, double& low, double& high) {
    // An absent pair counts as success and leaves the caller's defaults in place. The outputs are
    // written only once both ends have passed.
    if (v.is_nil()) return true;
    const auto& a = v.get(1);
    const auto& b = v.get(2);
    // The finiteness test has to be explicit: a NaN compares false with everything, so it would
    // slip through the range checks that follow. Equal ends are allowed and give a fixed figure.
    if (!a.is_number() || !b.is_number() || !std::isfinite(a.as_number()) || !std::isfinite(b.as_number()) ||
        a.as_number() < 0 || b.as_number() < a.as_number() || b.as_number() > 1e6) {
        complain("players/" + std::string(name) + " is not [low, high] from 0 to 10^6");
        return false;
    }
    low = a.as_number();
    high = b.as_number();
    return true;
}

// Reads an optional whole number within [low, high], both ends included. Nil succeeds and keeps
// the value already in `out`; a bad value is logged and leaves it untouched.
bool read_whole(const util::value& v, std::string_view name, std::int64_t low, std::int64_t high, std::int64_t& out) {
    if (v.is_nil()) return true;
    if (!v.is_integer() || v.as_integer() < low || v.as_integer() > high) {
        complain("players/" + std::string(name) + " is not a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high));
        return false;
    }
    out = v.as_integer();
    return true;
}

// Gives the defaults when there are no rules, and none when any field is bad, so a half-read set
// of rules is never used. What none means is up to the caller: draw_crowd makes nobody,
// rank_chat_players goes on with the defaults.
std::optional<crowd_rules> read_crowd(const util::value& v) {
    crowd_rules r;
    // The nickname list is still empty on this path. That works only because `count` is 0 here, so
    // draw_crowd never reaches its `k % names`.
    if (v.is_nil()) return r;
    if (!v.is_table()) {
        complain("players is not an object; the world has no crowd");
        return std::nullopt;
    }
    double cash_min = 100, cash_max = 3000;
    // The chain stops at the first bad field, so only that one is logged.
    bool ok = read_whole(v.get("crowd"), "crowd", 0, max_crowd, r.count) &&
              read_whole(v.get("first_id"), "first_id", 1, 1'000'000'000, r.first_id) &&
              read_whole(v.get("first_facebook_id"), "first_facebook_id", 1, 1'000'000'000'000, r.first_facebook_id) &&
              read_whole(v.get("respect_max"), "respect_max", 0, 1'000'000'000, r.respect_max) &&
              read_range(v.get("fame_per_respect"), "fame_per_respect", r.fame_per_respect_min, r.fame_per_respect_max) &&
              read_range(v.get("cash"), "cash", cash_min, cash_max) &&
              read_range(v.get("cash_per_respect"), "cash_per_respect", r.cash_per_respect_min, r.cash_per_respect_max);
    // read_range works in doubles, hence the two locals; fractions are cut off, so [99.5, 200.9]
    // becomes 99 to 200.
    r.cash_min = static_cast<std::int64_t>(cash_min);
    r.cash_max = static_cast<std::int64_t>(cash_max);
    const auto& names = v.get("nicknames");
    if (ok && !names.is_nil()) {
        if (!names.is_table() || !names.as_table().is_sequence() || names.as_table().empty()) {
            complain("players/nicknames is not a list of texts");
            ok = false;
        } else {
            for (std::size_t i = 1; ok && i <= names.as_table().size(); ++i) {
                const auto& n = names.get(static_cast<std::int64_t>(i));
                // Room for " " and the number of a later round (nicknames are at most 15 bytes).
                if (!n.is_text() || n.as_text().empty() || n.as_text().size() > 8) {
                    complain("players/nicknames " + std::to_string(i) + " is not a text of 1 to 8 bytes");
                    ok = false;
                } else {
                    r.nicknames.push_back(n.as_text());
                }
            }
        }
    }
    if (!ok) {
        engine::logs().error("simulated server: the world has no crowd");
        return std::nullopt;
    }
    if (r.nicknames.empty()) r.nicknames.push_back("Hustler");
    return r;
}

// A figure drawn as `base` plus `per` times the respect points, `per` within [low, high].
std::int64_t drawn(world_rules::draw& d, std::int64_t base, std::int64_t respect, double low, double high) {
    double per = low + (high - low) * d.fraction();
    return base + static_cast<std::int64_t>(std::floor(static_cast<double>(respect) * per));
}

// The order of draws is part of the result: fame's rate, then the cash base, then the cash rate.
// Reordering them or adding one in between changes the figures of existing worlds.
figures draw_figures(world_rules::draw& d, const crowd_rules& r, std::int64_t respect) {
    figures f;
    f.respect_points = respect;
    f.fame = drawn(d, 0, respect, r.fame_per_respect_min, r.fame_per_respect_max);
    // With the defaults, 10000 respect points give between 100 + 5000 and 3000 + 40000 in cash.
    f.money = drawn(d, d.between(r.cash_min, r.cash_max), respect, r.cash_per_respect_min, r.cash_per_respect_max);
    return f;
}

// The seed of one of the world's players, by its id.
std::uint64_t player_seed(std::uint64_t world_seed, std::int64_t id) {
    // The multiplication is unsigned, so it wraps instead of overflowing, and the odd factor keeps
    // different ids apart. As only the id and world seed enter, enlarging the crowd leaves its
    // earlier members' figures unchanged.
    world_rules::draw d(world_seed ^ (static_cast<std::uint64_t>(id) * 0xD1B54A32D192ED03ull));
    return d.next();
}

}  // namespace

// Gives the best `shown` places, plus the player's own place at the end if it is further down. An
// `own_id` that isn't in the list adds nothing.
std::vector<place> rank(std::vector<entry>& players, std::size_t shown, std::string_view own_id) {
    const std::size_t n = std::min(shown, players.size());
    // Only the first n entries end up in order; the rest stay unsorted, which is why the own place
    // below is found by search and counting.
    std::partial_sort(players.begin(), players.begin() + static_cast<std::ptrdiff_t>(n), players.end(), better);
    std::vector<place> out;
    out.reserve(n + 1);
    bool own_shown = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& e = players[i];
        // Equal scores share a rank and the next score skips ahead: 90, 80, 80, 70 rank 1, 2, 2,
        // 4. `out.back()` is the previous entry's place, since each pass adds exactly one.
        std::int64_t r = i > 0 && players[i - 1].score == e.score ? out.back().rank : static_cast<std::int64_t>(i) + 1;
        out.push_back({std::string(e.id), r, e.score});
        own_shown = own_shown || e.id == own_id;
    }
    if (own_shown) return out;
    auto own = std::find_if(players.begin() + static_cast<std::ptrdiff_t>(n), players.end(),
                            [own_id](const entry& e) { return e.id == own_id; });
    if (own == players.end()) return out;
    // Counting strictly higher scores matches the shared ranks above: with 90, 80, 80 and two
    // shown, an own 80 left out still gets rank 2.
    std::int64_t above = std::count_if(players.begin(), players.end(), [&](const entry& e) { return e.score > own->score; });
    out.push_back({std::string(own->id), above + 1, own->score});
    return out;
}

std::optional<stat> stat_named(std::string_view name) {
    if (name == "fame") return stat::fame;
    if (name == "respect_points") return stat::respect_points;
    if (name == "money") return stat::money;
    return std::nullopt;
}

std::int64_t figures::of(stat s) const {
    switch (s) {
        case stat::fame: return fame;
        case stat::respect_points: return respect_points;
        case stat::money: return money;
    }
    return 0;
}

// All or nothing: one bad setting drops the valid ones too, so good `rows` beside a bad
// `friends_stat` still yields the default rows.
board_rules read_board_rules(const util::value& rules) {
    board_rules defaults;
    defaults.boards = {{"Fame", stat::fame}, {"Respect", stat::respect_points}, {"Cash", stat::money}};
    if (rules.is_nil()) return defaults;
    auto fall_back = [&defaults](std::string what) {
        complain("leaderboards/" + what + "; the default boards are ranked");
        return defaults;
    };
    if (!rules.is_table()) return fall_back("is not an object");
    board_rules r;
    if (const auto& rows = rules.get("rows"); !rows.is_nil()) {
        if (!rows.is_integer() || rows.as_integer() < 1 || rows.as_integer() > static_cast<std::int64_t>(max_rows))
            return fall_back("rows is not a whole number from 1 to " + std::to_string(max_rows));
        r.rows = static_cast<std::size_t>(rows.as_integer());
    }
    if (const auto& by = rules.get("friends_stat"); !by.is_nil()) {
        auto s = by.is_text() ? stat_named(by.as_text()) : std::nullopt;
        if (!s) return fall_back("friends_stat is not fame, respect_points or money");
        r.friends_by = *s;
    }
    const auto& boards = rules.get("boards");
    if (boards.is_nil()) {
        r.boards = defaults.boards;
        return r;
    }
    if (!boards.is_table() || !boards.as_table().is_sequence()) return fall_back("boards is not a list");
    for (std::size_t i = 1; i <= boards.as_table().size(); ++i) {
        const auto& b = boards.get(static_cast<std::int64_t>(i));
        const auto& name = b.get("name");
        const auto& by = b.get("stat");
        auto s = by.is_text() ? stat_named(by.as_text()) : std::nullopt;
        if (!name.is_text() || name.as_text().empty() || !s)
            return fall_back("boards " + std::to_string(i) + " is not {name, stat} with a stat of fame, respect_points or money");
        r.boards.push_back({name.as_text(), *s});
    }
    return r;
}

std::vector<world_player> draw_crowd(const util::value& rules, std::uint64_t world_seed) {
    auto r = read_crowd(rules);
    std::vector<world_player> out;
    if (!r) return out;
    out.reserve(static_cast<std::size_t>(r->count));
    const auto names = static_cast<std::int64_t>(r->nicknames.size());
    for (std::int64_t k = 0; k < r->count; ++k) {
        const std::int64_t id = r->first_id + k;
        // A fresh generator per player keeps one player's draws from shifting the next one's.
        world_rules::draw d(player_seed(world_seed, id));
        world_player p;
        p.profile.id = std::to_string(id);
        // The first round of names plain, the later ones numbered: "Vex", ..., "Vex 2".
        p.profile.nickname = r->nicknames[static_cast<std::size_t>(k % names)];
        // With 3 names, k = 3 is the first name again, and 3 / 3 + 1 numbers it 2.
        if (k >= names) p.profile.nickname += " " + std::to_string(k / names + 1);
        // Most of the crowd stands low, a few far up: the cube of an even draw.
        double f = d.fraction();
        // At the default maximum of 40000, an even draw of 0.5 gives 5000 points and 0.9 gives
        // 29160.
        auto respect = static_cast<std::int64_t>(std::floor(static_cast<double>(r->respect_max) * f * f * f));
        p.stats = draw_figures(d, *r, respect);
        p.profile.level = level_for_points(respect);
        p.profile.is_player = true;
        p.facebook_id = std::to_string(r->first_facebook_id + k);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<world_player> rank_chat_players(const std::vector<chat_player>& players, const util::value& rules,
                                            std::uint64_t world_seed) {
    // Malformed crowd rules must not remove the chat's players, so they fall back to the default
    // ranges.
    auto r = read_crowd(rules).value_or(crowd_rules{});
    std::vector<world_player> out;
    for (const auto& c : players) {
        world_rules::draw d(player_seed(world_seed, c.id));
        // Respect points within the rank the chat gives the player (a rank past the table's
        // last counts from the last one's threshold).
        auto level = LevelsDatabase().get(c.level);
        auto next = LevelsDatabase().get(c.level + 1);
        std::int64_t from = level ? level->getRespectPoints() : 0;
        // One point short of the next threshold, so the points don't reach the next rank:
        // thresholds of 100 and 250 give 100 to 249. Without a next level the span is 1000 points.
        std::int64_t to = next ? next->getRespectPoints() - 1 : from + 1000;
        world_player p;
        p.profile = {std::to_string(c.id), c.nickname, c.level, c.avatar_url, true};
        // The max keeps the range from turning upside down when two levels share a threshold,
        // where `to` would be one below `from`.
        p.stats = draw_figures(d, r, d.between(from, std::max(from, to)));
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace velmora2::native::rankings
