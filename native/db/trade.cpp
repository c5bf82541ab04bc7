#include "native/db/trade.hpp"

#include <charconv>
#include <memory>

#include "engine/core/service.hpp"
#include "native/db/databases.hpp"

namespace velmora2 {

ProfilePtr ProfileDatabaseImpl::get(std::int64_t id) const {
    auto it = profiles_.find(id);
    return it == profiles_.end() ? ProfilePtr() : it->second;
}

void ProfileDatabaseImpl::add(profile_record record) {
    auto id = record.id;
    profiles_[id] = ProfilePtr(std::make_shared<known_profile>(std::move(record)));
}

ProfileDatabaseImpl& ProfileDatabase() { return engine::service<ProfileDatabaseImpl>(); }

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
