#pragma once
// Overlay sprite kinds: pictures drawn over a screen to point at something, which take no
// touches of their own (a touch goes through them to what lies below).
//
// - `overlay_layer`: a plain holder of overlay sprites (a whole-screen layer, say) that lets
//   every touch through to what lies below it.
// - `overlay_sprite`: one texture at its own size (unless a size is set), turned by `rotation`
//   (radians, counter-clockwise on the screen) about the widget's pivot, drawn at `opacity`
//   (0 invisible .. 1 opaque) with an optional drop shadow moved by `shadow_offset` (pixels of
//   the texture). Rotation and shadow change only how it is drawn: its rectangle, and so the
//   layout and the hit test, are those of the unturned picture.
// - `focus_rings`: an emitter of expanding rings centred in its rectangle. Each `emit()` starts
//   one ring, which grows from the centre to the rectangle's edge while it fades out, over
//   `ring_duration` seconds of the frame loop's clock; `rings()` gives the age of every ring
//   still under way, oldest first, so a test steps it with the frame tick.

#include <vector>

#include "engine/widgets/widget.hpp"

namespace engine {

class overlay_layer : public widget {
public:
    const char* kind() const override { return "overlay_layer"; }
    static const widget_kind& registered_kind();
    bool hit_inside(vec2) const override { return false; }
};

class overlay_sprite : public widget {
public:
    const char* kind() const override { return "overlay_sprite"; }
    static const widget_kind& registered_kind();

    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    void set_rotation(double radians) { rotation_ = radians; }
    double rotation() const { return rotation_; }
    // Clamped to 0..1.
    void set_opacity(double opacity);
    double opacity() const { return opacity_; }
    void set_shadow(bool on) { shadow_ = on; }
    bool shadow() const { return shadow_; }
    void set_shadow_offset(vec2 pixels) { shadow_offset_ = pixels; }
    vec2 shadow_offset() const { return shadow_offset_; }

    bool hit_inside(vec2) const override { return false; }
    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::string texture_;
    double rotation_ = 0;
    double opacity_ = 1;
    bool shadow_ = false;
    vec2 shadow_offset_;
};

class focus_rings : public widget {
public:
    const char* kind() const override { return "focus_rings"; }
    static const widget_kind& registered_kind();

    static constexpr double default_ring_duration = 0.6;

    // Seconds one ring takes; rings under way keep the duration they started with.
    void set_ring_duration(double seconds) { ring_duration_ = seconds; }
    double ring_duration() const { return ring_duration_; }
    void set_particle_color(color c) { color_ = c; }
    const color& particle_color() const { return color_; }

    // Starts one ring now.
    void emit();
    // Rings started so far, finished ones included.
    int emitted() const { return emitted_; }
    // The age in seconds of each ring still under way (younger than its duration), oldest first.
    std::vector<double> rings() const;

    bool hit_inside(vec2) const override { return false; }
    void describe(std::string& line) const override;

private:
    struct ring {
        double started;
        double duration;
    };
    double ring_duration_ = default_ring_duration;
    color color_;
    int emitted_ = 0;
    mutable std::vector<ring> rings_;
};

}  // namespace engine
