/*
 * Reads mark-up text into a tree of markup_node and turns such trees back into plain text or a
 * dump. read_markup scans for "[" and asks a tag_reader what stands there: accepted tags become
 * nodes or entries on a stack of open elements, while rejected ones simply stay in the current run
 * of plain text. The dump and plain text walks and the markup_children destructor use explicit
 * stacks in place of recursion. Picture and style checks come from the caller or from the shared
 * markup_hooks().
 */
#include "engine/l10n/markup.hpp"

#include <charconv>
#include <cstdio>

#include "engine/core/service.hpp"
#include "engine/core/vec2.hpp"

namespace engine {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool style_char(char c) {
    return lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Refuses control characters, the blank, quotes and square brackets. The cast makes bytes from
// 0x80 up compare as large values even where char is signed, so UTF-8 sequences pass.
bool texture_char(char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7F && c != '\'' && c != '[' && c != ']' && c != '"';
}

// Bounds the scan for an attribute's closing quote, so that a quote without a partner costs a
// fixed amount of work and not a walk through the remaining text.
constexpr std::size_t max_attribute = 256;

// What one tag at a "[" turned out to be.
struct tag {
    enum class kind { none, open, close, line_break, picture } k = kind::none;
    std::string name;  // color, c, p, style (open and close)
    // Bytes from the "[" to just past the "]"; read_markup skips this many. It stays 0 when no tag
    // was read.
    std::size_t length = 0;
    markup_node node;
};

// Reads one tag at position `at`, which must hold a "[". A failure returns an empty tag of kind
// none and the reader is then dropped, so the helpers may leave pos_ anywhere when they fail. The
// text and the checks are only referred to and must outlive the reader.
class tag_reader {
public:
    tag_reader(std::string_view text, std::size_t at, const markup_checks& checks)
        : text_(text), pos_(at + 1), start_(at), checks_(checks) {}

    tag read() {
        tag t;
        if (at('/')) {
            ++pos_;
            std::string name = word();
            // Closing tags allow no blanks: "[/c]" is read, "[/c ]" and "[/ c]" stay text.
            if (!closing_name(name) || !eat(']')) return {};
            t.k = tag::kind::close;
            t.name = std::move(name);
            return finish(t);
        }
        std::string name = word();
        if (name == "br") {
            blanks();
            if (!eat('/') || !eat(']')) return {};
            t.k = tag::kind::line_break;
            t.node.kind = markup_kind::line_break;
            return finish(t);
        }
        if (name == "color" || name == "c") {
            std::string v;
            if (!attribute("v", v) || !colour(v, t.node.colour) || !end()) return {};
            t.node.kind = markup_kind::color;
        } else if (name == "p") {
            double top = 0;
            if (!decimal_attribute("top", top) || !end()) return {};
            t.node.kind = markup_kind::paragraph;
            t.node.top = top;
        } else if (name == "style") {
            std::string id;
            if (!attribute("id", id) || !end()) return {};
            for (char c : id)
                if (!style_char(c)) return {};
            // The callback is asked last, after the syntax and the characters are accepted, so it
            // sees only well-formed names. Testing the function object first matters because
            // calling an empty std::function throws.
            if (!checks_.style_exists || !checks_.style_exists(id)) return {};
            t.node.kind = markup_kind::style;
            t.node.text = std::move(id);
        } else if (name == "img") {
            std::string src;
            if (!attribute("src", src)) return {};
            for (char c : src)
                if (!texture_char(c)) return {};
            blanks();
            if (!eat('/') || !eat(']')) return {};
            if (!checks_.texture_known || !checks_.texture_known(src)) return {};
            t.k = tag::kind::picture;
            t.node.kind = markup_kind::picture;
            t.node.text = std::move(src);
            return finish(t);
        } else {
            return {};
        }
        t.k = tag::kind::open;
        // The name is kept as written, although "c" and "color" give the same kind of node; "[c
        // ...]" is therefore closed by "[/c]" and not by "[/color]".
        t.name = std::move(name);
        return finish(t);
    }

private:
    static bool closing_name(const std::string& n) { return n == "color" || n == "c" || n == "p" || n == "style"; }

