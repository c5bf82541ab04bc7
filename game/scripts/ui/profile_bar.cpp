/*
 * Builds the side menu, a head with the player's avatar, name, level and progress above a column
 * of entries, and opens the screens behind those entries. `create` builds the widgets, subscribes
 * `update_stats` to the player's stats signal and runs it once; locks, marks, level badge and rank
 * name are read only while building. A tap runs the entry's callback, which leads to a `show_`
 * method. That method records the opening, then uses a hook from the screens record if one is set,
 * or a built-in screen. Windows go through `open_window`, which pushes them before closing the
 * menu.
 */
#include "game/scripts/ui/profile_bar.hpp"

#include "game/scripts/ui/equipment_view.hpp"

#include "game/scripts/ui/crew_locked.hpp"
#include "game/scripts/ui/crew_view.hpp"

#include <cstdio>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/loan_shark.hpp"
#include "game/scripts/ui/sound_check_view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/store_view.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/shared.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/core/enums.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

constexpr std::string_view background_texture = "ui/solid_background:filtered";
constexpr engine::color background_tint{0.16, 0.16, 0.16, 1};
constexpr std::string_view head_texture = "ui/status_strip";
constexpr std::string_view level_badge_texture = "ui/ico_level:filtered";
constexpr std::string_view progress_texture = "ui/bar_experience_large:filtered";
constexpr std::string_view progress_icon = "ui/ico_rp_sidemenu:filtered";
constexpr std::string_view mark_texture = "ui/ico_notification:filtered";
constexpr std::string_view arrow_texture = "ui/arrow_off_ico:filtered";
constexpr std::string_view entry_texture = "ui/side_menu/btn_sm_center:filtered";
constexpr std::string_view entry_locked_texture = "ui/side_menu/btn_sm_locked:filtered";

engine::text_style_ptr style(std::string_view name) { return text_styles().get(name).build(); }
std::string text(std::string_view key) { return engine::messages().lookup(key); }

// Expands sideways only. In an entry's row it takes the slack after the label, which puts the
// arrow at the right end.
std::shared_ptr<engine::widget> filler() {
    auto w = std::make_shared<engine::widget>();
    w->set_size_policy(engine::size_policy::expanding, engine::size_policy::minimum);
    return w;
}

// The game's own native widget of a kind when the native widgets have registered it, else a
// picture in its place; properties the kind does not know are left out.
engine::widget_ptr native_widget(std::string_view kind, std::string_view fallback_texture,
                                 const std::vector<std::pair<std::string, engine::property_value>>& values) {
    if (const auto* k = engine::widget_kinds().widget(kind)) {
        auto w = k->make();
        for (const auto& [name, value] : values)
            if (const auto* p = k->find(name)) p->set(*w, value);
        return w;
    }
    // The plain picture ignores `values`, so its texture alone has to show the state. That is why
    // `make_entry` passes the icon already chosen for locked or open.
    auto p = std::make_shared<engine::picture>();
    p->set_texture(std::string(fallback_texture));
    return p;
}

// Read anew for each menu that is built; an open menu keeps the locks it was built with.
int unlock_level(std::string_view key, int fallback) {
    return static_cast<int>(velmora2::BalanceValuesDatabase().get(key, fallback));
}

std::shared_ptr<core::window> pending(std::string screen, std::string title_key) {
    return core::view::builder<pending_window>().build(std::move(screen), std::move(title_key));
}

// A modal whose own module has not filled its slot: a message box with its title.
void pending_modal(std::string_view title_key) {
    auto box = information_view::create(text(title_key));
    core::show_dialog(box);
}

// Called before the hook or the built-in screen is chosen, so the list names the opening whichever
// of them serves it.
void record_opening(std::string_view kind) { side_menu_frame_record().opened.emplace_back(kind); }

}  // namespace

side_menu_frame& side_menu_frame_record() { return velmora2::session_record<side_menu_frame>(); }
side_menu_screens& side_menu_screens_record() { return velmora2::process_record<side_menu_screens>(); }

// --- pending window ---

engine::widget_ptr pending_window::build_ui(std::string screen, std::string title_key) {
    screen_ = std::move(screen);
    title_key_ = std::move(title_key);
    auto root = std::make_shared<engine::picture>();
    // Uses the member, because the parameter of nearly the same name has already been moved from.
    root->set_id(screen_);
    root->set_texture("ui/card_bg");
    root->set_origin(0, 0);
    root->set_size(1, 1);
    return root;
}

// The key is stored rather than the text, so the title is looked up again on each call.
std::string pending_window::title() const { return text(title_key_); }

