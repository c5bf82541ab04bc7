#include "engine/widgets/text_label.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/frame_loop.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

namespace {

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
        while (start <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', start);
            std::string word = paragraph.substr(start, space == std::string::npos ? std::string::npos : space - start);
            std::string candidate = current.empty() ? word : current + " " + word;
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
    if (word_wrap_ && requested_width()) w = *requested_width();
    double rows = rows_ > 0 ? rows_ : static_cast<double>(lines.size());
    return {w, rows * m.line_height(style_.get())};
}

std::vector<std::string> text_label::lines() const {
    const auto& m = widget_toolkit().metrics;
    double width = size().x;
    auto out = wrap(width);
    if (rows_ > 0 && out.size() > static_cast<std::size_t>(rows_)) out.resize(rows_);
    if (elide_) {
        for (auto& l : out) {
            if (m.width(l, style_.get()) <= width + 1e-12) continue;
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

struct tag {
    bool closing = false;
    bool self_closing = false;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string attribute(const std::string& key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return v;
        return {};
    }
};

// Parses the inside of "[...]"; false when it is not a tag.
bool parse_tag(std::string_view body, tag& out) {
    std::size_t i = 0;
    auto skip = [&] {
        while (i < body.size() && body[i] == ' ') ++i;
    };
    skip();
    if (i < body.size() && body[i] == '/') {
        out.closing = true;
        ++i;
    }
    std::size_t start = i;
    while (i < body.size() && (std::isalnum(static_cast<unsigned char>(body[i])) || body[i] == '_')) ++i;
    out.name = std::string(body.substr(start, i - start));
    if (out.name.empty()) return false;
    while (true) {
        skip();
        if (i >= body.size()) break;
        if (body[i] == '/') {
            out.self_closing = true;
            ++i;
            skip();
            return i == body.size();
        }
        std::size_t key_start = i;
        while (i < body.size() && (std::isalnum(static_cast<unsigned char>(body[i])) || body[i] == '_')) ++i;
        std::string key(body.substr(key_start, i - key_start));
        if (key.empty() || i >= body.size() || body[i] != '=') return false;
        ++i;
        std::string value;
        if (i < body.size() && body[i] == '\'') {
            std::size_t end = body.find('\'', i + 1);
            if (end == std::string_view::npos) return false;
            value = std::string(body.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t value_start = i;
            while (i < body.size() && body[i] != ' ' && body[i] != '/') ++i;
            value = std::string(body.substr(value_start, i - value_start));
        }
        out.attributes.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

std::optional<color> parse_hex_color(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    int v[3];
    for (int k = 0; k < 3; ++k) {
        int hi = std::isxdigit(static_cast<unsigned char>(text[1 + 2 * k])) ? std::stoi(text.substr(1 + 2 * k, 2), nullptr, 16) : -1;
        if (hi < 0 || !std::isxdigit(static_cast<unsigned char>(text[2 + 2 * k]))) return std::nullopt;
        v[k] = hi;
    }
    return color_rgba(v[0], v[1], v[2]);
}

}  // namespace

std::vector<rich_text_run> parse_rich_text(std::string_view markup) {
    std::vector<rich_text_run> runs;
    std::vector<std::optional<color>> colors;
    std::vector<text_style_ptr> styles;
    std::vector<std::string> open;  // names of the open tags, for matching the closings
    double pending_top = 0;
    std::string text;

    auto flush = [&] {
        if (text.empty()) return;
        rich_text_run r;
        r.text = std::move(text);
        text.clear();
        r.style = styles.empty() ? nullptr : styles.back();
        r.tint = colors.empty() ? std::nullopt : colors.back();
        r.paragraph_top = pending_top;
        pending_top = 0;
        runs.push_back(std::move(r));
    };
    auto line_break = [&] {
        flush();
        rich_text_run r;
        r.type = rich_text_run::kind::line_break;
        runs.push_back(std::move(r));
    };

    std::size_t i = 0;
    while (i < markup.size()) {
        char c = markup[i];
        if (c == '\n') {
            line_break();
            ++i;
            continue;
        }
        if (c == '[') {
            std::size_t end = markup.find(']', i);
            tag t;
            if (end != std::string_view::npos && parse_tag(markup.substr(i + 1, end - i - 1), t)) {
                bool known = true;
                if (t.name == "br") {
                    line_break();
                } else if (t.name == "img" && !t.closing) {
                    flush();
                    rich_text_run r;
                    r.type = rich_text_run::kind::image;
                    r.text = t.attribute("src");
                    r.paragraph_top = pending_top;
                    pending_top = 0;
                    runs.push_back(std::move(r));
                } else if (t.name == "color" || t.name == "c") {
                    flush();
                    if (t.closing) {
                        if (!colors.empty()) colors.pop_back();
                    } else {
                        colors.push_back(parse_hex_color(t.attribute("v")));
                    }
                } else if (t.name == "style") {
                    flush();
                    if (t.closing) {
                        if (!styles.empty()) styles.pop_back();
                    } else {
                        auto found = text_styles().find(t.attribute("id"));
                        styles.push_back(found ? found : (styles.empty() ? nullptr : styles.back()));
                    }
                } else if (t.name == "p") {
                    if (!t.closing) {
                        if (!runs.empty() || !text.empty()) line_break();
                        try {
                            pending_top = std::stod(t.attribute("top"));
                        } catch (...) {
                            pending_top = 0;
                        }
                    } else {
                        line_break();
                    }
                } else {
                    known = false;
                }
                if (known) {
                    i = end + 1;
                    continue;
                }
            }
        }
        text += c;
        ++i;
    }
    flush();
    // A closing paragraph at the very end leaves no empty last line.
    while (!runs.empty() && runs.back().type == rich_text_run::kind::line_break && markup.size() >= 4 &&
           markup.substr(markup.size() - 4) == "[/p]") {
        runs.pop_back();
    }
    return runs;
}

void rich_text_label::set_text(std::string markup) {
    if (markup == markup_ && !runs_.empty()) return;
    markup_ = std::move(markup);
    runs_ = parse_rich_text(markup_);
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
    end_line();
    return {width, height};
}

void rich_text_label::describe(std::string& line) const { dump_text::add(line, dump_text::quoted(plain_text())); }

// --- animated title label ---

void animated_title_label::push_state(std::string icon, std::string title) {
    from_ = to_;
    to_ = state{std::move(icon), std::move(title)};
    started_ = frames().elapsed();
    history_.push_back(to_);
    invalidate();
}

double animated_title_label::progress() const {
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

vec2 animated_title_label::content_size() const {
    const auto& m = widget_toolkit().metrics;
    double w = m.width(to_.title, style_.get());
    double h = m.line_height(style_.get());
    if (!to_.icon.empty()) {
        vec2 t = widget_toolkit().texture(to_.icon).size;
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

}  // namespace engine
