#pragma once
// The game's bars: the stat bar of the status panel (`ui.CashBar`) and the heat bar
// (`ui.PoliceExposureBar`).

#include <optional>
#include <string>

#include "engine/widgets/progress_bar.hpp"

namespace velmora2::native {

// A progress bar with a tint and a brightness (1 is normal).
class cash_bar : public engine::progress_bar {
public:
    const char* kind() const override { return "cash_bar"; }
    static const engine::widget_kind& registered_kind();
    void set_color(engine::color c) { tint_ = c; }
    const std::optional<engine::color>& tint() const { return tint_; }
    void set_brightness(double b) { brightness_ = b; }
    void setValue(double v) { set_value(v); }
    void setBrightness(double b) { set_brightness(b); }
    double brightness() const { return brightness_; }
    void describe(std::string& line) const override;

private:
    std::optional<engine::color> tint_;
    double brightness_ = 1;
};

// Heat 0 .. 1 of the player's limit.
class police_exposure_bar : public engine::widget {
public:
    const char* kind() const override { return "police_exposure_bar"; }
    static const engine::widget_kind& registered_kind();
    void set_heat(double heat) { heat_ = heat; }
    double heat() const { return heat_; }
    void setHeat(double heat) { set_heat(heat); }
    // The preview of extra heat, drawn after the fill, as a fraction of the bar (0: none).
    void set_heat_delta(double delta) { heat_delta_ = delta; }
    void setHeatDelta(double delta) { set_heat_delta(delta); }
    double heat_delta() const { return heat_delta_; }
    void setText(std::string text) { set_text(std::move(text)); }
    void set_text(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }
    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    void set_text_style(engine::text_style_ptr style) { style_ = std::move(style); }
    const engine::text_style_ptr& text_style() const { return style_; }
    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override;

private:
    double heat_ = 0;
    double heat_delta_ = 0;
    std::string text_;
    std::string texture_;
    engine::text_style_ptr style_;
};

}  // namespace velmora2::native