// --- side menu ---

std::shared_ptr<profile_bar> profile_bar::create() {
    auto menu = core::view::builder<profile_bar>().build();
    if (auto p = velmora2::Player_GetInstance()) {
        // The menu is bound weakly: the player's signal neither keeps it alive nor calls into it
        // once it is gone. The connection is stored in the menu so that `destroy` can end it.
        menu->stats_signal_conn =
            velmora2::native::connect_scoped(p->getStatsChangedSignalProxy(), util::bind_weak(menu, &profile_bar::update_stats));
    }
    // `build_ui` leaves the progress bar without a value or text, so this first call fills it;
    // later calls come from the signal.
    menu->update_stats();
    return menu;
}

engine::widget_ptr profile_bar::build_ui() {
    const auto& cfg = config();
    auto player = velmora2::Player_GetInstance();
    // Has to come before the first read of the player. `make_entry` fetches the player again and
    // dereferences it without a check, relying on this one.
    util::ensure(static_cast<bool>(player), "the side menu needs the player object");
    const int level = player->getLevel();

    auto root = std::make_shared<engine::picture>();
    root->set_id("root_widget");
    root->set_texture(std::string(background_texture));
    root->set_color(background_tint);
    root->set_origin(0, 0);
    root->set_size(menu_width, 1.0);
    ui.root_widget = root;

    ui.scroll_widget = std::make_shared<engine::scroll_area>();
    ui.scroll_widget->set_id("scroll_widget");
    ui.scroll_widget->set_scroll_type(engine::scroll_type::vertical);
    ui.scroll_widget->set_origin(0, 0);
    ui.scroll_widget->set_size(menu_width, 1.0);
    // Head and entries go into this layout rather than straight onto the root picture, so they
    // scroll together while the background stays in place.
    ui.root_layout = std::make_shared<engine::vertical_layout>();
    ui.root_layout->set_spacing(cfg.vspacing);
    ui.scroll_widget->set_layout(ui.root_layout);
    root->add_child(ui.scroll_widget);

    // Head: avatar beside nickname, level badge with the rank's name, and the rank progress.
    auto head = std::make_shared<engine::status_strip>();
    head->set_id("head");
    head->set_texture(std::string(head_texture));
    head->set_ornament_enabled(true);
    head->set_margins({2 * cfg.hspacing, 2 * cfg.hspacing, cfg.vspacing, cfg.vspacing});
    auto head_row = std::make_shared<engine::horizontal_layout>();
    head_row->set_spacing(cfg.hspacing);
    head->set_layout(head_row);

    velmora2::ProfilePtr profile(player);
    // When no native avatar widget is registered, the placeholder picture is shown and the URL
    // goes unused.
    ui.avatar = native_widget("avatar_widget", "ui/avatar_placeholder",
                              {{"url", profile->getAvatarUrl()}});
    ui.avatar->set_id("avatar");
    head_row->add_widget(ui.avatar);

    auto column = std::make_shared<engine::vertical_layout>();
    ui.nickname = std::make_shared<engine::text_label>();
    ui.nickname->set_id("nickname");
    ui.nickname->set_text_style(style("nickname_large"));
    // A long nickname is shortened rather than allowed to widen the head.
    ui.nickname->set_elide(true);
    ui.nickname->set_text(player->getNickname());
    column->add_widget(ui.nickname);

    auto rank_row = std::make_shared<engine::horizontal_layout>();
    rank_row->set_spacing(cfg.hspacing);
    ui.level_badge = std::make_shared<engine::count_badge>();
    ui.level_badge->set_id("level_badge");
    ui.level_badge->set_texture(std::string(level_badge_texture));
    ui.level_badge->set_text_style(style("badge"));
    ui.level_badge->set_count(level);
    rank_row->add_widget(ui.level_badge);
    ui.rank_name = std::make_shared<engine::text_label>();
    ui.rank_name->set_id("rank_name");
    ui.rank_name->set_text_style(style("small"));
    // A level without a record leaves the label empty; the rest of the head is built as usual.
    if (auto record = velmora2::LevelsDatabase().get(level))
        ui.rank_name->set_text(velmora2::StringsDatabase().get(record->getNameKey()));
    rank_row->add_widget(ui.rank_name);
    column->add_layout(rank_row);

    ui.level_progress = std::make_shared<engine::progress_bar>();
    ui.level_progress->set_id("level_progress");
    ui.level_progress->set_texture(std::string(progress_texture));
    ui.level_progress->set_text_style(style("small_hl"));
    ui.level_progress->set_hsize_policy(engine::size_policy::minimum);
    // The bar has a layout of its own, so the icon sits on the bar instead of taking a place
    // beside it in the column.
    auto progress_layout = std::make_shared<engine::horizontal_layout>();
    auto icon = std::make_shared<engine::picture>();
    icon->set_id("rp_icon");
    icon->set_texture(std::string(progress_icon));
    progress_layout->add_widget(icon);
    ui.level_progress->set_layout(progress_layout);
    column->add_widget(ui.level_progress);
    head_row->add_layout(column);
    ui.root_layout->add_widget(head);

    // Entries.
    auto entries = std::make_shared<engine::widget>();
    entries->set_id("entries");
    entries->set_margins({cfg.hspacing, cfg.hspacing, 0, 0});
    auto entries_layout = std::make_shared<engine::vertical_layout>();
    entries_layout->set_spacing(cfg.vspacing);
    entries->set_layout(entries_layout);

    const auto& screens = side_menu_screens_record();
    // Turns "has something new" into the 1 or 0 that `make_entry` takes as its mark. A hook
    // replaces the upgrades tracker entirely. It takes the level before the category, the reverse
    // of `navigator::has_new_items`, so the arguments cannot be copied from one to the other. The
    // references it captures are sound because it is used only within this method.
    auto mark = [&](std::string_view category) {
        bool fresh = screens.has_new_items
                         ? screens.has_new_items(level, category)
                         : velmora2::upgrades_tracker::has_new_items({level, std::string(category), std::nullopt});
        return fresh ? 1 : 0;
    };
    // The callbacks receive the menu as an argument instead of capturing it. This one reads the
    // lock from the stored entry at the time of the tap, by which point the assignment here is
    // complete.
    menu_buttons.equipment =
        make_entry("ui/side_menu/ico_sm_equipment:filtered", "ui/side_menu/ico_sm_equipment_locked:filtered",
                   text("KEY_PROFILE_BTN_EQUIPMENT"), unlock_level(equipment_unlock_key, equipment_unlock_default),
                   mark("items"), [](profile_bar& m) {
                       // Locked: no action of its own; the icon shows the level that opens it.
                       if (!m.menu_buttons.equipment.locked) m.show_equipment();
                   });
    menu_buttons.crew = make_entry("ui/side_menu/ico_sm_crew:filtered", "ui/side_menu/ico_sm_crew_locked:filtered",
                                   text("KEY_PROFILE_BTN_CREW"), unlock_level(crew_unlock_key, crew_unlock_default),
                                   mark("skills"), [](profile_bar& m) {
                                       // Unlike the equipment entry, a locked crew entry still
                                       // responds: it opens the notice instead of the crew window.
                                       if (m.menu_buttons.crew.locked)
                                           m.show_crew_locked();
                                       else
                                           m.show_crew();
                                   });
    // This entry and the three after it pass a required level of 0, which no player level from 0
    // up falls below. They are therefore never shown locked and need no locked icon, and the mark
    // of 0 leaves the badge out.
    menu_buttons.bank = make_entry("ui/side_menu/ico_sm_premiumstore:filtered", "", text("KEY_PROFILE_BANK"), 0, 0,
                                   [](profile_bar& m) { m.show_store(); });
    menu_buttons.leaderboards = make_entry("ui/side_menu/ico_sm_tophustler:filtered", "",
                                           text("KEY_PROFILE_BTN_LEADERBOARDS"), 0, 0,
                                           [](profile_bar& m) { m.show_leaderboard(); });
    menu_buttons.news = make_entry("ui/ico_sm_news:filtered", "", std::string(news_text), 0, 0,
                                   [](profile_bar& m) { m.show_fan_page(); });
    menu_buttons.settings = make_entry("ui/side_menu/ico_sm_settings:filtered", "",
                                       text("KEY_PROFILE_BTN_ACCOUNT_SETTINGS"), 0, 0,
                                       [](profile_bar& m) { m.show_account_settings(); });
    int index = 0;
    // The order here is the order on screen, and `ids` is matched to it by position. A new entry
    // needs its id at the same place in that array; with one entry more than ids, `index` would
    // run past its end.
    for (auto* e : {&menu_buttons.equipment, &menu_buttons.crew, &menu_buttons.bank, &menu_buttons.leaderboards,
                    &menu_buttons.news, &menu_buttons.settings}) {
        static constexpr const char* ids[] = {"equipment", "crew", "bank", "leaderboards", "news", "settings"};
        e->button->set_id(ids[index++]);
        entries_layout->add_widget(e->button);
    }
    ui.root_layout->add_widget(entries);
    ui.root_layout->add_widget(filler());
    return root;
}

