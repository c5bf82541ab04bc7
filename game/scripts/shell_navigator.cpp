/*
 * Turns the main screen's navigation calls into calls on the screens, the window stack, the status
 * panel and the tutorial. The window frame is read afresh on each call that needs it, and its
 * stack and panel are tested for null before use. Windows are either pushed on the stack here or
 * opened by the screen's own function.
 */
#include "game/scripts/shell_navigator.hpp"

#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/couriers.hpp"
#include "game/scripts/ui/crew_view.hpp"
#include "game/scripts/ui/equipment_view.hpp"
#include "game/scripts/ui/inbox.hpp"
#include "game/scripts/ui/levelup.hpp"
#include "game/scripts/ui/placeholder_screens.hpp"
#include "game/scripts/ui/runners_busy.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/store_view.hpp"
#include "game/scripts/ui/top_hustlers.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"

namespace velmora2 {

namespace {

// The INITIAL tutorial's stage that waits for the first card page.
constexpr std::string_view initial_tutorial = "INITIAL";
constexpr std::size_t first_page_stage = 4;

// The push comes first and the menu closes after it. Without a stack it returns early, so the side
// menu stays as it was. A missing panel only skips the closing.
void push_and_close_menu(const std::shared_ptr<::ui::core::window>& w) {
    auto stack = window_frame().stack;
    if (!stack) {
        engine::logs().error(std::string("navigator: no window stack to push ") + std::string(w->get_type()) + " on");
        return;
    }
    stack->push_window(w);
    if (auto panel = window_frame().status_panel) panel->hide_profile_info();
}

}  // namespace

void shell_navigator::show_store() {
    close_side_menu();
    // One way into the store: the status panel's, which lets a store on top switch instead.
    if (auto panel = window_frame().status_panel) panel->show_store();
    else engine::logs().error("navigator: no status panel to open the store from");
}

// Makes a new store window on each call, where `show_store` leaves that choice to the panel. The
// side menu is not touched, and without a stack `on_popped` is never called.
void shell_navigator::push_store(std::function<void()> on_popped) {
    auto stack = window_frame().stack;
    if (!stack) {
        engine::logs().error("navigator: no window stack to push the store on");
        return;
    }
    stack->push_window(::ui::store_view::create(std::move(on_popped)));
}

void shell_navigator::show_vault() { ::ui::status_panel::show_vault(); }

void shell_navigator::show_crew() { ::ui::crew_view::open(); }

void shell_navigator::show_equipment() {
    push_and_close_menu(::ui::core::view::builder<::ui::equipment_view>().build());
}

void shell_navigator::show_leaderboard() {
    // A navigator keeps nothing of its own, so a new one opens the chats as this one would.
    ::ui::top_hustlers::show(std::make_shared<shell_navigator>());
}

void shell_navigator::show_runners_list() { ::ui::couriers::show(); }

void shell_navigator::show_levelup(int level_id) { ::ui::show_levelup_screen(level_id); }

void shell_navigator::show_runners_busy() {
    ::ui::core::show_dialog(::ui::runners_busy::create(), [](std::optional<::ui::runners_busy::result_code> result) {
        // An empty result compares unequal to RESULT_MANAGE, so a dialog that ends without a
        // result opens nothing.
        if (result == ::ui::runners_busy::RESULT_MANAGE) ::ui::couriers::show();
    });
}

void shell_navigator::show_message(std::string text, std::function<void()> handler) {
    // The namespace is spelled out because the member of the same name hides the free function;
    // unqualified, this would call itself.
    velmora2::show_message(std::move(text), std::move(handler));
}

void shell_navigator::open_chat(const std::string& profile_id) { ::ui::inbox::show_chat(profile_id); }

// A missing panel is passed over without a log, unlike in `show_store`, since there is no menu to
// close.
void shell_navigator::close_side_menu() {
    if (auto panel = window_frame().status_panel) panel->hide_profile_info();
}

bool shell_navigator::tutorial_running() const { return tutorial().current_stage() != nullptr; }

void shell_navigator::tab_changed_in_tutorial(int index) {
    // Both conditions must hold: page 1 at stage 4, or page 0 at another stage, leaves the
    // tutorial where it is.
    if (index == 0 && tutorial().at_stage(initial_tutorial, first_page_stage)) tutorial().next_stage();
}

::ui::core::view_ptr shell_navigator::create_tap_view(engine::vec2 point, double angle) {
    return ::ui::create_tap_view(point, angle);
}

::ui::core::view_ptr shell_navigator::create_swipe_view(engine::vec2 from, engine::vec2 to, double angle) {
    return ::ui::create_swipe_view(from, to, angle);
}

bool shell_navigator::has_new_items(std::string_view category, int level) const {
    // The third field stays empty, so the query names just the level and the category.
    return upgrades_tracker::has_new_items({level, std::string(category), std::nullopt});
}

}  // namespace velmora2
