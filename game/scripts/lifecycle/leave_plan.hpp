#pragma once
// What the game leaves behind on the phone when the player leaves the app: the local
// notifications that bring the player back (24 hours, 3 days, 7 days) and that announce, at
// the right moment, the last equipment item and the last crew member to arrive, the end of the
// police heat and the next finished deal.
//
// The plan is a pure function of a snapshot of the world (`leave_world`), so that the rules can
// be read and tested apart from the player object. Times: server times are turned into device
// times by adding their distance from the server's now to the device's now.
//
// Rules:
// - COME_BACK_1..3 always, at device now + 86,400 / 259,200 / 604,800 s;
// - EQUIPMENT_DELIVERY: walking the pending items in list order from the server's now as the
//   best time, each item strictly later than the best so far becomes the best: the item that
//   arrives last (on equal times the first one found). Nothing when none lies after the now;
// - SKILL_DELIVERY: the same walk over the crew members in delivery;
// - HEAT_DROP: when the cool-down time is above 0, that many seconds after the device's now;
// - DEAL_FINISHED: among the busy runners (state not `CourierStateNotOccupied`) whose end time
//   lies strictly after the server's now, the one ending first (on equal times the first one
//   found); a buying runner names its goods, every other one its money.
// The notifications come in this order; the deal comes last because the move to the
// background writes "last_app_suspend" just before it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/notifications/local_notifications.hpp"
#include "native/core/enums.hpp"

namespace velmora2 {

inline constexpr std::string_view notification_title = "Velmora";
inline constexpr std::string_view notification_prefix = "com.korvath.velmora2.intent.";

inline constexpr std::string_view COME_BACK_1 = "COME_BACK_1";
inline constexpr std::string_view COME_BACK_2 = "COME_BACK_2";
inline constexpr std::string_view COME_BACK_3 = "COME_BACK_3";
inline constexpr std::string_view EQUIPMENT_DELIVERY = "EQUIPMENT_DELIVERY";
inline constexpr std::string_view SKILL_DELIVERY = "SKILL_DELIVERY";
inline constexpr std::string_view HEAT_DROP = "HEAT_DROP";
inline constexpr std::string_view DEAL_FINISHED = "DEAL_FINISHED";

// Come-back delays, seconds.
inline constexpr double come_back_1_delay = 86'400;
inline constexpr double come_back_2_delay = 259'200;
inline constexpr double come_back_3_delay = 604'800;

// The full identifier of a notification name ("com.korvath.velmora2.intent.HEAT_DROP").
std::string notification_identifier(std::string_view name);

// Something arriving at a server time, with the name the notification gives it.
struct timed_delivery {
    std::string name;  // looked up already (item name, crew title)
    double time = 0;   // server time
};

// One runner as the deal notification reads it.
struct runner_deal {
    CourierState state = CourierStateNotOccupied;
    double end_time = 0;          // server time
    std::string commodity_name;   // looked up already; for a buying runner
    std::int64_t amount = 0;      // items bought
    std::int64_t money = 0;       // money a selling runner brings
};

struct leave_world {
    double server_now = 0;
    double device_now = 0;
    std::vector<timed_delivery> pending_items;   // in the player's list order
    std::vector<timed_delivery> pending_skills;  // in the player's list order
    double heat_cooldown = 0;                    // seconds until the heat has cooled down
    std::vector<runner_deal> runners;            // in slot order
};

// The world of the player object now: its pending items and crew members (named through the
// items and skills databases and the strings), its heat cool-down at `server_now` and its
// runners (goods named through the commodities database). Without a player object: only the
// two clocks.
leave_world read_leave_world(double server_now, double device_now);

// The notifications to schedule, in order (see the rules above). Texts are looked up in the
// message catalogue registered now.
std::vector<engine::local_notification> leave_notifications(const leave_world& world);

}  // namespace velmora2