// Decides the lock first, since texture, icon and text style all depend on it, then fills the row
// from left to right: icon, label, filler, optional mark, arrow. The result shares ownership of
// its widgets; the caller still has to store it in `menu_buttons`, give the button its id and add
// it to the layout.
profile_bar::entry profile_bar::make_entry(std::string_view icon, std::string_view locked_icon, std::string label,
                                           int required_level, int mark, std::function<void(profile_bar&)> on_tap) {
    const auto& cfg = config();
    entry e;
    e.required_level = required_level;
    // Reaching the required level is enough: with 5 required, level 4 is locked and level 5 is
    // open.
    e.locked = velmora2::Player_GetInstance()->getLevel() < required_level;

    e.button = std::make_shared<engine::container_button>();
    e.button->set_texture(std::string(e.locked ? entry_locked_texture : entry_texture));
    // Halves the default margins, with the left one standing for both sides and the top one for
    // top and bottom.
    const auto defaults = e.button->default_margins();
    e.button->set_margins({defaults.left / 2, defaults.left / 2, defaults.top / 2, defaults.top / 2});
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    e.button->set_layout(row);

    // The locked icon is used only when the entry is locked and has one; otherwise the normal icon
    // stays. The choice goes to the native widget as a property and to the fallback picture as its
    // texture.
    std::string_view shown_icon = e.locked && !locked_icon.empty() ? locked_icon : icon;
    auto side_icon = native_widget("side_menu_icon", shown_icon,
                                   {{"icon", std::string(shown_icon)},
                                    {"locked", e.locked},
                                    {"required_level", required_level}});
    side_icon->set_id("icon");
    side_icon->set_hsize_policy(engine::size_policy::minimum);
    row->add_widget(side_icon);

    e.label = std::make_shared<engine::text_label>();
    e.label->set_id("text");
    e.label->set_text_style(style(e.locked ? "side_menu_locked" : "side_menu_normal"));
    e.label->set_word_wrap(false);
    e.label->set_text(std::move(label));
    row->add_widget(e.label);

    // Both branches add one filler. With a mark it comes before the badge, so badge and arrow sit
    // together at the right end; without one it pushes the arrow alone.
    if (mark > 0) {
        row->add_widget(filler());
        e.mark = std::make_shared<engine::count_badge>();
        e.mark->set_id("mark");
        e.mark->set_texture(std::string(mark_texture));
        e.mark->set_text_style(style("badge"));
        // The number is hidden, so the badge only signals that something is new; the count of 1 is
        // never displayed as an amount.
        e.mark->set_number_display(false);
        e.mark->set_count(mark);
        e.mark->set_hsize_policy(engine::size_policy::minimum);
        row->add_widget(e.mark);
    } else {
        row->add_widget(filler());
    }

    auto arrow = std::make_shared<engine::picture>();
    arrow->set_id("arrow");
    arrow->set_texture(std::string(arrow_texture));
    arrow->set_mode(engine::picture_mode::center);
    arrow->set_hsize_policy(engine::size_policy::minimum);
    row->add_widget(arrow);

    // `keep` has to hold the scoped connection: if it were dropped at the end of this statement,
    // the button would lose its handler at once.
    keep(e.button->clicked.connect_scoped([this, on_tap = std::move(on_tap)](engine::button&) {
        // The subscription ends with the view, so `this` is alive whenever it runs.
        on_tap(*this);
    }));
    return e;
}

