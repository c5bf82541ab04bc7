// The table dump reader: any text either parses or is refused with an error, and what parses
// writes back to a dump that reads as the same value.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/table_dump.hpp"
#include "fuzz/quiet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_logs();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::read_table_dump(text);
    if (!parsed.ok()) return 0;
    auto written = engine::write_table_dump(parsed.value);
    fuzz::require(written.ok(), "what was read can be written");
    auto again = engine::read_table_dump(written.text);
    fuzz::require(again.ok(), "a written dump reads back");
    // Compared as written: a NaN read back is the same value, though it equals nothing.
    fuzz::require(engine::write_table_dump(again.value).text == written.text, "a written dump reads as the same value");
    return 0;
}
