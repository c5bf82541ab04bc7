#pragma once
// `velmora2.archives.news`: the native core's archive of the news items the server sent, with
// the read marks the game sets. Items are numbered from 1, newest first, as the server sends
// them; `mark(index)` marks one read (an index below 1 is logged and ignored). Platform-side
// state of the core: `engine::reset_services()` rebuilds it.

#include <set>

namespace velmora2::archives {

class news_archive {
public:
    void mark(int index);
    bool marked(int index) const { return marked_.count(index) != 0; }
    const std::set<int>& marks() const { return marked_; }

private:
    std::set<int> marked_;
};

news_archive& news();

}  // namespace velmora2::archives
