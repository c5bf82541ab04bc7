/*
 * Answers what widgets ask while measuring and running: text width, picture size, message wording,
 * click sounds. Pictures and messages come from a plugged-in hook when one is set and from a fixed
 * fallback otherwise, while text metrics are plain arithmetic. widget_toolkit() hands out the
 * shared instance.
 */
#include "engine/widgets/toolkit.hpp"

#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"
#include "engine/widgets/text_style.hpp"

namespace engine {

std::size_t glyph_count(std::string_view text) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so the two bytes C3
    // A9 count as one.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

double text_metrics::em(const text_style* style) const {
    if (!style) return default_size;
    return style->dpi_dependent() ? style->size() * points_per_unit : style->size();
}

double text_metrics::width(std::string_view text, const text_style* style) const {
    // The result is a fraction of the screen: 10 glyphs without a style give 10 * 12 * 0.5 / 360,
    // about 0.167.
    return static_cast<double>(glyph_count(text)) * em(style) * advance / screen_dp.x;
}

double text_metrics::line_height(const text_style* style) const { return em(style) * line / screen_dp.y; }

toolkit::toolkit() : resource_root_(VELMORA_SOURCE_DIR "game") {}

texture_info toolkit::texture(std::string_view id) const {
    if (textures_) {
        if (auto found = textures_(id)) return *found;
    }
    return default_texture;
}

std::string toolkit::message(std::string_view key) const { return lookup_ ? lookup_(key) : std::string(key); }

void toolkit::play_sound(std::string_view sound) {
    // Recorded whether or not a player is set.
    if (recording()) played_.emplace_back(sound);
    if (sounds_) sounds_(sound);
}

toolkit& widget_toolkit() { return service<toolkit>(); }

}  // namespace engine
