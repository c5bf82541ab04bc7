#include "game/scripts/lib/stored_state.hpp"

#include "engine/core/file_store.hpp"
#include "engine/core/table_dump.hpp"

namespace velmora2 {

namespace {

bool only_blanks(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Whether nothing is left in the file's place after what was there was set aside.
bool place_is_free(const engine::stored_file& file) {
    return engine::files().kind(file.path) == engine::file_kind::none;
}

}  // namespace

stored_state_load load_stored_state(const engine::stored_file& file, std::string_view then,
                                    const stored_state_reader& take) {
    const bool something_there = !place_is_free(file);
    auto text = engine::read_stored_file(file, then);
    if (!text) {
        // Nothing there is a first start; otherwise the file store has set it aside (or left it
        // in place, and said so).
        if (!something_there) return {};
        return {stored_state_outcome::set_aside, place_is_free(file)};
    }
    if (only_blanks(*text)) return {};
    std::string why;
    auto parsed = engine::read_table_dump(*text);
    if (!parsed.ok()) {
        why = parsed.error;
    } else if (take(parsed.value, why)) {
        return {stored_state_outcome::taken, true};
    }
    engine::set_aside_stored_file(file, why, then);
    return {stored_state_outcome::set_aside, place_is_free(file)};
}

}  // namespace velmora2
