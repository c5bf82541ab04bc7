/*
 * Measures and breaks up text for three labels. The plain label splits its text at line feeds,
 * wraps it greedily at spaces, and cuts long lines only when the drawn lines are asked for. The
 * rich label turns mark-up into a flat list of runs once, when the text is set, and sizing and
 * plain text then read those runs. The animated label keeps two states and a start time, and works
 * out its progress from the frame clock on demand. Setters that change the measured size call
 * invalidate().
 */
#include "engine/widgets/text_label.hpp"

#include <algorithm>

#include "engine/core/frame_loop.hpp"
#include "engine/core/recorder.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

namespace {

// Gives one entry more than there are line feeds: "a\n\nb" becomes "a", "" and "b", and an empty
// text becomes one empty line, so the result is never empty.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        out.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

// Cuts a UTF-8 text after `glyphs` code points.
std::string first_glyphs(std::string_view text, std::size_t glyphs) {
    std::size_t n = 0, i = 0;
    for (; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point, so only the others count. The cut
        // falls just before the start of the next code point: for the bytes C3 A9 21 and one
        // glyph, the loop stops at 21 and keeps both bytes of the first character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (n == glyphs) break;
            ++n;
        }
    }
    return std::string(text.substr(0, i));
}

}  // namespace

// --- text label ---

void text_label::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    invalidate();
}

void text_label::set_text_style(text_style_ptr style) {
    style_ = std::move(style);
    invalidate();
}

void text_label::set_word_wrap(bool on) {
    word_wrap_ = on;
    invalidate();
}

void text_label::set_rows(int rows) {
    rows_ = rows;
    invalidate();
}

// Fills each line with as many words as fit. With glyphs and spaces 1 wide and a width of 5, "aa
// bb cc" gives "aa bb" and then "cc". A width of 0 or less means no wrapping, which content_size
// uses when no width was requested.
std::vector<std::string> text_label::wrap(double width) const {
    const auto& m = widget_toolkit().metrics;
    std::vector<std::string> out;
    for (const auto& paragraph : split_lines(text_)) {
        if (!word_wrap_ || width <= 0 || m.width(paragraph, style_.get()) <= width) {
            out.push_back(paragraph);
            continue;
        }
        std::string current;
        std::size_t start = 0;
        // The test includes the end position, so a paragraph that ends in a space still gets its
        // last, empty word and leaves through the break below.
        while (start <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', start);
            std::string word = paragraph.substr(start, space == std::string::npos ? std::string::npos : space - start);
            std::string candidate = current.empty() ? word : current + " " + word;
            // A word is moved down only if the line already holds something. A single word wider
            // than the label therefore stays whole on its own line instead of producing an empty
            // line before it.
            if (!current.empty() && m.width(candidate, style_.get()) > width) {
                out.push_back(current);
                current = word;
            } else {
                current = candidate;
            }
            if (space == std::string::npos) break;
            start = space + 1;
        }
        out.push_back(current);
    }
    return out;
}

vec2 text_label::content_size() const {
    const auto& m = widget_toolkit().metrics;
    auto lines = wrap(word_wrap_ && requested_width() ? *requested_width() : 0);
    double w = 0;
    for (const auto& l : lines) w = std::max(w, m.width(l, style_.get()));
    // A wrapped label claims the full requested width, even if its longest line came out shorter
    // or a single word came out longer.
    if (word_wrap_ && requested_width()) w = *requested_width();
    double rows = rows_ > 0 ? rows_ : static_cast<double>(lines.size());
    return {w, rows * m.line_height(style_.get())};
}

// Works from the width the label has now, whereas content_size works from the requested one.
std::vector<std::string> text_label::lines() const {
    const auto& m = widget_toolkit().metrics;
    double width = size().x;
    auto out = wrap(width);
    // Rows beyond the limit go before eliding, so a dropped row adds no "..." to the last one
    // kept.
    if (rows_ > 0 && out.size() > static_cast<std::size_t>(rows_)) out.resize(rows_);
    if (elide_) {
        for (auto& l : out) {
            // The tiny tolerance stops rounding in the measured widths from cutting a line that
            // fits exactly.
            if (m.width(l, style_.get()) <= width + 1e-12) continue;
            // Tries ever shorter beginnings, measured together with the dots. With glyphs 1 wide
            // and a width of 6, "abcdefgh" goes from 8 kept glyphs down to 3 and becomes "abc...".
            // If nothing fits, keep reaches 0 and the dots stand alone.
            std::size_t keep = glyph_count(l);
            while (keep > 0 && m.width(first_glyphs(l, keep) + "...", style_.get()) > width + 1e-12) --keep;
            l = first_glyphs(l, keep) + "...";
        }
    }
    return out;
}

