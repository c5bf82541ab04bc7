#pragma once
// What the native client core knows of other traders and of the market's goods, for the deal
// and dealer rows and the activity report:
//
// - `velmora2::deal`: the deal kinds. `PURCHASE` and `SALE` are the player's own completed
//   deals (a purchase brought goods in, a sale cash); `BUY` is a dealer's running deal that
//   buys goods from the player.
// - The profiles of the parties of deals are those of `ProfileDatabase()` (native/core/world.hpp),
//   by profile id; `profile_number` reads an id the server writes as a whole number.
// - `items()`: the native table of the market's goods by commodity id: every commodity of
//   `CommoditiesDatabase()`, each with its `name`, the game string of the commodity's name key.
//   An id the commodities database lacks has no entry. `item_name(id)` reads one name the same
//   way; it is what every screen that names goods reads (the deal rows, the activity report,
//   the commodity look, the bust screen, the lucky-escape post).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "native/core/player.hpp"
#include "native/core/world.hpp"

namespace velmora2 {

namespace deal {
inline constexpr int PURCHASE = 0;
inline constexpr int SALE = 1;
inline constexpr int BUY = 2;
}  // namespace deal

// The decimal profile id of a profile's `id()`, or nothing when it is not a whole number.
std::optional<std::int64_t> profile_number(const std::string& id);

struct item_entry {
    std::string name;
};
// The goods by commodity id, read from the databases when asked.
std::map<int, item_entry> items();
// The name of one commodity; empty, and logged, for an id the commodities database lacks.
std::string item_name(std::int64_t commodity_id);

}  // namespace velmora2
