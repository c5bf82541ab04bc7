/*
 * Loads the game's static tables from JSON files into one shared set of databases and answers
 * lookups from it. load_databases() empties the set, then takes its own files one by one:
 * read_data_file() gives a JSON tree, a parser or a short loop checks it, and the accepted entries
 * are stored. Levels, skill levels and commodities are found by position, which works because the
 * parsers insist on ids that count from 1. Errors are collected instead of ending the load, so a
 * bad file among these leaves its own table empty and the others filled.
 */
#include "native/db/databases.hpp"
#include "native/db/in_app_purchases_load.hpp"
#include "native/db/premium_features.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "native/core/player.hpp"
#include "native/db/prices.hpp"
#include "native/db/items.hpp"

namespace velmora2 {

namespace {

// Grouped in one struct so that a load can empty all of these with a single assignment.
struct database_set {
    StringsDatabaseImpl strings;
    LevelsDatabaseImpl levels;
    BalanceValuesDatabaseImpl balance;
    SkillsDatabaseImpl skills;
    CommoditiesDatabaseImpl commodities;
};

// A service of its own, apart from database_set, so that the reset at the start of
// load_databases() does not touch the tiles.
struct tile_state {
    TileDatabaseImpl tiles;
};

database_set& databases() { return engine::service<database_set>(); }

// Accepts an integer, or a real without a fraction: 3 and 3.0 pass, 3.5 does not. The finite test
// is needed because infinity equals its own floor.
bool whole(const util::value& v) {
    return v.is_integer() || (v.is_real() && std::isfinite(v.as_real()) && std::floor(v.as_real()) == v.as_real());
}

// Call it only on a value that whole() has accepted; anything that is not an integer is read as a
// real here.
std::int64_t whole_of(const util::value& v) {
    return v.is_integer() ? v.as_integer() : static_cast<std::int64_t>(v.as_real());
}

}  // namespace

std::string StringsDatabaseImpl::get(std::string_view key) const {
    auto it = texts_.find(std::string(key));
    return it == texts_.end() ? std::string() : it->second;
}

bool StringsDatabaseImpl::contains(std::string_view key) const { return texts_.count(std::string(key)) != 0; }

LevelPtr LevelsDatabaseImpl::get(int id) const {
    // Id 1 sits at position 0. Ids of 0 or less are turned away first, since a negative one would
    // become a huge number in the cast. With 10 levels, 1 to 10 are found, and 0 and 11 give null.
    if (id < 1 || static_cast<std::size_t>(id) > levels_.size()) return nullptr;
    return LevelPtr(levels_[static_cast<std::size_t>(id) - 1]);
}

double BalanceValuesDatabaseImpl::get(std::string_view key, double fallback) const {
    // The fallback stands in for a missing key only; a stored 0 is answered as 0.
    return find(key).value_or(fallback);
}

std::optional<double> BalanceValuesDatabaseImpl::find(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

SkillLevelPtr Skill::getLevel(int level_id) const {
    // Skill levels count from 1 within their own skill, so the same level id means a different
    // entry in another skill.
    if (level_id < 1 || static_cast<std::size_t>(level_id) > levels.size()) return nullptr;
    return SkillLevelPtr(levels[static_cast<std::size_t>(level_id) - 1]);
}

SkillPtr SkillGroup::getSkillById(int skill_id) const {
    // A null answer means that this group lacks the skill, though another group may have it;
    // findGroupBySkillId() searches them all.
    for (const auto& s : skills)
        if (s->id == skill_id) return SkillPtr(s);
    return nullptr;
}

SkillPtr SkillGroup::getSkill(std::string_view skill_name) const {
    // parse_skills() does not check names for duplicates, so if two skills share a name, the first
    // in file order is answered.
    for (const auto& s : skills)
        if (s->name == skill_name) return SkillPtr(s);
    return nullptr;
}

SkillGroupPtr SkillsDatabaseImpl::getGroup(std::string_view group_name) const {
    for (const auto& g : groups_)
        if (g->name == group_name) return SkillGroupPtr(g);
    return nullptr;
}

SkillGroupPtr SkillsDatabaseImpl::findGroupBySkillId(int skill_id) const {
    // Stopping at the first match is enough, because parse_skills() refuses a skill id used twice,
    // even in different groups.
    for (const auto& g : groups_)
        for (const auto& s : g->skills)
            if (s->id == skill_id) return SkillGroupPtr(g);
    return nullptr;
}

CommodityPtr CommoditiesDatabaseImpl::get(int id) const {
    // The same position rule as for levels: commodity 1 is at position 0, and an id outside the
    // list gives null.
    if (id < 1 || static_cast<std::size_t>(id) > commodities_.size()) return nullptr;
    return CommodityPtr(commodities_[static_cast<std::size_t>(id) - 1]);
}

const StringsDatabaseImpl& StringsDatabase() { return databases().strings; }
const SkillsDatabaseImpl& SkillsDatabase() { return databases().skills; }
const CommoditiesDatabaseImpl& CommoditiesDatabase() { return databases().commodities; }

const LevelsDatabaseImpl& LevelsDatabase() { return databases().levels; }
const BalanceValuesDatabaseImpl& BalanceValuesDatabase() { return databases().balance; }
TileDatabaseImpl& TileDatabase() { return engine::service<tile_state>().tiles; }

namespace native {

std::filesystem::path default_data_dir() {
#ifdef VELMORA_SOURCE_DIR
    // With the macro defined at build time the path does not depend on the working directory; the
    // other branch is relative to it.
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "native" / "data";
#else
    return "native/data";
#endif
}

// Fills either the value or the error, so callers test ok() before they use the value. The error
// text already names the file.
data_file read_data_file(const std::filesystem::path& file) {
    data_file out;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.error = "native data file " + file.string() + ": missing or unreadable";
        return out;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = engine::read_json(text.str());
    if (!parsed.ok()) {
        out.error = "native data file " + file.string() + ": not valid JSON (" + parsed.error + ")";
        return out;
    }
    // Only the outermost shape is checked here; the fields inside are left to the caller, which
    // knows what the file should hold.
    if (!parsed.value.is_table()) {
        out.error = "native data file " + file.string() + ": the top is not an object";
        return out;
    }
    out.value = std::move(parsed.value);
    return out;
}

// All or nothing: the first bad entry sets the error and gives an empty list, never the entries
// read so far. On success the error is left untouched, so the caller must pass in an empty string.
std::vector<Level> parse_levels(const util::value& v, std::string& error) {
    std::vector<Level> out;
    const auto& list = v.get("levels");
    if (!list.is_table() || !list.as_table().is_sequence()) {
        error = "\"levels\" is not a list";
        return {};
    }
    // The list is indexed from 1, so i is both the position in the file and the id the entry has
    // to carry.
    for (std::size_t i = 1; i <= list.as_table().size(); ++i) {
        const auto& e = list.get(static_cast<std::int64_t>(i));
        const char* fields[] = {"id", "respect_points", "name_key", "sharing_reward"};
        for (const char* f : fields) {
            // Checking all the fields first is what allows the whole_of() calls below to convert
            // without further tests.
            if (!whole(e.get(f))) {
                error = "level entry " + std::to_string(i) + ": \"" + f + "\" is not a whole number";
                return {};
            }
        }
        Level l;
        l.id = static_cast<int>(whole_of(e.get("id")));
        l.respect_points = whole_of(e.get("respect_points"));
        l.name_key = whole_of(e.get("name_key"));
        l.sharing_reward = whole_of(e.get("sharing_reward"));
        // LevelsDatabaseImpl::get() finds a level by position, so the third entry must have the id
        // 3. A gap or a swapped pair would make it answer the wrong level.
        if (l.id != static_cast<int>(i)) {
            error = "level entry " + std::to_string(i) + " has the id " + std::to_string(l.id) + "; ids count from 1";
            return {};
        }
        // Two ranks may begin at the same points (the rank screens show an empty bar there); a
        // rank below the one before it is an error of the data.
        if (!out.empty() && l.respect_points < out.back().respect_points) {
            error = "level " + std::to_string(l.id) + " begins at fewer respect points than the level below";
            return {};
        }
        out.push_back(l);
    }
    return out;
}

// Works as parse_levels() does: one bad entry empties the whole result, and the error stays as
// passed in when all goes well.
std::vector<Commodity> parse_commodities(const util::value& v, std::string& error) {
    std::vector<Commodity> out;
    const auto& list = v.get("commodities");
    if (!list.is_table() || !list.as_table().is_sequence()) {
        error = "\"commodities\" is not a list";
        return {};
    }
    for (std::size_t i = 1; i <= list.as_table().size(); ++i) {
        const auto& e = list.get(static_cast<std::int64_t>(i));
        if (!whole(e.get("id")) || !whole(e.get("name_key"))) {
            error = "commodity entry " + std::to_string(i) + " needs a whole \"id\" and \"name_key\"";
            return {};
        }
        Commodity c;
        c.id = static_cast<int>(whole_of(e.get("id")));
        c.name_key = whole_of(e.get("name_key"));
        // Heat points a unit traded adds; optional (0), never negative.
        const auto& heat = e.get("heat_raise");
        // The type is tested before as_number() is called. Writing !(x >= 0) instead of x < 0 also
        // turns NaN away, which fails every comparison; infinity passes that test and needs the
        // one after it.
        if (!heat.is_nil() && (!heat.is_number() || !(heat.as_number() >= 0) || !std::isfinite(heat.as_number()))) {
            error = "commodity entry " + std::to_string(i) + " has a \"heat_raise\" that is no number of 0 or more";
            return {};
        }
        c.heat_raise = heat.number_or(0);
        // Ids must match positions, because CommoditiesDatabaseImpl::get() uses the id as an
        // index.
        if (c.id != static_cast<int>(i)) {
            error = "commodity entry " + std::to_string(i) + " has the id " + std::to_string(c.id) + "; ids count from 1";
            return {};
        }
        out.push_back(c);
    }
    return out;
}

// Walks groups, their skills and the skills' levels, checking each entry before it is built. Any
// error drops everything built so far and names the spot, such as "group 2 skill 1 level 3". As
// with the other parsers, the error must be empty on entry.
std::vector<std::shared_ptr<const SkillGroup>> parse_skills(const util::value& v, std::string& error) {
    auto is_list = [](const util::value& x) { return x.is_table() && x.as_table().is_sequence(); };
    auto at = [](const util::value& list, std::size_t i) -> const util::value& {
        return list.get(static_cast<std::int64_t>(i));
    };
    std::vector<std::shared_ptr<const SkillGroup>> out;
    const auto& groups = v.get("groups");
    if (!is_list(groups)) {
        error = "\"groups\" is not a list";
        return {};
    }
    // Declared outside the group loop so that ids are compared across all groups, as the search by
    // skill id needs.
    std::vector<int> skill_ids;
    for (std::size_t gi = 1; gi <= groups.as_table().size(); ++gi) {
        const auto& g = at(groups, gi);
        std::string where = "group " + std::to_string(gi);
        if (!g.get("name").is_text() || !whole(g.get("title_key")) || !is_list(g.get("skills"))) {
            error = where + " needs a \"name\", a whole \"title_key\" and a list of \"skills\"";
            return {};
        }
        auto group = std::make_shared<SkillGroup>();
        group->name = g.get("name").as_text();
        group->title_key = whole_of(g.get("title_key"));
        const auto& skills = g.get("skills");
        for (std::size_t si = 1; si <= skills.as_table().size(); ++si) {
            const auto& sk = at(skills, si);
            std::string swhere = where + " skill " + std::to_string(si);
            if (!whole(sk.get("id")) || !sk.get("name").is_text() || !whole(sk.get("title_key")) ||
                !is_list(sk.get("levels"))) {
                error = swhere + " needs a whole \"id\" and \"title_key\", a \"name\" and a list of \"levels\"";
                return {};
            }
            auto skill = std::make_shared<Skill>();
            skill->id = static_cast<int>(whole_of(sk.get("id")));
            skill->name = sk.get("name").as_text();
            skill->title_key = whole_of(sk.get("title_key"));
            // Skill ids only have to be unique; unlike level ids they need not follow the order of
            // the file.
            for (int id : skill_ids) {
                if (id == skill->id) {
                    error = swhere + " has the id " + std::to_string(id) + " of another skill";
                    return {};
                }
            }
            skill_ids.push_back(skill->id);
            const auto& levels = sk.get("levels");
            for (std::size_t li = 1; li <= levels.as_table().size(); ++li) {
                const auto& l = at(levels, li);
                std::string lwhere = swhere + " level " + std::to_string(li);
                // The value may be any number, with a fraction or below 0; the ids, text keys and
                // required level must be whole.
                if (!whole(l.get("id")) || !l.get("value").is_number() || !whole(l.get("level_required")) ||
                    !whole(l.get("title_key"))) {
                    error = lwhere + " needs a whole \"id\", \"level_required\" and \"title_key\" and a number \"value\"";
                    return {};
                }
                auto level = std::make_shared<SkillLevel>();
                level->id = static_cast<int>(whole_of(l.get("id")));
                level->value = l.get("value").as_number();
                level->level_required = static_cast<int>(whole_of(l.get("level_required")));
                level->title_key = whole_of(l.get("title_key"));
                // The hire and delivery terms are optional; present, each is a number of 0 or more.
                for (const char* name : {"cost", "description_key", "delivery_time", "boost_gold"}) {
                    const auto& f = l.get(name);
                    // An absent term is skipped here and becomes 0 further down.
                    if (f.is_nil()) continue;
                    // The order matters: as_number() is reached only for a number. A delivery_time
                    // of 2.5 is accepted, while a cost of 2.5 is refused because the other three
                    // terms must be whole.
                    if (!f.is_number() || f.as_number() < 0 ||
                        (std::string_view(name) != "delivery_time" && !whole(f))) {
                        error = lwhere + " has a \"" + name + "\" that is not a " +
                                (std::string_view(name) == "delivery_time" ? "number" : "whole number") + " of 0 or more";
                        return {};
                    }
                }
                // The loop above has already checked these four, so a term that is present can be
                // converted directly.
                level->cost = l.get("cost").is_nil() ? 0 : whole_of(l.get("cost"));
                level->description_key = l.get("description_key").is_nil() ? 0 : whole_of(l.get("description_key"));
                level->delivery_time = l.get("delivery_time").is_nil() ? 0 : l.get("delivery_time").as_number();
                level->boost_gold = l.get("boost_gold").is_nil() ? 0 : whole_of(l.get("boost_gold"));
                // Skill::getLevel() uses the id as a position, so within each skill the ids must
                // run 1, 2, 3 without a gap.
                if (level->id != static_cast<int>(li)) {
                    error = lwhere + " has the id " + std::to_string(level->id) + "; level ids count from 1";
                    return {};
                }
                skill->levels.push_back(std::move(level));
            }
            group->skills.push_back(std::move(skill));
        }
        out.push_back(std::move(group));
    }
    return out;
}

// Each block below handles one file and goes on after a failure, so a single call reports the
// problems of several files. Calling it again starts from empty tables and does not add to the old
// ones.
database_report load_databases(const std::filesystem::path& data_dir) {
    database_report report;
    auto& db = databases();
    // Assigns into the existing service object, so references handed out by the accessors stay
    // valid and see the newly loaded content.
    db = database_set{};
    // Adds the file name to errors found in the content. Errors from read_data_file() already
    // carry it and are pushed as they are.
    auto fail = [&report](const std::filesystem::path& file, const std::string& what) {
        report.errors.push_back("native data file " + file.string() + ": " + what);
    };

    {
        auto file = data_dir / "strings.json";
        auto d = read_data_file(file);
        if (!d.ok()) {
            report.errors.push_back(d.error);
        } else if (!d.value.get("strings").is_table()) {
            fail(file, "\"strings\" is not an object");
        } else {
            for (const auto& [k, v] : d.value.get("strings").as_table()) {
                if (!v.is_text()) {
                    // A key may be held as an integer instead of text, so it is turned into text
                    // for the message as well as for storing.
                    fail(file, "the text of \"" + (k.is_text() ? k.text() : std::to_string(k.integer())) +
                                   "\" is not a text");
                    // One bad entry empties the whole table, so a half-filled set of strings is
                    // not left behind.
                    db.strings.texts_.clear();
                    break;
                }
                // An integer key 12 is stored under "12", the text form in which get() looks it
                // up.
                db.strings.texts_[k.is_text() ? k.text() : std::to_string(k.integer())] = v.as_text();
            }
        }
    }
    {
        auto file = data_dir / "levels.json";
        auto d = read_data_file(file);
        if (!d.ok()) {
            report.errors.push_back(d.error);
        } else {
            std::string error;
            auto levels = parse_levels(d.value, error);
            // There is no early exit here: after a parse error the list is empty, so the loop adds
            // nothing and the thresholds are set to an empty list.
            if (!error.empty()) fail(file, error);
            std::vector<std::int64_t> thresholds;
            for (auto& l : levels) {
                thresholds.push_back(l.respect_points);
                db.levels.levels_.push_back(std::make_shared<const Level>(l));
            }
            // The thresholds keep the order of the levels, so position 0 belongs to level 1.
            // Levels that begin at 0, 100 and 250 points give exactly those three numbers, never
            // falling, as parse_levels() has checked.
            set_level_thresholds(std::move(thresholds));
        }
    }
    {
        auto file = data_dir / "balance_values.json";
        auto d = read_data_file(file);
        if (!d.ok()) {
            report.errors.push_back(d.error);
        } else if (!d.value.get("values").is_table()) {
            fail(file, "\"values\" is not an object");
        } else {
            for (const auto& [k, v] : d.value.get("values").as_table()) {
                // Unlike the strings, a balance value must have a text key; an integer key counts
                // as an error.
                if (!k.is_text() || !v.is_number()) {
                    fail(file, "every balance value needs a name and a number");
                    // Drops the values stored before the bad one, so callers get their fallbacks
                    // instead of a mix of loaded and missing values.
                    db.balance.values_.clear();
                    break;
                }
                db.balance.values_[k.text()] = v.as_number();
            }
        }
    }
    {
        auto file = data_dir / "skills.json";
        auto d = read_data_file(file);
        if (!d.ok()) {
            report.errors.push_back(d.error);
        } else {
            std::string error;
            auto groups = parse_skills(d.value, error);
            // On an error the groups stay empty, as the reset above left them.
            if (!error.empty())
                fail(file, error);
            else
                db.skills.groups_ = std::move(groups);
        }
    }
    {
        auto file = data_dir / "commodities.json";
        auto d = read_data_file(file);
        if (!d.ok()) {
            report.errors.push_back(d.error);
        } else {
            std::string error;
            auto commodities = parse_commodities(d.value, error);
            if (!error.empty()) fail(file, error);
            // Appending in file order puts commodity 1 at position 0, where get() expects it;
            // after an error the list is empty and nothing is added.
            for (auto& c : commodities) db.commodities.commodities_.push_back(std::make_shared<const Commodity>(c));
        }
    }
    // These loaders report in three ways: a list of errors, at most one error, or errors appended
    // to the report directly. All of them end up in the same list.
    for (auto& e : load_price_databases(data_dir)) report.errors.push_back(std::move(e));
    if (auto error = load_equipment_databases(data_dir)) report.errors.push_back(std::move(*error));
    load_in_app_purchases(data_dir, report.errors);
    load_premium_features(data_dir, report.errors);
    // Logging waits until every loader has run, so errors from the price, equipment, purchase and
    // premium data are logged too, in the order they were found.
    for (const auto& e : report.errors) engine::logs().error(e);
    return report;
}

}  // namespace native
}  // namespace velmora2
