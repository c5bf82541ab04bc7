#pragma once
// `ui::navigator`: how a screen opens the screens of other parts of the game and asks the
// shell's state components, without including them. The shell implements it (the game start's
// `velmora2::shell_navigator`) and hands it to the screens it builds; a screen keeps it for its
// lifetime and passes it on to the screens it builds itself. The dialogs whose own `show` opens
// the next screen (the funds prompts) take the one of the window frame the shell built
// (`velmora2::window_frame().navigator`), since their openers are many screens that hold none.
// Tests give a recording one (tests/support/recording_navigator.hpp).
//
// Every opener acts at once (nothing is queued) and answers nothing: what the opened screen
// ends with goes back through the screen's own callbacks, not through the navigator. A window
// opener pushes its window on the window stack and then closes an open side menu with its
// slide; the store and a tutorial start close it too. Screens that belong to a subsystem not
// built yet open in their first, minimal form (placeholder_screens.hpp); their issue replaces
// them behind the same operation.
//
// The tutorial machine's overlays are built, not shown: the caller adds the view and takes it
// away again.

#include <functional>
#include <string>
#include <string_view>

#include "engine/widgets/widget.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class navigator {
public:
    virtual ~navigator() = default;

    // --- windows pushed on the window stack ---
    // The store in its gold packs (a store on top switches instead).
    virtual void show_store() = 0;
    // A new store in its gold packs pushed whatever is on top, for a screen that lacked gold:
    // `on_popped` runs once when it is popped (not when the player is gone by then).
    virtual void push_store(std::function<void()> on_popped) = 0;
    // The vault for the player's current "WALLET" level.
    virtual void show_vault() = 0;
    // The crew screen; below the crew unlock level the crew-locked notice instead.
    virtual void show_crew() = 0;
    virtual void show_equipment() = 0;

    // --- screens shown over everything ---
    virtual void show_leaderboard() = 0;
    virtual void show_runners_list() = 0;
    // "ui/SFX_LevelUp.wav" and the level-up screen for `level_id`.
    virtual void show_levelup(int level_id) = 0;
    // The runners-busy prompt; Manage opens the runners list.
    virtual void show_runners_busy() = 0;
    // The shell's message box (`show_message` of `velmora2.ui`); `handler` runs once it closed.
    virtual void show_message(std::string text, std::function<void()> handler) = 0;
    // The private chat with a real player.
    virtual void open_chat(const std::string& profile_id) = 0;

    // --- the side menu ---
    // Closes an open side menu with its slide; nothing when it is closed.
    virtual void close_side_menu() = 0;

    // --- the tutorial machine ---
    virtual bool tutorial_running() const = 0;
    // The card pager's new page index while a tutorial runs.
    virtual void tab_changed_in_tutorial(int index) = 0;
    // A finger tapping at `point` / swiping from `from` to `to`, turned by `angle` (radians).
    virtual core::view_ptr create_tap_view(engine::vec2 point, double angle) = 0;
    virtual core::view_ptr create_swipe_view(engine::vec2 from, engine::vec2 to, double angle) = 0;

    // --- the upgrades tracker ---
    // New upgrades of `category` ("skills", "items") for the player's `level`.
    virtual bool has_new_items(std::string_view category, int level) const = 0;
};

}  // namespace ui
