#include "app/console/screen_search.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/views/view_controller.hpp"
#include "engine/widgets/widgets.hpp"
#include "native/widgets/commodities.hpp"
#include "native/widgets/map.hpp"

namespace velmora_app {

namespace {

std::string shown_text(const engine::widget& w) {
    if (auto b = dynamic_cast<const engine::text_button*>(&w)) return b->text();
    if (auto l = dynamic_cast<const engine::text_label*>(&w)) return l->text();
    return {};
}

bool named(const engine::widget& w, const std::string& wanted) {
    if (wanted.size() > 1 && wanted.back() == '*')
        return std::string_view(w.id()).starts_with(std::string_view(wanted).substr(0, wanted.size() - 1));
    return w.id() == wanted || (!wanted.empty() && shown_text(w) == wanted);
}

// "parent/child" split once into its parts; a slash at either end is part of a plain name.
std::vector<std::string> name_path(std::string wanted) {
    std::vector<std::string> parts;
    for (auto slash = wanted.find('/'); slash != std::string::npos && slash > 0 && slash + 1 < wanted.size();
         slash = wanted.find('/')) {
        parts.push_back(wanted.substr(0, slash));
        wanted.erase(0, slash + 1);
    }
    parts.push_back(std::move(wanted));
    return parts;
}

// With `on_screen_only`, a widget a clip area hides does not count (the other pages of a pager,
// whose widgets share their names with the page shown).
engine::widget* find_in_tree(engine::widget& w, std::span<const std::string> path, bool on_screen_only) {
    if (!w.visible()) return nullptr;
    if (path.size() > 1) {
        const auto below = w.id() == path.front() ? path.subspan(1) : path;
        for (const auto& c : w.children())
            if (auto* f = find_in_tree(*c, below, on_screen_only)) return f;
        return nullptr;
    }
    if (named(w, path.front()) && (!on_screen_only || w.on_screen())) return &w;
    for (const auto& c : w.children())
        if (auto* f = find_in_tree(*c, path, on_screen_only)) return f;
    return nullptr;
}

// What is looked for in a view: a widget of its tree, or (with a name) the view itself.
struct search {
    std::function<engine::widget*(engine::widget&)> in_tree;
    const std::string* view_name = nullptr;
};

// Searches a view and the views it shows in the order a touch meets them.
void find_in_view(const engine::native_view_ptr& v, const search& s, engine::vec2 shift, bool input, found& out) {
    if (!v || out.widget) return;
    input = input && v->enabled();
    // Subviews lie over the view's own content: they are searched first, the last one first.
    for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) find_in_view(*it, s, shift, input, out);
    if (auto side = std::dynamic_pointer_cast<engine::side_menu_window>(v)) {
        if (side->is_open()) find_in_view(side->menu(), s, shift, input, out);
        find_in_view(side->window(), s, shift + side->window_offset(), input, out);
    } else if (auto stack = std::dynamic_pointer_cast<engine::window_stack>(v)) {
        find_in_view(stack->top(), s, shift, input, out);
    }
    const auto& root = v->root_widget();
    if (out.widget || !root) return;
    if (s.view_name && v->name() == *s.view_name && root->visible()) {
        out = {root.get(), shift, input, true};
    } else if (auto* w = s.in_tree ? s.in_tree(*root) : nullptr) {
        out = {w, shift, input && w->effectively_enabled(), false};
    }
}

found find_on_screen(const search& s) {
    found out;
    auto& views = engine::views();
    const auto& modals = views.modal_views();
    if (!modals.empty()) {
        find_in_view(modals.back().view, s, {}, true, out);  // the top modal view takes every touch
    } else {
        find_in_view(views.root_view(), s, {}, true, out);
    }
    return out;
}

// A widget on the screen first; else one beyond it (a map pin out of the map's view).
found find_by_path(const std::vector<std::string>& path, const std::string* view_name) {
    found f = find_on_screen({[&path](engine::widget& w) { return find_in_tree(w, path, true); }, view_name});
    if (f.widget) return f;
    return find_on_screen({[&path](engine::widget& w) { return find_in_tree(w, path, false); }, view_name});
}

engine::vec2 centre_of(const found& f) { return f.widget->screen_rect().center() + f.shift; }

bool on_the_screen(engine::vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= 1 && p.y <= 1; }

// What a touch at a point goes to, as the view controller would deliver it.
engine::touch_capture capture_at(engine::vec2 point, bool& taken) {
    auto& views = engine::views();
    engine::touch_capture cap;
    taken = false;
    if (!on_the_screen(point) || !views.touch_passes(point)) return cap;
    auto top = views.top_modal_view();
    if (!top) top = views.root_view();
    taken = top && top->capture_touch(point, {}, cap);
    return cap;
}

velmora2::native::map_widget* map_holding(engine::widget& w) {
    for (engine::widget* p = w.parent(); p; p = p->parent())
        if (auto* map = dynamic_cast<velmora2::native::map_widget*>(p)) return map;
    return nullptr;
}

// Where a drag by `by` can start on the map's own ground (not on a pin) and end on the screen.
std::optional<engine::vec2> drag_start(velmora2::native::map_widget& map, engine::vec2 by) {
    constexpr int steps = 8;
    const engine::rect r = map.screen_rect();
    for (int i = 1; i < steps; ++i) {
        for (int j = 1; j < steps; ++j) {
            engine::vec2 from{r.origin.x + r.size.x * j / steps, r.origin.y + r.size.y * i / steps};
            if (!on_the_screen(from) || !on_the_screen(from + by)) continue;
            bool taken = false;
            auto cap = capture_at(from, taken);
            if (taken && cap.target.lock().get() == &map) return from;
        }
    }
    return std::nullopt;
}

}  // namespace

