#pragma once
// The plain-text rendering of a widget tree: one line per widget on screen, indented two
// blanks per depth, with its kind, "#" and its child name, what it shows and its state:
//
//   frame [ui/window_modal_large:filtered]
//     text_label #info_label "Saved."
//     text_button #ok "OK" [ui/btn_lower_normal:filtered] (disabled)
//
// Hidden widgets and widgets clipped away are not on screen and are left out; plain unnamed
// widgets (spacers, groups) are left out too, their children moving up a level.

#include <string>

#include "engine/widgets/widget.hpp"

namespace engine {

struct dump_options {
    bool geometry = false;  // add "at x,y size w x h" (screen rectangle) to every line
    vec2 shift;             // where the tree's native view has been moved to
};

void dump_widget_tree(const widget& root, int depth, std::string& out, const dump_options& options = {});
std::string dump_widget_tree(const widget& root, const dump_options& options = {});
// One line without indent and line feed.
std::string dump_line(const widget& w, const dump_options& options = {});

}  // namespace engine
