#include "native/core/player.hpp"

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

void player::lockUpdates() { ++locks_; }

void player::unlockUpdates() {
    if (locks_ == 0) {
        engine::logs().error("player: unlockUpdates without a held lock; ignored");
        return;
    }
    if (--locks_ > 0 || !held_) return;
    state_ = std::move(*held_);
    held_.reset();
    stats_changed_.notify();
}

void player::apply_server_state(player_state state) {
    if (locks_ > 0) {
        held_ = std::move(state);
        return;
    }
    state_ = std::move(state);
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
