// The main screen's reactions to the player: every stats change (cards, footer, tile scale,
// tutorial triggers, the notices of boosts that wear off) and every change of the runners (their
// pins on the map).

#include <algorithm>
#include <iterator>

#include "engine/core/log.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/main_view_cards.hpp"
#include "game/scripts/ui/wore_off_notices.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/server_time.hpp"

namespace ui {

namespace assets = main_view_assets;

namespace {

// The three boosts whose end is announced, in the order they are looked at.
struct boost_notice {
    std::string_view name;
    // The end time of the player's boost of this kind.
    double (*end_time)(const velmora2::Bonus&);
    void (*show)(std::function<void()>);
};

double modifier_end(const velmora2::Bonus& b) {
    auto* m = dynamic_cast<const velmora2::ModifierBonus*>(&b);
    return m ? m->getEndTime(2.0) : 0;
}

double protection_end(const velmora2::Bonus& b) {
    auto* p = dynamic_cast<const velmora2::PoliceProtectionBonus*>(&b);
    return p ? p->getEndTime() : 0;
}

const boost_notice boost_notices[] = {
    {assets::cash_boost, &modifier_end, [](std::function<void()> h) { wore_off_cash_boost::show(std::move(h)); }},
    {assets::respect_boost, &modifier_end, [](std::function<void()> h) { wore_off_rp_boost::show(std::move(h)); }},
    {assets::police_protection, &protection_end,
     [](std::function<void()> h) { wore_off_bust_protection::show(std::move(h)); }},
};

}  // namespace

// --- stats ---

void main_view::on_player_stats_changed() {
    refresh_cards(*this);
    update_footer();
    update_tile_scale();
    check_tutorial_trigger({std::begin(assets::stats_triggers), std::end(assets::stats_triggers)});
    schedule_bonus_expiry();
}

bool main_view::check_tutorial_trigger(const std::vector<std::string>& list) {
    auto& machine = velmora2::tutorial();
    if (machine.current_stage()) return false;
    auto player = velmora2::Player_GetInstance();
    if (!player || player->getActiveTrigger().empty()) return false;
    const std::string trigger = player->getActiveTrigger();
    if (std::find(list.begin(), list.end(), trigger) == list.end()) return false;
    auto it = machine.list.find(trigger);
    if (it == machine.list.end() || it->second.empty()) {
        // The server's name is an argument of a fixed line, made safe for the log.
        engine::logs().debug("unknown tutorial requested: " + engine::log_safe(trigger));
        return false;
    }
    start_tutorial(trigger, it->second);
    return true;
}

void main_view::start_tutorial(const std::string& trigger_name, std::vector<velmora2::tutorial_stage> stages) {
    auto weak = util::weak_from(*this);
    auto show = util::bind_weak(weak, [weak, trigger_name, stages = std::move(stages)](main_view& self,
                                                                                    const velmora2::game_event_ptr& event) {
        self.nav().close_side_menu();
        engine::locations().lock_updates();
        self.user_location_pin->setRingsEnabled(false);
        velmora2::network::set_silent_retry(true);
        std::weak_ptr<velmora2::game_event> weak_event = event;
        velmora2::tutorial().start(trigger_name, stages, [weak, weak_event] {
            velmora2::network::set_silent_retry(false);
            if (auto p = velmora2::Player_GetInstance()) p->setActiveTrigger("");
            auto view = weak.lock();
            if (view) view->user_location_pin->setRingsEnabled(true);
            auto& provider = engine::locations();
            provider.unlock_updates();
            if (view) view->location_updated(provider.current(), true);
            if (auto e = weak_event.lock()) e->finalize();
        });
        return true;
    });
    // It waits while a window is pushed over the main screen (and, as its kind does, while a
    // modal view is open).
    auto ready = util::bind_weak(weak, [](main_view& self) {
        auto stack = velmora2::window_frame().stack;
        return stack && stack->top().get() == &self;
    });
    velmora2::game_events().queue(velmora2::tutorial_event.create(std::move(show), std::move(ready)));
}

// --- boosts that wear off ---

void main_view::schedule_bonus_expiry() {
    auto& queues = velmora2::timed_events();
    if (!bonus_expired_events) {
        bonus_expired_events.emplace();
        queues.create_queue(assets::bonus_expired_queue);
    }
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    double now = velmora2::server_time();
    std::weak_ptr<main_view> weak = std::static_pointer_cast<main_view>(shared_from_this());
    for (const auto& notice : boost_notices) {
        auto bonus = player->getBonus(notice.name);
        if (!bonus) continue;
        double end = notice.end_time(*bonus);
        if (!(end > now)) continue;
        std::string type = bonus->type();
        auto& pending = *bonus_expired_events;
        if (auto it = pending.find(type); it != pending.end()) {
            it->second->when = end;  // the live record: the announcement moves with the boost
            continue;
        }
        auto show = notice.show;
        auto id = queues.queue(assets::bonus_expired_queue, end, [weak, type, show] {
            if (auto self = weak.lock(); self && self->bonus_expired_events) self->bonus_expired_events->erase(type);
            auto event = velmora2::bonus_expired_event.create([show](const velmora2::game_event_ptr& e) {
                std::weak_ptr<velmora2::game_event> weak_event = e;
                show(util::bind_weak(weak_event, &velmora2::game_event::finalize));
                return true;
            });
            velmora2::game_events().queue(event);
        });
        pending[type] = queues.get(assets::bonus_expired_queue, id);
    }
}

// --- runners ---

void main_view::on_couriers_changed() {
    auto player = velmora2::Player_GetInstance();
    std::set<int> present;
    if (player) {
        for (int i = 0; i < player->getCouriersCount(); ++i) {
            auto courier = player->getCourierAt(i);
            if (!courier) continue;
            present.insert(courier->getId());
            on_courier_state_changed(*courier);
        }
    }
    // A runner the player no longer has takes its pin along.
    for (int id : std::set<int>(courier_pins_))
        if (!present.count(id)) {
            dealers_overlay->removeCourier(id);
            courier_pins_.erase(id);
        }
}

void main_view::on_courier_state_changed(const velmora2::Courier& courier) {
    if (courier.getState() == velmora2::CourierStateNotOccupied) {
        dealers_overlay->removeCourier(courier.getId());
        courier_pins_.erase(courier.getId());
        return;
    }
    // The pin stands where the deal takes the runner; without a place, at the player's.
    velmora2::geo_point where = courier.getDealLocation().value_or(home_location.value_or(user_location_pin->location()));
    dealers_overlay->addCourier(courier.getId(), where);
    courier_pins_.insert(courier.getId());
}

}  // namespace ui
