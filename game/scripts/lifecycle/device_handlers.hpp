#pragma once
// The game's device background and foreground handlers (part of the game module, installed by
// the set-up of a logged-in game, removed by the full reset).
//
// Moving to the background, in this order: clears the location-error suppression flag (a
// location failure after the return is shown again); locks the location provider's updates;
// takes the server's now and the device clock's now; schedules the local notifications of
// `leave_notifications` (game/scripts/lifecycle/leave_plan.hpp) read from the player; writes
// "last_app_suspend" (the server's now) and flushes the settings just before the deal
// notification.
//
// Returning to the foreground, in this order: cancels every local notification of the app;
// when a tutorial stage runs, no re-login (the tutorial holds its own lock of the location
// updates); otherwise, when no request runs and more than 600 s passed since
// "last_app_suspend" (default 0) or the server's clock is behind it (a clock that went back),
// renews the server session silently: busy overlay, `reset_session`, native login with a copy
// of the provider's location, the overlay closed in its callback; nothing else of the game is
// rebuilt. Then, in every case, it releases the lock that the move to the background took, so
// the updates never stay locked for the rest of the game (a running tutorial keeps its own).
// A return without a background move before it (the handlers were installed while in the
// background) releases nothing.
//
// Installed at most once; `remove_device_handlers` (the full reset) disconnects both (their
// handles are scoped) and releases the background move's lock when it is still held, so a game
// torn down while away leaves the updates unlocked for the next game start.

#include <string_view>

#include "game/scripts/lifecycle/leave_plan.hpp"

namespace velmora2 {

inline constexpr std::string_view last_app_suspend_key = "last_app_suspend";
// A return after more than this many seconds renews the server session.
inline constexpr double relogin_after = 600;

void on_moved_to_background();
void on_moved_to_foreground();

void install_device_handlers();
void remove_device_handlers();
bool device_handlers_installed();

}  // namespace velmora2
