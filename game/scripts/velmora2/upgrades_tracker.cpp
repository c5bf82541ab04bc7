#include "game/scripts/velmora2/upgrades_tracker.hpp"

#include <functional>
#include <map>
#include <vector>

#include "game/scripts/lib/records.hpp"

namespace velmora2::upgrades_tracker {

namespace {

struct upgrade {
    std::string category;
    int subcategory = 0;
    int id = 0;
    int required_level = 0;
    bool delivered = false;
};

struct tracker_record {
    std::vector<upgrade> upgrades;
    std::map<std::pair<std::string, int>, int> visited;  // (category, subcategory) -> level
};

tracker_record& tracker() { return session_record<tracker_record>(); }

struct listeners_record {
    util::signal<> updated;
};

bool matches(const upgrade& u, const query& q) {
    if (q.category && u.category != *q.category) return false;
    if (q.subcategory && u.subcategory != *q.subcategory) return false;
    return true;
}

bool is_new(const tracker_record& t, const upgrade& u, int level) {
    if (u.delivered) return true;
    auto it = t.visited.find({u.category, u.subcategory});
    int last = it == t.visited.end() ? 0 : it->second;
    return u.required_level <= level && u.required_level > last;
}

void changed() { session_record<listeners_record>().updated.notify(); }

}  // namespace

util::signal<>& list_updated() { return session_record<listeners_record>().updated; }

void init() {
    tracker() = tracker_record{};
    changed();
}

bool has_new_items(const query& q) {
    const auto& t = tracker();
    for (const auto& u : t.upgrades)
        if (matches(u, q) && is_new(t, u, q.level)) return true;
    return false;
}

std::pair<std::set<int>, int> new_items(const query& q) {
    const auto& t = tracker();
    std::set<int> ids;
    for (const auto& u : t.upgrades)
        if (matches(u, q) && is_new(t, u, q.level)) ids.insert(u.id);
    int count = static_cast<int>(ids.size());
    return {std::move(ids), count};
}

void add_upgrade(std::string category, int subcategory, int id, int required_level) {
    tracker().upgrades.push_back({std::move(category), subcategory, id, required_level, false});
    changed();
}

void add_delivered(std::string category, int subcategory, int id) {
    tracker().upgrades.push_back({std::move(category), subcategory, id, 0, true});
    changed();
}

void mark_visited(const std::string& category, int subcategory, int level) {
    auto& t = tracker();
    t.visited[{category, subcategory}] = level;
    for (auto& u : t.upgrades)
        if (u.category == category && u.subcategory == subcategory) u.delivered = false;
    changed();
}

}  // namespace velmora2::upgrades_tracker
