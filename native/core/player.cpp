#include "native/core/player.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace velmora2 {

namespace {

struct player_slot {
    std::shared_ptr<player> instance;
    std::vector<std::int64_t> thresholds;  // index 0 = level 1
};

player_slot& slot() { return engine::service<player_slot>(); }

}  // namespace

void player::addRespectPoints(std::int64_t points) {
    if (points <= 0) return;
    state_.respect_points += points;
    int level = native::level_for_points(state_.respect_points);
    if (level > state_.level) state_.level = level;
    stats_changed_.notify();
}

void player::take_parts() {
    std::vector<holder<Courier>> list;
    list.reserve(state_.couriers.size());
    for (const auto& c : state_.couriers) list.emplace_back(std::make_shared<Courier>(c));
    couriers_ = native_list<holder<Courier>>(std::move(list));
    exposure_->restore(state_.police);
}

void player::removeGold(std::int64_t amount) {
    if (amount <= 0) return;
    state_.gold = std::max<std::int64_t>(0, state_.gold - amount);
    stats_changed_.notify();
}

void player::addGold(std::int64_t amount) {
    if (amount <= 0) return;
    state_.gold += amount;
    stats_changed_.notify();
}

void player::lockUpdates() { ++locks_; }

void player::unlockUpdates() {
    if (locks_ == 0) {
        engine::logs().error("player: unlockUpdates without a held lock; ignored");
        return;
    }
    if (--locks_ > 0 || !held_) return;
    state_ = std::move(*held_);
    held_.reset();
    take_parts();
    stats_changed_.notify();
}

void player::apply_server_state(player_state state) {
    if (locks_ > 0) {
        held_ = std::move(state);
        return;
    }
    state_ = std::move(state);
    take_parts();
    stats_changed_.notify();
}

player_ptr Player_GetInstance() { return player_ptr(slot().instance); }
bool Player_IsCreated() { return static_cast<bool>(slot().instance); }
void Player_Destroy() { slot().instance.reset(); }

namespace native {

void receive_player_state(player_state state) {
    auto& s = slot();
    if (!s.instance) {
        s.instance = std::make_shared<player>(std::move(state));
        return;
    }
    s.instance->apply_server_state(std::move(state));
}

void set_level_thresholds(std::vector<std::int64_t> thresholds) { slot().thresholds = std::move(thresholds); }

int level_for_points(std::int64_t respect_points) {
    const auto& t = slot().thresholds;
    int level = 1;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (respect_points >= t[i]) level = static_cast<int>(i) + 1;
    return level;
}

}  // namespace native
}  // namespace velmora2
