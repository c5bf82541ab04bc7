#pragma once
// The rich text mark-up reader. A rich text label formats its message first and then reads the
// mark-up of the result into a tree of runs:
//
//   [color v='#00FF00']...[/color]   the enclosed text in a colour (six hexadecimal digits)
//   [c v='#FF0000']...[/c]           the same, short form
//   [br/]                            a line break (so is a line feed in the text)
//   [p top=0.01]...[/p]              a paragraph: a new line with extra space above it
//   [img src='ui/icons/x:filtered'/] an inline picture (a blank before the slash is optional)
//   [style id='small_hl']...[/style] the enclosed text in a named text style
//   [[                               one "[" that opens nothing
//
// Tags nest. Only these tags with well-formed attributes are read: the colour must be six hex
// digits, the picture a texture id the texture service knows and the style a name the text
// style provider has (the game wires both checks). Anything else, including a closing tag that
// does not close the innermost open tag, an opening tag never closed and tags nested deeper
// than `max_markup_depth`, is shown as plain text. Player or server texts that go into a
// mark-up text pass through `escape_markup` first, so they can never open a tag.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.hpp"

namespace engine {

enum class markup_kind { text, line_break, color, paragraph, picture, style };

struct markup_node;

// The children of a node: a vector of nodes whose destructor frees any depth of nesting without
// recursion, so that a tree deeper than the reader makes (built by code) cannot overflow the
// stack when it goes.
class markup_children : public std::vector<markup_node> {
public:
    using std::vector<markup_node>::vector;
    markup_children() = default;
    markup_children(const markup_children&) = default;
    markup_children(markup_children&&) noexcept = default;
    markup_children& operator=(const markup_children&) = default;
    markup_children& operator=(markup_children&&) noexcept = default;
    ~markup_children();
};

struct markup_node {
    markup_kind kind = markup_kind::text;
    std::string text;  // text: the characters; picture: the texture id; style: the style name
    color colour;      // color
    double top = 0;    // paragraph: the extra space above, in the label's spacing unit
    markup_children children;  // color, paragraph, style

    friend bool operator==(const markup_node&, const markup_node&) = default;
};

// The checks the reader asks before it accepts a picture or a style. A check that is not wired
// accepts nothing, so such tags stay plain text rather than draw something unknown.
struct markup_checks {
    std::function<bool(std::string_view texture_id)> texture_known;
    std::function<bool(std::string_view style_name)> style_exists;
};

// The process-wide checks that rich text labels use; the game wires them at start.
markup_checks& markup_hooks();

// The largest paragraph spacing a text may ask for; larger ones are shown as plain text.
inline constexpr double max_paragraph_top = 1.0;

// How deep tags may nest. An opening tag deeper than this is shown as plain text, like any
// rejected mark-up, and so is the closing tag that pairs with it; this keeps the reader linear
// in the text's length and every walk over the tree shallow.
inline constexpr std::size_t max_markup_depth = 32;

std::vector<markup_node> read_markup(std::string_view text, const markup_checks& checks);
std::vector<markup_node> read_markup(std::string_view text);  // with markup_hooks()

// A text that shows exactly as it is inside a mark-up text: every "[" becomes "[[".
std::string escape_markup(std::string_view plain);

// The text of the runs without mark-up: line breaks and paragraph starts as line feeds,
// pictures left out.
std::string markup_plain_text(const std::vector<markup_node>& nodes);

// A short readable form of the runs, for logs and tests:
//   "Storage " style(small_hl_red){"0"} "/40" br p(0.01){img(ui/x) color(#00FF00){"Cash"}}
std::string dump_markup(const std::vector<markup_node>& nodes);

}  // namespace engine
