#pragma once
// Picture kinds: a picture (one texture, optionally tinted, placed by a mode), the decorator
// strip, the status strip with its switchable ornament, and the count badge (a picture with a
// number or a mark on it).

#include <optional>
#include <string>

#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

enum class picture_mode { stretch, keep_aspect, center, tile };
const char* picture_mode_name(picture_mode m);
bool parse_picture_mode(const std::string& name, picture_mode& out);

class picture : public widget {
public:
    const char* kind() const override { return "picture"; }
    static const widget_kind& registered_kind();

    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    void set_mode(picture_mode m);
    picture_mode mode() const { return mode_; }
    void set_color(color c) { tint_ = c; }
    const color& tint() const { return tint_; }
    void set_effect(std::string effect) { effect_ = std::move(effect); }
    const std::string& effect() const { return effect_; }
    // Draws only this part of the picture (fractions of the texture).
    void set_scissors(std::optional<rect> r) { scissors_ = r; }
    const std::optional<rect>& scissors() const { return scissors_; }
    // Turns the drawing about the picture's centre by that many degrees (clockwise for a
    // positive angle); the layout keeps the unturned rectangle.
    void set_rotation(double degrees) { rotation_ = degrees; }
    double rotation() const { return rotation_; }

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::string texture_;
    picture_mode mode_ = picture_mode::stretch;
    color tint_;
    std::string effect_;
    std::optional<rect> scissors_;
    double rotation_ = 0;
};

// A strip drawn from a texture in one of the strip styles of the art.
class decorator : public picture {
public:
    const char* kind() const override { return "decorator"; }
    static const widget_kind& registered_kind();
    void set_style(std::string style) { style_ = std::move(style); }
    const std::string& style() const { return style_; }
    void describe(std::string& line) const override;

private:
    std::string style_;
};

// The strip behind the status panel and the side menu's head; its ornament can be switched.
class status_strip : public picture {
public:
    const char* kind() const override { return "status_strip"; }
    static const widget_kind& registered_kind();
    void set_ornament_enabled(bool on) { ornament_ = on; }
    bool ornament_enabled() const { return ornament_; }
    void describe(std::string& line) const override;

private:
    bool ornament_ = false;
};

// A badge picture with a count. With the number display off a count above 0 only marks.
// A count of 0 shows nothing at all.
class count_badge : public widget {
public:
    const char* kind() const override { return "count_badge"; }
    static const widget_kind& registered_kind();

    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    void set_count(int count);
    int count() const { return count_; }
    void set_number_display(bool on);
    bool number_display() const { return number_display_; }
    void set_text_style(text_style_ptr style);
    const text_style_ptr& text_style() const { return style_; }

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::string texture_;
    int count_ = 0;
    bool number_display_ = true;
    text_style_ptr style_;
};

}  // namespace engine