std::string text_label::shown_text() const {
    std::string out;
    auto ls = lines();
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (i) out += '\n';
        out += ls[i];
    }
    return out;
}

void text_label::describe(std::string& line) const { dump_text::add(line, dump_text::quoted(elide_ ? shown_text() : text_)); }

// --- rich text ---

namespace {

// Lays the reader's tree out as runs. Colours and styles hold for everything they enclose, the
// innermost winning; a paragraph starts a new line (unless one has just begun) and puts its
// extra space above that line. The walk keeps its own stack of open lists rather than
// recursing, so no depth of nesting can overflow the call stack.
class run_maker {
public:
    explicit run_maker(std::vector<rich_text_run>& out) : out_(out) {}

    void add(const std::vector<markup_node>& root, const text_style_ptr& root_style,
             const std::optional<color>& root_tint) {
        struct frame {
            const std::vector<markup_node>* nodes;
            std::size_t next;
            text_style_ptr style;
            std::optional<color> tint;
        };
        std::vector<frame> stack{{&root, 0, root_style, root_tint}};
        while (!stack.empty()) {
            // This reference dies when a push_back below moves the stack, so nothing may use it
            // after the push. The node reference is not affected, as it points into the tree.
            frame& f = stack.back();
            if (f.next == f.nodes->size()) {
                stack.pop_back();
                continue;
            }
            // The position moves on before a child list is pushed, so the parent resumes at the
            // next sibling once the child list is done.
            const markup_node& n = (*f.nodes)[f.next++];
            switch (n.kind) {
                case markup_kind::text: push(rich_text_run::kind::text, n.text, f.style, f.tint); break;
                case markup_kind::picture: push(rich_text_run::kind::image, n.text, nullptr, std::nullopt); break;
                case markup_kind::line_break: push(rich_text_run::kind::line_break, {}, nullptr, std::nullopt); break;
                case markup_kind::color: stack.push_back({&n.children, 0, f.style, n.colour}); break;
                case markup_kind::style: {
                    // The reader has checked the name; a provider that still finds nothing
                    // leaves the enclosing style.
                    text_style_ptr found = text_styles().find(n.text);
                    stack.push_back({&n.children, 0, found ? found : f.style, f.tint});
                    break;
                }
                case markup_kind::paragraph:
                    // The break has to come before the space is added, or push would attach the
                    // new paragraph's space to the break that ends the previous line.
                    if (!at_line_start()) push(rich_text_run::kind::line_break, {}, nullptr, std::nullopt);
                    // Adds up rather than replaces: a paragraph with 0.2 that opens directly
                    // inside one with 0.1 puts 0.3 above their shared first line.
                    pending_top_ += n.top;
                    stack.push_back({&n.children, 0, f.style, f.tint});
                    break;
            }
        }
    }

    // An empty paragraph at the end still gives its line and its space.
    void finish() {
        if (pending_top_ > 0) push(rich_text_run::kind::text, {}, nullptr, std::nullopt);
    }

private:
    bool at_line_start() const { return out_.empty() || out_.back().type == rich_text_run::kind::line_break; }

    void push(rich_text_run::kind k, std::string text, text_style_ptr style, std::optional<color> tint) {
        // Empty text is dropped unless paragraph space is waiting, in which case the empty run is
        // kept to carry it. finish relies on this.
        if (k == rich_text_run::kind::text && text.empty() && pending_top_ == 0) return;
        rich_text_run r;
        r.type = k;
        r.text = std::move(text);
        r.style = std::move(style);
        r.tint = std::move(tint);
        r.paragraph_top = pending_top_;
        // The first run after a paragraph opens takes the whole space; clearing it keeps later
        // runs from adding it again.
        pending_top_ = 0;
        out_.push_back(std::move(r));
    }

    std::vector<rich_text_run>& out_;
    double pending_top_ = 0;
};

}  // namespace

void rich_text_label::set_text(std::string markup) {
    // read_ lets the first call through even when the mark-up is empty and equals the initial
    // markup_. Setting the same text again returns here, so its style names are not looked up
    // anew.
    if (read_ && markup == markup_) return;
    markup_ = std::move(markup);
    nodes_ = read_markup(markup_);
    runs_.clear();
    run_maker maker(runs_);
    // The root style is null, so unstyled runs follow style_ at measuring time and set_text_style
    // need not rebuild the runs.
    maker.add(nodes_, nullptr, std::nullopt);
    maker.finish();
    read_ = true;
    invalidate();
}

void rich_text_label::set_text_style(text_style_ptr style) {
    style_ = std::move(style);
    invalidate();
}

std::string rich_text_label::plain_text() const {
    std::string out;
    for (const auto& r : runs_) {
        if (r.type == rich_text_run::kind::text) out += r.text;
        else if (r.type == rich_text_run::kind::line_break) out += '\n';
    }
    return out;
}

