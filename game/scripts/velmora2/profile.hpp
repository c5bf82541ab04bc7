#pragma once
// `velmora2.profile`: the player's profile as the game's own screens read it: the player's
// `level` and `get_skill_level(skill_id)` (the highest owned level id of a skill), its cash
// `money` and the loan shark's `loan` (debt, total, instalment, due time and the amounts
// offered, native/core/player.hpp), read from the native player at each call (0 and an empty
// loan while there is none). Screens register a delegate
// (`add_delegate`, answering a registration that removes it when it goes) and hear
// `profile_updated(profile)` after every change of the native player's state;
// `profile_stats_updated` and `deal_completed` are sent by the game's deal flow.
//
// A session record: the full reset drops it with its subscription and its delegates. It
// subscribes to the native player's stats-changed signal when a delegate registers, and again
// when the native player object has been replaced since (a new login after a reset).

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/connections.hpp"
#include "native/core/player.hpp"
#include "game/scripts/util/delegator.hpp"

namespace velmora2 {

class profile_state;

struct profile_delegate {
    std::function<void(profile_state&)> profile_updated;
    std::function<void(profile_state&)> profile_stats_updated;
    std::function<void(profile_state&)> deal_completed;
};

class profile_state {
public:
    int level() const;
    int get_skill_level(int skill_id) const;
    std::int64_t money() const;
    loan_record loan() const;

    util::delegate_registration add_delegate(profile_delegate* d);
    void remove_delegate(profile_delegate* d) { delegates_.remove_delegate(d); }
    std::size_t delegate_count() const { return delegates_.delegate_count(); }

    // Tells every delegate `profile_updated`.
    void notify_updated();
    void notify_stats_updated();
    void notify_deal_completed();

private:
    void follow_player();

    util::delegator<profile_delegate> delegates_;
    std::weak_ptr<player> followed_;
    engine::scoped_connection stats_connection_;
};

profile_state& profile();

}  // namespace velmora2