found find_widget(const std::string& name) {
    // The whole name first: a text or child name may hold a slash of its own.
    found f = find_by_path({name}, &name);
    if (!f.widget && name.find('/') != std::string::npos) {
        auto path = name_path(name);
        if (path.size() > 1) f = find_by_path(path, nullptr);
    }
    return f;
}

bool shows(const std::string& name) {
    found f = find_widget(name);
    return f.widget && (f.is_view || f.takes_input);
}

bool tap_lands_on(const found& f) {
    if (!f.widget) return false;
    bool taken = false;
    auto cap = capture_at(centre_of(f), taken);
    if (!taken) return false;
    if (f.is_view) return true;
    auto target = cap.target.lock();
    return target && (target.get() == f.widget || target->is_ancestor_of(*f.widget) || f.widget->is_ancestor_of(*target));
}

namespace {

// The first visible widget of that kind on screen, or null.
template <class T>
T* open_editor() {
    std::function<engine::widget*(engine::widget&)> editor_in = [&editor_in](engine::widget& w) -> engine::widget* {
        if (!w.visible()) return nullptr;
        if (dynamic_cast<T*>(&w)) return &w;
        for (const auto& c : w.children())
            if (auto* e = editor_in(*c)) return e;
        return nullptr;
    };
    found out;
    find_in_view(engine::views().root_view(), {editor_in, nullptr}, {}, true, out);
    return static_cast<T*>(out.widget);
}

}  // namespace

std::string reached_at(engine::vec2 point) {
    bool taken = false;
    auto cap = capture_at(point, taken);
    auto target = taken ? cap.target.lock() : nullptr;
    if (!target) return {};
    if (target->id().empty()) return shown_text(*target);
    // Below the nearest named widget holding it, so that the name is that target's own.
    for (const engine::widget* p = target->parent(); p; p = p->parent())
        if (!p->id().empty()) return p->id() + "/" + target->id();
    return target->id();
}

std::vector<finger_target> tutorial_fingers() {
    constexpr std::string_view tap_view = "ui.tutorial_overlays.tap_view";
    std::vector<finger_target> out;
    std::function<void(const engine::native_view_ptr&)> visit = [&](const engine::native_view_ptr& v) {
        if (!v) return;
        for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) visit(*it);
        if (auto side = std::dynamic_pointer_cast<engine::side_menu_window>(v)) {
            if (side->is_open()) visit(side->menu());
            visit(side->window());
        } else if (auto stack = std::dynamic_pointer_cast<engine::window_stack>(v)) {
            visit(stack->top());
        }
        const auto& root = v->root_widget();
        if (v->name() != tap_view || !root) return;
        if (auto rings = root->find_child("rings")) {
            const engine::vec2 at = rings->screen_rect().center();
            out.push_back({at, reached_at(at)});
        }
    };
    const auto& modals = engine::views().modal_views();
    for (auto it = modals.rbegin(); it != modals.rend(); ++it) visit(it->view);
    visit(engine::views().root_view());
    return out;
}

velmora2::native::deal_editor* open_deal_editor() { return open_editor<velmora2::native::deal_editor>(); }
velmora2::native::price_editor* open_price_editor() { return open_editor<velmora2::native::price_editor>(); }

std::string drag_map_to(const found& pin) {
    if (!pin.widget) return "nothing to bring into view";
    auto* map = map_holding(*pin.widget);
    if (!map) return "it is not on a map";
    // A drag of at most this much of the screen each time, as a finger on the glass.
    constexpr double reach = 0.4;
    constexpr int most_drags = 50;
    for (int drag = 0; drag < most_drags; ++drag) {
        if (tap_lands_on(pin)) return {};
        const engine::vec2 at = centre_of(pin);
        const engine::vec2 goal = map->project(map->getCenter()) + pin.shift;  // the middle of the map's view
        engine::vec2 by{std::clamp(goal.x - at.x, -reach, reach), std::clamp(goal.y - at.y, -reach, reach)};
        if (std::abs(by.x) < 1e-6 && std::abs(by.y) < 1e-6) return "it lies under another widget";
        auto from = drag_start(*map, by);
        for (int halved = 0; !from && halved < 4; ++halved) {
            by = by * 0.5;
            from = drag_start(*map, by);
        }
        if (!from) return "the map takes no drags now";
        engine::views().drag(*from, *from + by);
        const engine::vec2 now = centre_of(pin);
        if (std::abs(now.x - at.x) < 1e-9 && std::abs(now.y - at.y) < 1e-9) return "the map does not move now";
    }
    return "it is still out of reach after " + std::to_string(most_drags) + " drags";
}

}  // namespace velmora_app
