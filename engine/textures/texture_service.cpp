/*
 * Turns parsed tables into a list of pictures with three lookup indexes and a list of resolution
 * groups, then answers lookups from them. The setters build their results in locals and move them
 * in only at the end, so a refused table leaves the old data in place. A lookup first cuts the
 * draw options off the id, then tries the indexes from strictest to loosest. Problems with an id
 * are remembered in one set, which keeps repeated lookups from flooding the log. The preload and
 * effect lists are plain ordered lists of names without duplicates.
 */
#include "engine/textures/texture_service.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/data_file.hpp"
#include "engine/core/log.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"

namespace engine {

namespace {

constexpr std::string_view filtered_option = "filtered";

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, so the char goes through
    // unsigned char first. Bytes of names outside ASCII can be negative as plain char.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads and parses a table dump file from disk; logs and gives nothing when it cannot.
std::optional<util::value> read_dump(const std::filesystem::path& file, std::string_view what) {
    data_file read = read_data_file(file);
    if (!read.content) {
        logs().error(std::string(what) + " '" + log_safe(file.string()) + "' " +
                     (read.missing ? std::string("cannot be read") : read.problem));
        return std::nullopt;
    }
    auto parsed = read_table_dump(*read.content);
    if (!parsed.ok()) {
        logs().error(std::string(what) + " '" + log_safe(file.string()) + "' is malformed: " + log_safe(parsed.error));
        return std::nullopt;
    }
    return std::move(parsed.value);
}

std::string key_text(const util::key& k) { return k.is_text() ? "'" + k.text() + "'" : std::to_string(k.integer()); }

}  // namespace

texture_id_parts split_texture_id(std::string_view texture_id) {
    texture_id_parts parts;
    auto colon = texture_id.find(':');
    // Without a colon, find gives npos and substr returns the whole text. The parts are views into
    // the caller's text and must not outlive it.
    parts.name = texture_id.substr(0, colon);
    while (colon != std::string_view::npos) {
        auto start = colon + 1;
        colon = texture_id.find(':', start);
        // For "ui/btn_close:filtered:x" the first colon is at 12, so the option starts at 13 and
        // runs 8 characters to the colon at 21. The next starts at 22 and, with no colon left,
        // runs to the end. A trailing colon yields one empty option, which counts as unknown.
        auto option = texture_id.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (option == filtered_option) parts.filtered = true;
        else parts.unknown_options.push_back(option);
    }
    return parts;
}

bool texture_service::load_manifest(const std::filesystem::path& file) {
    auto parsed = read_dump(file, "texture manifest");
    return parsed && set_manifest(*parsed, file.string());
}

bool texture_service::set_manifest(const util::value& manifest, std::string_view source) {
    if (!manifest.is_table()) {
        logs().error("texture manifest '" + std::string(source) + "' is not a table of texture ids");
        return false;
    }
    std::vector<entry> entries;
    // The indexes hold positions in entries rather than pointers, so they stay valid while the
    // vector grows and after it is moved into the member.
    index by_id, by_lower_id, by_lower_atlas_path;
    for (const auto& [k, v] : manifest.as_table()) {
        if (!k.is_text() || !v.is_text() || k.text().empty() || v.as_text().empty()) {
            logs().error("texture manifest '" + std::string(source) + "': entry " + key_text(k) +
                         " is not a texture id with an atlas path; skipped");
            continue;
        }
        // Such an id could not be found later, because lookups search only for the part before the
        // first colon.
        if (k.text().find(':') != std::string::npos) {
            logs().error("texture manifest '" + std::string(source) + "': id '" + k.text() +
                         "' carries a draw option; skipped");
            continue;
        }
        auto position = entries.size();
        entries.push_back({k.text(), v.as_text()});
        by_id.emplace(k.text(), position);
        // First entry wins for the case-blind indexes; several ids may share one picture.
        by_lower_id.emplace(lower(k.text()), position);
        by_lower_atlas_path.emplace(lower(v.as_text()), position);
    }
    entries_ = std::move(entries);
    by_id_ = std::move(by_id);
    by_lower_id_ = std::move(by_lower_id);
    by_lower_atlas_path_ = std::move(by_lower_atlas_path);
    return true;
}

bool texture_service::load_resolution_groups(const std::filesystem::path& file) {
    auto parsed = read_dump(file, "resolution group list");
    return parsed && set_resolution_groups(*parsed, file.string());
}

bool texture_service::set_resolution_groups(const util::value& list, std::string_view source) {
    if (!list.is_table() || !list.as_table().is_sequence()) {
        logs().error("resolution group list '" + std::string(source) + "' is not a list");
        return false;
    }
    std::vector<resolution_group> groups;
    const auto& t = list.as_table();
    // Sequence keys start at 1, so the loop includes sequence_size() itself, and i is also the
    // group number shown in the log.
    for (std::size_t i = 1; i <= t.sequence_size(); ++i) {
        const auto& g = t.get(static_cast<std::int64_t>(i));
        const auto& w = g.get("width");
        const auto& h = g.get("height");
        const auto& tag = g.get("tag");
        // The upper bound keeps both sides well within int, and their product, at most 10^12,
        // within the long long used for comparing areas.
        if (!w.is_integer() || !h.is_integer() || w.as_integer() <= 0 || h.as_integer() <= 0 ||
            w.as_integer() > 1'000'000 || h.as_integer() > 1'000'000 || !tag.is_text() || tag.as_text().empty()) {
            logs().error("resolution group list '" + std::string(source) + "': group " + std::to_string(i) +
                         " needs a positive width and height and a tag; skipped");
            continue;
        }
        groups.push_back({static_cast<int>(w.as_integer()), static_cast<int>(h.as_integer()), tag.as_text()});
    }
    // A list whose groups were all skipped counts as a failure, so the groups already in use stay.
    if (groups.empty()) {
        logs().error("resolution group list '" + std::string(source) + "' names no resolution group");
        return false;
    }
    groups_ = std::move(groups);
    return true;
}

// Tries the exact id first so that ids differing only in case stay distinct when spelled exactly.
// The pointer refers into entries_ and is good only until the next manifest is set.
const texture_service::entry* texture_service::find(std::string_view name) const {
    if (name.empty()) return nullptr;
    if (auto it = by_id_.find(name); it != by_id_.end()) return &entries_[it->second];
    auto folded = lower(name);
    if (auto it = by_lower_id_.find(folded); it != by_lower_id_.end()) return &entries_[it->second];
    if (auto it = by_lower_atlas_path_.find(folded); it != by_lower_atlas_path_.end()) return &entries_[it->second];
    return nullptr;
}

std::optional<texture> texture_service::resolve(std::string_view texture_id) {
    auto parts = split_texture_id(texture_id);
    // Keyed by the full id with its options, whereas a missing picture is keyed by name alone. An
    // id with options contains a colon and a name does not, so the two kinds of key cannot clash
    // in reported_.
    if (!parts.unknown_options.empty() && !reported_.contains(texture_id)) {
        reported_.emplace(texture_id);
        std::string options;
        // The opening quote brings the separator along from the second option on: "a" and "b"
        // become 'a', 'b'.
        for (auto o : parts.unknown_options) options += (options.empty() ? "'" : ", '") + std::string(o) + "'";
        logs().error("texture id '" + std::string(texture_id) + "' has unknown draw options " + options +
                     "; they are ignored");
    }
    const entry* e = find(parts.name);
    if (!e) {
        if (!reported_.contains(parts.name)) {
            reported_.emplace(parts.name);
            if (recording()) misses_.emplace_back(parts.name);
            logs().error("texture '" + std::string(parts.name) + "' is not in the texture manifest");
        }
        return std::nullopt;
    }
    // Gives the id as the manifest spells it, so a picture asked for in other letter case or by
    // its atlas path still comes back under its listed id.
    return texture{e->id, e->atlas_path, parts.filtered};
}

bool texture_service::contains(std::string_view texture_id) const {
    return find(split_texture_id(texture_id).name) != nullptr;
}

std::vector<std::string> texture_service::ids() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.id);
    return out;
}

