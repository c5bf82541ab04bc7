#include "native/core/shops.hpp"

#include <set>

#include "engine/core/service.hpp"

namespace velmora2 {

bool ShopIndex::isValid() const {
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
    for (const auto& r : rows_) {
        if (r.selling_amount > 0) offers_.push_back(r);
        if (r.purchase_amount > 0) orders_.push_back(r);
    }
    ++generation_;
    changed_.notify();
}

std::shared_ptr<ShopModel> ShopsImpl::model(int commodity_id) {
    auto& m = models_[commodity_id];
    if (!m) m = std::make_shared<ShopModel>(commodity_id);
    return m;
}

ShopModelPtr ShopsImpl::get(int commodity_id) { return model(commodity_id); }

void ShopsImpl::replace(const std::vector<shop_row>& rows) {
    std::map<int, std::vector<shop_row>> by_commodity;
    for (auto& [id, m] : models_) by_commodity[id];  // known commodities the answer left out end empty
    for (const auto& r : rows) by_commodity[r.commodity_id].push_back(r);
    for (auto& [id, list] : by_commodity) model(id)->replace(std::move(list));
    ++updates_;
    updated_.notify();
}

ShopsImpl& Shops() { return engine::service<ShopsImpl>(); }

}  // namespace velmora2
