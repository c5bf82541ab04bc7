/*
 * Loads two price tables from their data files and answers gold prices and conversion records from
 * them. Both tables sit in one shared set that a load first resets and then fills, each file on
 * its own, so an error in one leaves the other usable. The lookups do not check the data again:
 * they rely on the ascending cash steps and consecutive level ids that the loader enforces.
 */
#include "native/db/prices.hpp"

#include <cmath>

#include "engine/core/service.hpp"
#include "native/db/databases.hpp"

namespace velmora2 {

namespace {

struct price_set {
    BalanceSettingsGoldDatabaseImpl gold;
    GoldConversionDatabaseImpl conversion;
};

price_set& prices() { return engine::service<price_set>(); }

bool is_list(const util::value& x) { return x.is_table() && x.as_table().is_sequence(); }
// Positions count from 1, which is why the loader's loops run from 1 up to and including the size.
const util::value& at(const util::value& list, std::size_t i) { return list.get(static_cast<std::int64_t>(i)); }

}  // namespace

// With steps of 100 cash for 1 gold and 1000 for 8, 100 costs 1 and 101 already costs 8. Past the
// table, 1501 costs 1501 * 8 / 1000 = 12.008, rounded up to 13. The negated comparison also turns
// NaN away.
std::int64_t BalanceSettingsGoldDatabaseImpl::get(double cash) const {
    if (!(cash > 0) || !std::isfinite(cash) || steps_.empty()) return 0;
    for (const auto& s : steps_)
        if (s.cash >= cash) return s.gold;
    const auto& last = steps_.back();
    // The loader accepts a table whose last step is at cash 0; it has no rate to divide by, so its
    // gold is the answer.
    if (!(last.cash > 0)) return last.gold;
    return static_cast<std::int64_t>(std::ceil(cash * static_cast<double>(last.gold) / last.cash));
}

GoldConversionPtr GoldConversionDatabaseImpl::get(int level_id) const {
    // The test against 1 comes first, as a negative id would turn into a huge number in the
    // unsigned cast.
    if (level_id < 1 || static_cast<std::size_t>(level_id) > levels_.size()) return nullptr;
    return GoldConversionPtr(levels_[static_cast<std::size_t>(level_id) - 1]);
}

const BalanceSettingsGoldDatabaseImpl& BalanceSettingsGoldDatabase() { return prices().gold; }
const GoldConversionDatabaseImpl& GoldConversionDatabase() { return prices().conversion; }

namespace native {

std::vector<std::string> load_price_databases(const std::filesystem::path& data_dir) {
    std::vector<std::string> errors;
    auto& p = prices();
    // Reset before reading, so a file that fails leaves its table empty instead of keeping old
    // prices.
    p = price_set{};
    auto fail = [&errors](const std::filesystem::path& file, const std::string& what) {
        errors.push_back("native data file " + file.string() + ": " + what);
    };
    {
        auto file = data_dir / "gold_prices.json";
        auto d = read_data_file(file);
        const auto& list = d.value.get("prices");
        if (!d.ok()) {
            errors.push_back(d.error);
        } else if (!is_list(list)) {
            fail(file, "\"prices\" is not a list");
        } else {
            // Starts below 0 so that a first step at cash 0 passes. Each later step must be
            // strictly higher, so a repeated amount is an error.
            double previous = -1;
            for (std::size_t i = 1; i <= list.as_table().size(); ++i) {
                const auto& s = at(list, i);
                const auto& cash = s.get("cash");
                const auto& gold = s.get("gold");
                if (!cash.is_number() || !gold.is_integer() || !(cash.as_number() > previous) || gold.as_integer() < 0) {
                    fail(file, "step " + std::to_string(i) +
                                   " needs a \"cash\" above the step before and a whole \"gold\" of 0 or more");
                    // Drops the steps already taken from this file; the break leaves only this
                    // loop, and the conversion table is still loaded.
                    p.gold.steps_.clear();
                    break;
                }
                previous = cash.as_number();
                p.gold.steps_.push_back({cash.as_number(), gold.as_integer()});
            }
        }
    }
    {
        auto file = data_dir / "gold_conversion.json";
        auto d = read_data_file(file);
        const auto& list = d.value.get("levels");
        if (!d.ok()) {
            errors.push_back(d.error);
        } else if (!is_list(list)) {
            fail(file, "\"levels\" is not a list");
        } else {
            for (std::size_t i = 1; i <= list.as_table().size(); ++i) {
                const auto& l = at(list, i);
                const auto& coeff = l.get("rent_price_coeff");
                // The id must equal the position because get finds a level at index id - 1; a gap
                // or a swap would return another level's record.
                if (!l.get("id").is_integer() || l.get("id").as_integer() != static_cast<std::int64_t>(i) ||
                    !coeff.is_number() || !(coeff.as_number() >= 0)) {
                    fail(file, "level " + std::to_string(i) + " needs the id " + std::to_string(i) +
                                   " and a \"rent_price_coeff\" of 0 or more");
                    p.conversion.levels_.clear();
                    break;
                }
                auto record = std::make_shared<GoldConversion>();
                record->id = static_cast<int>(i);
                record->rent_price_coeff = coeff.as_number();
                p.conversion.levels_.push_back(std::move(record));
            }
        }
    }
    return errors;
}

}  // namespace native
}  // namespace velmora2
