#pragma once
// The texture service. Screens name their pictures by texture ids ("ui/btn_close"), optionally
// followed by draw options (":filtered", draw smoothed when scaled). The texture manifest maps
// each id to the picture's atlas path, its place in the folder tree of the art
// ("ui/Buttons/btn_close"). The resolution group list names the screen sizes the art is made
// for, each with the tag of its art set.
//
// Both are data files of the game that the engine reads once at start, before any screen is
// built; the caller gives their paths. An id is found
//   1. as a manifest id, exactly;
//   2. as a manifest id in other letter case;
//   3. as an atlas path, in any letter case (some screens name pictures by their place).
// An id found none of these ways resolves to nothing; it is logged once as an error (the first
// time it is asked for), never thrown.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {

// A texture id taken apart: the name the manifest is keyed by, and the draw options after it.
struct texture_id_parts {
    std::string_view name;
    bool filtered = false;
    std::vector<std::string_view> unknown_options;
};

texture_id_parts split_texture_id(std::string_view texture_id);

// A resolved picture.
struct texture {
    std::string id;          // the manifest id the picture is listed under
    std::string atlas_path;  // its place in the art, without file extension
    bool filtered = false;   // draw smoothed when scaled

    friend bool operator==(const texture&, const texture&) = default;
};

struct resolution_group {
    int width = 0;
    int height = 0;
    std::string tag;  // labels the set of art made for this screen size

    friend bool operator==(const resolution_group&, const resolution_group&) = default;
};

class texture_service {
public:
    // Reads a manifest file: a table dump of one table from texture id to atlas path. A file
    // that cannot be read or parsed is logged and leaves the current manifest as it was (false);
    // entries that are not two texts are logged and skipped.
    bool load_manifest(const std::filesystem::path& file);
    // The same from a value already parsed; `source` names it in log entries.
    bool set_manifest(const util::value& manifest, std::string_view source = "manifest");

    // Reads the resolution group list: a table dump of a list of records
    // { width = <pixels>, height = <pixels>, tag = "<text>" }, kept in list order. Failure
    // handling as for the manifest.
    bool load_resolution_groups(const std::filesystem::path& file);
    bool set_resolution_groups(const util::value& list, std::string_view source = "resolution group list");

    // The picture a texture id names, or nothing (logged once per unknown name).
    std::optional<texture> resolve(std::string_view texture_id);
    // Whether an id names a picture; never logs.
    bool contains(std::string_view texture_id) const;

    // Loads a picture ahead of its first use (a screen that opens without loading); answers
    // whether the id names one. The ids preloaded are kept in order, once each.
    bool preload(std::string_view texture_id);
    // Takes a picture off the preload list (a name not there is left alone).
    void unload(std::string_view texture_id);
    const std::vector<std::string>& preloaded() const { return preloaded_; }

    // Shader effects ("grayscale") kept compiled while a screen that draws with them is open:
    // `preload_effect` adds a name (once), `unload_effect` takes it off (a name not there is
    // left alone). The list is kept in order for tests.
    void preload_effect(std::string_view effect);
    void unload_effect(std::string_view effect);
    const std::vector<std::string>& preloaded_effects() const { return effects_; }

    std::size_t size() const { return entries_.size(); }
    // Every manifest id, in the order of the file.
    std::vector<std::string> ids() const;

    const std::vector<resolution_group>& resolution_groups() const { return groups_; }
    // The group whose art suits a screen: the largest group that fits the screen (either
    // orientation), else the smallest one. Null when the list is empty.
    const resolution_group* pick_resolution_group(int screen_width, int screen_height) const;

    // The distinct unknown names asked for, in the order first asked, for tests (while the
    // record switch is on).
    const std::vector<std::string>& misses() const { return misses_; }

private:
    struct entry {
        std::string id;
        std::string atlas_path;
    };
    struct text_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using index = std::unordered_map<std::string, std::size_t, text_hash, std::equal_to<>>;

    const entry* find(std::string_view name) const;

    std::vector<entry> entries_;
    index by_id_;
    index by_lower_id_;
    index by_lower_atlas_path_;
    std::vector<resolution_group> groups_;
    std::unordered_set<std::string, text_hash, std::equal_to<>> reported_;
    std::vector<std::string> misses_;
    std::vector<std::string> preloaded_;
    std::vector<std::string> effects_;
};

texture_service& textures();

}  // namespace engine
