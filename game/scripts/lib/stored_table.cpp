/*
 * Reads and writes one table dump through the engine's file store. Each failed check on reading
 * only fills `why`; the shared tail then does the moving aside, the single log line and the empty
 * answer.
 */
#include "game/scripts/lib/stored_table.hpp"

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/table_dump.hpp"

namespace velmora2 {

std::string stored_table_bad_path(std::string_view path) { return std::string(path) + ".bad"; }

std::optional<util::value> read_stored_table(std::string_view path, const stored_table_rules& rules) {
    auto& files = engine::files();
    if (!files.exists(path)) return std::nullopt;
    auto text = files.read(path);
    std::string why;
    if (!text) {
        why = "the file cannot be read";
    } else if (text->size() > rules.max_bytes) {
        // The bound itself is allowed: with the default 1 << 20, a file of 1048576 bytes is parsed
        // and one of 1048577 is refused.
        why = "the file is larger than " + std::to_string(rules.max_bytes) + " bytes";
    } else {
        auto parsed = engine::read_table_dump(*text);
        if (!parsed.ok()) {
            why = parsed.error;
        } else if (!rules.check || rules.check(parsed.value, why)) {
            return std::move(parsed.value);
        }
    }
    const std::string bad = stored_table_bad_path(path);
    // The order of the chain protects the data: the original is removed only after its copy was
    // written, and a text that could not be read stops it before any write.
    const bool moved = text && files.write(bad, *text) && files.remove(path);
    engine::logs().error(std::string(rules.what) + ": " + std::string(path) + " cannot be read (" +
                         engine::log_safe(why) + "); " +
                         (moved ? "moved aside to " + bad : std::string("left in place")) + ", starting fresh");
    return std::nullopt;
}

bool write_stored_table(std::string_view path, const util::value& v, std::string_view what) {
    if (engine::save_table_dump_file(path, v)) return true;
    engine::logs().error(std::string(what) + ": " + std::string(path) + " could not be written; the old file stays");
    return false;
}

}  // namespace velmora2
