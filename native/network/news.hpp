#pragma once
// `velmora2.network.get_news`: the server's news, loaded into the news archive
// (native/core/news_archive.hpp).
//
// `get_news(callback)` sends "/api/news.do"; the answer's <archive> items (newest first) take
// the place of the archive's, and then `callback()` runs. A refusal is logged and answered
// with the archive as it was (the callback still runs, once), as is an answer without an
// <archive>. The callback runs once per request; a request that gets no readable answer waits
// in the queue like any other.
//
// `read_news_items(list)` reads the items of a <news> or <archive> element, as every answer's
// latest news are read too: an item without a title is logged and left out; a missing or
// garbled <timestamp> counts as the server's clock now (so the item arrives unread); the read
// mark starts at 0.

#include <functional>
#include <vector>

#include "native/core/news_archive.hpp"
#include "native/network/request.hpp"

namespace velmora2::native::network {

using news_callback = std::function<void()>;

std::vector<news_item> read_news_items(const xml_node& list);

// The request record the function queues (for tests and the server's side).
online_request get_news_request(news_callback callback);
void get_news(news_callback callback);

}  // namespace velmora2::native::network
