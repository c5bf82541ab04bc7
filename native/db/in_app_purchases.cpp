#include "native/db/in_app_purchases.hpp"

#include <cmath>

#include "engine/core/service.hpp"
#include "native/db/databases.hpp"
#include "native/db/in_app_purchases_load.hpp"

namespace velmora2 {

namespace {
InAppPurchasesDatabaseImpl& store() { return engine::service<InAppPurchasesDatabaseImpl>(); }

bool whole_number(const util::value& v) {
    return v.is_integer() || (v.is_real() && std::isfinite(v.as_real()) && std::floor(v.as_real()) == v.as_real());
}
}  // namespace

const InAppPurchasesDatabaseImpl::pack* InAppPurchasesDatabaseImpl::find(std::string_view id) const {
    for (const auto& p : packs_)
        if (p.id == id) return &p;
    return nullptr;
}

namespace databases {
const InAppPurchasesDatabaseImpl& in_app_purchases() { return store(); }
}  // namespace databases

namespace native {

void load_in_app_purchases(const std::filesystem::path& data_dir, std::vector<std::string>& errors) {
    auto& db = store();
    db.packs_.clear();
    auto file = data_dir / "in_app_purchases.json";
    auto d = read_data_file(file);
    if (!d.ok()) {
        errors.push_back(d.error);
        return;
    }
    if (!d.value.get("packs").is_table()) {
        errors.push_back("native data file " + file.string() + ": \"packs\" is not a list");
        return;
    }
    for (const auto& [k, v] : d.value.get("packs").as_table()) {
        if (!v.is_table() || !v.get("id").is_text() || !whole_number(v.get("price")) || !whole_number(v.get("gold"))) {
            errors.push_back("native data file " + file.string() +
                             ": every pack needs an \"id\" text and whole \"price\" (cents) and \"gold\"");
            db.packs_.clear();
            return;
        }
        db.packs_.push_back({v.get("id").as_text(), static_cast<std::int64_t>(v.get("price").as_number()),
                             static_cast<std::int64_t>(v.get("gold").as_number())});
    }
}

}  // namespace native
}  // namespace velmora2
