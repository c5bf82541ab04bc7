/*
 * Builds the requests that activate a quest, skip a task or hand in goods. Skipping and handing in
 * differ only in path, figure and log name, so both go through `send_task_request`, which attaches
 * the outcome and queues the request. Activation only returns its record, with the caller's own
 * handlers in it, and the caller queues it.
 */
#include "native/network/quest_requests.hpp"

#include <string>
#include <vector>

#include "native/network/network.hpp"
#include "native/network/outcome.hpp"

namespace velmora2::native::network {

namespace proto = native::protocol;

namespace {

xml_node request_body(std::vector<xml_node> children) {
    return xml_node::element(std::string(proto::request_root), std::move(children));
}

// A task request whose callback runs once per answer, refusals included.
void send_task_request(std::string_view path, const std::string& quest_id, int task_id, std::string_view figure_name,
                       std::int64_t figure, std::string name, std::function<void()> callback) {
    online_request r;
    r.url = std::string(path);
    // The figure's element name comes from the caller: the price for a skip, the amount for an
    // update.
    r.body = request_body({xml_node::leaf(std::string(proto::quest_id), quest_id),
                           xml_node::leaf(std::string(proto::task_id), task_id),
                           xml_node::leaf(std::string(figure_name), figure)});
    // The success flag is dropped, so the caller learns the result from the quest's state. The
    // wrapping lambda is never empty, so an empty `callback` has to be caught inside it.
    attach_outcome(r, std::move(name), [callback = std::move(callback)](bool) {
        if (callback) callback();
    });
    push_back(std::move(r));
}

}  // namespace

online_request activate_quest_request(const std::string& quest_id, std::function<void(const xml_node&)> on_completed,
                                      std::function<bool(const request_error&)> on_server_error) {
    online_request r;
    r.url = std::string(activate_quest_path);
    r.body = request_body({xml_node::leaf(std::string(proto::quest_id), quest_id)});
    r.on_completed = std::move(on_completed);
    // Passed on untouched: nothing is logged here, and its return value alone tells the queue
    // whether the refusal was handled.
    r.on_server_error = std::move(on_server_error);
    return r;
}

void skip_quest_task(const std::string& quest_id, int task_id, std::int64_t price, std::function<void()> callback) {
    // The name serves only the log of a refusal, such as "skip task 2 of quest q7".
    send_task_request(skip_quest_task_path, quest_id, task_id, proto::task_price, price,
                      "skip task " + std::to_string(task_id) + " of quest " + quest_id, std::move(callback));
}

void update_quest_task(const std::string& quest_id, int task_id, std::int64_t amount, std::function<void()> callback) {
    send_task_request(update_quest_task_path, quest_id, task_id, proto::task_amount, amount,
                      "update task " + std::to_string(task_id) + " of quest " + quest_id, std::move(callback));
}

}  // namespace velmora2::native::network
