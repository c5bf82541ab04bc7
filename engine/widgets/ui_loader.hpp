#pragma once
// Loader of layout files (".ui"): our own JSON format, described in ui_format.md beside this
// header. A file holds one widget object, the root; screens find its parts by child name.
//
// Bad files never crash a screen: an unreadable or malformed file, an unknown kind, property
// or text style is logged as an error and skipped (an empty widget stands in for a root that
// cannot be built), and `part` hands out a detached stand-in for a missing or mistyped child.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

// Reads <resource root>/<path> ("ui/change_name.ui").
widget_ptr load_ui(std::string_view path);
// Builds from the text of a file; `source` names it in error messages.
widget_ptr load_ui_text(std::string_view json_text, std::string_view source);

// The named descendant of `root` as kind T. When it is missing or of another kind the error
// is logged and a new detached T is given instead, so the screen goes on (and shows nothing
// of it).
template <class T>
std::shared_ptr<T> part(const widget& root, std::string_view name, std::string_view source = "layout") {
    auto found = root.find_child(name);
    if (auto typed = std::dynamic_pointer_cast<T>(found)) return typed;
    logs().error("ui file '" + std::string(source) + "': " +
                 (found ? "child '" + std::string(name) + "' is a " + found->kind()
                        : "no child named '" + std::string(name) + "'"));
    auto stand_in = std::make_shared<T>();
    stand_in->set_id(std::string(name));
    return stand_in;
}

// A new widget of a kind by its name ("text_label"), from the kind directory; null for an
// unknown or abstract kind.
widget_ptr make_widget(std::string_view kind);

}  // namespace engine
