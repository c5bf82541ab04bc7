#pragma once
// The player's stats as the native client core knows them: each stat id has a type (a
// `StatType` constant) and a key (1 for the level stats, the commodity id 1 to 8 for the
// per-commodity ones). `player::getDefaultStats()` answers them; the equipment database sets
// them when it loads (`native::set_default_stats`), and before that there are none.

#include <map>
#include <memory>

#include "native/core/enums.hpp"
#include "native/core/holder.hpp"

namespace velmora2 {

class Stat {
public:
    int getId() const { return id; }
    StatType getType() const { return type; }
    int getKey() const { return key; }

    int id = 0;
    StatType type = StatTypeStorage;
    int key = 1;
};
using StatPtr = holder<const Stat>;

class Stats {
public:
    // The stat of an id, or nothing for an id these stats lack.
    StatPtr getStat(int stat_id) const {
        auto it = stats_.find(stat_id);
        return it == stats_.end() ? StatPtr() : StatPtr(it->second);
    }
    std::size_t size() const { return stats_.size(); }

    std::map<int, std::shared_ptr<const Stat>> stats_;
};
using StatsPtr = holder<const Stats>;

namespace native {

void set_default_stats(Stats stats);
// The stats set last (empty ones before any).
StatsPtr default_stats();

}  // namespace native
}  // namespace velmora2
