#include "native/core/news_archive.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace velmora2::archives {

std::optional<news_item> news_archive::get(int index) const {
    if (index < 1 || index > count()) return std::nullopt;
    return items_[static_cast<std::size_t>(index - 1)];
}

void news_archive::mark(int index) {
    if (index < 1) {
        engine::logs().error("news archive: no item " + std::to_string(index) + " (items count from 1)");
        return;
    }
    marked_.insert(index);
    if (index <= count()) {
        auto& item = items_[static_cast<std::size_t>(index - 1)];
        item.trace = std::max(item.trace, item.timestamp);
    }
}

void news_archive::take_latest(const std::vector<news_item>& items) {
    items_.insert(items_.begin(), items.begin(), items.end());
    trim();
}

void news_archive::take_all(std::vector<news_item> items) {
    items_ = std::move(items);
    trim();
}

void news_archive::trim() {
    if (items_.size() > max_items) items_.resize(max_items);
}

news_archive& news() { return engine::service<news_archive>(); }

}  // namespace velmora2::archives
