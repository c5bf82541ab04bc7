#pragma once
// Bars: the progress bar, and the game's cash bar and police exposure bar.

#include <optional>
#include <string>

#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

class progress_bar : public widget {
public:
    const char* kind() const override { return "progress_bar"; }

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

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::string texture_;
    double value_ = 0;
    std::string text_;
    text_style_ptr style_;
    bool left_to_right_ = true;
};

// The game's stat bar of the status panel, with a tint and a brightness (1 is normal).
class cash_bar : public progress_bar {
public:
    const char* kind() const override { return "cash_bar"; }
    void set_color(color c) { tint_ = c; }
    const std::optional<color>& tint() const { return tint_; }
    void set_brightness(double b) { brightness_ = b; }
    double brightness() const { return brightness_; }
    void describe(std::string& line) const override;

private:
    std::optional<color> tint_;
    double brightness_ = 1;
};

// The game's heat bar: heat 0 .. 1 of the player's limit.
class police_exposure_bar : public widget {
public:
    const char* kind() const override { return "police_exposure_bar"; }
    void set_heat(double heat) { heat_ = heat; }
    double heat() const { return heat_; }
    void set_text(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }
    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    void set_text_style(text_style_ptr style) { style_ = std::move(style); }
    const text_style_ptr& text_style() const { return style_; }
    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    double heat_ = 0;
    std::string text_;
    std::string texture_;
    text_style_ptr style_;
};

}  // namespace engine
