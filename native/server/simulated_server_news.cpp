// The simulated server's news: "/api/news.do" answers the items of world.json's "news".

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

// Turns the news list of the rules into a reply, afresh on each request and without regard to the
// account or the request body. Entries hold an age instead of a date, so their timestamps move
// along with the server's clock. A malformed entry is logged and skipped while the others are
// still sent.
xml_node simulated_server::news(account&, const xml_node&) {
    const util::value& list = rules_.get("news").get("items");
    std::vector<xml_node> items;
    const auto clock = static_cast<std::int64_t>(std::floor(now()));
    // A missing list, or one that is not a sequence, gives an empty archive without an error.
    if (list.is_table() && list.as_table().is_sequence()) {
        // Sequences count from 1, so the number in the log is the entry's position in the file.
        for (std::size_t i = 1; i <= list.as_table().size(); ++i) {
            const util::value& n = list.get(static_cast<std::int64_t>(i));
            const util::value& title = n.get("title");
            const util::value& age = n.get("age_seconds");
            if (!title.is_text() || title.as_text().empty() || !age.is_integer() || age.as_integer() < 0) {
                engine::logs().error("simulated server: world.json news item " + std::to_string(i) +
                                     " needs a title and an age_seconds from 0; left out");
                continue;
            }
            // Optional texts go out as empty leaves. The timestamp is held at 0 or above: at clock
            // 1000 an age of 400 gives 600 and an age of 5000 gives 0.
            items.push_back(el(proto::news_entry,
                               {leaf(proto::news_title, title.as_text()),
                                leaf(proto::news_description, n.get("description").text_or("")),
                                leaf(proto::news_short_description, n.get("short_description").text_or("")),
                                leaf(proto::news_timestamp, std::max<std::int64_t>(clock - age.as_integer(), 0)),
                                leaf(proto::news_icon_url, n.get("icon_url").text_or("")),
                                leaf(proto::news_image_url, n.get("image_url").text_or("")),
                                leaf(proto::news_url, n.get("url").text_or(""))}));
        }
    }
    return el(proto::response_root, {leaf(proto::server_time, now()), el(proto::news_archive, std::move(items))});
}

}  // namespace velmora2::native
