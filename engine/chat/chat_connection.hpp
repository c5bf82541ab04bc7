#pragma once
// The chat connection: the platform's XMPP client. The game gives it a JID, a nickname and a
// password, sets its three callbacks, registers stanza handlers, connects, sends stanzas (with a
// reply handler) and closes it. Where the chat server is (its domain name and host) is the
// connection's own configuration, which the platform gives it when it makes it.
//
// Contract, the same for every kind of connection (they share this base):
// - States: idle (made, never connected) -> connecting (`connect`) -> connected (logged in:
//   the auth-state callback heard true) -> closed. A failed login, a lost connection and
//   `disconnect` end in closed; a closed connection stays closed (a new login takes a new
//   connection).
// - `connect` is refused (logged, false) without a JID or a password, and while connecting or
//   connected. What it starts happens later, never inside the call: the connection-started
//   callback when the session has started, then the auth-state callback with true, or the
//   auth-state callback with false when the login fails.
// - Incoming stanzas reach handlers only while connected. A stanza whose "id" names a stanza
//   sent with a reply handler, and which comes from where that stanza went (`is_reply_from`),
//   runs that handler once (and the handler is dropped); then every
//   stanza handler whose filters match runs, in registration order (an empty filter matches
//   anything; the namespace filter is the element's "xmlns"). A handler may register or remove
//   handlers, its own included; one registered during a delivery first hears the next one.
// - `send` hands a stanza over only while connected; otherwise it is dropped (logged, false).
//   A reply handler is kept under the stanza's "id" (a stanza without one gets no reply).
// - Once closed, nothing of this connection reaches any callback or handler again: `disconnect`
//   of a connection that had logged in reports false to the auth-state callback first (as a
//   lost connection does), and that is the last call; a second `disconnect` does nothing.
// - The password is a secret: kept only for the login, never logged, never recorded.
//
// One thread: callbacks arrive between frames, like every other engine event.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat/stanza.hpp"

namespace engine {

enum class chat_state { idle, connecting, connected, closed };
const char* chat_state_name(chat_state s);

// Where a connection's chat server is.
struct chat_server {
    std::string domain;  // the server's domain name: the domain part of every player's JID
    std::string host;    // where the connection goes ("in-process" for the simulated world's chat)
    int port = 5222;
};

class chat_connection {
public:
    using auth_state_handler = std::function<void(bool logged_in)>;
    using started_handler = std::function<void()>;
    using stanza_handler = std::function<void(const stanza&)>;
    using handler_id = std::uint64_t;

    explicit chat_connection(chat_server server);
    virtual ~chat_connection();
    chat_connection(const chat_connection&) = delete;
    chat_connection& operator=(const chat_connection&) = delete;

    const std::string& domain_name() const { return server_.domain; }
    const chat_server& server() const { return server_; }

    void set_jid(std::string jid) { jid_ = std::move(jid); }
    void set_nickname(std::string nickname) { nickname_ = std::move(nickname); }
    void set_password(std::string password) { password_ = std::move(password); }
    const std::string& jid() const { return jid_; }
    const std::string& nickname() const { return nickname_; }

    void set_auth_state_handler(auth_state_handler h) { auth_ = std::move(h); }
    void set_connection_started_handler(started_handler h) { started_ = std::move(h); }
    // Filters on the element name, its "xmlns" and its "type"; empty texts match anything.
    handler_id add_stanza_handler(std::string name, std::string ns, std::string type, stanza_handler h);
    void remove_stanza_handler(handler_id id);
    std::size_t stanza_handler_count() const;

    bool connect();
    void disconnect();
    bool send(stanza s, stanza_handler on_reply = {});

    chat_state state() const { return state_; }

protected:
    // What a kind of connection does when `connect` was accepted, when it is closed (by
    // `disconnect`, a failed login or a loss) and for each stanza `send` hands over.
    virtual void open() = 0;
    virtual void close() {}
    virtual void transmit(const stanza& s, bool with_reply) = 0;

    // --- the connection's reports ---
    // The session has started (connecting or connected only).
    void report_started();
    // The login succeeded (true) or failed or was lost (false, which closes the connection).
    void report_auth(bool logged_in);
    // An incoming stanza: to its reply handler and the matching stanza handlers.
    void deliver(const stanza& s);

    const std::string& password() const { return password_; }

private:
    struct reply_entry {
        std::string id, to;
        std::shared_ptr<stanza_handler> fn;
    };
    struct handler_entry {
        handler_id id;
        std::string name, ns, type;
        std::shared_ptr<stanza_handler> fn;
    };
    void end();

    chat_server server_;
    std::string jid_;
    std::string nickname_;
    std::string password_;
    auth_state_handler auth_;
    started_handler started_;
    std::vector<handler_entry> handlers_;
    std::vector<reply_entry> replies_;
    handler_id last_handler_ = 0;
    chat_state state_ = chat_state::idle;
};

// Whether a stanza from `from` can answer one sent to `to` by the account `own_jid`: the same
// bare JID (any resource, so a room answers for its occupants and a full JID for its bare
// one), or, for a stanza sent without "to" (to the account itself), no "from", the account's
// bare JID or its server's domain. So nobody else can answer in the addressee's place by
// guessing an id.
bool is_reply_from(std::string_view to, std::string_view from, std::string_view own_jid);

// The connection the headless engine gives when nothing else is installed: it goes nowhere and
// records what the game did with it; a test plays the server through it.
class recording_chat_connection final : public chat_connection {
public:
    struct sent_stanza {
        stanza content;
        bool with_reply = false;
    };

    explicit recording_chat_connection(chat_server server);

    // --- what happened ---
    const std::vector<sent_stanza>& sent() const { return sent_; }
    // What the connection was asked to do, in order: "open" (an accepted `connect`), "send
    // <element name>", "close". Refused calls are logged by the base and not listed.
    const std::vector<std::string>& calls() const { return calls_; }
    std::size_t connect_count() const { return connects_; }
    // Whether the login would present this password (the password itself is not handed out).
    bool password_is(std::string_view candidate) const { return password() == candidate; }

    // --- the test plays the server ---
    void start() { report_started(); }
    void log_in(bool ok = true) { report_auth(ok); }
    // The connection went away (the server closed it, the network dropped).
    void lose() { report_auth(false); }
    void receive(const stanza& s) { deliver(s); }
    // Answers the sent stanza at `index` with a stanza of that name and type carrying its id.
    void reply_to(std::size_t index, std::string type = "result");

private:
    void open() override;
    void close() override;
    void transmit(const stanza& s, bool with_reply) override;

    std::vector<sent_stanza> sent_;
    std::vector<std::string> calls_;
    std::size_t connects_ = 0;
};

// The platform's chat: makes the connection of each login. Headless, it makes recording
// connections to `default_chat_server()` until a maker is installed (the app installs the
// simulated world's chat).
class chat_service {
public:
    using maker = std::function<std::shared_ptr<chat_connection>()>;

    // A new connection for a login.
    std::shared_ptr<chat_connection> open();
    // Null restores the recording connections.
    void set_maker(maker m) { maker_ = std::move(m); }

    // The connection made last (kept alive by the service too), and how many were made.
    const std::shared_ptr<chat_connection>& latest() const { return latest_; }
    recording_chat_connection* latest_recording() const;
    std::size_t opened() const { return opened_; }

private:
    maker maker_;
    std::shared_ptr<chat_connection> latest_;
    std::size_t opened_ = 0;
};

// The chat server of the recording connections: the domain "chat.velmora".
chat_server default_chat_server();

chat_service& chat();

}  // namespace engine
