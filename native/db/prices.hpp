#pragma once
// The price tables of the native client core, beside the other databases and loaded with them
// (`native::load_databases` calls `native::load_price_databases`):
//
//     gold_prices.json      { "prices": [ { "cash", "gold" }, ... ] }   cash ascending from 0
//     gold_conversion.json  { "levels": [ { "id", "rent_price_coeff" }, ... ] }   ids 1, 2, 3...
//
// - `BalanceSettingsGoldDatabase().get(cash)`: the gold that buys an amount of cash: the gold of
//   the first step whose cash reaches the amount; past the last step the last step's rate,
//   rounded up. 0 for no cash (or a negative or unreadable amount), and 0 for everything while
//   the table is empty.
// - `GoldConversionDatabase().get(wallet level id)`: the record whose `getRentPriceCoeff()` is
//   the gold asked per unit of cash that does not fit the vault; nothing for an unknown level.
//
// The game server prices with the same tables, so the figures a screen shows are those the
// server charges. A bad file is an error naming it; that table stays empty.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "native/core/holder.hpp"

namespace velmora2 {

class BalanceSettingsGoldDatabaseImpl {
public:
    std::int64_t get(double cash) const;

    struct step {
        double cash = 0;
        std::int64_t gold = 0;
    };
    std::vector<step> steps_;  // cash ascending
};

class GoldConversion {
public:
    int getId() const { return id; }
    double getRentPriceCoeff() const { return rent_price_coeff; }

    int id = 0;
    double rent_price_coeff = 0;
};
using GoldConversionPtr = holder<const GoldConversion>;

class GoldConversionDatabaseImpl {
public:
    GoldConversionPtr get(int level_id) const;
    std::size_t size() const { return levels_.size(); }

    std::vector<std::shared_ptr<const GoldConversion>> levels_;  // index = id - 1
};

const BalanceSettingsGoldDatabaseImpl& BalanceSettingsGoldDatabase();
const GoldConversionDatabaseImpl& GoldConversionDatabase();

namespace native {

// Loads both tables from `data_dir`, replacing what was loaded; answers the errors (each names
// its file).
std::vector<std::string> load_price_databases(const std::filesystem::path& data_dir);

}  // namespace native
}  // namespace velmora2
