#pragma once
// Text kinds: the plain text label, the rich text label (mark-up with colours, styles, pictures
// and paragraphs), and the animated title label of the status panel.
//
// Text is measured with the toolkit's text metrics; a line feed always breaks the line.

#include <optional>
#include <string>
#include <vector>

#include "engine/l10n/markup.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

class text_label : public widget {
public:
    const char* kind() const override { return "text_label"; }
    static const widget_kind& registered_kind();

    void set_text(std::string text);
    const std::string& text() const { return text_; }
    void set_text_style(text_style_ptr style);
    const text_style_ptr& text_style() const { return style_; }
    void set_text_alignment(alignment_flags a) { text_alignment_ = a; }
    alignment_flags text_alignment() const { return text_alignment_; }
    void set_word_wrap(bool on);
    bool word_wrap() const { return word_wrap_; }
    // Too long a line ends in "..." instead of running out of the label.
    void set_elide(bool on) { elide_ = on; }
    bool elide() const { return elide_; }
    // A fixed number of rows: the label is that many lines high whatever its text.
    void set_rows(int rows);
    int rows() const { return rows_; }
    void set_color(color c) { color_ = c; }
    const std::optional<color>& text_color() const { return color_; }
    void set_rotation(double degrees) { rotation_ = degrees; }
    double rotation() const { return rotation_; }
    void set_zoom(double zoom) { zoom_ = zoom; }
    double zoom() const { return zoom_; }

    // The lines as drawn at the label's current width (wrapped, then elided).
    std::vector<std::string> lines() const;
    std::string shown_text() const;

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::vector<std::string> wrap(double width) const;

    std::string text_;
    text_style_ptr style_;
    alignment_flags text_alignment_ = align::left | align::vcenter;
    bool word_wrap_ = false;
    bool elide_ = false;
    int rows_ = 0;
    std::optional<color> color_;
    double rotation_ = 0;
    double zoom_ = 1;
};

// One run of a rich text as laid out: plain text in one style and colour, a picture, or a line
// break. The label makes its runs from the mark-up reader's tree (engine/l10n/markup.hpp).
struct rich_text_run {
    enum class kind { text, image, line_break } type = kind::text;
    std::string text;              // the text, or the picture's texture id
    text_style_ptr style;          // null: the label's default style
    std::optional<engine::color> tint;
    double paragraph_top = 0;      // extra space above a paragraph's first line (screen height)
};

// A label that shows mark-up: colours, styles, pictures, line breaks and paragraphs. The text is
// read by `read_markup` with the process-wide checks (`markup_hooks()`), so anything the reader
// does not accept shows as plain text; a style is the one the text style provider gives for
// its name, at the time the text is set.
class rich_text_label : public widget {
public:
    const char* kind() const override { return "rich_text"; }
    static const widget_kind& registered_kind();

    void set_text(std::string markup);
    const std::string& text() const { return markup_; }
    void set_text_style(text_style_ptr style);
    const text_style_ptr& text_style() const { return style_; }
    void set_horizontal_alignment(alignment_flags a) { halign_ = a; }
    alignment_flags horizontal_alignment() const { return halign_; }

    // The text as the mark-up reader read it.
    const std::vector<markup_node>& nodes() const { return nodes_; }
    const std::vector<rich_text_run>& runs() const { return runs_; }
    // The text as drawn without mark-up, line breaks as line feeds, pictures left out.
    std::string plain_text() const;

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::string markup_;
    bool read_ = false;
    std::vector<markup_node> nodes_;
    std::vector<rich_text_run> runs_;
    text_style_ptr style_;
    alignment_flags halign_ = align::left;
};

// An icon and a title that animate from the state shown to each newly pushed state. The
// animation follows the frame loop's clock, so a test steps it with the frame tick.
class animated_title_label : public widget {
public:
    const char* kind() const override { return "animated_title_label"; }
    static const widget_kind& registered_kind();

    struct state {
        std::string icon;  // texture id or empty
        std::string title;
        friend bool operator==(const state&, const state&) = default;
    };

    void push_state(std::string icon, std::string title);
    // The state the label is heading for (or shows, once the animation is over).
    const state& current() const { return to_; }
    const state& previous() const { return from_; }
    // 0 .. 1 of the running animation; 1 when none runs.
    double progress() const;
    bool animating() const { return progress() < 1; }
    // Every pushed state, while the record switch is on.
    const std::vector<state>& history() const { return history_; }

    void set_animation_time(double seconds) { time_ = seconds; }
    double animation_time() const { return time_; }
    void set_spacing(double s);
    double spacing() const { return spacing_; }
    void set_text_style(text_style_ptr style);
    const text_style_ptr& text_style() const { return style_; }

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    state from_;
    state to_;
    double started_ = -1e18;
    double time_ = 0.125;
    double spacing_ = 0;
    text_style_ptr style_;
    std::vector<state> history_;
};

}  // namespace engine
