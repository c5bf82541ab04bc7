/*
 * Turns commodity ids into display names and profile ids into numbers. Names are looked up afresh
 * on each call through the commodity's name key, so no copy is kept here.
 */
#include "native/db/trade.hpp"

#include <charconv>
#include <memory>

#include "engine/core/log.hpp"
#include "native/db/databases.hpp"

namespace velmora2 {

std::optional<std::int64_t> profile_number(const std::string& id) {
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    // from_chars stops at the first character that is not a digit, so the end check refuses
    // "12ab", while a number too large for 64 bits comes back in ec.
    if (ec != std::errc() || end != id.data() + id.size() || id.empty()) return std::nullopt;
    return n;
}

namespace {
std::string name_of(const Commodity& c) { return StringsDatabase().get(c.getNameKey()); }
}  // namespace

std::map<int, item_entry> items() {
    std::map<int, item_entry> out;
    for (const auto& c : CommoditiesDatabase().commodities_)
        if (c) out[c->getId()] = item_entry{name_of(*c)};
    return out;
}

std::string item_name(std::int64_t commodity_id) {
    const auto& all = CommoditiesDatabase();
    // The range is checked on the 64-bit value before the cast, since narrowing first could turn a
    // huge id into a valid one.
    auto c = commodity_id >= 1 && commodity_id <= static_cast<std::int64_t>(all.size())
                 ? all.get(static_cast<int>(commodity_id))
                 : CommodityPtr();
    if (!c) {
        engine::logs().error("goods: no commodity " + std::to_string(commodity_id) + " to name");
        return {};
    }
    return name_of(*c);
}

}  // namespace velmora2
