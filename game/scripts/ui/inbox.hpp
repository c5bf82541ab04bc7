#pragma once
// `ui.inbox`: the inbox modal. A header (inbox icon, "Inbox", a close button), a navigation bar
// with the tab buttons News, Global and Messages, and below them a stack of submenus whose
// bottom entry holds the tab pager with the three tabs (news, global chat, messages). Its tabs
// and the pages pushed over them follow the contract of game/scripts/ui/widgets/inbox_tab.hpp.
//
// Entry points, each opening a new inbox as a modal view over a blurred background (no result):
//   show_news()          the News tab, bar shown (the status panel's inbox button)
//   show_global()        the Global tab, bar shown
//   show_recent()        the Messages tab, bar shown
//   show_chat(profile)   the Messages tab, bar hidden, and, when the profile database knows the
//                        profile and its id is a chat player id, its private chat pushed over
//                        the tabs without a back button (the map's contact pins, leaderboards)
// Each opening is written to the engine's record ("opened ui.inbox news", "opened ui.inbox chat
// 4101" or "opened ui.inbox messages").
//
// Opening: the header and the bar slide in from above the screen over `slide_time` (a cubic
// Bezier that overshoots and settles) over a busy spinner; once the slide has ended the spinner
// goes, the three tabs are created in pager order (page index = tab constant) and the entry's
// tab is selected (`show_chat` then pushes the chat). A tab button tapped before the tabs exist
// does nothing.
//
// - `set_active_category(tab)`: selecting the selected tab does nothing; otherwise the buttons'
//   looks switch (the inactive look is only a look: every button takes taps), the tab hears
//   `activated()` and the pager turns to it.
// - `push_submenu(menu, hide_nav_bar)`: the top entry's widget leaves the view (kept), the new
//   one goes on top, under the header when the bar hides, else under the bar.
// - `pop_submenu()`: with more than the main entry, the top one hears `on_close()` and goes, the
//   one below comes back and the selected tab hears `refresh()`; in every case the bar shows.
// - Closing (the close button, Back whatever is on top, the full reset): the modal closes, then
//   every stack entry hears `on_close()` once, top first, then every tab.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/animations/factory.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/widgets/category_bar.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"

namespace ui {

class inbox : public core::view, public widgets::inbox_parent {
public:
    static constexpr core::view_type kind_name = "ui.inbox";

    static constexpr int TAB_NEWS = 0;
    static constexpr int TAB_GLOBAL = 1;
    static constexpr int TAB_RECENT = 2;
    static constexpr int tab_count = 3;
    static constexpr double slide_time = 0.3;
    static constexpr std::string_view slide_animation = "top_animation";
    static constexpr std::string_view header_texture = "ui/top_hustler/tophustler_top_bg:filtered";
    static constexpr std::string_view icon_texture = "ui/messaging/ico_inbox_large:filtered";
    static constexpr std::string_view close_texture = "ui/btn_close:filtered";
    static constexpr std::string_view close_sound = "ui/UI_Back.wav";
    static constexpr std::string_view bar_texture = "ui/top_hustler/tophustler_nav_top_bg:filtered";
    static constexpr std::string_view active_button_texture = widgets::category_active_texture;
    static constexpr std::string_view inactive_button_texture = widgets::category_inactive_texture;

    // What runs once the tabs exist (the entry point's selection), given the view.
    using after_build_routine = std::function<void(inbox&)>;
    // The makers of the three tabs, by tab constant.
    using tab_maker = std::function<std::shared_ptr<widgets::inbox_tab>(const std::shared_ptr<widgets::inbox_parent>&)>;
    using tab_makers = std::array<tab_maker, tab_count>;
    // The game's tabs: the news tab, the global chat tab and the messages tab.
    static tab_makers default_tabs();

    static std::shared_ptr<inbox> show_news();
    static std::shared_ptr<inbox> show_global();
    static std::shared_ptr<inbox> show_recent();
    static std::shared_ptr<inbox> show_chat(const std::string& profile_id);
    // Opens an inbox built with these arguments as the entry points do.
    static std::shared_ptr<inbox> show(after_build_routine after_build, bool hide_nav_bar, tab_makers tabs = default_tabs());

    // Without an after-build routine the News tab is selected once the tabs exist.
    engine::widget_ptr build_ui(after_build_routine after_build, bool hide_nav_bar, tab_makers tabs = default_tabs());

    // --- inbox_parent ---
    void push_submenu(std::shared_ptr<widgets::inbox_submenu> menu, bool hide_nav_bar) override;
    void pop_submenu() override;
    double header_height() const override;
    engine::vec2 header_size() const override { return ui.header_size; }

    void set_active_category(int category);
    void setCurrentTab(int index) { set_active_category(index); }
    void refresh_active_category();
    void set_loading();
    void clear_layout();

    void update(double dt) override;
    void back() override;
    void on_destroy() override;

    // The selected tab; none until the first selection.
    std::optional<int> active_category;
    // True once the tabs exist.
    bool tabs_built() const { return static_cast<bool>(ui.tab); }
    const std::vector<std::shared_ptr<widgets::inbox_submenu>>& menu_stack() const { return ui.menu_stack; }

    struct ui_record {
        std::shared_ptr<engine::widget> root;
        std::shared_ptr<engine::frame> header;
        std::shared_ptr<engine::image_button> close;
        engine::vec2 header_size;
        std::shared_ptr<engine::frame> navigation_bar;
        std::array<std::shared_ptr<engine::text_button>, tab_count> buttons;
        std::vector<std::shared_ptr<widgets::inbox_submenu>> menu_stack;
        std::shared_ptr<engine::vertical_layout> layout;
        std::shared_ptr<engine::widget> tab;  // the pager: one page shown at a time
        std::array<std::shared_ptr<widgets::inbox_tab>, tab_count> tabs;
    } ui;
    animations::factory animations;

private:
    void build_tabs();
    void place_bars(double y);
    void turn_pager(int index);
    void set_nav_bar_shown(bool shown);

    after_build_routine after_build_;
    tab_makers makers_;
    bool closing_ = false;
};

}  // namespace ui
