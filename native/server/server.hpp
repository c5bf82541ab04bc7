#pragma once
// The one boundary between the native client core and the game server. Requests and replies
// cross it as text, as they would over the network: the request body and the reply body are
// XML documents (native/server/xml.hpp), the path names the request ("/api/login.do") and the
// session is the token the last login answer gave (empty before it).
//
// A server answers each request at most once through the `deliver` routine it was given: an
// HTTP status with a body, or a failed connection. It may answer at once, later, or never
// (silence). The native core never acts on an answer inside the call that sent it: it takes
// answers in on its next frame.

#include <cstdint>
#include <functional>
#include <string>

namespace velmora2::native {

struct wire_request {
    std::uint64_t serial = 0;  // counts the requests the core sent, from 1
    std::string path;
    std::string session;
    std::string body;  // an XML document whose root element is "request"
};

struct wire_reply {
    bool connected = true;  // false: the connection failed, nothing else is set
    int status = 200;       // the HTTP status
    std::string body;       // an XML document whose root element is "response"

    static wire_reply ok(std::string body) { return {true, 200, std::move(body)}; }
    static wire_reply failed_connection() { return {false, 0, {}}; }
};

class server {
public:
    virtual ~server() = default;
    using deliver_fn = std::function<void(wire_reply)>;
    virtual void submit(wire_request request, deliver_fn deliver) = 0;
};

}  // namespace velmora2::native
