/*
 * Builds the inbox view and runs it from opening to closing. The show functions hand `build_ui` a
 * routine to run later; `build_ui` lays out the two bars, starts their slide and pushes the main
 * submenu with a spinner in it. When the slide stops, `build_tabs` swaps the spinner for the pager
 * and runs that routine, which selects a tab and may push a chat. Pushed pages take the main
 * submenu's place under the bars until they are popped. `closing_`, set once in `on_destroy`,
 * turns later pushes, pops and selections into no-ops.
 */
#include "game/scripts/ui/inbox.hpp"

#include <algorithm>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/anim/bezier.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/ui/widgets/inbox_global_tab.hpp"
#include "game/scripts/ui/widgets/inbox_messages_tab.hpp"
#include "game/scripts/ui/widgets/inbox_news_tab.hpp"
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"
#include "native/core/world.hpp"

namespace ui {

namespace {

// The slide-in overshoots its end and settles back.
constexpr anim::bezier slide_curve{0.775, 0.645, 0.610, 1.25};

// The bottom entry of the stack: the tab pager's layout.
class main_submenu final : public widgets::inbox_submenu {
public:
    explicit main_submenu(engine::widget_ptr w) : widget_(std::move(w)) {}
    engine::widget_ptr widget() const override { return widget_; }
    // Nothing to do here: the tabs inside this entry hear `on_close()` from `inbox::on_destroy`
    // itself.
    void on_close() override {}

private:
    engine::widget_ptr widget_;
};

// Listed in the order of the tab constants, because the tag a tap delivers is used directly as the
// category to select.
constexpr std::array<widgets::category_button, inbox::tab_count> tab_buttons = {{
    {"tab_news", "KEY_INBOX_NAVIGATION_NEWS"},
    {"tab_global", "KEY_INBOX_NAVIGATION_GLOBAL"},
    {"tab_messages", "KEY_INBOX_NAVIGATION_MESSAGES"},
}};

}  // namespace

inbox::tab_makers inbox::default_tabs() {
    return {[](const std::shared_ptr<widgets::inbox_parent>& p) -> std::shared_ptr<widgets::inbox_tab> {
                return widgets::inbox_news_tab::create(p);
            },
            [](const std::shared_ptr<widgets::inbox_parent>& p) -> std::shared_ptr<widgets::inbox_tab> {
                return widgets::inbox_global_tab::create(p);
            },
            [](const std::shared_ptr<widgets::inbox_parent>& p) -> std::shared_ptr<widgets::inbox_tab> {
                return widgets::inbox_messages_tab::create(p);
            }};
}

// The view is fully built, with its slide set up, before it is shown. `after_build` has not run
// yet at that point; it waits for the tabs.
std::shared_ptr<inbox> inbox::show(after_build_routine after_build, bool hide_nav_bar, tab_makers tabs) {
    auto v = core::view::builder<inbox>().build(std::move(after_build), hide_nav_bar, std::move(tabs));
    return core::show_dialog(std::move(v));
}

std::shared_ptr<inbox> inbox::show_news() {
    auto v = show([](inbox& i) { i.set_active_category(TAB_NEWS); }, false);
    record_opened(std::string(kind_name) + " news");
    return v;
}

std::shared_ptr<inbox> inbox::show_global() {
    auto v = show([](inbox& i) { i.set_active_category(TAB_GLOBAL); }, false);
    record_opened(std::string(kind_name) + " global");
    return v;
}

std::shared_ptr<inbox> inbox::show_recent() {
    auto v = show([](inbox& i) { i.set_active_category(TAB_RECENT); }, false);
    record_opened(std::string(kind_name) + " messages");
    return v;
}

std::shared_ptr<inbox> inbox::show_chat(const std::string& profile_id) {
    // Looked up now: a chat is with a profile the database holds whose id is a chat player's.
    velmora2::ProfilePtr profile;
    // Both tests must pass, else `profile` stays null: the inbox then opens on Messages with no
    // chat pushed, and the record says "messages" instead of "chat" and the id.
    if (velmora2::ProfileDatabase().hasProfile(profile_id) && social::jabber_layer::decimal_id(profile_id))
        profile = velmora2::ProfileDatabase().get(profile_id);
    auto v = show(
        [profile](inbox& i) {
            // Selected before the push, so that the Messages tab is the active one that
            // `pop_submenu` refreshes when the chat is popped.
            i.set_active_category(TAB_RECENT);
            if (!profile.get()) return;
            auto self = std::static_pointer_cast<inbox>(i.shared_from_this());
            i.push_submenu(widgets::inbox_private_chat::create(self, profile), true);
        },
        true);
    record_opened(std::string(kind_name) + (profile.get() ? " chat " + profile_id : std::string(" messages")));
    return v;
}

engine::widget_ptr inbox::build_ui(after_build_routine after_build, bool hide_nav_bar, tab_makers tabs) {
    const auto& cfg = config();
    after_build_ = std::move(after_build);
    makers_ = std::move(tabs);
    ui.menu_stack.clear();
    ui.tabs = {};
    animations = animations::factory{};
    // The callbacks below are stored in objects the view itself owns. A strong pointer in them
    // would form a cycle and keep the inbox alive for good.
    std::weak_ptr<inbox> weak = std::static_pointer_cast<inbox>(shared_from_this());

    ui.root = std::make_shared<engine::widget>();
    ui.root->set_id("inbox");
    ui.root->set_origin(0, 0);
    ui.root->set_size(1, 1);

    // The header.
    ui.header = std::make_shared<engine::frame>();
    ui.header->set_id("header");
    ui.header->set_texture(std::string(header_texture));
    auto header_row = std::make_shared<engine::horizontal_layout>();
    header_row->set_spacing(cfg.hspacing);
    header_row->add_widget(parts::icon("icon", std::string(icon_texture)));
    auto title = parts::label("title", "modal_window_title", engine::messages().lookup("KEY_INBOX_WINDOW_TITLE"));
    title->set_hsize_policy(engine::size_policy::maximum);
    header_row->add_widget(title);
    ui.close = std::make_shared<engine::image_button>();
    ui.close->set_id("close");
    ui.close->set_texture(std::string(close_texture));
    ui.close->set_click_sound(std::string(close_sound));
    keep(ui.close->clicked.connect_scoped([weak](engine::button&) {
        if (auto self = weak.lock(); self && self->valid()) self->finalize();
    }));
    header_row->add_widget(ui.close);
    ui.header->set_layout(header_row);
    ui.header->set_width(1);
    ui.root->add_child(ui.header);

    // The navigation bar, directly under the header.
    auto bar = widgets::build_category_bar("navigation_bar", bar_texture, tab_buttons, [weak](int tag) {
        if (auto self = weak.lock(); self && self->valid()) self->set_active_category(tag);
    });
    ui.navigation_bar = bar.frame;
    std::copy(bar.buttons.begin(), bar.buttons.end(), ui.buttons.begin());
    for (auto& tap : bar.taps) keep(std::move(tap));
    ui.navigation_bar->set_width(1);
    ui.root->add_child(ui.navigation_bar);

    // Measured only now, when both bars have their contents. `header_size` has to be set before
    // the slide and `push_submenu` below, which both read it.
    const double header_h = ui.header->preferred_size().y;
    const double bar_h = ui.navigation_bar->preferred_size().y;
    ui.header->set_height(header_h);
    ui.navigation_bar->set_height(bar_h);
    ui.header_size = {1, header_h + bar_h};

    // The slide-in; the tabs are made once it has ended.
    animations::record slide;
    slide.duration = slide_time;
    // Starts with both bars just above the screen. With a header of 0.08 and a bar of 0.06, y runs
    // from -0.14 to 0: the header starts at -0.14 and the bar at 0.08 - 0.14 = -0.06, its lower
    // edge on the screen's top.
    slide.from = -ui.header_size.y;
    slide.to = 0;
    slide.subfunction = [](double x) { return slide_curve(x, slide_time); };
    slide.step = [weak](animations::record&, double y) {
        if (auto self = weak.lock()) self->place_bars(y);
    };
    // The slide can stop because the view is going away; the `closing_` test keeps tabs from being
    // made for an inbox that is closing.
    slide.stop = [weak](animations::record&) {
        if (auto self = weak.lock(); self && self->valid() && !self->closing_) self->build_tabs();
    };
    animations.bind(slide_animation, animations::build(std::move(slide)));

    // The main submenu: the tab pager's layout, a busy spinner in it until the tabs exist.
    auto main_widget = std::make_shared<engine::widget>();
    main_widget->set_id("main_submenu");
    ui.layout = std::make_shared<engine::vertical_layout>();
    main_widget->set_layout(ui.layout);
    // Makes the pager's layout the bottom of the stack, the entry `pop_submenu` never removes. It
    // needs `ui.root` and `header_size`, and `set_loading` after it needs `ui.layout`.
    push_submenu(std::make_shared<main_submenu>(main_widget), hide_nav_bar);
    set_loading();
    animations.update(0);
    return ui.root;
}

double inbox::header_height() const { return ui.header ? ui.header->preferred_size().y : 0; }

// Moves the bars as one: the bar's top stays at the header's lower edge for every y, also while
// the curve overshoots past 0.
void inbox::place_bars(double y) {
    ui.header->set_origin(0, y);
    ui.navigation_bar->set_origin(0, header_height() + y);
}

void inbox::build_tabs() {
    // `ui.tab` doubles as the "tabs exist" flag, so a second call changes nothing.
    if (ui.tab) return;
    clear_layout();
    ui.tab = std::make_shared<engine::widget>();
    ui.tab->set_id("tab_pager");
    ui.tab->set_layout(std::make_shared<engine::layer_layout>());
    ui.tab->set_size_policy(engine::size_policy::maximum, engine::size_policy::maximum);
    auto self = std::static_pointer_cast<inbox>(shared_from_this());
    for (int i = 0; i < tab_count; ++i) {
        ui.tabs[i] = makers_[i] ? makers_[i](self) : nullptr;
        // A missing maker or tab still gets an empty page, so that page index and tab constant
        // stay equal for `turn_pager`. Pages start hidden until a selection shows one.
        auto page = ui.tabs[i] ? ui.tabs[i]->root() : std::make_shared<engine::widget>();
        page->hide();
        ui.tab->layout()->add_widget(page);
    }
    ui.layout->add_widget(ui.tab);
    if (after_build_) {
        // Moved out before the call, so the routine runs once and what it captured, such as a
        // chat's profile, is released when this block ends.
        auto routine = std::move(after_build_);
        after_build_ = nullptr;
        routine(*this);
    } else {
        set_active_category(TAB_NEWS);
    }
}

void inbox::turn_pager(int index) {
    const auto& items = ui.tab->layout()->items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (items[i].widget) items[i].widget->set_hidden(i != index);
}

void inbox::set_nav_bar_shown(bool shown) { ui.navigation_bar->set_hidden(!shown); }

void inbox::push_submenu(std::shared_ptr<widgets::inbox_submenu> menu, bool hide_nav_bar) {
    if (!menu || closing_) return;
    // Only the widget is detached; the entry stays in the stack, which keeps it alive for
    // `pop_submenu` to put back.
    if (!ui.menu_stack.empty()) ui.menu_stack.back()->widget()->remove_from_parent();
    ui.menu_stack.push_back(menu);
    auto w = menu->widget();
    // The page fills what the bars leave. With a header of 0.08 and a bar of 0.06 it starts at
    // 0.14 and is 0.86 high, or, with the bar hidden, starts at 0.08 and is 0.92 high.
    const double top = hide_nav_bar ? header_height() : ui.header_size.y;
    w->set_origin(0, top);
    w->set_size(1, 1 - top);
    set_nav_bar_shown(!hide_nav_bar);
    ui.root->add_child(w);
}

void inbox::pop_submenu() {
    if (closing_) return;
    if (ui.menu_stack.size() > 1) {
        // This copy keeps the entry alive through its own `on_close()` and past `pop_back`. With
        // only the main entry left, the whole block is skipped and just the bar is shown.
        auto top = ui.menu_stack.back();
        top->on_close();
        top->widget()->remove_from_parent();
        ui.menu_stack.pop_back();
        ui.root->add_child(ui.menu_stack.back()->widget());
        refresh_active_category();
    }
    set_nav_bar_shown(true);
}

void inbox::set_active_category(int category) {
    // The buttons take taps while the bars slide in, before there is any tab to select.
    if (!tabs_built() || closing_ || category < 0 || category >= tab_count) return;
    // Before the first selection `active_category` is empty and equals no category, so even tab 0
    // gets through.
    if (active_category == category) return;
    // Needs the old selection to switch its button's look back, so it runs before
    // `active_category` changes. The tab then hears `activated()` before the pager turns to its
    // page.
    widgets::show_selected_category(ui.buttons, active_category, category);
    active_category = category;
    if (ui.tabs[category]) ui.tabs[category]->activated();
    turn_pager(category);
}

void inbox::refresh_active_category() {
    // Does nothing before the first selection or when the selected tab's maker gave none.
    if (active_category && ui.tabs[*active_category]) ui.tabs[*active_category]->refresh();
}

void inbox::clear_layout() { parts::take_widgets(*ui.layout); }

// Replaces whatever the main layout holds; the spacers on both sides centre the spinner.
void inbox::set_loading() {
    clear_layout();
    auto row = std::make_shared<engine::widget>();
    row->set_id("loading");
    auto layout = std::make_shared<engine::horizontal_layout>();
    layout->add_widget(parts::hspacer());
    layout->add_widget(std::make_shared<engine::busy_spinner>());
    layout->add_widget(parts::hspacer());
    row->set_layout(layout);
    ui.layout->add_widget(row);
}

void inbox::update(double dt) { animations.update(dt); }

void inbox::back() { finalize(); }

void inbox::on_destroy() {
    if (closing_) return;
    // Set before any `on_close()` runs, so an entry that calls back into `push_submenu` or
    // `pop_submenu` while closing cannot alter anything.
    closing_ = true;
    animations.reset();
    // The entries move to a local list, which keeps them alive until all have heard `on_close()`
    // while the view's own stack is already empty.
    auto stack = std::move(ui.menu_stack);
    ui.menu_stack.clear();
    if (!stack.empty()) {
        stack.back()->on_close();
        // After the top entry the rest follow from the bottom up: a stack of A, B, C closes as C,
        // A, B. For a single entry the loop does not run.
        for (std::size_t i = 0; i + 1 < stack.size(); ++i) {
            stack[i]->on_close();
            stack[i]->widget()->remove_from_parent();
        }
    }
    for (auto& tab : ui.tabs)
        if (tab) tab->on_close();
}

}  // namespace ui
