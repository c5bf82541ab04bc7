// The JSON reader: any text either parses or is refused with an error, and what parses writes
// back to JSON that reads again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/json.hpp"
#include "fuzz/quiet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_logs();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::read_json(text);
    if (!parsed.ok()) return 0;
    for (bool pretty : {false, true}) {
        auto written = engine::write_json(parsed.value, pretty);
        fuzz::require(written.ok(), "what was read can be written");
        auto again = engine::read_json(written.text);
        fuzz::require(again.ok(), "written JSON reads back");
    }
    return 0;
}
