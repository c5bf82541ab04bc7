#pragma once
// The progress bar.

#include <optional>
#include <string>

#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

class progress_bar : public widget {
public:
    const char* kind() const override { return "progress_bar"; }
    static const widget_kind& registered_kind();

    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    // Fill, 0 .. 1 of the bar's length (clamped).
    void set_value(double v);
    double value() const { return value_; }
    void set_text(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }
    void set_text_style(text_style_ptr style) { style_ = std::move(style); }
    const text_style_ptr& text_style() const { return style_; }
    void set_left_to_right(bool on) { left_to_right_ = on; }
    bool left_to_right() const { return left_to_right_; }
    // Multiplies the bar's colours (white and opaque: as drawn); an alpha below 1 fades it.
    void set_color(color c) { tint_ = c; }
    const color& tint() const { return tint_; }

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::string texture_;
    double value_ = 0;
    std::string text_;
    text_style_ptr style_;
    bool left_to_right_ = true;
    color tint_;
};

}  // namespace engine
