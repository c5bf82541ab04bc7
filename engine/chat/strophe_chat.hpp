#pragma once
// The chat of a real XMPP server, over libstrophe: the connections it makes are chat
// connections (engine/chat/chat_connection.hpp) and keep that contract; this file says what
// they add to it.
//
// - One `strophe_chat` per chat server: the library's context, its log and the connections it
//   makes (`open_connection`, what the platform's chat service makes for each login). Each
//   connection keeps its chat alive.
// - Pumped from the frame loop: every frame runs the library's event loop once without waiting
//   (`xmpp_run_once` with 0), so a frame never waits on the network; `pump(wait_ms)` may wait
//   on the sockets up to that long for something to arrive (a test waiting for the server, an
//   app loop paced to the wall clock). The library resolves the host when `connect` starts (an
//   address needs no lookup), and runs a TLS handshake to its end inside the pump that starts
//   it (a few round trips): those two are the only waits outside `pump(wait_ms)`.
// - Transport security: TLS is mandatory. A server that offers no STARTTLS, or whose
//   certificate does not verify for the chat domain against `ca_file` (the system's
//   authorities when empty), is refused before any authentication, so the password never
//   crosses a clear stream, SASL PLAIN included; legacy (non-SASL) authentication stays off.
//   `check_certificate` false trusts any certificate (logged at every connect): only for a
//   test server on loopback.
// - The login: `connect` starts the TCP connection to the chat's host and port for the JID and
//   password. Once the session is up (authenticated, resource bound) the connection sends the
//   initial presence (so the server delivers the messages it kept), reports started, then the
//   login (true). A refused login, a refused server, a connection that cannot be made and one
//   that is lost later all end in the auth-state report false, with one error-log line giving
//   the reason (never the password).
// - Stanzas in: the library's stanza becomes a stanza record: the element name, every
//   attribute, an "xmlns" where the element's namespace differs from its parent's ("jabber:client"
//   for a top-level stanza: the stream's default), text nodes and children in document order.
//   One catch-all handler per connection feeds them to the connection's delivery (reply
//   handlers by id, then the stanza handlers). A stanza nested deeper than `max_stanza_depth`
//   is dropped with one log line.
// - Stanzas out: the record becomes the library's stanza, "xmlns" as the element's namespace
//   (and "ns", when no "xmlns" is given and it is not the stream's default); the library
//   escapes every attribute value and text. A name or attribute name that is no XML name
//   refuses the whole stanza (logged, nothing sent), so no text can change the structure of
//   what goes out; characters XML cannot carry (control characters, broken UTF-8) become
//   U+FFFD (logged once per stanza).
// - Closing: `disconnect` closes the stream politely (the library waits for the server's
//   close in later pumps); a connection dropped by the game before it closed is closed the
//   same way. Nothing of a closed connection reaches the game again.
// - The library's log: errors and warnings go to the error log, always with the
//   authentication exchange cut out; its debug log (every stanza sent and received) only when
//   `debug_log` is on.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat/chat_connection.hpp"
#include "engine/chat/stanza.hpp"
#include "engine/core/connections.hpp"

namespace engine {

struct strophe_chat_config {
    chat_server server;            // the domain of the accounts, and where the server listens
    std::string ca_file;           // PEM file of the authorities for the server's certificate
    bool check_certificate = true; // false: any certificate is trusted (a test server only)
    bool debug_log = false;        // the library's debug log (stanzas), authentication cut out
};

class strophe_chat : public std::enable_shared_from_this<strophe_chat> {
public:
    static std::shared_ptr<strophe_chat> create(strophe_chat_config config);
    ~strophe_chat();
    strophe_chat(const strophe_chat&) = delete;
    strophe_chat& operator=(const strophe_chat&) = delete;

    // A new connection to this chat's server (what the platform's chat makes for a login).
    std::shared_ptr<chat_connection> open_connection();

    // Runs the library's event loop once: sends what is queued, handles what has arrived, and
    // waits on the sockets at most `wait_ms` for something to arrive first. Does nothing inside
    // a pump already running (a callback of the pump).
    void pump(unsigned long wait_ms = 0);

    const strophe_chat_config& config() const { return config_; }
    // Library connections still held: open ones and ones closing (waiting for the server).
    std::size_t live_connections() const;

    struct library;
    struct link;
    class connection;

private:
    explicit strophe_chat(strophe_chat_config config);
    void release_finished();

    strophe_chat_config config_;
    std::unique_ptr<library> library_;
    std::vector<std::unique_ptr<link>> links_;
    bool pumping_ = false;
    scoped_connection frame_;
};

// The stanza as the connection writes it on the wire; none when it cannot be written (a name
// or attribute name that is no XML name, or nested deeper than `max_stanza_depth`).
std::optional<std::string> stanza_to_xml(const stanza& s);
// One XML element read the way the connection reads an incoming stanza; none when it is not
// one well-formed element or is nested deeper than `max_stanza_depth`.
std::optional<stanza> stanza_from_xml(std::string_view xml);

// A line of the library's log with the authentication exchange cut out: the content of every
// SASL element (auth, challenge, response, success) and of a legacy password or digest element
// becomes "[redacted]".
std::string redact_authentication(std::string_view line);

// Whether the text is an XML name as the connection accepts one for an element or attribute:
// ASCII letters, digits, "_", "-", "." and ":", not starting with a digit, "-" or ".".
bool is_xml_name(std::string_view name);

}  // namespace engine
