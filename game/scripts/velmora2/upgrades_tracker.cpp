/*
 * Works out which upgrades are new to the player by comparing, for each category and subcategory,
 * the level of the last visit with the levels at which upgrades open, and by adding the ids
 * delivered since. `init` must run first: it builds the level cache from the databases, gives each
 * subcategory found there a record and lays the stored file over those records. The queries walk
 * the records, not the cache, so a subcategory without a record is not reported. A visit or a
 * delivery changes one record, writes the whole file again and then notifies the listeners.
 */
#include "game/scripts/velmora2/upgrades_tracker.hpp"

#include <climits>
#include <cmath>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/stored_file.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/db/items.hpp"

namespace velmora2::upgrades_tracker {

namespace {

constexpr std::string_view crew_group = "SMUGGLERSHIP";
constexpr std::string_view crew_skills[] = {"COURIERS", "ITEM", "WALLET"};
// Part of the file format, spelling included: under another spelling, the levels in existing files
// would be read as unknown fields and the visits forgotten.
constexpr std::string_view level_field = "last_visitied_level";
constexpr std::string_view delivered_field = "freshly_delivered";

struct tracker_record {
    bool initialised = false;
    category_records categories;
    upgrade_cache cache;
};

tracker_record& tracker() { return process_record<tracker_record>(); }

// Held apart from `tracker_record`, which `init` overwrites as a whole, so connections to the
// signal are not dropped with it.
struct listeners_record {
    util::signal<> updated;
};

// --- reading the file ---

std::optional<std::int64_t> whole_in(const util::value& v, std::int64_t low, std::int64_t high) {
    std::int64_t n;
    // Takes 5 and 5.0 alike as 5; 5.5, an infinity, a NaN or a value that is no number gives none.
    if (v.is_integer()) {
        n = v.as_integer();
    } else if (v.is_real() && std::isfinite(v.as_real()) && std::floor(v.as_real()) == v.as_real() &&
               std::fabs(v.as_real()) < 9.0e15) {
        // Below 9.0e15 a double still holds every whole number exactly and fits 64 bits, so the
        // cast neither rounds nor overflows.
        n = static_cast<std::int64_t>(v.as_real());
    } else {
        return std::nullopt;
    }
    if (n < low || n > high) return std::nullopt;
    return n;
}

// Text keys are quoted so that an error message tells the number 7 from the text "7".
std::string key_text(const util::key& k) { return k.is_integer() ? std::to_string(k.integer()) : "\"" + k.text() + "\""; }

// The records of the file's value, or an error naming the first thing wrong.
std::optional<category_records> read_records(const util::value& v, std::string& error) {
    if (!v.is_table()) {
        error = "it does not hold a table";
        return std::nullopt;
    }
    // Handed out only when the whole file passes; the first fault drops what was read so far, so
    // no half-read file reaches the tracker.
    category_records out;
    for (const auto& [ckey, cvalue] : v.as_table()) {
        if (!ckey.is_text() || !cvalue.is_table()) {
            error = "the category " + key_text(ckey) + " is not a named table";
            return std::nullopt;
        }
        auto& records = out[ckey.text()];
        for (const auto& [skey, svalue] : cvalue.as_table()) {
            std::string where = ckey.text() + " " + key_text(skey);
            // The key is narrowed to `int` when the record is stored, so one outside that range is
            // refused here; cast unchecked, it could land on another subcategory.
            if (!skey.is_integer() || skey.integer() < INT_MIN || skey.integer() > INT_MAX) {
                error = "the subcategory " + where + " is not a whole number";
                return std::nullopt;
            }
            if (!svalue.is_table()) {
                error = "the record of " + where + " is not a table";
                return std::nullopt;
            }
            visit_record r;
            for (const auto& [fkey, fvalue] : svalue.as_table()) {
                if (fkey.is_text() && fkey.text() == level_field) {
                    auto level = whole_in(fvalue, lowest_level, highest_level);
                    if (!level) {
                        error = "the level of " + where + " is not a whole number from " + std::to_string(lowest_level) +
                                " to " + std::to_string(highest_level);
                        return std::nullopt;
                    }
                    r.last_visitied_level = static_cast<int>(*level);
                } else if (fkey.is_text() && fkey.text() == delivered_field) {
                    if (!fvalue.is_table() || !fvalue.as_table().is_sequence()) {
                        error = "the delivered upgrades of " + where + " are not a list";
                        return std::nullopt;
                    }
                    std::vector<int> ids;
                    // List positions in a table start at 1, and the sequence test above makes sure
                    // that there are no gaps up to `size()`.
                    for (std::size_t i = 1; i <= fvalue.as_table().size(); ++i) {
                        auto id = whole_in(fvalue.get(static_cast<std::int64_t>(i)), 0, INT_MAX);
                        if (!id) {
                            error = "a delivered upgrade of " + where + " is not a whole id";
                            return std::nullopt;
                        }
                        ids.push_back(static_cast<int>(*id));
                    }
                    r.freshly_delivered = std::move(ids);
                } else {
                    // Fields this code does not know are kept with the record, and `record_value`
                    // writes them back, so a save does not lose them.
                    if (!r.other_fields.is_table()) r.other_fields = util::value::make_table();
                    r.other_fields.as_table().set(fkey, fvalue);
                }
            }
            records[static_cast<int>(skey.integer())] = std::move(r);
        }
    }
    return out;
}

// Copies every field of the file's records over the records made from the cache.
void merge_file_records(category_records& into, const category_records& file) {
    for (const auto& [category, records] : file) {
        auto& target = into[category];
        // Replaces the record whole, so a field absent from the file takes its default. Records
        // that the file does not mention stay as they are.
        for (const auto& [key, r] : records) target[key] = r;
    }
}

void load_file(category_records& records) {
    constexpr engine::stored_file file{file_path, max_file_bytes, "upgrades tracker"};
    constexpr std::string_view then = "every upgrade counts from level 1";
    auto stored = engine::load_stored_dump(file, then);
    if (!stored) return;
    std::string error;
    // `records` is touched only after a full read. A file with a fault is set aside and the
    // records made by `init` stay in use.
    if (auto read = read_records(*stored, error)) {
        merge_file_records(records, *read);
        return;
    }
    engine::set_aside_stored_file(file, error, then);
}

// --- writing it ---

util::value record_value(const visit_record& r) {
    // Unknown fields form the base and the known ones are set after them, so the tracker's own
    // values win under their names.
    util::value v = r.other_fields.is_table() ? r.other_fields : util::value::make_table();
    v.as_table().set(level_field, r.last_visitied_level);
    // No list and an empty list are different states: the first writes no key, the second writes
    // an empty table, and reading restores each as it was.
    if (r.freshly_delivered) {
        util::value list = util::value::make_table();
        for (int id : *r.freshly_delivered) list.as_table().push_back(id);
        v.as_table().set(delivered_field, std::move(list));
    }
    return v;
}

// Writes all categories, not just the changed record. After a failed write the change still stands
// in memory, so the next successful save includes it.
void save() {
    util::value root = util::value::make_table();
    for (const auto& [category, records] : tracker().categories) {
        util::value c = util::value::make_table();
        for (const auto& [key, r] : records) c.as_table().set(key, record_value(r));
        root.as_table().set(category, std::move(c));
    }
    if (!engine::save_table_dump_file(file_path, root))
        engine::logs().error("upgrades tracker: " + std::string(file_path) + " could not be written; the old file stays");
}

void notify() { list_updated().notify(); }

// --- queries ---

bool new_by_level(const std::map<int, std::vector<int>>* levels, int last, int level) {
    if (!levels) return false;
    // `upper_bound` starts strictly above the last visit: with `last` 5 and `level` 8, the levels
    // 6, 7 and 8 are looked at. When `level` is not above `last`, nothing is new.
    for (auto it = levels->upper_bound(last); it != levels->end() && it->first <= level; ++it)
        if (!it->second.empty()) return true;
    return false;
}

// The pointer leads into the live cache and must not be held across `init`, which replaces it.
const std::map<int, std::vector<int>>* cached_levels(std::string_view category, int subcategory) {
    const auto& cache = tracker().cache;
    auto c = cache.find(category);
    if (c == cache.end()) return nullptr;
    auto s = c->second.find(subcategory);
    return s == c->second.end() ? nullptr : &s->second;
}

// Calls `each(category, key, record)` for the stored records a query matches.
template <class F>
void for_matching(const query& q, F&& each) {
    for (const auto& [category, records] : tracker().categories) {
        if (q.category && *q.category != category) continue;
        // Without a category in the query, the same subcategory number is looked up in every
        // category and may match more than once.
        if (q.subcategory) {
            auto it = records.find(*q.subcategory);
            if (it != records.end()) each(category, it->first, it->second);
            continue;
        }
        for (const auto& [key, r] : records) each(category, key, r);
    }
}

// Whether the player can reach the upgrades of a subcategory: an item type needs a slot of
// its type unlocked at the player's level; crew skills need nothing.
bool reachable(std::string_view category, int subcategory, int asked_level) {
    if (category != items_category) return true;
    auto slot = SlotsDatabase().find_by_type(subcategory);
    if (!slot) return false;
    auto p = Player_GetInstance();
    // The player's own level takes precedence; the level asked for decides only while there is no
    // player.
    int level = p ? p->getLevel() : asked_level;
    return slot->getUnlockLevel() <= level;
}

}  // namespace

util::signal<>& list_updated() { return session_record<listeners_record>().updated; }

constexpr util::module_definition upgrades_tracker_module{"velmora2/upgrades_tracker", nullptr};

void init() {
    util::require(upgrades_tracker_module);
    auto& t = tracker();
    // Starting from an empty record lets `init` run again without adding each id to the cache a
    // second time.
    t = tracker_record{};
    t.initialised = true;
    // Both categories are made up front, even if the databases give no entries, because
    // `visited_subcategory` ignores a category that is absent.
    t.categories[std::string(skills_category)];
    t.categories[std::string(items_category)];
    t.cache[std::string(skills_category)];
    t.cache[std::string(items_category)];

    const auto& items = ItemsDatabase();
    auto ids = items.select(lowest_level, highest_level);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto item = items.getItem(ids.at(i));
        if (!item) continue;
        // An item with id 31, slot type 2 and required level 10 is filed under subcategory 2,
        // level 10, beside other items of that level.
        t.cache[std::string(items_category)][item->getSlotType()][item->getLevelRequired()].push_back(item->getId());
        // `try_emplace` keeps the record already made by an earlier item of the same slot type, so
        // a type has one record however many items it has.
        t.categories[std::string(items_category)].try_emplace(item->getSlotType());
    }

