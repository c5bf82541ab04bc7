/*
 * Keeps the gold packs in one shared service object, fills it from a JSON data file and answers
 * lookups by store item id. The loader empties the list first, then checks and appends pack by
 * pack; the first bad pack empties it again, so a finished load leaves either the packs of the
 * whole file or none. The loader writes through a mutable accessor, while readers get a const
 * reference to the same object.
 */
#include "native/db/in_app_purchases.hpp"

#include <cmath>

#include "engine/core/service.hpp"
#include "native/db/databases.hpp"
#include "native/db/in_app_purchases_load.hpp"

namespace velmora2 {

namespace {
InAppPurchasesDatabaseImpl& store() { return engine::service<InAppPurchasesDatabaseImpl>(); }

// Accepts 499 and 499.0 but not 4.99. Infinity equals its own floor, so the finite check is what
// turns it away.
bool whole_number(const util::value& v) {
    return v.is_integer() || (v.is_real() && std::isfinite(v.as_real()) && std::floor(v.as_real()) == v.as_real());
}
}  // namespace

// The pointer goes into packs_, so a later load invalidates it; look the pack up again after one.
// Of packs with equal ids the first in file order is found.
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
    auto fail = [&](const std::string& what) {
        errors.push_back("native data file " + file.string() + ": " + what);
        db.packs_.clear();
    };
    for (const auto& [k, v] : d.value.get("packs").as_table()) {
        if (!v.is_table() || !v.get("id").is_text() || !whole_number(v.get("price")) || !whole_number(v.get("gold"))) {
            fail("every pack needs an \"id\" text and whole \"price\" (cents) and \"gold\"");
            return;
        }
        InAppPurchasesDatabaseImpl::pack p;
        p.id = v.get("id").as_text();
        p.price = static_cast<std::int64_t>(v.get("price").as_number());
        p.gold = static_cast<std::int64_t>(v.get("gold").as_number());
        // An absent field counts as success and leaves `out` untouched, which is how defaults such
        // as the icon survive; false means a value of the wrong kind.
        auto text = [&](std::string_view name, auto& out) {
            const auto& f = v.get(name);
            if (f.is_nil()) return true;
            if (!f.is_text()) return false;
            out = f.as_text();
            return true;
        };
        std::string label, price_string;
        // Presence is kept apart from content: an empty label text still sets the optional, an
        // absent one leaves it unset.
        const bool has_label = v.get("label").is_text(), has_price = v.get("price_string").is_text();
        bool ok = text("icon_uri", p.icon_uri) && text("description", p.description) && text("label", label) &&
                  text("price_string", price_string);
        if (has_label) p.label = label;
        if (has_price) p.price_string = price_string;
        if (const auto& g = v.get("gratis"); !g.is_nil()) {
            ok = ok && whole_number(g) && g.as_number() >= 0;
            if (ok) p.gratis = static_cast<std::int64_t>(g.as_number());
        }
        if (const auto& l = v.get("lifetime"); !l.is_nil()) {
            ok = ok && l.is_number() && std::isfinite(l.as_number()) && l.as_number() >= 0;
            if (ok) p.lifetime = l.as_number();
        }
        if (const auto& t = v.get("tags"); !t.is_nil()) {
            ok = ok && t.is_table();
            if (ok)
                for (const auto& [tk, tv] : t.as_table()) {
                    // The bound also keeps the cast to int below in range.
                    if (!whole_number(tv) || std::fabs(tv.as_number()) > 1000) {
                        ok = false;
                        break;
                    }
                    p.tags.push_back(static_cast<int>(tv.as_number()));
                }
        }
        if (!ok || p.price < 0 || p.gold < 0) {
            fail("pack \"" + p.id + "\": \"icon_uri\", \"description\", \"label\" and \"price_string\" are texts, "
                 "\"tags\" a list of whole numbers, \"gratis\" and \"lifetime\" numbers of 0 or more");
            return;
        }
        db.packs_.push_back(std::move(p));
    }
}

}  // namespace native
}  // namespace velmora2