// Shows the progress within the current level, not the player's total. If the level starts at 100
// points, the next at 250 and the player has 160, then `rp` is 60 and `span` is 150: the bar is
// set to 0.4 and reads "60/150".
void profile_bar::update_stats() {
    auto player = velmora2::Player_GetInstance();
    // Also called by the stats signal, so it checks for the player itself instead of relying on
    // the check in `build_ui`.
    if (!player || !ui.level_progress) return;
    auto level = velmora2::LevelsDatabase().get(player->getLevel());
    auto next = velmora2::LevelsDatabase().get(player->getLevel() + 1);
    if (level && next) {
        std::int64_t rp = player->getRespectPoints() - level->getRespectPoints();
        std::int64_t span = next->getRespectPoints() - level->getRespectPoints();
        // The casts come before the division, because dividing the integers would give 0 until the
        // level was complete. A span of zero or less skips the division and shows a full bar.
        ui.level_progress->set_value(span > 0 ? static_cast<double>(rp) / static_cast<double>(span) : 1.0);
        // Large enough for any pair: two 64-bit numbers of up to 20 characters each, the slash and
        // the terminator need 42.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%lld/%lld", static_cast<long long>(rp), static_cast<long long>(span));
        ui.level_progress->set_text(buffer);
    } else {
        // Without a record for the next level, as at the top of the table, there is no span to
        // measure, so the bar is full and has no text. A missing record for the current level ends
        // here too.
        ui.level_progress->set_value(1.0);
        ui.level_progress->set_text("");
    }
}

