#pragma once
// What the native client core knows of other traders and of the market's goods, for the deal
// and dealer rows and the activity report:
//
// - `velmora2::deal`: the deal kinds. `PURCHASE` and `SALE` are the player's own completed
//   deals (a purchase brought goods in, a sale cash); `BUY` is a dealer's running deal that
//   buys goods from the player.
// - `ProfileDatabase()`: the profiles the core has met (dealers on the map, parties of passive
//   deals, chat partners), by profile id. `get(id)` answers a holder that is empty when the
//   core does not know the id; `add` stores or replaces one. The ids are whole numbers, written
//   in decimal as the profile's `id()`. The database belongs to the core's state, so it goes
//   with the platform's reset, never with the game's.
// - `items()`: the native table of the market's goods by commodity id (1 to 8): each with its
//   `name`, the game string "4000 + id" of the strings database. An id outside it has no entry.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "native/core/player.hpp"

namespace velmora2 {

namespace deal {
inline constexpr int PURCHASE = 0;
inline constexpr int SALE = 1;
inline constexpr int BUY = 2;
}  // namespace deal

// A profile as the core keeps it.
struct profile_record {
    std::int64_t id = 0;
    std::string nickname;
    int level = 1;
    std::string avatar_url;
    bool is_player = true;  // false for a dealer the game runs
    friend bool operator==(const profile_record&, const profile_record&) = default;
};

// A known profile behind a `ProfilePtr`.
class known_profile final : public Profile {
public:
    explicit known_profile(profile_record r) : record_(std::move(r)), id_(std::to_string(record_.id)) {}
    const std::string& id() const override { return id_; }
    const std::string& getNickname() const override { return record_.nickname; }
    int getLevel() const override { return record_.level; }
    const std::string& getAvatarUrl() const override { return record_.avatar_url; }
    bool isPlayer() const override { return record_.is_player; }
    const profile_record& record() const { return record_; }

private:
    profile_record record_;
    std::string id_;
};

class ProfileDatabaseImpl {
public:
    ProfilePtr get(std::int64_t id) const;
    void add(profile_record record);
    void clear() { profiles_.clear(); }
    std::size_t size() const { return profiles_.size(); }

private:
    std::map<std::int64_t, ProfilePtr> profiles_;
};
ProfileDatabaseImpl& ProfileDatabase();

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
