/*
 * Fills one shared list of offer ids from the store's catalogue and hands it out read-only by
 * index. Loading and reading both go through store(), so a new load changes what holders of the
 * database reference see.
 */
#include "native/db/offers.hpp"

#include "engine/core/service.hpp"
#include "native/db/databases.hpp"

namespace velmora2 {

namespace {
OffersDatabaseImpl& store() { return engine::service<OffersDatabaseImpl>(); }
}  // namespace

std::string OffersDatabaseImpl::getOffer(int index) const {
    if (index < 0 || index >= count()) return {};
    return offers_[static_cast<std::size_t>(index)];
}

const OffersDatabaseImpl& OffersDatabase() { return store(); }

namespace native {

void load_offers(const std::filesystem::path& data_dir, std::vector<std::string>& errors) {
    auto& db = store();
    db.offers_.clear();
    auto file = data_dir / "in_app_purchases.json";
    auto d = read_data_file(file);
    if (!d.ok()) return;  // the gold packs' load has said so
    const auto& list = d.value.get("offers");
    if (list.is_nil()) return;
    if (!list.is_table()) {
        errors.push_back("native data file " + file.string() + ": \"offers\" is not a list");
        return;
    }
    for (const auto& [k, v] : list.as_table()) {
        if (!v.is_text()) {
            errors.push_back("native data file " + file.string() + ": every offer is an id text");
            // Ids ahead of the bad entry are already in the list, so it is emptied again: "A", 5
            // leaves no offers and one error.
            db.offers_.clear();
            return;
        }
        db.offers_.push_back(v.as_text());
    }
}

}  // namespace native
}  // namespace velmora2