    tag finish(tag& t) {
        t.length = pos_ - start_;
        return std::move(t);
    }
    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool eat(char c) {
        if (!at(c)) return false;
        ++pos_;
        return true;
    }
    bool blanks() {
        std::size_t from = pos_;
        while (pos_ < text_.size() && blank(text_[pos_])) ++pos_;
        return pos_ > from;
    }
    std::string word() {
        std::size_t from = pos_;
        while (pos_ < text_.size() && lower(text_[pos_])) ++pos_;
        return std::string(text_.substr(from, pos_ - from));
    }
    bool end() {
        blanks();
        return eat(']');
    }
    // name='value' after at least one blank.
    bool attribute(std::string_view name, std::string& value) {
        // Each test consumes its part from left to right, so the order is the grammar: blanks,
        // name, "=", quote. No blank is allowed around the "=".
        if (!blanks() || word() != name || !eat('=') || !eat('\'')) return false;
        std::size_t from = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\'' && text_[pos_] != ']' && pos_ - from <= max_attribute) ++pos_;
        // The scan also stops at a "]", at the length limit or at the end of the text; in these
        // cases no quote stands here and the attribute is refused, as is an empty value.
        if (!at('\'') || pos_ == from) return false;
        value = std::string(text_.substr(from, pos_ - from));
        ++pos_;
        return true;
    }
    // name=decimal, unquoted, after at least one blank.
    bool decimal_attribute(std::string_view name, double& value) {
        if (!blanks() || word() != name || !eat('=')) return false;
        std::size_t from = pos_;
        bool point = false;
        std::size_t digits = 0;
        // Takes digits and at most one point, so signs and exponents never reach the conversion.
        // For "1e3" the scan stops at the "e" with the number 1, and the caller's end() then
        // rejects the tag; a number longer than 16 characters fails the same way.
        while (pos_ < text_.size() && pos_ - from < 16) {
            char c = text_[pos_];
            if (c >= '0' && c <= '9') ++digits;
            else if (c == '.' && !point) point = true;
            else break;
            ++pos_;
        }
        // A lone "." has no digit and is refused.
        if (digits == 0) return false;
        std::string_view number = text_.substr(from, pos_ - from);
        auto r = std::from_chars(number.data(), number.data() + number.size(), value);
        // The conversion must use up the whole run, and the value must lie from 0 to
        // max_paragraph_top, both included.
        return r.ec == std::errc{} && r.ptr == number.data() + number.size() && value >= 0 &&
               value <= max_paragraph_top;
    }
    // Mark-up colours have no alpha: exactly "#RRGGBB".
    static bool colour(const std::string& v, color& out) {
        // The length is tested before parsing, so a form with alpha such as "#FF000080" (9
        // characters) is refused whatever parse_hex_color accepts.
        if (v.size() != 7) return false;
        auto parsed = parse_hex_color(v);
        if (parsed) out = *parsed;
        return parsed.has_value();
    }