    if (auto group = SkillsDatabase().getGroup(crew_group)) {
        for (auto name : crew_skills) {
            auto skill = group->getSkill(name);
            if (!skill) continue;
            int count = static_cast<int>(skill->getLevelsCount());
            for (int id = 1; id <= count; ++id) {
                auto level = skill->getLevel(id);
                if (!level) continue;
                // The id filed for a skill is its level number, counted from 1, so different
                // skills share ids; only the subcategory tells them apart.
                t.cache[std::string(skills_category)][skill->getId()][level->getLevelRequired()].push_back(id);
            }
            t.categories[std::string(skills_category)].try_emplace(skill->getId());
        }
    }

    load_file(t.categories);
}

bool has_new_items(const query& q) {
    bool found = false;
    for_matching(q, [&](const std::string& category, int key, const visit_record& r) {
        // The walk cannot be broken off, so once something is found the remaining records return
        // at once.
        if (found || !reachable(category, key, q.level)) return;
        if (r.freshly_delivered && !r.freshly_delivered->empty()) found = true;
        else if (new_by_level(cached_levels(category, key), r.last_visitied_level, q.level)) found = true;
    });
    return found;
}

// Answers the distinct ids and the number of hits, which can differ. With a last visit at 5 and a
// query level of 10, id 31 opening at 9 and also delivered gives the set {31} and the count 2.
std::pair<std::set<int>, int> new_items(const query& q) {
    std::set<int> ids;
    int count = 0;
    for_matching(q, [&](const std::string& category, int key, const visit_record& r) {
        if (const auto* levels = cached_levels(category, key)) {
            for (auto it = levels->upper_bound(r.last_visitied_level); it != levels->end() && it->first <= q.level; ++it) {
                for (int id : it->second) {
                    ids.insert(id);
                    ++count;
                }
            }
        }
        if (r.freshly_delivered) {
            for (int id : *r.freshly_delivered) {
                ids.insert(id);
                ++count;
            }
        }
    });
    return {std::move(ids), count};
}

