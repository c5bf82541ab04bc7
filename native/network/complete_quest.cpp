/*
 * Builds the request that completes a quest and, in the queueing form, turns its outcome into one
 * or two plain callbacks.
 */
#include "native/network/complete_quest.hpp"

#include <string>

#include "native/network/network.hpp"
#include "native/network/outcome.hpp"

namespace velmora2::native::network {

namespace proto = native::protocol;

online_request complete_quest_request(const std::string& quest_id, std::function<void(const xml_node&)> on_completed) {
    online_request r;
    r.url = std::string(complete_quest_path);
    r.body = xml_node::element(std::string(proto::request_root),
                               {xml_node::element(std::string(proto::quest), {xml_node::leaf(std::string(proto::id), quest_id)})});
    r.on_completed = std::move(on_completed);
    return r;
}

void complete_quest(const std::string& quest_id, std::function<void()> callback, std::function<void()> refused) {
    auto r = complete_quest_request(quest_id, nullptr);
    // The quest id is part of the label, so that a report of the outcome can name the quest
    // concerned.
    attach_outcome(r, "complete quest " + quest_id,
                   [callback = std::move(callback), refused = std::move(refused)](bool success) {
                       // Success runs callback alone; a refusal runs refused and then callback.
                       // Both are tested first because calling an empty std::function throws, and
                       // refused is empty by default.
                       if (!success && refused) refused();
                       if (callback) callback();
                   });
    push_back(std::move(r));
}

}  // namespace velmora2::native::network
