#pragma once
// `velmora2.OffersDatabase()`: the ids of the free-gold offers the store lists after its gold
// packs, in display order ("VUNGLE" a rewarded video, "TAP_JOY" the offer wall; the store
// knows which it can show), loaded with the other databases (`native::load_databases`) from the
// store's catalogue beside its gold packs:
//
//     in_app_purchases.json  { "packs": [...], "offers": [ "VUNGLE", "TAP_JOY" ] }
//
// No "offers" gives no offers. A list with an entry that is not a text, or a file that cannot
// be read, is an error naming the file; the database stays empty.

#include <filesystem>
#include <string>
#include <vector>

namespace velmora2 {

class OffersDatabaseImpl {
public:
    // The number of offers and the id at `index` from 0 to `count() - 1` ("" outside).
    int count() const { return static_cast<int>(offers_.size()); }
    std::string getOffer(int index) const;

    std::vector<std::string> offers_;
};

const OffersDatabaseImpl& OffersDatabase();

namespace native {
void load_offers(const std::filesystem::path& data_dir, std::vector<std::string>& errors);
}  // namespace native

}  // namespace velmora2
