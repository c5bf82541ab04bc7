#pragma once
// The contract between the inbox modal (game/scripts/ui/inbox.hpp), its three tabs and the
// pages stacked over them. The inbox builds the tabs once its header has slid in, one page of its
// tab pager each, and keeps a stack of submenus below its header whose bottom entry holds the
// pager; a tab pushes a full page (a private chat, a news page) over the tabs and the page pops
// itself to go back.
//
// Tab (`inbox_tab`), made by its module's `create(parent)` once per inbox window:
// - `root()`: its page widget, read once; the inbox sizes and shows it.
// - `activated()`: each time the tab becomes the selected one (never when it is already); the
//   tab starts or resumes its work there.
// - `refresh()`: when a submenu has been popped while this tab is the selected one; the tab
//   rebuilds what the page may have changed (a tab with nothing to rebuild keeps the default,
//   which does nothing).
// - `on_close()`: once, when the inbox closes, for every tab; the tab stops listening there.
//
// Submenu (`inbox_submenu`), what `push_submenu` takes:
// - `widget()`: its root widget; the inbox places and sizes it under its header.
// - `on_close()`: once, when it is popped or the inbox closes with it on the stack.
//
// What a tab or a submenu may use of the inbox (`inbox_parent`): `push_submenu`, `pop_submenu`,
// `header_height()` and `header_size()`. Tabs and submenus hold their parent weakly: the inbox
// owns them and closes them before it goes.

#include <memory>

#include "engine/core/vec2.hpp"
#include "engine/widgets/widget.hpp"

namespace ui::widgets {

class inbox_submenu {
public:
    virtual ~inbox_submenu() = default;
    virtual engine::widget_ptr widget() const = 0;
    virtual void on_close() = 0;
};

class inbox_tab {
public:
    virtual ~inbox_tab() = default;
    virtual engine::widget_ptr root() const = 0;
    virtual void activated() = 0;
    virtual void refresh() {}
    virtual void on_close() = 0;
};

class inbox_parent {
public:
    virtual ~inbox_parent() = default;
    // Puts `menu` on top of the stack, over the tabs. With `hide_nav_bar` it takes the place of
    // the tab bar too (it lies directly under the header) and the bar hides; otherwise it lies
    // under the bar, which shows.
    virtual void push_submenu(std::shared_ptr<inbox_submenu> menu, bool hide_nav_bar) = 0;
    // Returns to the entry below: the top entry's `on_close` runs and the selected tab's
    // `refresh`. With only the tabs on the stack nothing changes but the bar showing.
    virtual void pop_submenu() = 0;
    // The header's height, and (x = 1, y = the header's and the tab bar's heights together).
    virtual double header_height() const = 0;
    virtual engine::vec2 header_size() const = 0;
};

}  // namespace ui::widgets
