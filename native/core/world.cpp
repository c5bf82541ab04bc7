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

void ShopsNetworkImpl::replace(std::vector<shop_record> shops) {
    shops_ = std::move(shops);
    changed_.notify();
}

ProfilePtr ProfileDatabaseImpl::get(const std::string& id) const {
    auto it = profiles_.find(id);
    return it == profiles_.end() ? ProfilePtr() : it->second;
}

void ProfileDatabaseImpl::add(profile_record record) {
    std::string id = record.id;
    profiles_[id] = ProfilePtr(std::make_shared<known_profile>(std::move(record)));
}

bool ClientFeaturesImpl::getState(std::string_view name, bool fallback) const {
    auto it = states_.find(name);
    return it == states_.end() ? fallback : it->second;
}

ShopsNetworkImpl& ShopsNetwork() { return world().shops; }
ProfileDatabaseImpl& ProfileDatabase() { return world().profiles; }
ClientFeaturesImpl& ClientFeatures() { return world().features; }

}  // namespace velmora2