vec2 rich_text_label::content_size() const {
    const auto& m = widget_toolkit().metrics;
    double width = 0, height = 0, line_w = 0, line_h = m.line_height(style_.get());
    bool any = false;
    auto end_line = [&] {
        width = std::max(width, line_w);
        height += line_h;
        line_w = 0;
        // Each line starts at the default style's height, so an empty line still takes space and
        // smaller text does not shrink it.
        line_h = m.line_height(style_.get());
    };
    for (const auto& r : runs_) {
        any = true;
        const engine::text_style* s = r.style ? r.style.get() : style_.get();
        height += r.paragraph_top;
        switch (r.type) {
            case rich_text_run::kind::text:
                line_w += m.width(r.text, s);
                line_h = std::max(line_h, m.line_height(s));
                break;
            case rich_text_run::kind::image: {
                vec2 t = widget_toolkit().texture(r.text).size;
                line_w += t.x;
                line_h = std::max(line_h, t.y);
                break;
            }
            case rich_text_run::kind::line_break: end_line(); break;
        }
    }
    if (!any) return {0, m.line_height(style_.get())};
    // The last line has no break to close it. After a trailing break this counts one more, empty
    // line.
    end_line();
    return {width, height};
}

void rich_text_label::describe(std::string& line) const { dump_text::add(line, dump_text::quoted(plain_text())); }

// --- animated title label ---

void animated_title_label::push_state(std::string icon, std::string title) {
    // A push during a running animation starts from the earlier target, not from the point
    // reached, and progress begins again at 0.
    from_ = to_;
    to_ = state{std::move(icon), std::move(title)};
    started_ = frames().elapsed();
    if (recording()) history_.push_back(to_);
    invalidate();
}

double animated_title_label::progress() const {
    // Guards the division; a time of 0 or less means the new state shows at once. Otherwise, 0.05
    // seconds into the default 0.125 gives 0.4. The very early initial started_ makes a fresh
    // label report 1.
    if (time_ <= 0) return 1;
    double p = (frames().elapsed() - started_) / time_;
    return std::clamp(p, 0.0, 1.0);
}

void animated_title_label::set_spacing(double s) {
    spacing_ = s;
    invalidate();
}

void animated_title_label::set_text_style(text_style_ptr style) {
    style_ = std::move(style);
    invalidate();
}

// Measures only the state being headed for, so the size changes at the push and not gradually.
vec2 animated_title_label::content_size() const {
    const auto& m = widget_toolkit().metrics;
    double w = m.width(to_.title, style_.get());
    double h = m.line_height(style_.get());
    if (!to_.icon.empty()) {
        vec2 t = widget_toolkit().texture(to_.icon).size;
        // Spacing counts only when there is an icon to separate from the title.
        w += t.x + spacing_;
        h = std::max(h, t.y);
    }
    return {w, h};
}

void animated_title_label::describe(std::string& line) const {
    dump_text::add(line, dump_text::quoted(to_.title));
    dump_text::add_texture(line, to_.icon);
    if (animating()) dump_text::add(line, "(animating from " + dump_text::quoted(from_.title) + ")");
}

// --- properties ---

const widget_kind& text_label::registered_kind() {
    static const widget_kind kind{
        "text_label", &widget::registered_kind(), &make_kind<text_label>,
        {caption_property<&text_label::set_text>("text"), member_property<&text_label::set_text_style>("text_style"),
         member_property<&text_label::set_text_alignment>("text_alignment"), member_property<&text_label::set_word_wrap>("word_wrap"),
         member_property<&text_label::set_elide>("elide"), member_property<&text_label::set_rows>("rows"),
         member_property<&text_label::set_color>("color"), member_property<&text_label::set_rotation>("rotate"),
         member_property<&text_label::set_zoom>("zoom")}};
    return kind;
}

const widget_kind& rich_text_label::registered_kind() {
    static const widget_kind kind{"rich_text", &widget::registered_kind(), &make_kind<rich_text_label>,
                                  {caption_property<&rich_text_label::set_text>("text"),
                                   member_property<&rich_text_label::set_text_style>("text_style"),
                                   member_property<&rich_text_label::set_horizontal_alignment>("horizontal_alignment")}};
    return kind;
}

// Icon and title are not among the properties; they come through push_state.
const widget_kind& animated_title_label::registered_kind() {
    static const widget_kind kind{"animated_title_label", &widget::registered_kind(), &make_kind<animated_title_label>,
                                  {member_property<&animated_title_label::set_text_style>("text_style"),
                                   member_property<&animated_title_label::set_spacing>("spacing"),
                                   member_property<&animated_title_label::set_animation_time>("animation_time")}};
    return kind;
}

}  // namespace engine