    std::string_view text_;
    std::size_t pos_;
    std::size_t start_;
    const markup_checks& checks_;
};

// Extends a text node at the end of the list before making a new one, so the reader leaves no
// empty and no neighbouring text nodes. "a[[b" arrives as "a[" and "b" but ends as the single node
// "a[b".
void add_text(std::vector<markup_node>& into, std::string_view text) {
    if (text.empty()) return;
    if (into.empty() || into.back().kind != markup_kind::text) into.push_back({});
    into.back().text += text;
}

void add_nodes(std::vector<markup_node>& into, std::vector<markup_node>&& nodes) {
    for (auto& n : nodes) {
        // Text goes through add_text so that the first moved run merges with the text already at
        // the end of the target list.
        if (n.kind == markup_kind::text) add_text(into, n.text);
        else into.push_back(std::move(n));
    }
}

// An element whose closing tag has not been seen yet; its node collects the children in the
// meantime.
struct open_element {
    markup_node node;
    std::string name;
    std::string source;  // the opening tag as written, shown if the element never closes
};

// The walks over a tree keep their own stack of open lists instead of recursing, so that no
// depth of nesting, however the tree was built, can overflow the call stack.
struct walk_frame {
    // Points into the tree being walked, which must not change during the walk.
    const std::vector<markup_node>* nodes;
    std::size_t next = 0;
};

void append_dump(std::string& out, const std::vector<markup_node>& root) {
    std::vector<walk_frame> stack{{&root}};
    while (!stack.empty()) {
        walk_frame& f = stack.back();
        if (f.next == f.nodes->size()) {
            stack.pop_back();
            // A finished list closes the brace its element opened. The root list has no brace, and
            // popping it leaves the stack empty.
            if (!stack.empty()) out += '}';
            continue;
        }
        if (f.next > 0) out += ' ';
        const markup_node& n = (*f.nodes)[f.next++];
        switch (n.kind) {
            // Kinds without children use `continue` to skip the push at the end of the loop; the
            // others `break` to reach it.
            case markup_kind::text: out += '"' + n.text + '"'; continue;
            case markup_kind::line_break: out += "br"; continue;
            case markup_kind::picture: out += "img(" + n.text + ")"; continue;
            case markup_kind::color: {
                char buf[16];
                // Rounds a channel from the range 0 to 1 to the nearest byte: 0.5 gives 128,
                // written as 80, and 1.0 gives 255.
                auto channel = [](double v) { return static_cast<unsigned>(v * 255.0 + 0.5); };
                std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel(n.colour.r), channel(n.colour.g),
                              channel(n.colour.b));
                out += "color(";
                out += buf;
                out += "){";
                break;
            }
            case markup_kind::paragraph: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%g", n.top);
                out += "p(";
                out += buf;
                out += "){";
                break;
            }
            case markup_kind::style: out += "style(" + n.text + "){"; break;
        }
        stack.push_back({&n.children});  // may move `f`: not used after this
    }
}

void append_plain(std::string& out, const std::vector<markup_node>& root) {
    std::vector<walk_frame> stack{{&root}};
    while (!stack.empty()) {
        walk_frame& f = stack.back();
        if (f.next == f.nodes->size()) {
            stack.pop_back();
            continue;
        }
        const markup_node& n = (*f.nodes)[f.next++];
        switch (n.kind) {
            case markup_kind::text: out += n.text; break;
            case markup_kind::line_break: out += '\n'; break;
            case markup_kind::picture: break;
            case markup_kind::paragraph:
                // Starts a new line only if the output is not already at the start of one. The end
                // of a paragraph adds nothing, so "a[p top=0.1]b[/p]c" becomes "a", a line feed
                // and "bc".
                if (!out.empty() && out.back() != '\n') out += '\n';
                stack.push_back({&n.children});
                break;
            // Colours and styles leave no trace of their own; only their children are walked.
            default: stack.push_back({&n.children}); break;
        }
    }
}

}  // namespace

markup_children::~markup_children() {
    // Each node's children move to one flat list before the node goes, so every destructor
    // that runs meets an empty list and nothing recurses.
    std::vector<markup_node> pending;
    auto take = [&pending](std::vector<markup_node>& list) {
        // Nodes without children stay behind for clear(), since destroying them cannot go deeper.
        for (auto& n : list)
            if (!n.children.empty()) pending.push_back(std::move(n));
        list.clear();
    };
    take(*this);
    while (!pending.empty()) {
        // The node leaves the list before take() runs, because take() appends to pending and could
        // move its elements. It is destroyed at the end of the round with its children already
        // emptied.
        markup_node n = std::move(pending.back());
        pending.pop_back();
        take(n.children);
    }
}

markup_checks& markup_hooks() { return service<markup_checks>(); }

std::vector<markup_node> read_markup(std::string_view text) { return read_markup(text, markup_hooks()); }

