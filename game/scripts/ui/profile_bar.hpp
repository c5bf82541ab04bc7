#pragma once
// `ui.profile_bar`: the side menu that the status panel's side-menu button uncovers on the left
// of the screen. Its head shows the player (avatar, nickname, level badge, rank name, progress
// to the next rank); below it stand six entries: equipment, crew, bank, leaderboards, news and
// settings. A new menu is built (`create`, the player object must exist) at each opening and
// finalized at each close, so the level badge, rank, locks and marks are those of the moment
// of opening; only the rank progress follows the player's stats while the menu is open.
//
// Locks: equipment is locked below the balance value "equipmentUnlockLevel" (default 2), crew
// below "crewUnlockLevel" (default 4), read when the menu is built; the other entries never
// lock. A locked equipment entry does nothing; a locked crew entry shows the crew-locked notice.
//
// Entries that open a full screen push the window first and close the menu with the slide
// after (`side_menu_frame`), so the status panel already shows the back button and the new
// title while the menu slides shut. Leaderboards and news leave the menu open.
//
// The window stack and the close go to the window frame (`velmora2::window_frame()`: `push_window`
// of its stack, `hide_profile_info()` of its status panel), the marks to the upgrades tracker,
// the bank to `ui.store_view`, the news to `show_fb_page` of `velmora2.shared`. The screens of
// other parts of the game that are not built yet plug in through hook records:
// - `side_menu_frame_record()` (per game start): a frame of its own in place of the window
//   frame's, and the list of every screen an entry opened;
// - `side_menu_screens_record()` (per process): the windows and modals the entries open and the
//   new-upgrades test. A slot left empty takes the default above, or, for a screen not built
//   yet, opens a `pending_window` titled with the screen's own title (a message box for a
//   modal), until the screen's own module fills the slot.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

// The window frame as the side menu uses it.
struct side_menu_frame {
    // In place of `push_window` of `velmora2.ui.stack`, when set.
    std::function<void(std::shared_ptr<core::window>)> push_window;
    // In place of `hide_profile_info()` of `velmora2.ui.status_panel`, when set.
    std::function<void()> close_menu;
    // Every screen an entry opened in this game start, oldest first, by kind name
    // ("ui.crew_view", "ui.top_hustlers"...).
    std::vector<std::string> opened;
};
side_menu_frame& side_menu_frame_record();

// The screens behind the entries, and the new-upgrades test.
struct side_menu_screens {
    using window_factory = std::function<std::shared_ptr<core::window>()>;
    window_factory equipment;         // `ui.equipment_view`, view builder, no arguments
    window_factory crew;              // `ui.crew_view`
    window_factory store;             // default: `ui.store_view` in its gold packs
    window_factory account_settings;  // `ui.account_settings_view`
    window_factory loan_shark;        // default: `ui.loan_shark`
    std::function<void()> leaderboard;  // `show` of `ui.top_hustlers`, no arguments
    std::function<void()> crew_locked;  // `ui.crew_locked`, shown modally, closed when it finishes
    std::function<void()> fan_page;     // default: `show_fb_page` of `velmora2.shared`
    // Default: `has_new_items` of `velmora2.upgrades_tracker` ({level, category}).
    std::function<bool(int level, std::string_view category)> has_new_items;
};
side_menu_screens& side_menu_screens_record();

// The stand-in window of a screen whose own module has not filled its slot: titled with that
// screen's title message, and naming the screen it stands for.
class pending_window : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.pending_window";

    engine::widget_ptr build_ui(std::string screen, std::string title_key);
    std::string title() const override;
    const std::string& screen() const { return screen_; }

private:
    std::string screen_;
    std::string title_key_;
};

class profile_bar : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.profile_bar";

    static constexpr double menu_width = 0.8;
    static constexpr std::string_view equipment_unlock_key = "equipmentUnlockLevel";
    static constexpr int equipment_unlock_default = 2;
    static constexpr std::string_view crew_unlock_key = "crewUnlockLevel";
    static constexpr int crew_unlock_default = 4;
    static constexpr std::string_view news_text = "Velmora News";

    // Builds the menu, follows the player's stats and runs `update_stats` once.
    static std::shared_ptr<profile_bar> create();

    engine::widget_ptr build_ui();

    // Refreshes the rank progress bar: rp into the rank over its span, "%d/%d"; at the last
    // rank full and without text.
    void update_stats();
    // Detaches the stats signal; the base release follows.
    void destroy() override;

    // --- openers ---
    void show_equipment();
    void show_crew();
    void show_store();
    void show_account_settings();
    void show_sound_check();
    void show_loan_shark();
    void show_leaderboard();
    void show_crew_locked();
    void show_fan_page();

    // One entry of the menu as built.
    struct entry {
        std::shared_ptr<engine::container_button> button;
        std::shared_ptr<engine::text_label> label;
        std::shared_ptr<engine::count_badge> mark;  // null when the entry has no mark now
        int required_level = 0;
        bool locked = false;
    };

    struct ui_record {
        engine::widget_ptr root_widget;
        std::shared_ptr<engine::vertical_layout> root_layout;
        std::shared_ptr<engine::scroll_area> scroll_widget;
        std::shared_ptr<engine::count_badge> level_badge;
        std::shared_ptr<engine::progress_bar> level_progress;
        std::shared_ptr<engine::text_label> nickname;
        std::shared_ptr<engine::text_label> rank_name;
        engine::widget_ptr avatar;
    } ui;

    // Every entry by name: "equipment", "crew", "bank", "leaderboards", "news", "settings"
    // (`menu_buttons` holds the equipment and crew entries; the others are kept the same way).
    struct menu_buttons_record {
        entry equipment, crew, bank, leaderboards, news, settings;
    } menu_buttons;

    engine::scoped_connection stats_signal_conn;

private:
    entry make_entry(std::string_view icon, std::string_view locked_icon, std::string text, int required_level,
                     int mark, std::function<void(profile_bar&)> on_tap);
    // Pushes the window, then closes the menu with the slide.
    void open_window(std::shared_ptr<core::window> w);
};

}  // namespace ui
