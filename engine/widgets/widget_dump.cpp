/*
 * Builds the dump by a depth-first walk that appends to one shared string, each widget's line
 * before those of its children.
 */
#include "engine/widgets/widget_dump.hpp"

#include "engine/widgets/dump_text.hpp"

namespace engine {

std::string dump_line(const widget& w, const dump_options& options) {
    std::string line = w.kind();
    if (!w.id().empty()) line += " #" + w.id();
    w.describe(line);
    // Tests the widget's own flag only, so an enabled child of a disabled parent gets no mark
    // here.
    if (!w.enabled()) dump_text::add(line, "(disabled)");
    if (options.geometry) {
        rect r = w.screen_rect();
        // The shift moves the place but not the size: origin (10, 20) with shift (0, 100) prints
        // as "at 10,120".
        r.origin = r.origin + options.shift;
        dump_text::add(line, "at " + dump_text::number(r.origin.x) + "," + dump_text::number(r.origin.y) + " size " +
                                 dump_text::number(r.size.x) + "x" + dump_text::number(r.size.y));
    }
    return line;
}

void dump_widget_tree(const widget& root, int depth, std::string& out, const dump_options& options) {
    // Returning here drops the whole subtree; the children are not asked themselves.
    if (!root.on_screen()) return;
    // Stays unchanged for a transparent widget: children of an unnamed group at depth 1 also print
    // at depth 1, indented two blanks, not four.
    int child_depth = depth;
    if (!root.dump_transparent()) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += dump_line(root, options);
        out += '\n';
        child_depth = depth + 1;
    }
    for (const auto& c : root.children()) dump_widget_tree(*c, child_depth, out, options);
}

std::string dump_widget_tree(const widget& root, const dump_options& options) {
    std::string out;
    dump_widget_tree(root, 0, out, options);
    return out;
}

}  // namespace engine