void visited_subcategory(const player& p, std::string_view category, int subcategory) {
    auto& categories = tracker().categories;
    auto c = categories.find(category);
    if (c == categories.end()) return;
    // A subcategory without a record gets one here, so the visit is remembered even if the
    // databases did not name it.
    c->second[subcategory].last_visitied_level = p.getLevel();
    save();
    notify();
}

void add_delivered_item(std::string_view category, int subcategory, int id) {
    auto& categories = tracker().categories;
    auto c = categories.find(category);
    // A delivery creates a missing category, unlike a visit, so the delivered id is not lost.
    if (c == categories.end()) c = categories.emplace(std::string(category), subcategory_records{}).first;
    auto& r = c->second[subcategory];
    if (!r.freshly_delivered) r.freshly_delivered.emplace();
    // Appended without a check for duplicates: the same id delivered twice is stored twice and
    // counts twice in `new_items`.
    r.freshly_delivered->push_back(id);
    save();
    // Comes after the change and the save, so a listener that queries at once already sees the
    // delivery.
    notify();
}

// These are references to the live state, not snapshots: later visits and deliveries show through
// them, and `init` replaces the contents.
const category_records& categories() { return tracker().categories; }
const upgrade_cache& cache() { return tracker().cache; }
bool initialised() { return tracker().initialised; }

}  // namespace velmora2::upgrades_tracker
