#pragma once
// `velmora2.full_reset()`: ends a game start. Every caller shows the login screen first
// (`openid_show_relogin`), so the login screen is the root view while the game is torn down.
// The steps, in order, each logged (debug) as "full reset: <name>" when it starts:
//
//  1. "tutorial":      resets the tutorial machine (`velmora2::tutorial().reset()`): the running
//                      stage's clean-up, the touch filter removed, the game's own request
//                      controller put back and the tutorial start's set-up taken back (silent
//                      retry off, the pin's rings on, the location lock released, the TUTORIAL
//                      event finalized), so that no abandoned stage survives into the next
//                      login. First, while the screens are there and before the modals close;
//  2. "busy":          forces the busy overlay closed;
//  3. "modals":        while the view controller records a modal view: closes one and finalizes
//                      it (its `finished` handler runs, knowing from `full_reset_running()` that
//                      no choice was made, so it skips what a choice would do). The list is read
//                      again after each close, since a closing modal may open another; a view is
//                      held while its own finalize runs. A loop that never empties stops after
//                      `max_modal_closes` closes, logged;
//  4. "chat":          closes the chat connection (after the modals, so that a chat screen they
//                      close still sends what it sends on closing: the global tab's leave);
//  5. "inbox":         finalizes the inbox (which writes its file);
//  6. "main_view":     destroys the main screen, when there is one;
//  7. "queues":        resets the timed event queues, then the game event queue;
//  8. "shops":         clears every handler of the market's updated signal (`Shops()`) and of
//                      the map's shops' changed signal (`ShopsNetwork()`): both belong to the
//                      native core and outlive the game;
//  9. "player":        destroys the native player object, when one exists;
// 10. "device":        removes the device background and foreground handlers;
// 11. "frame":         stops the ambient timer and its music handlers and drops the main window
//                      frame (status panel, stack, side menu, main screen);
// 12. "network":       native request state: `reset_session`, `reset_queue`, silent retry off;
// 13. "records":       drops the game start's session records (`reset_session_records`), which
//                      clears the set-up flag and everything else built for this game start.
//
// A full reset asked for while one runs (by a closing modal's handler) does nothing more.

#include <string_view>

namespace velmora2 {

inline constexpr int max_modal_closes = 1000;

void full_reset();
// True while a full reset runs.
bool full_reset_running();
// The prefix of a step's log line.
inline constexpr std::string_view full_reset_step_prefix = "full reset: ";

}  // namespace velmora2
