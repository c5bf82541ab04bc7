#pragma once
// What the native client core knows of other traders and of the market's goods, for the deal
// and dealer rows and the activity report:
//
// - `velmora2::deal`: the deal kinds. `PURCHASE` and `SALE` are the player's own completed
//   deals (a purchase brought goods in, a sale cash); `BUY` is a dealer's running deal that
//   buys goods from the player.
// - The profiles of the parties of deals are those of `ProfileDatabase()` (native/core/world.hpp),
//   by profile id; `profile_number` reads an id the server writes as a whole number.
// - `items()`: the native table of the market's goods by commodity id (1 to 8): each with its
//   `name`, the game string "4000 + id" of the strings database. An id outside it has no entry.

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
// The goods by commodity id, read from the strings database when asked.
std::map<int, item_entry> items();
inline constexpr int commodity_count = 8;
inline constexpr std::int64_t commodity_name_key_base = 4000;

}  // namespace velmora2
