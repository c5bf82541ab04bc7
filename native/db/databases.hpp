#pragma once
// The game databases of the native client core, singletons by name as the game reads them
// (`velmora2::StringsDatabase()`, `LevelsDatabase()`, `BalanceValuesDatabase()`; later ones
// follow the same pattern). Their contents come from JSON data files in native/data/:
//
//     strings.json         { "strings": { "<key>": "<text>", ... } }
//     levels.json          { "levels": [ { "id", "respect_points", "name_key", "sharing_reward" } ] }
//     balance_values.json  { "values": { "<name>": <number>, ... } }
//     skills.json          { "groups": [ { "name", "title_key", "skills": [ { "id", "name",
//                            "title_key", "levels": [ { "id", "value", "level_required",
//                            "title_key", "cost", "description_key", "delivery_time",
//                            "boost_gold" } ] } ] } ] }   (level ids count 1, 2, 3... per skill;
//                            the last four are optional and 0 when absent)
//     items.json           the equipment databases: native/db/items.hpp
//     commodities.json     { "commodities": [ { "id", "name_key" } ] }   (ids count 1, 2, 3...)
//
// `native::load_databases` reads every file at start. A missing or malformed file (not JSON,
// a field of the wrong kind, level ids that do not count 1, 2, 3...) is an error that names the
// file and what is wrong with it; that database stays empty, so later reads answer nothing or
// their defaults and never crash. Before the load every database is empty.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/value.hpp"
#include "engine/views/update_screen.hpp"
#include "native/core/holder.hpp"

namespace velmora2 {

class StringsDatabaseImpl {
public:
    // The text of a key (numbered keys are given as their decimal text or as a number); the
    // empty text when the key is unknown.
    std::string get(std::string_view key) const;
    std::string get(std::int64_t key) const { return get(std::to_string(key)); }
    bool contains(std::string_view key) const;
    std::size_t size() const { return texts_.size(); }

    std::unordered_map<std::string, std::string> texts_;
};

class Level {
public:
    int getId() const { return id; }
    std::int64_t getRespectPoints() const { return respect_points; }
    std::int64_t getNameKey() const { return name_key; }
    std::int64_t getSharingReward() const { return sharing_reward; }

    int id = 0;
    std::int64_t respect_points = 0;
    std::int64_t name_key = 0;
    std::int64_t sharing_reward = 0;
};
using LevelPtr = holder<const Level>;

class LevelsDatabaseImpl {
public:
    // The level of an id (from 1), or nothing.
    LevelPtr get(int id) const;
    std::size_t size() const { return levels_.size(); }

    std::vector<std::shared_ptr<const Level>> levels_;  // index = id - 1
};

class BalanceValuesDatabaseImpl {
public:
    // The balance value of a name, or `fallback` when there is none.
    double get(std::string_view key, double fallback) const;
    std::optional<double> find(std::string_view key) const;

    std::unordered_map<std::string, double> values_;
};

// One level of a crew skill: its value (runner slots, the vault's cash capacity...), the
// player level from which it can be hired and the name of the crew member.
class SkillLevel {
public:
    int getId() const { return id; }
    double getValue() const { return value; }
    int getLevelRequired() const { return level_required; }
    std::int64_t getTitleKey() const { return title_key; }
    // The cash price of hiring this level.
    std::int64_t getCost() const { return cost; }
    std::int64_t getDescriptionKey() const { return description_key; }
    // Seconds from the hire to the member's arrival, and the gold that has them arrive at once
    // right after the hire (the price falls with the time left). The server's terms.
    double getDeliveryTime() const { return delivery_time; }
    std::int64_t getBoostGold() const { return boost_gold; }

    int id = 0;
    double value = 0;
    int level_required = 0;
    std::int64_t title_key = 0;
    std::int64_t cost = 0;
    std::int64_t description_key = 0;
    double delivery_time = 0;
    std::int64_t boost_gold = 0;
};
using SkillLevelPtr = holder<const SkillLevel>;

class Skill {
public:
    int getId() const { return id; }
    const std::string& getName() const { return name; }
    // The kind string ("COURIERS", "ITEM", "WALLET"): the skill's name.
    const std::string& getType() const { return name; }
    std::int64_t getTitleKey() const { return title_key; }
    // The level of an id (from 1), or nothing.
    SkillLevelPtr getLevel(int level_id) const;
    std::size_t getLevelsCount() const { return levels.size(); }

