#include "native/db/trade.hpp"

#include <charconv>
#include <memory>

#include "native/db/databases.hpp"

namespace velmora2 {

std::optional<std::int64_t> profile_number(const std::string& id) {
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    if (ec != std::errc() || end != id.data() + id.size() || id.empty()) return std::nullopt;
    return n;
}

std::map<int, item_entry> items() {
    std::map<int, item_entry> out;
    for (int id = 1; id <= commodity_count; ++id)
        out[id] = item_entry{StringsDatabase().get(commodity_name_key_base + id)};
    return out;
}

}  // namespace velmora2
