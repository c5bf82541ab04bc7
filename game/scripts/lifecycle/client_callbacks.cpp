/*
 * Turns calls from the native core into dialogs and puts the work that follows into their close
 * handlers. News, update notices, fame drops and activity reports wait in `game_events()` and
 * build their view when the event is shown, while failure messages open at once. Handlers outlive
 * the call that made them, so they reach events through weak pointers and carry copies of shared
 * locks. The open report and the forced notices live in session records, which the full reset
 * drops as its last step, after it has dismissed the dialogs.
 */
#include "game/scripts/lifecycle/client_callbacks.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/device/device_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/lifecycle/device_handlers.hpp"
#include "game/scripts/lifecycle/full_reset.hpp"
#include "game/scripts/login.hpp"
#include "game/scripts/ui/activity_log_view.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/fame_drop_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/modal/custom_error_view.hpp"
#include "game/scripts/ui/modal/error.hpp"
#include "game/scripts/ui/modal/game_update.hpp"
#include "game/scripts/ui/modal/news_modal.hpp"
#include "game/scripts/ui/modal/server_error.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/util/final_step.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/velmora2/shared.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/news_archive.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/network/account.hpp"
#include "native/network/network.hpp"

namespace velmora2 {

namespace {

constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";
constexpr std::string_view error_sound = "ui/UI_Error.wav";

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// One lock of the location updates, released once: by `release`, or else when the last copy
// goes, as when the full reset dismisses the message whose handler holds it without calling it.
class location_lock {
public:
    location_lock() : step_(lock()) {}
    void release() const { step_.run(); }

private:
    static util::final_step lock() {
        // Locking happens before the step exists, so each step stands for exactly one lock to
        // undo. Copies of the object share that step, which lets a copyable dialog handler carry
        // it.
        engine::locations().lock_updates();
        return util::final_step([] { engine::locations().unlock_updates(); });
    }
    util::final_step step_;
};

// The open activity report of this game start.
struct activity_report_state {
    std::weak_ptr<ui::activity_log_view> view;
    std::function<void()> close_steps;  // runs once; empty when no report is open
};
activity_report_state& activity_report() { return session_record<activity_report_state>(); }

// A blocking failure message with the error sound whose closing sends the failed request
// again (the full reset dismisses it without).
void show_retry_message(const ui::core::view_ptr& v) {
    // The local lock covers the time until the dialog is up; after the return, the copy in the
    // handler is what keeps the updates locked.
    location_lock lock;
    ui::core::show_dialog(v, [lock] {
        // Released before the request goes out again, so a repeat that fails and brings up another
        // message starts from an unlocked state and takes a lock of its own.
        lock.release();
        native::network::repeat_last_request();
    });
    engine::sounds().play(error_sound);
}

bool has_player() { return Player_IsCreated(); }

ui::status_panel* status_panel() { return window_frame().status_panel.get(); }

// The login screen is asked for before the game is torn down. `full_reset` returns at once when a
// reset is already running, so a call from inside one does not start a second.
void relogin_and_reset(bool force_logout) {
    openid_show_relogin(force_logout);
    full_reset();
}

// The forced update events of this game start that still wait (weak: a reset drops them).
struct forced_update_state {
    std::vector<std::weak_ptr<game_event>> events;
    // An event that is gone counts as not waiting, so expired entries can stay in the list without
    // blocking later optional notices.
    bool waiting() const {
        return std::any_of(events.begin(), events.end(), [](const auto& w) {
            auto e = w.lock();
            return e && e->waiting();
        });
    }
};
forced_update_state& forced_updates() { return session_record<forced_update_state>(); }

void queue_update_notice(const server_notification& n, bool forced) {
    // A forced notice skips this test and is queued even when another forced one waits.
    if (!forced && forced_updates().waiting()) {
        engine::logs().info("optional update notice dropped: a forced one waits");
        return;
    }
    // `n` is copied into the creator because the event may be shown long after the caller's list
    // is gone.
    auto event = game_update_event.create([n, forced](const game_event_ptr& self) {
        std::vector<ui::game_update::button_descriptor> buttons;
        if (!forced) buttons.push_back(ui::game_update::BTN_LATER);
        buttons.push_back(ui::game_update::BTN_UPDATE_NOW);
        auto view = ui::game_update::create(n.body, n.external_url, std::move(buttons),
                                            n.image_url.empty() ? std::nullopt : std::optional<std::string>(n.image_url));
        // Weak, so an open dialog does not keep alive an event that a reset of the queue has
        // dropped.
        std::weak_ptr<game_event> weak = self;
        engine::sounds().play(notice_sound);
        ui::core::show_dialog(view, [weak, forced](auto) {
            if (forced) return;  // after a forced notice no other game event shows
            if (auto e = weak.lock()) e->finalize();
        });
        return true;
    });
    // Recorded before queuing, so the event is already known as forced whatever the queue does
    // with it.
    if (forced) forced_updates().events.push_back(event);
    game_events().queue(event);
}

void queue_fame_drop(const server_notification& n) {
    auto event = fame_drop_event.create([fame = n.fame, time_passed = n.time_passed](const game_event_ptr& self) {
        ui::fame_drop_view::show(fame, time_passed, util::bind_weak(self, [](game_event& e, auto) { e.finalize(); }));
        engine::sounds().play(notice_sound);
        return true;
    });
    game_events().queue(event);
}

}  // namespace

// --- news and notifications ----------------------------------------------------------------

void game_client_callbacks::show_latest_news(const std::vector<news_item>& news) {
    if (news.empty()) return;
    // The counter rises by the whole list although only the first item gets a modal: with three
    // items it goes up by 3, and closing the modal takes 1 off, leaving 2 pending.
    if (auto* panel = status_panel()) panel->add_pending_notifications(static_cast<int>(news.size()));
    news_item item = news.front();
    // The conditions are functions, not values taken now, so they can answer for the player and
    // tutorial as they are when asked.
    news_conditions conditions;
    conditions.player_exists = [] { return has_player(); };
    conditions.active_trigger = [] {
        auto p = Player_GetInstance();
        return p.get() ? p->getActiveTrigger() : std::string();
    };
    conditions.stage_running = [] { return tutorial().current_stage() != nullptr; };
    auto event = news_event.create(
        [item](const game_event_ptr& self) {
            std::weak_ptr<game_event> weak = self;
            ui::news_modal::show(item.title, item.description,
                                 item.image_url.empty() ? std::nullopt : std::optional<std::string>(item.image_url),
                                 item.url.empty() ? std::nullopt : std::optional<std::string>(item.url), [weak, id = item.id](auto) {
                                     if (auto e = weak.lock()) e->finalize();
                                     if (auto* panel = status_panel()) panel->add_pending_notifications(-1);
                                     // The item shown, wherever newer news have put it since
                                     // (one the archive did not number stands first).
                                     auto& archive = archives::news();
                                     // An `id` of 0 means position 1. For other ids the archive is
                                     // searched, and an answer of 0 or less marks nothing.
                                     const int at = id == 0 ? 1 : archive.index_of(id);
                                     if (at > 0) archive.mark(at);
                                 });
            return true;
        },
        conditions);
    game_events().queue(event);
}

void game_client_callbacks::notifications_received(const std::vector<server_notification>& list) {
    // Handled in list order, which matters for updates: an optional notice after a forced one that
    // still waits is dropped, while one before it is queued. Unknown types are skipped.
    for (const auto& n : list) {
        if (n.type == "APP_UPDATE_AVAILABLE") queue_update_notice(n, false);
        else if (n.type == "FORCE_APP_UPDATE_AVAILABLE") queue_update_notice(n, true);
        if (n.type == "FAME_DROP") queue_fame_drop(n);
    }
}

// --- activity report ------------------------------------------------------------------------

void game_client_callbacks::show_activity_log(const std::vector<passive_deal>& deals, std::int64_t rp_earned,
                                              std::int64_t fame_earned) {
    if (!has_player()) return;
    auto& report = activity_report();
    // An earlier report still open is settled before the new one, so its deals are collected and
    // its points added. The steps are taken out of the record first because they change that
    // record themselves. When the view is already gone no handler will fire, so they are called
    // directly.
    if (report.close_steps) {
        auto steps = std::move(report.close_steps);
        report.close_steps = nullptr;
        if (auto v = report.view.lock()) v->finalize();  // its finished handler runs the steps
        else steps();
    }
    report.view.reset();
    // Tested after the earlier report is settled, so an empty list closes the old report without
    // opening another.
    if (deals.empty()) return;
    auto event = activity_report_event.create([deals, rp_earned, fame_earned](const game_event_ptr& self) {
        const double now = server_time();
        // Without a stored suspend time the default is `now`, which gives 0 seconds away; with
        // 4400 stored and a server time of 5000 the report shows 600.
        const double away = now - settings().get(last_app_suspend_key, now).number_or(now);
        auto view = ui::activity_log_view::create(deals, rp_earned, fame_earned, away);
        std::weak_ptr<game_event> weak = self;
        std::weak_ptr<ui::activity_log_view> weak_view = view;
        // Held by shared pointer because both the dialog handler and the record keep a copy of
        // `run_once`, and the two must see the same used-up state.
        auto steps = std::make_shared<std::function<void()>>([weak, weak_view, rp_earned] {
            if (auto v = weak_view.lock()) ui::core::view_controller().close_modal_view(*v);
            activity_report().view.reset();
            if (auto p = Player_GetInstance(); p.get()) {
                // Player updates stay locked until the collect request answers. The callback looks
                // the player up again, since a full reset may have destroyed it in the meantime.
                p->lockUpdates();
                native::network::collect_passive_deals([] {
                    if (auto q = Player_GetInstance(); q.get()) q->unlockUpdates();
                });
                // The level is read before the points go in, to notice a rise. A jump over several
                // levels, say from 4 to 6, shows one level-up, for 6.
                const int level = p->getLevel();
                p->addRespectPoints(rp_earned);
                if (p->getLevel() != level)
                    if (auto main = main_screen()) main->show_levelup(p->getLevel());
            }
            if (auto e = weak.lock()) e->finalize();
        });
        auto run_once = [steps] {
            // Emptied before the call, not after: closing the view inside the steps can fire the
            // dialog handler and come back here, and that second run must find nothing to do.
            auto s = std::move(*steps);
            *steps = nullptr;
            if (s) s();
        };
        activity_report().view = view;
        // Set only once the report is shown; a report still waiting in the queue is not settled by
        // a later call.
        activity_report().close_steps = run_once;
        ui::core::show_dialog(view, [run_once] {
            activity_report().close_steps = nullptr;
            run_once();
        });
        return true;
    });
    game_events().queue(event);
}

// --- failures -------------------------------------------------------------------------------

void game_client_callbacks::network_state_error() {
    show_retry_message(
        ui::information_view::create(text("KEY_NETWORK_STATE_ERROR"), {ui::information_view::BUTTON_TRY_AGAIN}));
}

void game_client_callbacks::facebook_token_expired() {
    ui::event_view::force_close();
    auto box = ui::information_view::create(text("KEY_FACEBOOK_TOKEN_EXPIRED"), {ui::information_view::BUTTON_RELOGIN});
    ui::core::show_dialog(box, [](auto) { relogin_and_reset(true); });
}

void game_client_callbacks::session_expired(bool try_silent) {
    // The silent way needs both the caller's consent and an idle network, because the renewal
    // resets the session. With `try_silent` true but a request running, the player still gets the
    // message.
    if (!try_silent || native::network::has_running_request()) {
        location_lock lock;
        show_message(text("KEY_FORCE_RELOGIN"), [lock] {
            // The lock is let go only after the reset, so location updates stay off while the game
            // is torn down.
            relogin_and_reset(false);
            lock.release();
        });
        return;
    }
    renew_session_silently();
}

void game_client_callbacks::critical_server_error(const std::string& message) {
    auto& vc = ui::core::view_controller().instance();
    vc.reset_touch_filter();
    vc.enable_touch_filter();
    // The tutorial stops before the message shows, so it cannot carry on behind it. The full reset
    // on closing resets it once more.
    tutorial().reset();
    ui::event_view::force_close();
    auto view = ui::server_error::create(false, message, false);
    location_lock lock;
    ui::core::show_dialog(view, [lock](auto) {
        relogin_and_reset(false);
        lock.release();
    });
    engine::sounds().play(error_sound);
}

void game_client_callbacks::http_connection_error(int code) {
    // The touch filter is off while the message is up. A final step held by the handler turns it
    // on again, also when the dialog is dismissed without its handler running.
    ui::core::view_controller().instance().disable_touch_filter();
    // Picks the wording of the form only: 502 counts as dead, 500 does not, and both repeat the
    // request on closing.
    const bool dead = std::find(std::begin(server_dead_codes), std::end(server_dead_codes), code) !=
                      std::end(server_dead_codes);
    auto view = ui::server_error::create(dead, "HTTP " + std::to_string(code), true);
    location_lock lock;
    util::final_step touch_filter([] { ui::core::view_controller().instance().enable_touch_filter(); });
    ui::core::show_dialog(view, [lock, touch_filter](auto) {
        touch_filter.run();
        native::network::repeat_last_request();
        lock.release();
    });
    engine::sounds().play(error_sound);
}

void game_client_callbacks::server_not_recognized() {
    ui::custom_button browser{ui::text_styles().get("normal"), text("KEY_BTN_BROWSER"), "ui/btn_share:filtered",
                              ui::message_box_button::BUTTON_USER0,
                              [](engine::button&) { engine::device().open_url(bundle().configuration.web_site); }};
    show_retry_message(ui::custom_error_view::create(text("KEY_NETWORK_SERVER_NOT_RECOGNIZED_ERROR"),
                                                     {std::move(browser), ui::message_box_button::BUTTON_TRY_AGAIN}));
}

void game_client_callbacks::user_not_allowed() {
    auto view = ui::error::create(text("KEY_LOGIN_ERROR_USER_NOT_ALLOWED"));
    // No close handler is given and Back is refused, so nothing follows from this message.
    view->set_closable(false);
    ui::core::show_dialog(view);
    engine::sounds().play(error_sound);
}

void install_game_callbacks() { native::network::install_callbacks(std::make_shared<game_client_callbacks>()); }

void renew_session_silently() {
    auto busy = ui::event_view::show();
    // Copied before the session is reset, so the login uses one consistent position. `valid` goes
    // along, which tells the login whether the coordinates can be used.
    const engine::location here = engine::locations().current();
    native::network::reset_session();
    native::network::login({here.latitude, here.longitude, here.valid}, ui::event_view::closer(busy));
}

}  // namespace velmora2
