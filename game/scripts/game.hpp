#pragma once
// The game module (scripts/game): it turns a decision to play into a running game.
//
// Loading (`load_game_module`, once per process, from the login module's guarded start):
// installs the game request controller as the facade's `default`, installs the game's client
// callbacks with the native core (game/scripts/lifecycle/client_callbacks.hpp), loads the six
// interface sounds, connects the location-failure handler to the location provider and, last,
// unlocks the provider's updates once.
//
// The frame is kept in `velmora2::window_frame()` (game/scripts/ui/window_frame.hpp).
//
// `start_game()`: clears the set-up flag, builds the main window frame (`show_main_screen`:
// status panel, main screen, the stack over it, the side menu over the stack as the root
// view, the status panel over the stack's windows, the Back rules and the ambient timer), then
// logs in (`login`): at once with a valid location, else behind the busy overlay
// "KEY_LOCATION_RENEW" until the provider's first update.
//
// Every answer of that login closes its busy overlay; the first one with a player runs the
// set-up of the game start (chat as the player, inbox, device handlers, purchase listener
// once per process, main screen and status panel initialisation, delivery queues); every
// answer, with a player or without, then initialises the upgrades tracker and refreshes the
// status panel (which reads nothing of a missing player).
//
// Back (the side-menu window's): a running tutorial stage decides first; an open side menu
// closes; pushed windows pop (after their own `on_back`); the main screen may consume it;
// otherwise the run loop ends.
//
// The ambient timer (one per game start, dropped with it): the first frame plays an ambient
// sound, the music starts after more than 10 seconds (looping, gain 0.9, playing only while
// "background_music_enabled"), an ambient sound follows every 20 seconds while
// "ambient_sfx_enabled"; moving to the background pauses the music once started, the
// foreground resumes it.
//
// The chat password is the setting of game/scripts/application_settings.hpp (`chat_password`);
// it is never logged.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/location/location_provider.hpp"
#include "engine/store/purchase_service.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {
class main_view;
}  // namespace ui

namespace velmora2 {

// How long a request waits for the server's answer, in seconds (the native core's default
// when unset).
inline constexpr std::string_view request_timeout_key = "network.request_timeout";
inline constexpr std::string_view music_track = "music/Velmora_Music_WIP";

// The main screen of the current game start as its own type: the window frame's main window
// (`velmora2::window_frame()`, the stack's first window); null before the first build and
// after a full reset.
std::shared_ptr<ui::main_view> main_screen();

extern const util::module_definition game_module;
void load_game_module();

void start_game();
void show_main_screen();
void login();
// The callback of the login `login` sent: with a player (the first time in a game start) the
// set-up, then in every case the upgrades tracker and the status panel refresh.
void login_answered(const engine::location& location);
// True once the set-up of this game start has run.
bool game_set_up();

// `velmora2.ui.show_message`: "ui/SFX_Notice.wav", a message box with the text and OK; when it
// finishes it is closed and then `handler` runs.
void show_message(std::string text, std::function<void()> handler = {});

// Opens the change-name modal prefilled with `default_name`, with its built-in routine; when it
// finishes it is closed and then `handler` runs.
void show_enter_name_dialog(std::optional<std::string> default_name, std::function<void()> handler = {});

// The store purchase listener of the set-up (exposed for tests of its messages).
engine::purchase_listener purchase_listener();

// Stops the ambient timer of this game start: its frame handler and its music handlers for the
// background and the foreground go, and the music stops (the full reset calls it, so a new
// game start does not play music and ambient sounds twice).
void stop_ambient_timer();

// The location-failure message's suppression: set when the message opens, so a burst of
// failures shows one message; the next move to the background clears it.
bool location_error_suppressed();
void clear_location_error_suppression();

// Where the ambient timer draws its sound from (a whole number from low to high, both
// included). Null restores the default, seeded from the device's entropy.
void set_ambient_random_source(std::function<int(int low, int high)> source);

}  // namespace velmora2
