#pragma once
// A one-line text field. A tap starts editing, which notifies `editing_started` (where the
// platform's keyboard or text prompt comes up); `type` replaces the text as the player types
// it (within the input format and the length limit) and `finish_editing` ends the edit, which
// notifies `editing_finished` with the text; `cancel_editing` ends it without that notice.

#include <string>

#include "engine/core/connections.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

enum class input_format { text, number, email, password };
const char* input_format_name(input_format f);
bool parse_input_format(const std::string& name, input_format& out);

class line_edit : public widget {
public:
    const char* kind() const override { return "line_edit"; }
    static const widget_kind& registered_kind();

    native_signal<> editing_started;
    native_signal<const std::string&> text_changed;
    native_signal<const std::string&> editing_finished;

    void set_text(std::string text);
    const std::string& text() const { return text_; }
    void set_hint(std::string hint) { hint_ = std::move(hint); }
    const std::string& hint() const { return hint_; }
    void set_text_style(text_style_ptr style);
    const text_style_ptr& text_style() const { return style_; }
    void set_hint_style(text_style_ptr style) { hint_style_ = std::move(style); }
    const text_style_ptr& hint_style() const { return hint_style_; }
    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    void set_input_format(input_format f) { format_ = f; }
    input_format format() const { return format_; }
    // 0: no limit. Counts UTF-8 code points.
    void set_max_length(int n) { max_length_ = n; }
    int max_length() const { return max_length_; }

    bool editing() const { return editing_; }
    // Starts an edit (notifying `editing_started` when none ran); ignored while disabled.
    void begin_editing();
    // The player's typing: the whole new text. Characters the format refuses are dropped and
    // the text is cut at the length limit. Ignored while disabled.
    void type(std::string text);
    void finish_editing();
    // Ends a running edit and keeps the text, notifying nothing.
    void cancel_editing() { editing_ = false; }

    bool accepts_touches() const override { return true; }
    void touch_ended(vec2 point, bool inside) override;

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;
    edges kind_margins() const override;

private:
    std::string text_;
    std::string hint_;
    text_style_ptr style_;
    text_style_ptr hint_style_;
    std::string texture_;
    input_format format_ = input_format::text;
    int max_length_ = 0;
    bool editing_ = false;
};

}  // namespace engine
