#pragma once
// The widget toolkit's process-wide settings and hooks: texture sizes, text metrics, the
// message lookup and resource folder of layout files, and the click-sound player. Other engine
// services (textures, sound, message catalogue) plug themselves in here; without them the
// toolkit answers fixed fake values, which is what headless tests measure against.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/geometry.hpp"

namespace engine {

class text_style;

// What the toolkit needs to know of a picture: its preferred size on this screen, and for a
// borders texture (frames, buttons) the insets its borders take, which become the default
// content margins of the widget drawn with it.
struct texture_info {
    vec2 size{0.1, 0.05};
    edges borders{0.02, 0.02, 0.0125, 0.0125};
    friend bool operator==(const texture_info&, const texture_info&) = default;
};

// Fake but fixed text metrics: every glyph is `advance` em wide and a line is `line` em high,
// on a screen of `screen_dp` device-independent units; a point-sized style is scaled by
// `points_per_unit`. Good enough to lay text out and exact in tests.
struct text_metrics {
    vec2 screen_dp{360, 640};
    double advance = 0.5;
    double line = 1.25;
    double points_per_unit = 1.0;
    double default_size = 12;

    double em(const text_style* style) const;             // style size in device units
    double width(std::string_view text, const text_style* style) const;  // one line, no breaks
    double line_height(const text_style* style) const;
};

// Counts UTF-8 code points (a broken byte counts as one).
std::size_t glyph_count(std::string_view text);

class toolkit {
public:
    toolkit();

    using texture_provider = std::function<std::optional<texture_info>(std::string_view id)>;
    using message_lookup = std::function<std::string(std::string_view key)>;
    using sound_player = std::function<void(std::string_view sound)>;

    // Texture sizes. Unknown ids (or no provider) give `default_texture`.
    void set_texture_provider(texture_provider p) { textures_ = std::move(p); }
    texture_info texture(std::string_view id) const;
    texture_info default_texture;

    text_metrics metrics;

    // Layout passes run so far (every pass lays out one whole tree), for tests and benchmarks.
    std::uint64_t layout_passes = 0;

    // Texts of layout files given as message keys ("text_key"). Without a lookup the key is
    // shown itself, as the catalogue does for a key it does not know.
    void set_message_lookup(message_lookup l) { lookup_ = std::move(l); }
    std::string message(std::string_view key) const;

    // Where layout files live ("ui/change_name.ui" is read from <root>/ui/change_name.ui).
    void set_resource_root(std::string root) { resource_root_ = std::move(root); }
    const std::string& resource_root() const { return resource_root_; }

    // Buttons hand their click sound here, scroll reels their scroll sound; every sound is
    // also recorded while the record switch is on.
    void set_sound_player(sound_player p) { sounds_ = std::move(p); }
    void play_sound(std::string_view sound);
    const std::vector<std::string>& played_sounds() const { return played_; }

private:
    texture_provider textures_;
    message_lookup lookup_;
    sound_player sounds_;
    std::vector<std::string> played_;
    std::string resource_root_;
};

toolkit& widget_toolkit();

}  // namespace engine
