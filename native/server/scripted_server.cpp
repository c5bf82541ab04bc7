/*
 * Plays back answers a test has queued under each request path. Scripting calls append to that
 * path's queue, and `submit` records the request, takes the front entry and delivers it before
 * returning. A request that finds no entry, or a silent one, is only counted in `unanswered_`.
 */
#include "native/server/scripted_server.hpp"

#include "native/server/protocol.hpp"

namespace velmora2::native {

void scripted_server::reply(std::string path, std::vector<xml_node> children) {
    auto root = xml_node::element(std::string(protocol::response_root), std::move(children));
    script_[std::move(path)].push_back({false, wire_reply::ok(write_xml(root))});
}

void scripted_server::reply_raw(std::string path, std::string body, int status) {
    script_[std::move(path)].push_back({false, wire_reply{true, status, std::move(body)}});
}

// Goes through `reply`, so a server error still arrives with HTTP status 200: the code and
// description sit inside the normal response root.
void scripted_server::error(std::string path, int code, std::string description) {
    reply(std::move(path), {xml_node::element(std::string(protocol::error),
                                              {xml_node::leaf(std::string(protocol::error_code), code),
                                               xml_node::leaf(std::string(protocol::error_description),
                                                              std::move(description))})});
}

void scripted_server::connection_failure(std::string path) {
    script_[std::move(path)].push_back({false, wire_reply::failed_connection()});
}

// Silence takes a turn in the queue: after `silence` and then `reply` on one path, the first
// request stays unanswered and the second gets the reply.
void scripted_server::silence(std::string path) { script_[std::move(path)].push_back({true, {}}); }

std::vector<std::string> scripted_server::paths() const {
    std::vector<std::string> out;
    for (const auto& r : requests_) out.push_back(r.wire.path);
    return out;
}

std::size_t scripted_server::queued(const std::string& path) const {
    auto it = script_.find(path);
    return it == script_.end() ? 0 : it->second.size();
}

void scripted_server::submit(wire_request request, deliver_fn deliver) {
    auto parsed = read_xml(request.body);
    requests_.push_back({request, parsed.ok() ? std::move(*parsed.node) : xml_node::element("unreadable"),
                         parsed.root_attribute(protocol::request_id)});
    auto it = script_.find(request.path);
    if (it == script_.end() || it->second.empty()) {
        ++unanswered_;
        return;
    }
    // The entry is taken out of the queue before `deliver` runs, because that routine may submit
    // again or queue more for the same path.
    answer a = std::move(it->second.front());
    it->second.pop_front();
    if (a.silent) {
        ++unanswered_;
        return;
    }
    deliver(std::move(a.reply));
}

}  // namespace velmora2::native
