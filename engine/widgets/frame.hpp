#pragma once
// A frame: a widget drawn with a borders texture that stretches to any size. Its default
// content margins are the insets of the borders, so its layout sits inside them.

#include <string>

#include "engine/widgets/widget.hpp"

namespace engine {

class frame : public widget {
public:
    const char* kind() const override { return "frame"; }
    static const widget_kind& registered_kind();

    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    // The borders scale with the frame's size rather than keeping their own.
    void set_relative_size(bool relative) { relative_ = relative; }
    bool relative_size() const { return relative_; }
    // Multiplies the borders texture's colours (white and opaque: as drawn); an alpha below 1
    // fades it.
    void set_color(color c) { tint_ = c; }
    const color& tint() const { return tint_; }

    void describe(std::string& line) const override;

protected:
    edges kind_margins() const override;

private:
    std::string texture_;
    bool relative_ = false;
    color tint_;
};

}  // namespace engine
