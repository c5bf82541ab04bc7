/*
 * Takes the player from a loaded module to a running game: it builds the window frame, waits for a
 * location, logs in and sets the game up once a player exists. State sits in two records,
 * module_state for the whole process and session_state for one game start. Callbacks that come
 * later, such as frame ticks, Back, location updates and login answers, look up those records and
 * the window frame when they run and hold no references to them. The load step belongs before
 * start_game, so that the request controller and the location failure handler are in place when
 * the login begins.
 */
#include "game/scripts/game.hpp"

#include <utility>

#include "engine/analytics/analytics.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/device/device_service.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/lifecycle/client_callbacks.hpp"
#include "game/scripts/lifecycle/device_handlers.hpp"
#include "game/scripts/network/game_online_controller.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/shell_navigator.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/tutorial/initial.hpp"
#include "game/scripts/tutorial/tutorials.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/crew_view.hpp"
#include "game/scripts/ui/enter_name_view.hpp"
#include "game/scripts/ui/equipment_shop_view.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/billing.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "game/scripts/velmora2/shared.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "game/scripts/util/final_step.hpp"
#include "game/scripts/util/random_source.hpp"
#include "native/core/player.hpp"
#include "native/db/in_app_purchases.hpp"
#include "native/network/network.hpp"

namespace velmora2 {

namespace {

constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";
constexpr std::string_view interface_sounds[] = {
    "ui/UI_Click_05.wav",         "ui/UI_Scroll_09.wav",    "ui/SFX_Menu_Close.wav",
    "ui/SFX_Menu_Woosh_Open.wav", "ui/SFX_Message_Get.wav", "ui/SFX_Message_Send.wav",
};
// ambient_tick picks an index from 0 to 1 for this array, so a change in its length needs a change
// of those bounds too.
constexpr std::string_view ambient_sounds[] = {"ambient/SFX_Atmos_01.wav", "ambient/SFX_Atmos_04.wav"};
constexpr std::string_view chat_extensions[] = {"xep_0082", "xep_0045", "archive"};
constexpr double music_delay = 10;
constexpr double ambient_period = 20;
constexpr double music_gain = 0.9;

// What the module keeps for the process.
struct module_state {
    // Kept for the process and not for the game start, so a second start in the same run does not
    // install the listener again.
    bool purchase_listener_installed = false;
    // Set when the location failure message opens; the next move to the background clears it.
    bool location_error_suppressed = false;
    // Owns the connection made in load_step; the failure handler stays connected as long as this
    // handle lives.
    engine::scoped_connection location_failure;
    util::random_picker random;
};
module_state& module() { return process_record<module_state>(); }

// The ambient sounds and music of one build of the main window frame.
struct ambient_timer {
    // Seconds added up from the frame deltas. It returns to 0 after each ambient period, so it
    // does not tell how long the game has been running.
    double elapsed = 0;
    // Needed because elapsed starts over: without it the music would be queued again 10 seconds
    // into every ambient period.
    bool music_started = false;
    bool ambient_played = false;
    engine::scoped_connection frame, background, foreground;
};

// What one game start keeps; dropped by the full reset with the rest of the game.
struct session_state {
    // Guards set_up against a second login answer in the same game start; start_game clears it.
    bool set_up = false;
    ambient_timer ambient;
    // The wait for a first location.
    engine::scoped_connection location_wait;
    // Identifies the overlay that login opens, so that the location update handler can close that
    // one.
    ui::event_view::ticket location_busy;
};
session_state& session() { return session_record<session_state>(); }

// Every draw goes through the module's picker, which is how set_ambient_random_source takes effect
// on the ambient sounds.
int draw(int low, int high) { return module().random.pick(low, high); }

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// Shows a modal view that is closed when it finishes, and then runs `handler`.
void show_closing_then(const ui::core::view_ptr& v, std::function<void()> handler) {
    ui::core::show_dialog(v, std::move(handler));
}

// --- location failures -----------------------------------------------------------------------

void on_location_failure(engine::location_error error) {
    // The suppression test comes before everything else, so a suppressed failure neither locks the
    // updates nor opens a second box.
    auto& m = module();
    if (m.location_error_suppressed) return;
    auto& provider = engine::locations();
    // On iOS these two errors show no message: the provider's current location becomes its mock
    // location. The return comes before lock_updates, so there is no lock to release on this path.
    if (engine::device().os_name() == "iOS" &&
        (error == engine::location_error::denied || error == engine::location_error::not_supported)) {
        provider.set_mock_location(provider.current());
        return;
    }
    // Updates stay locked while the message is up; the resume step below holds the matching
    // unlock.
    provider.lock_updates();
    engine::sounds().play(notice_sound);
    // This key stays in use for location_error::other, whose case changes nothing.
    std::string_view key = "KEY_LOCATION_ERROR_UNKNOWN";
    switch (error) {
    case engine::location_error::not_supported: key = "KEY_LOCATION_ERROR_NOT_SUPPORTED"; break;
    case engine::location_error::denied: key = "KEY_LOCATION_ERROR_DENIED"; break;
    case engine::location_error::timeout: key = "KEY_LOCATION_ERROR_TIMEOUT"; break;
    case engine::location_error::other: break;
    }
    ui::custom_button first{ui::text_styles().get("button_regular"), "", "ui/btn_ditch:filtered",
                            ui::message_box_button::BUTTON_USER0, nullptr};
    // Only a denied permission can be changed in the device settings, so that error offers them;
    // the other errors offer a support request through the same button slot.
    if (error == engine::location_error::denied) {
        first.text = text("KEY_SERVER_ERROR_SETTINGS");
        first.handler = [](engine::button&) { engine::device().open_location_settings(); };
    } else {
        first.text = text("KEY_BTN_CONTACT_US");
        first.handler = [](engine::button&) {
            send_feedback(text("KEY_FB_SHARING_APP_NAME") + " support request: location issue");
        };
    }
    // Got it finalizes the box, which is made after its buttons: the handler finds it through
    // a slot filled once the box exists.
    auto slot = std::make_shared<std::weak_ptr<ui::information_view>>();
    ui::custom_button got_it{ui::text_styles().get("button_regular"), text("KEY_BTN_GOT_IT"),
                             "ui/btn_lower_normal:filtered", ui::message_box_button::BUTTON_USER1,
                             [slot](engine::button&) {
                                 // The slot holds a weak pointer because a shared one would let
                                 // the box keep itself alive through its own button. A box that is
                                 // already gone or no longer valid is left alone.
                                 if (auto b = slot->lock(); b && b->valid()) b->finalize();
                             }};
    auto box = ui::information_view::create(text(key), {first, got_it});
    *slot = box;
    // However the box ends, the full reset's dismissal included, the updates go on.
    util::final_step resume([] {
        // The provider is fetched again because this step runs after on_location_failure has
        // returned. A provider still without a valid location gets a default-constructed mock
        // before the updates are unlocked.
        auto& p = engine::locations();
        if (!p.valid()) p.set_mock_location(engine::location{});
        p.unlock_updates();
    });
    // Set before the dialog is shown, so a failure raised while it opens already finds the flag.
    m.location_error_suppressed = true;
    ui::core::show_dialog(box, [resume](auto) { resume.run(); });
}

// --- the purchase listener -----------------------------------------------------------------

void on_purchase_state(const std::string& item, engine::purchase_state state, const std::optional<std::string>& order) {
    switch (state) {
    case engine::purchase_state::purchased: {
        show_message(engine::messages().lookup("BILLING_ITEM_PURCHASED", item));
        // The catalogue price is divided by 100, so 499 is logged as 4.99. An item missing from
        // the catalogue leaves price empty: the Facebook event is skipped and the analytics record
        // goes out without a "price" field.
        const auto* pack = databases::in_app_purchases().find(item);
        std::optional<double> price;
        if (pack) price = double(pack->price) / 100;
        else engine::logs().error("store: no gold pack for the store item " + engine::log_safe(item) + ", purchase logged without its price");
        engine::logs().debug("Logging purchase to analytics providers " + engine::log_safe(item) + " " +
                             engine::log_safe(order.value_or("")));
        // Facebook's purchase event is a revenue figure: without a price it is left out rather
        // than logged as nothing earned.
        if (price)
            engine::facebook().log_purchase({*price, "USD", engine::store().provider_name(), "GOLD", item});
        util::value record = util::value::make_table();
        record["id"] = item;
        if (price) record["price"] = *price;
        record["transaction_id"] = order ? *order : std::string("unkonwn");
        record["currency"] = "USD";
        engine::analytics().log_purchase(record);
        break;
    }
    // A declined purchase shows no message and logs nothing.
    case engine::purchase_state::declined: break;
    case engine::purchase_state::failed:
        show_message(engine::messages().lookup("BILLING_ITEM_PURCHASE_FAILED", item, engine::store().last_error()));
        break;
    }
}

// --- Back ----------------------------------------------------------------------------------

void stack_back() {
    auto stack = window_frame().stack;
    if (!stack) return;
    if (stack->size() > 0) {
        // The top window's own handler runs while it is still on the stack. The pop follows in any
        // case, so the handler cannot keep the window open.
        auto top = stack->top();
        if (top && top->has_on_back()) top->on_back();
        stack->pop_window();
        return;
    }
    // Nothing is left to pop, so Back ends the run loop.
    engine::frames().request_stop();
}

// Tries each owner of the Back press in turn and stops at the first that takes it: tutorial, side
// menu, pushed windows, main screen. The order matters, since a later step may end the run loop.
void root_back() {
    if (tutorial().current_stage()) {
        // False from the tutorial means that the press ends here; true lets the remaining rules
        // run.
        if (!tutorial().on_back()) return;
    }
    auto& f = window_frame();
    // An open side menu uses up the press even when there is no status panel to act on.
    if (f.window && f.window->is_open()) {
        if (f.status_panel) f.status_panel->hide_profile_info();
        return;
    }
    if (f.stack && f.stack->size() > 0) {
        stack_back();
        return;
    }
    if (auto m = main_screen(); m && m->try_handle_back()) return;
    // With the stack still empty this asks the run loop to stop; with no stack it does nothing.
    stack_back();
}

// --- ambient sounds and music --------------------------------------------------------------

void ambient_tick(double dt) {
    auto& a = session().ambient;
    a.elapsed += dt;
    auto& s = settings();
    // The comparison is strict: with frames of 0.5 seconds the music starts on frame 21, at 10.5,
    // and not at 10. The track is queued and marked as started even when the setting is off; only
    // play() depends on the setting.
    if (a.elapsed > music_delay && !a.music_started) {
        auto& music = engine::music();
        music.set_loop(true);
        music.set_gain(music_gain);
        music.queue(music_track);
        if (s.get("background_music_enabled", true).bool_or(true)) music.play();
        a.music_started = true;
    }
    // The first frame passes through !ambient_played. It does not reset elapsed, so the second
    // sound is timed from the start: with frames of 0.5 seconds it plays at 20.5.
    if (a.elapsed > ambient_period || !a.ambient_played) {
        if (s.get("ambient_sfx_enabled", true).bool_or(true))
            engine::sounds().play(ambient_sounds[draw(0, 1)]);
        // Set even when the sound is switched off; otherwise the setting would be read on every
        // frame and the sound would play as soon as it was switched on.
        a.ambient_played = true;
    }
    // Must stay after the check above, which needs the full value. The excess is dropped: 20.5
    // becomes 0 and not 0.5.
    if (a.elapsed > ambient_period) a.elapsed = 0;
}

void start_ambient_timer() {
    auto& a = session().ambient;
    // Assigning a fresh timer disconnects the handlers of an earlier one, so two never tick side
    // by side.
    a = ambient_timer{};
    a.frame = engine::frames().connect_scoped(ambient_tick);
    auto& views = ui::core::view_controller().instance();
    a.background = views.moved_to_background.connect_scoped([] {
        // Before the first start there is nothing to pause, and the foreground handler makes the
        // same test.
        if (session().ambient.music_started) engine::music().pause();
    });
    a.foreground = views.moved_to_foreground.connect_scoped([] {
        if (session().ambient.music_started) engine::music().resume();
    });
}

// --- the login -----------------------------------------------------------------------------

void set_up(const engine::location& location) {
    auto& s = session();
    if (s.set_up) return;
    // Set before the work and not after it, so an answer that arrives during the set-up cannot
    // start it again.
    s.set_up = true;
    auto& m = module();
    auto& chat = social::jabber();
    // The chat layer is a process record and loads a name once: later game starts add nothing.
    for (auto name : chat_extensions) chat.load_ext(name);
    const auto p = Player_GetInstance();
    chat.connect(p->getNickname(), p->id(), chat_password());
    inbox::init();
    install_device_handlers();
    // The set-up runs once for each game start, but this block once for the process, hence the
    // flag in module_state.
    if (!m.purchase_listener_installed) {
        engine::store().set_up(purchase_listener());
        billing::install();
        m.purchase_listener_installed = true;
    }
    // Receipts that a run before left unanswered go to the server again.
    billing::send_pending();
    auto& f = window_frame();
    auto main = main_screen();
    // The screen is initialised with the login's location before it is told that it is in the
    // foreground.
    if (main) main->init(location);
    if (f.status_panel) f.status_panel->init();
    if (main) main->moved_to_foreground();
    ui::equipment_shop_view::update_item_delivery_queue();
    ui::crew_view::update_upgrades_delivery_queue();
}

void process_login(const engine::location& location) {
    auto busy = ui::event_view::show();
    geo_location geo{location.latitude, location.longitude, location.valid};
    // The overlay ticket and the location are captured by copy, because the answer may come after
    // this function has returned and the caller's location is gone.
    native::network::login(geo, [busy, location] {
        ui::event_view::close(busy);
        login_answered(location);
    });
}

void load_step() {
    ui::load_information_view();
    util::require(initial_tutorial::initial_module);
    ::network::online_controller().install_game_controller(::network::game_online_controller::create());
    install_game_callbacks();
    ui::load_tutorials();
    // The default is given twice for two cases: get covers a setting that is absent, number_or a
    // stored value that is not a number.
    native::network::set_request_timeout(
        settings().get(request_timeout_key, native::network::default_request_timeout).number_or(native::network::default_request_timeout));
    for (auto sound : interface_sounds) engine::sounds().load(sound);
    auto& provider = engine::locations();
    // Connected before the updates are unlocked, so a failure that follows the unlock finds its
    // handler.
    module().location_failure = provider.failure_signal.connect_scoped(on_location_failure);
    provider.unlock_updates();
}

}  // namespace

const util::module_definition game_module{"game", &load_step};

// The cast gives null both for an empty frame and for a main view of another type, so callers test
// the result.
std::shared_ptr<ui::main_view> main_screen() { return std::dynamic_pointer_cast<ui::main_view>(window_frame().main_view); }

void load_game_module() { util::require(game_module); }

void start_game() {
    // Cleared before the login is sent, since its answer runs the set-up only while the flag is
    // false.
    session().set_up = false;
    show_main_screen();
    login();
}

void show_main_screen() {
    auto& f = window_frame();
    f.status_panel = ui::core::view::builder<ui::status_panel>().build();
    // The frame is built from the inside out: the main view takes the navigator, the stack takes
    // the main view and the side menu takes the stack.
    f.navigator = std::make_shared<shell_navigator>();
    auto main = ui::core::view::builder<ui::main_view>().build(f.navigator);
    f.main_view = main;
    f.stack = ui::core::stacked_window::builder(main).build();
    f.window = ui::core::side_menu::builder(f.stack).build();
    // Called by hand because the stack's delegate is attached only further down, so the panel
    // would otherwise not hear of the initial stack.
    f.status_panel->on_window_stack_changed(*f.stack);

    ui::core::view_delegate window_delegate;
    // Back on the side menu window runs through all the rules of root_back, while Back on the
    // stack itself only pops a window or ends the run loop.
    window_delegate.on_back = [](ui::core::view&) { root_back(); };
    ui::core::delegate_builder(std::move(window_delegate)).build(f.window);
    ui::core::view_delegate stack_delegate;
    stack_delegate.on_back = [](ui::core::view&) { stack_back(); };
    // Looks the panel up at each change, so it reaches the one in the current frame and tolerates
    // a frame without one.
    auto follow = [](ui::core::stacked_window& stack) {
        if (auto panel = window_frame().status_panel) panel->on_window_stack_changed(stack);
    };
    stack_delegate.on_window_pushed = follow;
    stack_delegate.on_window_poped = follow;
    ui::core::delegate_builder(std::move(stack_delegate)).build(f.stack);

    ui::core::view_controller().set_root_view(*f.window);
    f.stack->add_subview(*f.status_panel);
    start_ambient_timer();
}

void login() {
    auto& provider = engine::locations();
    if (provider.valid()) {
        process_login(provider.current());
        return;
    }
    auto& s = session();
    s.location_busy = ui::event_view::show(text("KEY_LOCATION_RENEW"));
    // Works as a one-shot wait: the handler disconnects itself, so later updates do not send
    // another login. The location is copied first, so nothing depends on the signal's argument
    // after the disconnect. The waiting overlay closes before process_login opens its own.
    s.location_wait = provider.update_signal.connect_scoped([](const engine::location& l) {
        engine::location copy = l;
        auto& st = session();
        ui::event_view::close(st.location_busy);
        st.location_wait.disconnect();
        process_login(copy);
    });
}

void login_answered(const engine::location& location) {
    // An answer without a player leaves the set-up flag false, so a later answer with a player can
    // still run the set-up.
    if (Player_IsCreated()) set_up(location);
    // Both read nothing of a missing player: the tracker its databases and file, the panel
    // its figures only when a player exists.
    upgrades_tracker::init();
    if (auto panel = window_frame().status_panel) panel->on_player_stats_changed();
}

bool game_set_up() { return session().set_up; }

void stop_ambient_timer() {
    auto& a = session().ambient;
    // Read before the reset on the next line, which would turn it back to false and leave the
    // music playing.
    const bool music = a.music_started;
    a = ambient_timer{};  // the scoped handles disconnect
    if (music) engine::music().stop();
}

bool location_error_suppressed() { return module().location_error_suppressed; }
void clear_location_error_suppression() { module().location_error_suppressed = false; }

void show_message(std::string message, std::function<void()> handler) {
    ui::show_message_box(std::move(message), std::move(handler));
}

void show_enter_name_dialog(std::optional<std::string> default_name, std::function<void()> handler) {
    show_closing_then(ui::enter_name_view::create(std::move(default_name)), std::move(handler));
}

engine::purchase_listener purchase_listener() {
    engine::purchase_listener l;
    l.purchase_state_updated = on_purchase_state;
    // Updates of the purchase data call for no action here; only state changes are handled.
    l.purchases_data_updated = [](const std::vector<engine::purchase_record>&) {};
    return l;
}

void set_ambient_random_source(std::function<int(int, int)> source) { module().random.set(std::move(source)); }

}  // namespace velmora2
