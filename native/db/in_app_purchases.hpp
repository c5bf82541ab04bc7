#pragma once
// `velmora2.databases.in_app_purchases`: the store's gold packs by store item id, in the store's
// display order, loaded with the other databases (`native::load_databases`) from
//
//     in_app_purchases.json  { "packs": [ { "id", "price" (cents, whole), "gold" (whole),
//                              "icon_uri", "description", "tags" (whole numbers), "label",
//                              "gratis" (whole), "lifetime" (server seconds), "price_string" } ] }
//
// "id", "price" and "gold" are needed; the others may be left out ("icon_uri" then is the gold
// icon "ui/store/ico_gold", the texts are empty, no tags, no label, no free gold, no sale, no
// price text). `price_string` is the platform store's localised price. A missing or malformed
// file, or a field of the wrong kind, is an error naming it; the database stays empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora2 {

class InAppPurchasesDatabaseImpl {
public:
    static constexpr std::string_view default_icon = "ui/store/ico_gold";

    struct pack {
        std::string id;
        std::int64_t price = 0;  // cents
        std::int64_t gold = 0;
        std::string icon_uri{default_icon};
        std::string description;
        std::vector<int> tags;
        std::optional<std::string> label;
        std::int64_t gratis = 0;
        double lifetime = 0;
        std::optional<std::string> price_string;
    };
    // The pack of a store item id, or null.
    const pack* find(std::string_view id) const;
    std::size_t size() const { return packs_.size(); }
    // The number of packs, and the pack at `index` from 1 to `count()` (null outside).
    std::size_t count() const { return packs_.size(); }
    const pack* get(std::size_t index) const { return index >= 1 && index <= packs_.size() ? &packs_[index - 1] : nullptr; }

    std::vector<pack> packs_;
};

namespace databases {
const InAppPurchasesDatabaseImpl& in_app_purchases();
}

}  // namespace velmora2
