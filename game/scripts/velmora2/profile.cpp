/*
 * Answers level, skills, money and loan by asking the native player at each call, and passes that
 * player's stats signal on to the delegates. No figure is cached; the one thing remembered about
 * the player is a weak reference, which tells whether the subscription still belongs to the
 * present player object.
 */
#include "game/scripts/velmora2/profile.hpp"

#include "game/scripts/lib/records.hpp"
#include "native/core/player.hpp"
#include "native/core/signal.hpp"

namespace velmora2 {

int profile_state::level() const {
    auto p = Player_GetInstance();
    return p ? p->getLevel() : 0;
}

int profile_state::get_skill_level(int skill_id) const {
    auto p = Player_GetInstance();
    return p ? p->getSkillLevel(skill_id) : 0;
}

std::int64_t profile_state::money() const {
    auto p = Player_GetInstance();
    return p ? p->getMoney() : 0;
}

loan_record profile_state::loan() const {
    auto p = Player_GetInstance();
    return p ? p->getLoan() : loan_record{};
}

util::delegate_registration profile_state::add_delegate(profile_delegate* d) {
    // With no player yet this subscribes to nothing, and the delegate is added all the same; the
    // next registration tries again.
    follow_player();
    return delegates_.add_delegate(d);
}

void profile_state::follow_player() {
    auto p = Player_GetInstance();
    if (!p) return;
    // Both halves are needed: the connection must be live and belong to this very player. lock()
    // gives null once the old player is gone, so its replacement is subscribed to anew.
    if (stats_connection_.active() && followed_.lock() == p.shared()) return;
    followed_ = p.shared();
    // The record outlives nothing it subscribes to: the handle goes with the record.
    stats_connection_ = native::connect_scoped(p->getStatsChangedSignalProxy(), [this] { notify_updated(); });
}

void profile_state::notify_updated() { delegates_.notify(&profile_delegate::profile_updated, *this); }
void profile_state::notify_stats_updated() { delegates_.notify(&profile_delegate::profile_stats_updated, *this); }
void profile_state::notify_deal_completed() { delegates_.notify(&profile_delegate::deal_completed, *this); }

profile_state& profile() { return session_record<profile_state>(); }

}  // namespace velmora2
