/*
 * Keeps the news in one vector, newest first, and turns the game's indices from 1 into positions
 * in it. Both ways in number the arriving items from the same counter and cut the tail afterwards,
 * so an item cut at once has still used up an id.
 */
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

int news_archive::index_of(std::uint64_t id) const {
    if (id == 0) return 0;
    const auto it = std::find_if(items_.begin(), items_.end(), [id](const news_item& i) { return i.id == id; });
    return it == items_.end() ? 0 : static_cast<int>(it - items_.begin()) + 1;
}

void news_archive::mark(int index) {
    if (index < 1) {
        engine::logs().error("news archive: no item " + std::to_string(index) + " (items count from 1)");
        return;
    }
    marked_.insert(index);
    if (index <= count()) {
        auto& item = items_[static_cast<std::size_t>(index - 1)];
        // A trace already later than the timestamp stays as it is.
        item.trace = std::max(item.trace, item.timestamp);
    }
}

void news_archive::take_latest(const std::vector<news_item>& items) {
    items_.insert(items_.begin(), items.begin(), items.end());
    // Only the items just put in front are numbered; those behind them keep their ids.
    number(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(items.size()));
    trim();
}

void news_archive::take_all(std::vector<news_item> items) {
    items_ = std::move(items);
    number(items_.begin(), items_.end());
    trim();
}

void news_archive::number(std::vector<news_item>::iterator first, std::vector<news_item>::iterator last) {
    // The counter is raised first, which leaves 0 free to mean no id.
    for (auto it = first; it != last; ++it) it->id = ++last_id_;
}

void news_archive::trim() {
    if (items_.size() > max_items) items_.resize(max_items);
}

news_archive& news() { return engine::service<news_archive>(); }

}  // namespace velmora2::archives