const resolution_group* texture_service::pick_resolution_group(int screen_width, int screen_height) const {
    if (groups_.empty()) return nullptr;
    auto short_side = std::min(screen_width, screen_height);
    auto long_side = std::max(screen_width, screen_height);
    // Widens before multiplying, so the product is not computed in int.
    auto area = [](const resolution_group& g) { return static_cast<long long>(g.width) * g.height; };
    const resolution_group* best = nullptr;
    for (const auto& g : groups_) {
        // Compares short side with short side and long with long, which makes orientation
        // irrelevant: a 1024x768 group fits a 1080x1920 screen, since 768 <= 1080 and 1024 <=
        // 1920.
        bool fits = std::min(g.width, g.height) <= short_side && std::max(g.width, g.height) <= long_side;
        if (fits && (!best || area(g) > area(*best))) best = &g;
    }
    if (best) return best;
    // Reached only when no group fits. The strict comparisons here and above let the earlier group
    // in the list win a tie.
    for (const auto& g : groups_)
        if (!best || area(g) < area(*best)) best = &g;
    return best;
}

texture_service& textures() { return service<texture_service>(); }

}  // namespace engine

namespace engine {

void texture_service::preload_effect(std::string_view effect) {
    if (std::find(effects_.begin(), effects_.end(), effect) == effects_.end()) effects_.emplace_back(effect);
}

void texture_service::unload_effect(std::string_view effect) {
    auto it = std::find(effects_.begin(), effects_.end(), effect);
    if (it != effects_.end()) effects_.erase(it);
}

bool texture_service::preload(std::string_view texture_id) {
    bool known = resolve(texture_id).has_value();
    // An id that names no picture is listed too; only the return value tells the difference. The
    // full text is compared, so the same name with and without an option makes two entries.
    if (std::find(preloaded_.begin(), preloaded_.end(), texture_id) == preloaded_.end())
        preloaded_.emplace_back(texture_id);
    return known;
}

void texture_service::unload(std::string_view texture_id) {
    auto it = std::find(preloaded_.begin(), preloaded_.end(), texture_id);
    if (it != preloaded_.end()) preloaded_.erase(it);
}

}  // namespace engine