    int id = 0;
    std::string name;
    std::int64_t title_key = 0;
    std::vector<std::shared_ptr<const SkillLevel>> levels;  // index = id - 1
};
using SkillPtr = holder<const Skill>;

class SkillGroup {
public:
    const std::string& getName() const { return name; }
    std::int64_t getTitleKey() const { return title_key; }
    // The skill of a name ("WALLET"), or nothing.
    SkillPtr getSkill(std::string_view skill_name) const;
    // The skill of an id, or nothing.
    SkillPtr getSkillById(int skill_id) const;
    const std::vector<std::shared_ptr<const Skill>>& getSkills() const { return skills; }

    std::string name;
    std::int64_t title_key = 0;
    std::vector<std::shared_ptr<const Skill>> skills;
};
using SkillGroupPtr = holder<const SkillGroup>;

class SkillsDatabaseImpl {
public:
    // The group of a name ("SMUGGLERSHIP"), or nothing.
    SkillGroupPtr getGroup(std::string_view group_name) const;
    // The group that holds the skill of an id, or nothing.
    SkillGroupPtr findGroupBySkillId(int skill_id) const;
    std::size_t size() const { return groups_.size(); }

    std::vector<std::shared_ptr<const SkillGroup>> groups_;
};

// A commodity of the market (ids from 1).
class Commodity {
public:
    int getId() const { return id; }
    std::int64_t getNameKey() const { return name_key; }
    // Heat points that one unit traded adds.
    double getHeatRaise() const { return heat_raise; }

    int id = 0;
    std::int64_t name_key = 0;
    double heat_raise = 0;
};
using CommodityPtr = holder<const Commodity>;

class CommoditiesDatabaseImpl {
public:
    // The commodity of an id (from 1), or nothing.
    CommodityPtr get(int id) const;
    std::size_t size() const { return commodities_.size(); }

    std::vector<std::shared_ptr<const Commodity>> commodities_;  // index = id - 1
};

// The map tiles' state: which map event the tiles show now ("home" once the market opens),
// and the tile cache on disk: `moveCache(from, to)` is a step of the update screen that moves
// the cache folder from one game path to another in its first call (native/db/tile_database.cpp).
// A cache already at the new place wins (the old folder is removed); a folder that is not there
// moves nothing, and the step ends all the same.
class TileDatabaseImpl {
public:
    void setCurrentEvent(std::string event) { current_event_ = std::move(event); }
    const std::string& getCurrentEvent() const { return current_event_; }
    std::unique_ptr<engine::update_step> moveCache(std::string from_folder, std::string to_folder) const;

private:
    std::string current_event_;
};

const StringsDatabaseImpl& StringsDatabase();
const SkillsDatabaseImpl& SkillsDatabase();
const LevelsDatabaseImpl& LevelsDatabase();
const BalanceValuesDatabaseImpl& BalanceValuesDatabase();
const CommoditiesDatabaseImpl& CommoditiesDatabase();
// Not loaded from a file: its state starts empty and lives as long as the engine's services.
TileDatabaseImpl& TileDatabase();

namespace native {

// The folder of the data files in this source tree.
std::filesystem::path default_data_dir();

struct database_report {
    std::vector<std::string> errors;  // each names its file
    bool ok() const { return errors.empty(); }
};

// Loads every database from `data_dir`, replacing what was loaded before; logs each error.
database_report load_databases(const std::filesystem::path& data_dir = default_data_dir());

// Reads one JSON data file into a value: the error names the file.
struct data_file {
    util::value value;
    std::string error;
    bool ok() const { return error.empty(); }
};
data_file read_data_file(const std::filesystem::path& file);

// The levels of a levels file's value; an error names what is wrong.
std::vector<Level> parse_levels(const util::value& v, std::string& error);
// The commodities of a commodities file's value; an error names what is wrong.
std::vector<Commodity> parse_commodities(const util::value& v, std::string& error);
// The skill groups of a skills file's value; an error names what is wrong.
std::vector<std::shared_ptr<const SkillGroup>> parse_skills(const util::value& v, std::string& error);

}  // namespace native
}  // namespace velmora2
