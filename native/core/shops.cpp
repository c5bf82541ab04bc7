/*
 * Takes market rows in, sorts them by commodity and tells listeners about the change. An answer's
 * rows are grouped by commodity id, handed to that commodity's model, split there into offers and
 * orders, and announced per model first and then once for the whole market. Rows made on the
 * client end in the same place: an entry gathers its values through the setters, and commit()
 * passes the grown list to the model's replace(). The local_ flag, raised by clear(), decides
 * whether an answer is let through.
 */
#include "native/core/shops.hpp"

#include <set>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace velmora2 {

bool ShopIndex::isValid() const {
    // The sign has to be tested before the cast below, since -1 as std::size_t would be a huge
    // position.
    if (!model_ || row_ < 0 || generation_ != model_->generation()) return false;
    const auto& list = side_ == shop_side::offer ? model_->offers() : model_->orders();
    return static_cast<std::size_t>(row_) < list.size();
}

shop_row ShopIndex::modelData() const {
    if (!isValid()) return {};
    const auto& list = side_ == shop_side::offer ? model_->offers() : model_->orders();
    return list[static_cast<std::size_t>(row_)];
}

ShopIndex ShopModel::index(shop_side side, int row) const { return ShopIndex(shared_from_this(), side, row, generation_); }

void ShopModel::replace(std::vector<shop_row> rows) {
    rows_ = std::move(rows);
    offers_.clear();
    orders_.clear();
    // A row with selling_amount 5 and purchase_amount 3 is copied into both lists; one with 0 and
    // 0 stays in rows_ alone.
    for (const auto& r : rows_) {
        if (r.selling_amount > 0) offers_.push_back(r);
        if (r.purchase_amount > 0) orders_.push_back(r);
    }
    // Must come before the notice, so that handlers already find older indexes invalid and make
    // new ones with the current number.
    ++generation_;
    changed_.notify();
}

std::shared_ptr<ShopModel> ShopsImpl::model(int commodity_id) {
    auto& m = models_[commodity_id];
    if (!m) m = std::make_shared<ShopModel>(commodity_id);
    return m;
}

ShopModelPtr ShopsImpl::get(int commodity_id) { return model(commodity_id); }

void ShopsImpl::replace(const std::vector<shop_row>& rows, bool location_load) {
    if (local_ && !location_load) {
        engine::logs().debug("market: an answer's market left out while the client's own stands");
        return;
    }
    local_ = false;
    std::map<int, std::vector<shop_row>> by_commodity;
    for (auto& [id, m] : models_) by_commodity[id];  // known commodities the answer left out end empty
    for (const auto& r : rows) by_commodity[r.commodity_id].push_back(r);
    for (auto& [id, list] : by_commodity) model(id)->replace(std::move(list));
    ++updates_;
    updated_.notify();
}

void ShopsImpl::clear() {
    local_ = true;
    for (auto& [id, m] : models_) m->replace({});
    ++updates_;
    updated_.notify();
}

shop_entry ShopsImpl::add(int commodity_id, std::string owner_id) { return shop_entry(*this, commodity_id, std::move(owner_id)); }

shop_entry::shop_entry(ShopsImpl& shops, int commodity_id, std::string owner_id) : shops_(&shops) {
    row_.commodity_id = commodity_id;
    row_.owner_id = std::move(owner_id);
}

shop_entry& shop_entry::setIsPlayer(bool is_player) {
    row_.is_player = is_player;
    return *this;
}
shop_entry& shop_entry::setLocation(geo_point where) {
    row_.location = where;
    return *this;
}
shop_entry& shop_entry::setDuration(double seconds) {
    // NaN fails the comparison and so ends as 0, as a negative value does; the price setters work
    // the same way.
    row_.duration = seconds > 0 ? seconds : 0;
    return *this;
}
shop_entry& shop_entry::setSellingAmount(std::int64_t amount) {
    row_.selling_amount = amount > 0 ? amount : 0;
    return *this;
}
shop_entry& shop_entry::setSellingPrice(double price) {
    row_.selling_price = price > 0 ? price : 0;
    return *this;
}
shop_entry& shop_entry::setPurchaseAmount(std::int64_t amount) {
    row_.purchase_amount = amount > 0 ? amount : 0;
    return *this;
}
shop_entry& shop_entry::setPurchasePrice(double price) {
    row_.purchase_price = price > 0 ? price : 0;
    return *this;
}

void shop_entry::commit() {
    // The flag is set before the model notifies, so a handler that commits this entry again
    // returns here.
    if (std::exchange(committed_, true)) return;
    auto model = shops_->model(row_.commodity_id);
    // Works on a copy, because replace() takes a whole new list and rebuilds the offers and orders
    // from it. A commit leaves updates_ and the updated_ signal alone.
    auto rows = model->rows();
    rows.push_back(row_);
    model->replace(std::move(rows));
}

ShopsImpl& Shops() { return engine::service<ShopsImpl>(); }

}  // namespace velmora2
