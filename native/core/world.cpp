/*
 * Keeps shops, profiles and feature switches in one engine service, so they are rebuilt together,
 * and hands out references into it. A server answer replaces the shop list and notifies at once,
 * while a locally added shop is appended silently. Such a shop takes its place from the profile
 * database, so the profile has to be added before the shop.
 */
#include "native/core/world.hpp"

#include "engine/core/service.hpp"

namespace velmora2 {

namespace {

// A known profile behind a `ProfilePtr`.
class known_profile final : public Profile {
public:
    explicit known_profile(profile_record r) : record_(std::move(r)) {}
    const std::string& id() const override { return record_.id; }
    const std::string& getNickname() const override { return record_.nickname; }
    int getLevel() const override { return record_.level; }
    const std::string& getAvatarUrl() const override { return record_.avatar_url; }
    bool isPlayer() const override { return record_.is_player; }

private:
    profile_record record_;
};

struct world_state {
    ShopsNetworkImpl shops;
    ProfileDatabaseImpl profiles;
    ClientFeaturesImpl features;
};

world_state& world() { return engine::service<world_state>(); }

}  // namespace

void ShopsNetworkImpl::replace(std::vector<shop_record> shops, bool location_load) {
    if (local_ && !location_load) return;
    local_ = false;
    shops_ = std::move(shops);
    changed_.notify();
}

void ShopsNetworkImpl::add(const std::string& owner_id) {
    local_ = true;
    shop_record r;
    // The counter is not reset by replace(), so after local-1 and local-2 the next shop is local-3
    // even if the list was replaced in between.
    r.id = "local-" + std::to_string(++added_);
    r.owner_id = owner_id;
    // The place is copied here; a later change to the profile does not move the shop.
    r.where = ProfileDatabase().location_of(owner_id).value_or(geo_point{});
    shops_.push_back(std::move(r));
}

ProfilePtr ProfileDatabaseImpl::get(const std::string& id) const {
    auto it = profiles_.find(id);
    return it == profiles_.end() ? ProfilePtr() : it->second;
}

void ProfileDatabaseImpl::add(profile_record record) {
    // Copied first, because the record is moved from below while its id is still needed as the
    // key.
    std::string id = record.id;
    // A newer record without a place also drops the old one, so location_of() cannot answer a
    // place from an earlier record.
    if (record.location) locations_[id] = *record.location;
    else locations_.erase(id);
    profiles_[id] = ProfilePtr(std::make_shared<known_profile>(std::move(record)));
}

std::optional<geo_point> ProfileDatabaseImpl::location_of(const std::string& id) const {
    auto it = locations_.find(id);
    if (it == locations_.end() || !profiles_.count(id)) return std::nullopt;
    return it->second;
}

bool ClientFeaturesImpl::getState(std::string_view name, bool fallback) const {
    // The map's std::less<> lets a string_view be looked up without building a std::string.
    auto it = states_.find(name);
    return it == states_.end() ? fallback : it->second;
}

ShopsNetworkImpl& ShopsNetwork() { return world().shops; }
ProfileDatabaseImpl& ProfileDatabase() { return world().profiles; }
ClientFeaturesImpl& ClientFeatures() { return world().features; }

}  // namespace velmora2
