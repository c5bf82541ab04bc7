#include "native/db/databases.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "native/core/player.hpp"

namespace velmora2 {

namespace {

struct database_set {
    StringsDatabaseImpl strings;
    LevelsDatabaseImpl levels;
    BalanceValuesDatabaseImpl balance;
};

struct tile_state {
    TileDatabaseImpl tiles;
};

database_set& databases() { return engine::service<database_set>(); }

bool whole(const util::value& v) {
    return v.is_integer() || (v.is_real() && std::isfinite(v.as_real()) && std::floor(v.as_real()) == v.as_real());
}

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
    if (id < 1 || static_cast<std::size_t>(id) > levels_.size()) return nullptr;
    return LevelPtr(levels_[static_cast<std::size_t>(id) - 1]);
}

double BalanceValuesDatabaseImpl::get(std::string_view key, double fallback) const {
    return find(key).value_or(fallback);
}

std::optional<double> BalanceValuesDatabaseImpl::find(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

const StringsDatabaseImpl& StringsDatabase() { return databases().strings; }
const LevelsDatabaseImpl& LevelsDatabase() { return databases().levels; }
const BalanceValuesDatabaseImpl& BalanceValuesDatabase() { return databases().balance; }
TileDatabaseImpl& TileDatabase() { return engine::service<tile_state>().tiles; }

namespace native {

std::filesystem::path default_data_dir() {
#ifdef VELMORA_SOURCE_DIR
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "native" / "data";
#else
    return "native/data";
#endif
}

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
    if (!parsed.value.is_table()) {
        out.error = "native data file " + file.string() + ": the top is not an object";
        return out;
    }
    out.value = std::move(parsed.value);
    return out;
}

std::vector<Level> parse_levels(const util::value& v, std::string& error) {
    std::vector<Level> out;
    const auto& list = v.get("levels");
    if (!list.is_table() || !list.as_table().is_sequence()) {
        error = "\"levels\" is not a list";
        return {};
    }
    for (std::size_t i = 1; i <= list.as_table().size(); ++i) {
        const auto& e = list.get(static_cast<std::int64_t>(i));
        const char* fields[] = {"id", "respect_points", "name_key", "sharing_reward"};
        for (const char* f : fields) {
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
        if (l.id != static_cast<int>(i)) {
            error = "level entry " + std::to_string(i) + " has the id " + std::to_string(l.id) + "; ids count from 1";
            return {};
        }
        if (!out.empty() && l.respect_points <= out.back().respect_points) {
            error = "level " + std::to_string(l.id) + " begins at no more respect points than the level below";
            return {};
        }
        out.push_back(l);
    }
    return out;
}

database_report load_databases(const std::filesystem::path& data_dir) {
    database_report report;
    auto& db = databases();
    db = database_set{};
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
                    fail(file, "the text of \"" + (k.is_text() ? k.text() : std::to_string(k.integer())) +
                                   "\" is not a text");
                    db.strings.texts_.clear();
                    break;
                }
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
            if (!error.empty()) fail(file, error);
            std::vector<std::int64_t> thresholds;
            for (auto& l : levels) {
                thresholds.push_back(l.respect_points);
                db.levels.levels_.push_back(std::make_shared<const Level>(l));
            }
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
                if (!k.is_text() || !v.is_number()) {
                    fail(file, "every balance value needs a name and a number");
                    db.balance.values_.clear();
                    break;
                }
                db.balance.values_[k.text()] = v.as_number();
            }
        }
    }
    for (const auto& e : report.errors) engine::logs().error(e);
    return report;
}

}  // namespace native
}  // namespace velmora2