std::vector<markup_node> read_markup(std::string_view text, const markup_checks& checks) {
    std::vector<markup_node> root;
    std::vector<open_element> open;
    // Tags opened too deep, shown as text: the closing tag that pairs with one is text too.
    std::vector<std::string> too_deep;
    // Worked out anew at each use: pushing to or popping from `open` changes which list is current
    // and can invalidate an earlier reference.
    auto current = [&]() -> std::vector<markup_node>& { return open.empty() ? root : open.back().node.children; };
    std::size_t i = 0;
    // Start of the plain text not yet stored: text from here up to i is waiting for a flush. A
    // rejected tag needs no handling of its own, as it just stays in this range.
    std::size_t plain_from = 0;
    auto flush = [&](std::size_t upto) {
        add_text(current(), text.substr(plain_from, upto - plain_from));
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            flush(i);
            current().push_back({markup_kind::line_break, {}, {}, 0, {}});
            plain_from = ++i;
            continue;
        }
        if (c != '[') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '[') {
            // The flush takes the first bracket and the scan resumes after the second, so "[[br/]"
            // shows as "[br/]".
            flush(i + 1);  // keeps one "["
            i += 2;
            plain_from = i;
            continue;
        }
        tag t = tag_reader(text, i, checks).read();
        bool taken = true;
        switch (t.k) {
            case tag::kind::none: taken = false; break;
            case tag::kind::line_break:
            case tag::kind::picture:
                flush(i);
                current().push_back(std::move(t.node));
                break;
            case tag::kind::open:
                // With 32 elements open, the 33rd opening tag becomes text. Until the closing tags
                // have emptied too_deep, further opening tags are put there as well, even if they
                // pair with nothing.
                if (!too_deep.empty() || open.size() >= max_markup_depth) {
                    too_deep.push_back(std::move(t.name));
                    taken = false;
                    break;
                }
                flush(i);
                open.push_back({std::move(t.node), t.name, std::string(text.substr(i, t.length))});
                break;
            case tag::kind::close:
                // While a tag shown as text is waiting for its partner, no closing tag may end a
                // real element; otherwise the "[/c]" of a shown "[c ...]" would close an accepted
                // one further out.
                if (!too_deep.empty()) {
                    if (too_deep.back() == t.name) too_deep.pop_back();
                    taken = false;
                    break;
                }
                // Only the innermost element can be closed. In "[c v='#FF0000'][p top=0.1]x[/c]"
                // the closing tag is text, because "p" is still open.
                if (open.empty() || open.back().name != t.name) {
                    taken = false;
                    break;
                }
                flush(i);
                {
                    // The node is moved out and its element popped first, so that current() then
                    // names the parent's list.
                    markup_node done = std::move(open.back().node);
                    open.pop_back();
                    current().push_back(std::move(done));
                }
                break;
        }
        if (!taken) {
            // Steps over the "[" alone, so a tag inside rejected text is still found: "[x[br/]"
            // gives the text "[x" and a line break.
            ++i;
            continue;
        }
        i += t.length;
        plain_from = i;
    }
    flush(text.size());
    // Elements never closed show their opening tag as text, their content in the parent.
    while (!open.empty()) {
        // Works from the innermost element outwards, so that each one's content has reached its
        // parent before the parent itself is dissolved. "a[c v='#FF0000']b" ends as one text node
        // equal to the input.
        open_element e = std::move(open.back());
        open.pop_back();
        add_text(current(), e.source);
        add_nodes(current(), std::move(e.node.children));
    }
    return root;
}

// Only brackets are changed: "[c]" becomes "[[c]", which reads back as "[c]". A line feed passes
// through and still becomes a line break when read.
std::string escape_markup(std::string_view plain) {
    std::string out;
    out.reserve(plain.size());
    for (char c : plain) {
        out += c;
        if (c == '[') out += '[';
    }
    return out;
}

std::string markup_plain_text(const std::vector<markup_node>& nodes) {
    std::string out;
    append_plain(out, nodes);
    return out;
}

std::string dump_markup(const std::vector<markup_node>& nodes) {
    std::string out;
    append_dump(out, nodes);
    return out;
}

}  // namespace engine
