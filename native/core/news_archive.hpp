#pragma once
// `velmora2.archives.news`: the native core's archive of the news items the server sent, with
// the read marks the game sets. Items are numbered from 1, newest first, as the server sends
// them: the news a reply carries go in front of those kept (`take_latest`), and the server's
// whole list, which `velmora2.network.get_news` loads, takes the place of the archive
// (`take_all`). `get(index)` gives a copy of an item as it is now (none outside 1..count).
// `mark(index)` marks one read: the item's `trace` becomes at least its `timestamp`, and the
// index is recorded (`marked`) also when the archive holds no such item yet; an index below 1
// is logged and ignored. Indices move as news arrive in front, so every item the archive takes
// gets its own `id` (counting from 1, never given twice by one archive) that stays with it;
// `index_of(id)` finds where the item stands now (0 once the archive no longer holds it).
// Platform-side state of the core: `engine::reset_services()` rebuilds it.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmora2 {

// One news item of the server. Times are server seconds; the item reads as unread while its
// `trace` (the archive's read mark) is below its `timestamp`.
struct news_item {
    std::string title;
    std::string description;
    std::string image_url;
    std::string url;
    std::string short_description{};  // the list's summary; empty when the item has none
    std::string icon_url{};
    std::int64_t timestamp = 0;
    std::int64_t trace = 0;
    std::uint64_t id = 0;  // the archive's own number for the item; 0 for one it has not taken
    bool unread() const { return trace < timestamp; }
    friend bool operator==(const news_item&, const news_item&) = default;
};

namespace archives {

class news_archive {
public:
    // The most the archive keeps; the oldest beyond it go.
    static constexpr std::size_t max_items = 200;

    int count() const { return static_cast<int>(items_.size()); }
    std::optional<news_item> get(int index) const;
    int index_of(std::uint64_t id) const;
    void mark(int index);
    bool marked(int index) const { return marked_.count(index) != 0; }
    const std::set<int>& marks() const { return marked_; }

    void take_latest(const std::vector<news_item>& items);
    void take_all(std::vector<news_item> items);

private:
    void trim();
    void number(std::vector<news_item>::iterator first, std::vector<news_item>::iterator last);

    std::vector<news_item> items_;
    std::uint64_t last_id_ = 0;
    std::set<int> marked_;
};

news_archive& news();

}  // namespace archives

}  // namespace velmora2
