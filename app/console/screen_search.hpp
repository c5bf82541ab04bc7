#pragma once
// What the console's names stand for on the screen. A name is a widget's child name (its id,
// the "#name" of the screen dump) or the text it shows; "parent/name" is a name below the widget
// named parent, for names that stand in several places (the status panel's "more" buttons); a
// name ending in "*" is the first child name that starts with what comes before it ("quest:*");
// and the name of a view, as the screen dump gives it ("ui.chase_view"), stands for that view.
// Widgets are searched as a touch meets them: the top modal view only while one is open, else
// the root view with the views it holds (the subviews over a view first, the last one first).
// A widget on the screen goes before one of the same name that a clip area hides (the pages of
// the quests carousel beside the one shown); a hidden one still counts when there is no other
// (a map pin beyond the map's view).

#include <string>
#include <vector>

#include "engine/widgets/geometry.hpp"

namespace engine {
class native_view;
class widget;
}  // namespace engine

namespace velmora2::native {
class deal_editor;
class price_editor;
}

namespace velmora_app {

struct found {
    engine::widget* widget = nullptr;
    engine::vec2 shift;             // of the content of the view holding it, on screen
    bool takes_input = false;       // it and every view holding it take input now
    bool is_view = false;           // the name was a view's: `widget` is the view's root widget
};

found find_widget(const std::string& name);

// Whether a name shows: a view by that name is open, or a widget by that name is there and
// takes taps (neither it nor a parent disabled, its views taking input). A map pin shows
// while it stands on the map, also beyond the map's view.
bool shows(const std::string& name);

// Whether a tap at the widget's centre reaches it (or the button it is part of): false when
// it lies outside the screen, beyond the clip of its parent or under another view.
bool tap_lands_on(const found& f);

// The deal editor open on the screen, or null.
velmora2::native::deal_editor* open_deal_editor();
// The own-price editor open on screen, or null.
velmora2::native::price_editor* open_price_editor();

// The fingers of a tutorial on the screen (its tap views, the last shown first): the point each
// points at, and the name of what a tap there reaches ("parent/name" below the nearest named
// widget holding it, else the text shown; empty when a tap there reaches nothing).
struct finger_target {
    engine::vec2 point;
    std::string reaches;
};
std::vector<finger_target> tutorial_fingers();
// The name of what a tap at a point reaches, as above.
std::string reached_at(engine::vec2 point);

// Drags the map holding the pin, half a screen at a time as a finger would, until a tap
// reaches the pin. Answers what stopped it, or nothing when the pin can be tapped.
std::string drag_map_to(const found& pin);

}  // namespace velmora_app
