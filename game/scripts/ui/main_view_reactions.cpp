// The main screen's reactions to the player and the dealers network (main_view_reactions.hpp).

#include "game/scripts/ui/main_view_reactions.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/core/log.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "native/core/world.hpp"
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
    {assets::cash_boost, &modifier_end, [](std::function<void()> h) { wore_off_cash_boost::show([h](auto) { h(); }); }},
    {assets::respect_boost, &modifier_end, [](std::function<void()> h) { wore_off_rp_boost::show([h](auto) { h(); }); }},
    {assets::police_protection, &protection_end,
     [](std::function<void()> h) { wore_off_bust_protection::show([h](auto) { h(); }); }},
};

}  // namespace

// --- stats ---

void main_view_reactions::connect() {
    if (auto player = velmora2::Player_GetInstance()) {
        stats_conn_ = velmora2::native::connect_scoped(player->getStatsChangedSignalProxy(), [this] { on_player_stats_changed(); });
        couriers_conn_ = velmora2::native::connect_scoped(player->getCourierStateChangedSignalProxy(),
                                                          [this] { screen_.map().on_couriers_changed(); });
    }
    shops_network_conn_ = velmora2::native::connect_scoped(velmora2::ShopsNetwork().getChangedSignalProxy(),
                                                           [this] { screen_.map().on_shops_network_changed(); });
}

void main_view_reactions::on_player_stats_changed() {
    screen_.market().refresh();
    screen_.update_footer();
    screen_.map().update_tile_scale();
    check_tutorial_trigger({std::begin(assets::stats_triggers), std::end(assets::stats_triggers)});
    schedule_bonus_expiry();
}

bool main_view_reactions::check_tutorial_trigger(const std::vector<std::string>& list) {
    if (velmora2::tutorial().current_stage()) return false;
    auto player = velmora2::Player_GetInstance();
    if (!player || player->getActiveTrigger().empty()) return false;
    const std::string trigger = player->getActiveTrigger();
    if (std::find(list.begin(), list.end(), trigger) == list.end()) return false;
    if (completed_.count(trigger)) return false;
    const auto& registered = velmora2::tutorials().list;
    auto it = registered.find(trigger);
    if (it == registered.end() || it->second.empty()) {
        // The server's name is an argument of a fixed line, made safe for the log.
        engine::logs().debug("unknown tutorial requested: " + engine::log_safe(trigger));
        return false;
    }
    start_tutorial(trigger, it->second);
    return true;
}

namespace {

// What a tutorial's start sets up for its run, taken back once when the run ends: by its last
// stage (`completed`: the trigger is cleared and the server told where the player is) or by a
// reset of the machine (the machine calls one of the two for every run it starts).
class tutorial_run {
public:
    tutorial_run(std::weak_ptr<main_view> view, std::weak_ptr<velmora2::game_event> event)
        : view_(std::move(view)), event_(std::move(event)) {
        engine::locations().lock_updates();
        if (auto v = view_.lock()) v->ui.user_location_pin->setRingsEnabled(false);
        velmora2::native::network::set_silent_retry(true);
    }
    tutorial_run(const tutorial_run&) = delete;
    tutorial_run& operator=(const tutorial_run&) = delete;

    void end(bool completed) {
        velmora2::native::network::set_silent_retry(false);
        if (completed)
            if (auto p = velmora2::Player_GetInstance()) p->setActiveTrigger("");
        auto view = view_.lock();
        if (view) view->ui.user_location_pin->setRingsEnabled(true);
        release_location();
        if (completed && view) view->map().location_updated(engine::locations().current(), true);
        if (auto e = event_.lock()) e->finalize();
    }

private:
    void release_location() {
        if (std::exchange(location_locked_, false)) engine::locations().unlock_updates();
    }

    std::weak_ptr<main_view> view_;
    std::weak_ptr<velmora2::game_event> event_;
    bool location_locked_ = true;
};

}  // namespace

void main_view_reactions::start_tutorial(const std::string& trigger_name, std::vector<velmora2::tutorial_stage> stages) {
    auto weak = util::weak_from(screen_);
    auto show = util::bind_weak(weak, [weak, trigger_name, stages = std::move(stages)](main_view& self,
                                                                                    const velmora2::game_event_ptr& event) {
        self.nav().close_side_menu();
        auto run = std::make_shared<tutorial_run>(weak, event);
        velmora2::tutorial_run_handlers handlers;
        handlers.completion = [run, weak, trigger_name] {
            if (auto v = weak.lock()) v->reactions().completed_.insert(trigger_name);
            run->end(true);
        };
        handlers.abandoned = [run] { run->end(false); };
        velmora2::tutorial().start(trigger_name, stages, std::move(handlers));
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

void main_view_reactions::schedule_bonus_expiry() {
    auto& queues = velmora2::timed_events();
    if (!bonus_expired_events_) {
        bonus_expired_events_.emplace();
        queues.create_queue(assets::bonus_expired_queue);
    }
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    double now = velmora2::server_time();
    std::weak_ptr<main_view> weak = util::weak_from(screen_);
    for (const auto& notice : boost_notices) {
        auto bonus = player->getBonus(notice.name);
        if (!bonus) continue;
        double end = notice.end_time(*bonus);
        if (!(end > now)) continue;
        std::string type = bonus->type();
        auto& pending = *bonus_expired_events_;
        if (auto it = pending.find(type); it != pending.end()) {
            it->second->when = end;  // the live record: the announcement moves with the boost
            continue;
        }
        auto show = notice.show;
        auto id = queues.queue(assets::bonus_expired_queue, end, [weak, type, show] {
            if (auto self = weak.lock(); self && self->reactions().bonus_expired_events_)
                self->reactions().bonus_expired_events_->erase(type);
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

}  // namespace ui
