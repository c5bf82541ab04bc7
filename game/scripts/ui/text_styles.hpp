#pragma once
// `ui.text_styles`: the one catalogue of named text styles that gives every text of the game its
// look. Each entry is an unbuilt description (`ui::core::text_style_builder`); whoever needs a
// style calls `build` on it and gets its own engine style object.
//
// The catalogue is also offered whole to everything outside the game layer that asks for a style
// by name (layout files, native widgets, style mark-up in messages): loading the module
// registers the text style provider with the engine. Many styles are reached only that way.

#include <array>
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/core/text_style_builder.hpp"

namespace ui {

// The four font files the styles use. The engine finds them; the game only names them.
inline constexpr std::string_view font_dimbo = "Dimbo Regular.ttf";
inline constexpr std::string_view font_curse_casual = "Curse Casual.ttf";
inline constexpr std::string_view font_helvetica_neue = "HelveticaNeue.ttf";
inline constexpr std::string_view font_helvetica_neue_bold = "HelveticaNeueBold.ttf";
inline constexpr std::array<std::string_view, 4> font_files = {font_dimbo, font_curse_casual, font_helvetica_neue,
                                                               font_helvetica_neue_bold};

class text_style_catalogue {
public:
    using entry = std::pair<std::string, core::text_style_builder>;

    text_style_catalogue() = default;
    explicit text_style_catalogue(std::vector<entry> entries);

    // The description of that exact name (letter case counts), or null.
    const core::text_style_builder* find(std::string_view name) const;
    // The description of a name the calling code knows to exist; an unknown name is a
    // programmer error (util::assertion_error).
    const core::text_style_builder& get(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    std::size_t size() const { return entries_.size(); }
    // Every entry, in the catalogue's order.
    const std::vector<entry>& entries() const { return entries_; }

private:
    struct text_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<entry> entries_;
    std::unordered_map<std::string, std::size_t, text_hash, std::equal_to<>> index_;
};

// The module "ui/text_styles". Its step fills the catalogue and registers the text style
// provider, which answers a newly built style for a known name and nothing for any other.
extern const util::module_definition text_styles_module;
// Requires the module: its step runs once, later calls do nothing.
void load_text_styles();
bool text_styles_loaded();

// The catalogue; loads the module first when it has not been loaded.
const text_style_catalogue& text_styles();

}  // namespace ui