void profile_bar::destroy() {
    // Disconnected before the base class tears the view down, so no stats change can reach
    // `update_stats` during or after that.
    stats_signal_conn.disconnect();
    core::view::destroy();
}

void profile_bar::open_window(std::shared_ptr<core::window> w) {
    // Keep the menu alive through the close, which finalizes it at once when it skips the slide.
    auto keep_alive = shared_from_this();
    // Both hooks are copied before either runs, so a push that changes the frame record cannot
    // alter or destroy the function being called, nor the close that follows.
    const auto& frame = side_menu_frame_record();
    auto push = frame.push_window;
    auto close = frame.close_menu;
    // A hook takes precedence over the real window stack. With neither, the window is only logged
    // as not pushed and is released when this method returns, yet the menu still goes on to close.
    if (push) {
        push(std::move(w));
    } else if (auto stack = velmora2::window_frame().stack) {
        stack->push_window(std::move(w));
    } else {
        engine::logs().error("side menu: no window stack to push on");
    }
    // Comes after the push, so the new window is already in place when the menu goes away. The
    // close hook is tested separately from the push hook, so either can be replaced alone; with
    // neither hook nor status panel, nothing is closed here.
    if (close) {
        close();
    } else if (auto panel = velmora2::window_frame().status_panel) {
        panel->hide_profile_info();
    }
}

// Does not look at the lock; the entry's tap handler in `build_ui` does that before calling. Only
// one of the two screens is built, since the built-in one is made only when no hook is set.
void profile_bar::show_equipment() {
    record_opening("ui.equipment_view");
    const auto& s = side_menu_screens_record();
    open_window(s.equipment ? s.equipment() : core::view::builder<equipment_view>().build());
}

// Like `show_equipment`, opens the window without checking the level; the tap handler chooses
// between this and `show_crew_locked`.
void profile_bar::show_crew() {
    record_opening("ui.crew_view");
    const auto& s = side_menu_screens_record();
    open_window(s.crew ? s.crew() : core::view::builder<crew_view>().build());
}

void profile_bar::show_store() {
    record_opening("ui.store_view");
    const auto& s = side_menu_screens_record();
    open_window(s.store ? s.store() : store_view::create());
}

void profile_bar::show_account_settings() {
    record_opening("ui.account_settings_view");
    const auto& s = side_menu_screens_record();
    // The fallback is a `pending_window` that takes the entry's own label as its title, so menu
    // and window show the same words.
    open_window(s.account_settings ? s.account_settings()
                                   : pending("ui.account_settings_view", "KEY_PROFILE_BTN_ACCOUNT_SETTINGS"));
}

// Takes no hook from the screens record, unlike the other window openers here, so it builds the
// real view every time.
void profile_bar::show_sound_check() {
    record_opening(sound_check_view::kind_name);
    open_window(core::view::builder<sound_check_view>().build());
}

void profile_bar::show_loan_shark() {
    record_opening("ui.loan_shark");
    const auto& s = side_menu_screens_record();
    open_window(s.loan_shark ? s.loan_shark() : core::view::builder<loan_shark>().build());
}

// The hook returns nothing and shows the screen itself, so `open_window` is not involved and this
// method does not close the menu. The same holds for `show_crew_locked` and `show_fan_page`.
void profile_bar::show_leaderboard() {
    record_opening("ui.top_hustlers");
    const auto& s = side_menu_screens_record();
    if (s.leaderboard)
        s.leaderboard();
    else
        pending_modal("KEY_PROFILE_BTN_LEADERBOARDS");
}

void profile_bar::show_crew_locked() {
    record_opening("ui.crew_locked");
    const auto& s = side_menu_screens_record();
    // The fallback call needs its `ui::` prefix: without it the name would find this member
    // function first and recurse without end.
    if (s.crew_locked)
        s.crew_locked();
    else
        ui::show_crew_locked();
}

void profile_bar::show_fan_page() {
    // The recorded name is that of the function used when no hook is set, not a view's kind name
    // as in the other openers.
    record_opening("velmora2.shared.show_fb_page");
    const auto& s = side_menu_screens_record();
    if (s.fan_page)
        s.fan_page();
    else
        velmora2::show_fb_page();
}

}  // namespace ui
