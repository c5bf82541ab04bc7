/*
 * Loads the player's friends in two chained steps: `request_ids` turns the graph reply into a list
 * of ids, and `request_ranking` feeds that list to the server's ranking request. An empty optional
 * between them means failure, while an empty list is a valid answer.
 */
#include "game/scripts/social/facebook_friends.hpp"

#include <memory>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/facebook/facebook_service.hpp"

namespace velmora2::facebook_friends {

void request_ids(ids_handler handler) {
    engine::facebook().request_graph(
        std::string(friends_path), util::value::make_table(),
        [handler = std::move(handler)](const engine::graph_reply& reply) {
            // Without a handler the reply is not examined, so nothing is logged either.
            if (!handler) return;
            if (!reply.ok) {
                engine::logs().info("facebook friends: the friends list could not be loaded: " + reply.error_message);
                handler(std::nullopt);
                return;
            }
            const util::value& data = reply.data.get("data");
            // The table test must come first, as `as_table` is used only on a value known to be
            // one.
            if (!data.is_table() || !data.as_table().is_sequence()) {
                engine::logs().error("facebook friends: the answer holds no friends list");
                handler(std::nullopt);
                return;
            }
            std::vector<std::string> ids;
            // The list counts from 1, so the loop runs up to and including its size.
            for (std::size_t i = 1; i <= data.as_table().size(); ++i) {
                const util::value& id = data.get(static_cast<std::int64_t>(i)).get("id");
                if (id.is_text() && !id.as_text().empty()) ids.push_back(id.as_text());
                else engine::logs().error("facebook friends: friend " + std::to_string(i) + " has no id; left out");
            }
            handler(std::move(ids));
        },
        "GET", {std::string(friends_permission)});
}

void request_ranking(ranking_handler handler) {
    request_ids([handler = std::move(handler)](std::optional<std::vector<std::string>> ids) {
        if (!ids) return;
        native::network::friends(ids->size(), *ids, handler);
    });
}

}  // namespace velmora2::facebook_friends
