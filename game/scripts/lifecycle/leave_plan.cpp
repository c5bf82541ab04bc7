/*
 * Plans the local notifications for the moment the player leaves, in two steps. The first copies
 * what matters out of the native player object into a plain snapshot, resolving names through the
 * databases; the second turns that snapshot into an ordered list without touching the player
 * again. Moments read from the player are on the server's clock and are moved to the device's
 * clock in the second step, except for the heat, which is a duration.
 */
#include "game/scripts/lifecycle/leave_plan.hpp"

#include <optional>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/db/items.hpp"

namespace velmora2 {

namespace {

engine::local_notification make(std::string_view name, std::string text, double time) {
    return {notification_identifier(name), std::string(notification_title), std::move(text), time};
}

// The walk of the deliveries: the one that arrives last, strictly after the server's now.
std::optional<timed_delivery> last_arrival(const std::vector<timed_delivery>& list, double server_now) {
    std::optional<timed_delivery> best;
    // Starting from the now instead of 0 leaves out what has already arrived. With now 100 and
    // times 90, 150, 150, 120 the first 150 wins: 90 fails against 100, the rest against 150.
    double best_time = server_now;
    for (const auto& d : list) {
        if (d.time > best_time) {
            best_time = d.time;
            best = d;
        }
    }
    return best;
}

}  // namespace

std::string notification_identifier(std::string_view name) {
    return std::string(notification_prefix) + std::string(name);
}

leave_world read_leave_world(double server_now, double device_now) {
    leave_world w;
    w.server_now = server_now;
    w.device_now = device_now;
    auto p = Player_GetInstance();
    if (!p.get()) return w;
    const auto& strings = StringsDatabase();
    for (int id : p->getPendingItems()) {
        auto item = ItemsDatabase().getItem(id);
        // An id the database does not know still yields an entry, with an empty name, so its time
        // keeps taking part in the walk.
        w.pending_items.push_back({item.get() ? strings.get(item->getNameKey()) : std::string(),
                                   p->getItemDeliveryTime(id)});
    }
    for (const auto& s : p->getPendingSkills()) {
        if (!s.get()) continue;
        auto group = SkillsDatabase().findGroupBySkillId(s->getSkillId());
        w.pending_skills.push_back({group.get() ? strings.get(group->getTitleKey()) : std::string(),
                                    s->getDeliveryEndTime()});
    }
    // Without an exposure object the cool-down keeps its default 0, which plans no heat
    // notification.
    if (auto exposure = p->getPoliceExposure(); exposure.get()) w.heat_cooldown = exposure->getCooldownTime(server_now);
    for (int i = 0; i < p->getCouriersCount(); ++i) {
        auto c = p->getCourierAt(i);
        if (!c.get()) continue;
        runner_deal r;
        r.state = c->getState();
        r.end_time = c->getEndTime();
        r.amount = c->getItemsAmount();
        r.money = c->getMoney();
        if (auto commodity = CommoditiesDatabase().get(c->getCommodityId()); commodity.get())
            r.commodity_name = strings.get(commodity->getNameKey());
        w.runners.push_back(std::move(r));
    }
    return w;
}

std::vector<engine::local_notification> leave_notifications(const leave_world& w) {
    const auto& m = engine::messages();
    // The two clocks may differ, so only the distance from the now is carried over. With server
    // now 1000, device now 1300 and an end at 1600, the notification falls at 1900.
    auto device_time = [&](double server_time) { return w.device_now + (server_time - w.server_now); };
    std::vector<engine::local_notification> out;
    out.push_back(make(COME_BACK_1, m.lookup("KEY_COME_BACK_1_NOTIFICATION"), w.device_now + come_back_1_delay));
    out.push_back(make(COME_BACK_2, m.lookup("KEY_COME_BACK_2_NOTIFICATION"), w.device_now + come_back_2_delay));
    out.push_back(make(COME_BACK_3, m.lookup("KEY_COME_BACK_3_NOTIFICATION"), w.device_now + come_back_3_delay));
    if (auto item = last_arrival(w.pending_items, w.server_now)) {
        out.push_back(make(EQUIPMENT_DELIVERY, m.lookup("KEY_EQUIPMENT_DELIVERY_NOTIFICATION", item->name),
                           device_time(item->time)));
    }
    if (auto skill = last_arrival(w.pending_skills, w.server_now)) {
        out.push_back(make(SKILL_DELIVERY, m.lookup("KEY_SKILL_DELIVERY_NOTIFICATION", skill->name),
                           device_time(skill->time)));
    }
    // Already a count of seconds, so it is added to the device's clock without conversion.
    if (w.heat_cooldown > 0) {
        out.push_back(make(HEAT_DROP, m.lookup("KEY_POLICE_SAFE_NOTIFICATION"), w.device_now + w.heat_cooldown));
    }
    const runner_deal* first = nullptr;
    for (const auto& r : w.runners) {
        // With now 100 and busy runners ending at 90, 300 and 200, the first is passed by and the
        // pointer moves from 300 to 200; a later 200 would not replace it.
        if (r.state == CourierStateNotOccupied || !(r.end_time > w.server_now)) continue;
        if (!first || r.end_time < first->end_time) first = &r;
    }
    if (first) {
        std::string text = first->state == CourierStatePurchasing
                               ? m.lookup("KEY_ITEMS_DELIVERED_NOTIFICATION", first->amount, first->commodity_name)
                               : m.lookup("KEY_MONEY_DELIVERED_NOTIFICATION",
                                          ui::format::currency_string(double(first->money)));
        out.push_back(make(DEAL_FINISHED, std::move(text), device_time(first->end_time)));
    }
    return out;
}

}  // namespace velmora2
