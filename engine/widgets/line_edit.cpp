/*
 * Holds a one-line text field's state: its text, an editing flag and the rules for typed input. An
 * edit begins with begin_editing, which a tap inside the field also calls, or directly with type.
 * It ends with finish_editing, which passes the text on. Changes that can alter the measured size,
 * such as a new text, style or texture, also invalidate the widget.
 */
#include "engine/widgets/line_edit.hpp"

#include <algorithm>
#include <cctype>

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

const char* input_format_name(input_format f) {
    switch (f) {
        case input_format::text: return "text";
        case input_format::number: return "number";
        case input_format::email: return "email";
        case input_format::password: return "password";
    }
    // Reached only when the value is none of the four enumerators, for example after a cast from
    // an integer.
    return "text";
}

// Compares against input_format_name, so both directions share one spelling, case included. An
// unknown name returns false and leaves out untouched. A new format must also join this list, or
// its name won't parse.
bool parse_input_format(const std::string& name, input_format& out) {
    for (input_format f : {input_format::text, input_format::number, input_format::email, input_format::password}) {
        if (name == input_format_name(f)) {
            out = f;
            return true;
        }
    }
    return false;
}

// Stores the text as given: the format filter and length limit in type don't apply, and
// text_changed stays silent. A text_changed listener can therefore call this without triggering
// itself again.
void line_edit::set_text(std::string text) {
    text_ = std::move(text);
    invalidate();
}

void line_edit::set_text_style(text_style_ptr style) {
    style_ = std::move(style);
    invalidate();
}

void line_edit::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

void line_edit::begin_editing() {
    if (!effectively_enabled() || editing_) return;
    // The flag is set before the notice, so a listener that calls begin_editing again returns at
    // once.
    editing_ = true;
    editing_started.notify();
}

void line_edit::type(std::string text) {
    if (!effectively_enabled()) return;
    editing_ = true;
    if (format_ == input_format::number) {
        // Filters byte by byte, so "12a.5" becomes "12.5". The cast matters because isdigit is
        // undefined for negative char values, which UTF-8 bytes can give.
        text.erase(std::remove_if(text.begin(), text.end(),
                                  [](char c) { return !(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-'); }),
                   text.end());
    }
    if (max_length_ > 0) {
        std::size_t n = 0, i = 0;
        for (; i < text.size(); ++i) {
            // Bytes of the form 10xxxxxx continue a code point, so only lead bytes count, and the
            // cut falls just before the first lead byte over the limit. With a limit of 3, "añbc"
            // stops at c with i = 4 and keeps the four bytes of "añb".
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                if (n == static_cast<std::size_t>(max_length_)) break;
                ++n;
            }
        }
        text.resize(i);
    }
    // Compared after filtering and cutting, so a keystroke that was refused entirely sends no
    // notice.
    if (text == text_) return;
    text_ = std::move(text);
    invalidate();
    // Listeners get a reference to this copy, so one that calls set_text doesn't change the string
    // the others are still reading.
    std::string copy = text_;
    text_changed.notify(copy);
}

void line_edit::finish_editing() {
    if (!editing_) return;
    editing_ = false;
    std::string copy = text_;
    editing_finished.notify(copy);
}

void line_edit::touch_ended(vec2, bool inside) {
    if (inside) begin_editing();
}

vec2 line_edit::content_size() const {
    const auto& m = widget_toolkit().metrics;
    vec2 t = texture_.empty() ? vec2{} : widget_toolkit().texture(texture_).size;
    edges e = margins();
    const std::string& shown = text_.empty() ? hint_ : text_;
    return {std::max(t.x, m.width(shown, style_.get()) + e.horizontal()),
            std::max(t.y, m.line_height(style_.get()) + e.vertical())};
}

edges line_edit::kind_margins() const {
    if (texture_.empty()) return {};
    return widget_toolkit().texture(texture_).borders;
}

void line_edit::describe(std::string& line) const {
    if (!text_.empty()) {
        dump_text::add(line, dump_text::quoted(format_ == input_format::password ? std::string(glyph_count(text_), '*') : text_));
    } else if (!hint_.empty()) {
        dump_text::add(line, "hint " + dump_text::quoted(hint_));
    }
    dump_text::add_texture(line, texture_);
    if (editing_) dump_text::add(line, "(editing)");
}

// --- properties ---

const widget_kind& line_edit::registered_kind() {
    static const widget_kind kind{
        "line_edit", &widget::registered_kind(), &make_kind<line_edit>,
        {caption_property<&line_edit::set_text>("text"), caption_property<&line_edit::set_hint>("hint"),
         member_property<&line_edit::set_text_style>("text_style"), member_property<&line_edit::set_hint_style>("hint_style"),
         member_property<&line_edit::set_texture>("texture"), member_property<&line_edit::set_input_format>("input_format"),
         member_property<&line_edit::set_max_length>("max_length")}};
    return kind;
}

}  // namespace engine
