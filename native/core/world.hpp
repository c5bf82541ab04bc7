#pragma once
// What the native client core knows of the world around the player, besides the player:
//
// - `ShopsNetwork()`: the dealers' shops of the player's map tile, as the server last gave
//   them (every reply that carries a <shops> list replaces them whole). Its changed signal
//   runs after each replacement, with no arguments.
// - `ProfileDatabase()`: the profiles the core has met (the dealers of the shops, other
//   players), by profile id; a later record of the same id replaces the earlier one.
// - `ClientFeatures()`: named feature switches of this build of the client. A name that was
//   never set answers the caller's default.
//
// All three belong to the core's state: they go with the platform's reset, never with the
// game's full reset (the shell clears the shops' signal handlers itself).

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "native/core/geo.hpp"
#include "native/core/holder.hpp"
#include "native/core/player.hpp"
#include "native/core/signal.hpp"

namespace velmora2 {

// One shop of a dealer: what it is ("dealer", "lab", "junkie"), whose it is and where.
struct shop_record {
    std::string id;
    std::string owner_id;  // the dealer's profile id
    std::string kind = "dealer";
    geo_point where;
    friend bool operator==(const shop_record&, const shop_record&) = default;
};

class ShopsNetworkImpl {
public:
    const std::vector<shop_record>& getShops() const { return shops_; }
    std::size_t size() const { return shops_.size(); }
    // Runs after every replacement of the shops.
    signal_proxy<> getChangedSignalProxy() const { return changed_.proxy(); }

    // The client's own dealers (a tutorial's made-up ones): `add` puts a dealer's shop at the
    // place of its profile (the profile database's; none known: (0, 0)) without telling
    // anybody; `update` runs the changed signal once the adds are done. From the first `add`
    // on, the shops are the client's own as the market's are (native/core/shops.hpp): later
    // answers that do not load the shops for a place leave them as they are.
    void add(const std::string& owner_id);
    void update() { changed_.notify(); }
    bool local() const { return local_; }

    // --- the core's side ---
    // While the shops are the client's own, only an answer that loads the shops for a place
    // (`location_load`) replaces them.
    void replace(std::vector<shop_record> shops, bool location_load = true);

private:
    std::vector<shop_record> shops_;
    native_signal_source<> changed_;
    bool local_ = false;
    int added_ = 0;
};
ShopsNetworkImpl& ShopsNetwork();

// A profile as the core keeps it.
struct profile_record {
    std::string id;
    std::string nickname;
    int level = 1;
    std::string avatar_url;
    bool is_player = true;  // false for a dealer the game runs
    // Where the profile stands, when known (the made-up dealers of a tutorial).
    std::optional<geo_point> location{};
    friend bool operator==(const profile_record&, const profile_record&) = default;
};

class ProfileDatabaseImpl {
public:
    bool hasProfile(const std::string& id) const { return profiles_.count(id) != 0; }
    // The profile of an id; an empty holder when the core does not know it.
    ProfilePtr get(const std::string& id) const;
    void add(profile_record record);
    // The place of a known profile; none when the core knows no profile or no place for it.
    std::optional<geo_point> location_of(const std::string& id) const;
    void clear() {
        profiles_.clear();
        locations_.clear();
    }
    std::size_t size() const { return profiles_.size(); }

private:
    std::map<std::string, ProfilePtr> profiles_;
    std::map<std::string, geo_point> locations_;
};
ProfileDatabaseImpl& ProfileDatabase();

class ClientFeaturesImpl {
public:
    bool getState(std::string_view name, bool fallback) const;
    void setState(std::string name, bool on) { states_[std::move(name)] = on; }

private:
    std::map<std::string, bool, std::less<>> states_;
};
ClientFeaturesImpl& ClientFeatures();

}  // namespace velmora2
