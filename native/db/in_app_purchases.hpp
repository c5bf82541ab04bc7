#pragma once
// `velmora2.databases.in_app_purchases`: the store's gold packs by store item id, loaded with
// the other databases (`native::load_databases`) from
//
//     in_app_purchases.json  { "packs": [ { "id", "price" (cents, whole), "gold" (whole) } ] }
//
// A missing or malformed file is an error naming it; the database stays empty.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora2 {

class InAppPurchasesDatabaseImpl {
public:
    struct pack {
        std::string id;
        std::int64_t price = 0;  // cents
        std::int64_t gold = 0;
    };
    // The pack of a store item id, or null.
    const pack* find(std::string_view id) const;
    std::size_t size() const { return packs_.size(); }

    std::vector<pack> packs_;
};

namespace databases {
const InAppPurchasesDatabaseImpl& in_app_purchases();
}

}  // namespace velmora2
