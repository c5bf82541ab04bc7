#pragma once
// The crew requests of `velmora2.network`: hiring a crew level for cash (`buy_upgrade`),
// finishing a delivery for gold (`boost` of type 3) and taking a delivered member into the
// crew (`equip_upgrade`). The server decides: it charges its own prices and refuses a figure
// the player agreed to that is not its own; the player's new state comes back with the reply
// and is in the player object by the time the callback runs.
//
// Bodies (native/server/protocol.hpp): "/api/buyUpgrade.do" <skill_id/><level/><cost/>;
// "/api/boost.do" <type/><id/><gold/>; "/api/equipUpgrade.do" <skill_id/><level/>.
//
// Each callback runs exactly once per answer of the server: (0, true) when it did it, or with
// the refusal's code and false when it refused. A refusal is handled here (logged), so it never
// ends in the critical-error callback: the screen shows its own message. A request without a
// readable answer waits in the queue like any other; a queue reset drops it with its callback.

#include <cstdint>
#include <functional>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view buy_upgrade_path = native::protocol::buy_upgrade_path;
inline constexpr std::string_view equip_upgrade_path = native::protocol::equip_upgrade_path;
inline constexpr std::string_view boost_path = native::protocol::boost_path;

// err: 0, or the server's refusal code; success: the server did it.
using upgrade_callback = std::function<void(std::int64_t err, bool success)>;
using boost_callback = std::function<void(bool success)>;

struct buy_upgrade_params {
    int skill_id = 0;
    int level = 0;
    std::int64_t cost = 0;  // the cash price the player agreed to
};

struct boost_params {
    int type = native::protocol::boost_type_crew_delivery;
    std::int64_t id = 0;    // type 3: the pending skill's id
    std::int64_t gold = 0;  // the gold price the player agreed to
};

struct equip_upgrade_params {
    int skill_id = 0;
    int level = 0;
};

// The request records the functions queue (for tests and the server's side).
online_request buy_upgrade_request(const buy_upgrade_params& params, upgrade_callback callback);
online_request boost_request(const boost_params& params, boost_callback callback);
online_request equip_upgrade_request(const equip_upgrade_params& params, upgrade_callback callback);

void buy_upgrade(const buy_upgrade_params& params, upgrade_callback callback);
void boost(const boost_params& params, boost_callback callback);
void equip_upgrade(const equip_upgrade_params& params, upgrade_callback callback);

}  // namespace velmora2::native::network
