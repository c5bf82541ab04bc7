#pragma once
// Areas that clip their children: the clip area, and the scroll area, whose layout lays its
// content out at full preferred length along the scroll direction and shifts it by the scroll
// position. Children outside the visible part take no touches and are not on screen.

#include <string>

#include "engine/widgets/widget.hpp"

namespace engine {

class clip_area : public widget {
public:
    const char* kind() const override { return "clip_area"; }
    static const widget_kind& registered_kind();

protected:
    bool clips_children() const override { return true; }
};

enum class scroll_type { vertical, horizontal, both };
const char* scroll_type_name(scroll_type t);
bool parse_scroll_type(const std::string& name, scroll_type& out);

class scroll_area : public widget {
public:
    const char* kind() const override { return "scroll_area"; }
    static const widget_kind& registered_kind();

    void set_scroll_enabled(bool on) { enabled_scroll_ = on; }
    bool scroll_enabled() const { return enabled_scroll_; }
    void set_scroll_type(scroll_type t);
    scroll_type type() const { return type_; }
    void set_scroll_bar_texture(std::string id) { bar_texture_ = std::move(id); }
    const std::string& scroll_bar_texture() const { return bar_texture_; }

    // The scroll position, clamped to 0 .. the content's overflow on each axis.
    void scroll_to(vec2 position);
    void scroll_by(vec2 delta) { scroll_to(position_ + delta); }
    void scroll_to_top() { scroll_to({0, 0}); }
    vec2 scroll_position() const { return position_; }
    // How far the content reaches beyond the visible part (0 when it fits).
    vec2 overflow() const;

    // A drag over the area scrolls it (when scrolling is on).
    bool accepts_touches() const override { return enabled_scroll_; }
    void touch_began(vec2 point) override;
    void touch_moved(vec2 point) override;
    void touch_ended(vec2 point, bool inside) override;

    void describe(std::string& line) const override;

protected:
    bool clips_children() const override { return true; }
    void arrange_children(const rect& content) override;

private:
    bool enabled_scroll_ = true;
    scroll_type type_ = scroll_type::vertical;
    std::string bar_texture_;
    vec2 position_;
    vec2 drag_last_;
    bool dragging_ = false;
};

}  // namespace engine
