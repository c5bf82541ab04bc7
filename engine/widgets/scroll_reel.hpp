#pragma once
// A scroll reel: a wheel of values that the player turns by dragging; each step it turns plays
// its scroll sound.

#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

class scroll_reel : public widget {
public:
    const char* kind() const override { return "scroll_reel"; }
    static const widget_kind& registered_kind();

    native_signal<int> changed;  // the new index

    void set_values(std::vector<std::string> values);
    const std::vector<std::string>& values() const { return values_; }
    int index() const { return index_; }
    void set_index(int index);
    // Turns by whole steps (negative: back), wrapping when looping, else stopping at the ends.
    void turn(int steps);

    void set_text_style(text_style_ptr style);
    const text_style_ptr& text_style() const { return style_; }
    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    void set_looping(bool on) { looping_ = on; }
    bool looping() const { return looping_; }
    void set_scroll_sound(std::string sound) { sound_ = std::move(sound); }
    const std::string& scroll_sound() const { return sound_; }

    bool accepts_touches() const override { return true; }
    void touch_began(vec2 point) override;
    void touch_moved(vec2 point) override;

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::vector<std::string> values_;
    int index_ = 0;
    text_style_ptr style_;
    std::string texture_;
    bool looping_ = false;
    std::string sound_;
    double drag_y_ = 0;
};

}  // namespace engine
