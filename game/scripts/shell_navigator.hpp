#pragma once
// `velmora2::shell_navigator`: the game start's navigator (game/scripts/ui/navigator.hpp), the
// one the shell hands to the main screen. It reaches the screens through the window frame of
// the game start (`velmora2::window_frame()`), so it keeps nothing of its own and one built
// before the frame works once the frame is there:
//
//   show_store           closes an open side menu, then the status panel's `show_store`
//   push_store           a new `ui.store_view` with the callback pushed on the stack
//   show_vault           the status panel's `show_vault`
//   show_crew            `ui::crew_view::open` (the crew-locked notice below its level)
//   show_equipment       a new `ui.equipment_view` pushed on the stack, then the side menu closes
//   show_leaderboard     the leaderboards (`ui::top_hustlers::show`), closed when done
//   show_runners_list    `ui::couriers::show`
//   show_levelup         `ui::show_levelup_screen`
//   show_runners_busy    the runners-busy prompt; RESULT_MANAGE opens the runners list
//   show_message         `velmora2::show_message`
//   open_chat            `ui::inbox::show_chat`
//   close_side_menu      `hide_profile_info()` of the status panel
//   tutorial_running     a stage of `velmora2::tutorial()` runs
//   tab_changed_in_tutorial  page 0 at stage 4 of the INITIAL tutorial moves it on
//   create_tap_view, create_swipe_view  the tutorial overlays (ui/tutorial_overlays.hpp)
//   has_new_items        `has_new_items` of the upgrades tracker for the level and category
//
// Without a status panel or a window stack the openers that need one log an error and do
// nothing.

#include "game/scripts/ui/navigator.hpp"

namespace velmora2 {

class shell_navigator final : public ::ui::navigator {
public:
    void show_store() override;
    void push_store(std::function<void()> on_popped) override;
    void show_vault() override;
    void show_crew() override;
    void show_equipment() override;
    void show_leaderboard() override;
    void show_runners_list() override;
    void show_levelup(int level_id) override;
    void show_runners_busy() override;
    void show_message(std::string text, std::function<void()> handler) override;
    void open_chat(const std::string& profile_id) override;
    void close_side_menu() override;
    bool tutorial_running() const override;
    void tab_changed_in_tutorial(int index) override;
    ::ui::core::view_ptr create_tap_view(engine::vec2 point, double angle) override;
    ::ui::core::view_ptr create_swipe_view(engine::vec2 from, engine::vec2 to, double angle) override;
    bool has_new_items(std::string_view category, int level) const override;
};

}  // namespace velmora2
