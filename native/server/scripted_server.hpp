#pragma once
// The scripted server of the tests. A test queues, per request path, what the server does with
// the next request to that path: a reply (a <response> tree, or any raw text and HTTP status,
// for garbled answers), a server error (code and description), a failed connection, or
// silence. A path with nothing queued stays silent. Every request is recorded in the order it
// came in, with its body parsed back into a tree.
//
// Answers are handed over at once inside `submit`; the native core takes them in on its frame,
// so nothing reaches a sender inside the call that sent the request.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "native/server/server.hpp"
#include "native/server/xml.hpp"

namespace velmora2::native {

class scripted_server : public server {
public:
    struct recorded_request {
        wire_request wire;
        xml_node body;           // the parsed body (an element "unreadable" when it did not parse)
        std::string request_id;  // the id on the body's root ("" without one)
    };

    // The reply <response> with these children.
    void reply(std::string path, std::vector<xml_node> children = {});
    // A raw answer: any body and status (garbled XML, an HTTP error page).
    void reply_raw(std::string path, std::string body, int status = 200);
    void error(std::string path, int code, std::string description);
    void connection_failure(std::string path);
    void silence(std::string path);

    // Every request so far, in order.
    const std::vector<recorded_request>& requests() const { return requests_; }
    std::vector<std::string> paths() const;
    // Requests that were answered with silence (waiting for ever).
    std::size_t unanswered() const { return unanswered_; }
    // What is still queued for a path.
    std::size_t queued(const std::string& path) const;

    void submit(wire_request request, deliver_fn deliver) override;

private:
    struct answer {
        bool silent = false;
        wire_reply reply;
    };
    std::map<std::string, std::deque<answer>> script_;
    std::vector<recorded_request> requests_;
    std::size_t unanswered_ = 0;
};

}  // namespace velmora2::native
