/*
 * Runs the game's chat connections over libstrophe, translating stanza records to and from the
 * library's own and turning its callbacks into reports. A chat owns one library context and a list
 * of links; each link pairs a library connection with a weak reference to the game's connection
 * object, which in turn keeps the chat alive. Frames drive `pump`, which lets the library do its
 * work, and from there events and stanzas reach the game's object through the link. Links are
 * freed only at the end of a pump or with the chat, since the library and the game's object both
 * hold plain pointers to them.
 */
#include "engine/chat/strophe_chat.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strophe.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"

namespace engine {

namespace {

// The default namespace of a client stream: a top-level stanza without "xmlns" is in it.
constexpr std::string_view client_namespace = "jabber:client";
constexpr const char* replacement_character = "\xEF\xBF\xBD";
// TCP keepalive, so that a connection whose network went away silently is noticed.
constexpr int keepalive_idle_seconds = 60;
// With these values the first probe goes out after 60 quiet seconds and unanswered ones are
// repeated 20 seconds apart.
constexpr int keepalive_interval_seconds = 20;

void initialize_library() {
    // Process-wide set-up of the library (sockets, TLS): once, and never undone while the
    // process runs, since other contexts may come later. A write to a server that has gone
    // away must come back as an error the connection handles, not end the process with
    // SIGPIPE (the library writes without MSG_NOSIGNAL).
    static std::once_flag once;
    std::call_once(once, [] {
        std::signal(SIGPIPE, SIG_IGN);
        xmpp_initialize();
    });
}

// A stanza of the library, released when it goes.
struct stanza_ref {
    // Set to null to give the reference up without releasing it, as `to_library` does on success.
    xmpp_stanza_t* s = nullptr;
    explicit stanza_ref(xmpp_stanza_t* p) : s(p) {}
    stanza_ref(const stanza_ref&) = delete;
    stanza_ref& operator=(const stanza_ref&) = delete;
    ~stanza_ref() {
        if (s) xmpp_stanza_release(s);
    }
};

// A context of the library without a log, for the conversions that need one.
struct scratch_context {
    xmpp_ctx_t* ctx;
    // The comma expression makes sure the library is set up before the context is made, even when
    // no chat exists yet.
    scratch_context() : ctx((initialize_library(), xmpp_ctx_new(nullptr, nullptr))) {}
    scratch_context(const scratch_context&) = delete;
    scratch_context& operator=(const scratch_context&) = delete;
    ~scratch_context() { xmpp_ctx_free(ctx); }
};

// The text with every character that XML 1.0 cannot carry replaced; counts the replacements.
std::string xml_text(std::string_view text, std::size_t& replaced) {
    // Works one UTF-8 sequence at a time: "a", byte 0x01, "b" comes out as "a", U+FFFD, "b" and
    // adds one to `replaced`. The count is added to, not reset, so one counter can serve a whole
    // stanza.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_sequence_length(text, i);
        bool allowed = n != 0 && (c >= 0x20 || c == '\t' || c == '\n' || c == '\r');
        // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
        if (allowed && n == 3 && c == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            static_cast<unsigned char>(text[i + 2]) >= 0xBE)
            allowed = false;
        if (!allowed) {
            out += replacement_character;
            ++replaced;
            // A length of 0 marks bytes that form no sequence; stepping over one byte keeps the
            // loop moving and tries again at the next.
            i += n == 0 ? 1 : n;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

// The library's stanza of a record; null with `error` set when it cannot be written.
xmpp_stanza_t* to_library(xmpp_ctx_t* ctx, const stanza& s, int depth, std::size_t& replaced, std::string& error) {
    // Builds the library's tree from the top down, recursing for the children. The caller owns the
    // one reference returned, and a failure at any depth comes back as null through every level
    // with `error` set where it happened.
    if (depth > max_stanza_depth) {
        error = "nested deeper than " + std::to_string(max_stanza_depth) + " elements";
        return nullptr;
    }
    xmpp_stanza_t* out = xmpp_stanza_new(ctx);
    if (!out) {
        error = "out of memory";
        return nullptr;
    }
    if (s.is_text()) {
        xmpp_stanza_set_text(out, xml_text(*s.text, replaced).c_str());
        return out;
    }
    // Releases the half-built element, with the children already added to it, on each early return
    // below.
    stanza_ref guard(out);
    if (!is_xml_name(s.name)) {
        error = "the element name '" + log_safe(s.name.substr(0, 32)) + "' is no XML name";
        return nullptr;
    }
    xmpp_stanza_set_name(out, s.name.c_str());
    for (const auto& [key, value] : s.attributes) {
        if (key == "ns") continue;  // written below, as the namespace
        if (!is_xml_name(key)) {
            error = "the attribute name '" + log_safe(key.substr(0, 32)) + "' is no XML name";
            return nullptr;
        }
        xmpp_stanza_set_attribute(out, key.c_str(), xml_text(value, replaced).c_str());
    }
    // An explicit "xmlns" was already written by the loop and wins over "ns". The client namespace
    // is left out because a top-level stanza has it by default.
    if (const std::string* ns = s.attribute("ns"); ns && !s.attribute("xmlns") && *ns != client_namespace)
        xmpp_stanza_set_ns(out, xml_text(*ns, replaced).c_str());
    for (const auto& child : s.children) {
        xmpp_stanza_t* c = to_library(ctx, child, depth + 1, replaced, error);
        if (!c) return nullptr;
        xmpp_stanza_add_child(out, c);  // the parent takes its own reference
        xmpp_stanza_release(c);
    }
    // Disarms the guard, so the reference passes to the caller.
    guard.s = nullptr;
    return out;
}

// The record of a library stanza; none when it is nested too deep. `parent_ns` is the namespace
// the element inherits.
std::optional<stanza> from_library(xmpp_stanza_t* s, std::string_view parent_ns, int depth) {
    // Copies everything out of the library's tree, so the record stays valid after the stanza is
    // released. One element too deep discards the whole stanza, not just that branch.
    if (depth > max_stanza_depth) return std::nullopt;
    if (xmpp_stanza_is_text(s)) {
        const char* t = xmpp_stanza_get_text_ptr(s);
        return stanza::text_node(t ? t : "");
    }
    stanza out;
    if (const char* name = xmpp_stanza_get_name(s)) out.name = name;
    const int count = xmpp_stanza_get_attribute_count(s);
    if (count > 0) {
        // The library fills the array with names and values in turn, hence two slots for each
        // attribute.
        std::vector<const char*> pairs(static_cast<std::size_t>(count) * 2, nullptr);
        const int filled = xmpp_stanza_get_attributes(s, pairs.data(), count * 2);
        for (int i = 0; i + 1 < filled; i += 2) {
            if (!pairs[i] || !pairs[i + 1]) continue;
            out.attributes.emplace(pairs[i], pairs[i + 1]);
        }
    }
    // The namespace the children inherit: the element's own if it has one, else the parent's. A
    // `body` with xmlns "jabber:client" in a client message loses that attribute, while an `x`
    // with another namespace keeps it and hands it to its children for the same comparison.
    std::string ns(parent_ns);
    if (auto it = out.attributes.find("xmlns"); it != out.attributes.end()) {
        ns = it->second;
        // Inherited, as a sender writes it: only a namespace of its own is the element's.
        if (it->second == parent_ns) out.attributes.erase(it);
    }
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(s); c; c = xmpp_stanza_get_next(c)) {
        auto child = from_library(c, ns, depth + 1);
        if (!child) return std::nullopt;
        out.children.push_back(std::move(*child));
    }
    return out;
}

// The library allocates the buffer, so it goes back through `xmpp_free` with the stanza's own
// context, after its bytes are copied.
std::optional<std::string> library_text(xmpp_stanza_t* s) {
    char* buf = nullptr;
    std::size_t len = 0;
    if (xmpp_stanza_to_text(s, &buf, &len) != XMPP_EOK || !buf) return std::nullopt;
    std::string out(buf, len);
    xmpp_free(xmpp_stanza_get_context(s), buf);
    return out;
}

const char* stream_error_name(xmpp_error_type_t t) {
    // There is no default case, so a value outside the list falls through to "unknown".
    switch (t) {
        case XMPP_SE_BAD_FORMAT: return "bad-format";
        case XMPP_SE_BAD_NS_PREFIX: return "bad-namespace-prefix";
        case XMPP_SE_CONFLICT: return "conflict";
        case XMPP_SE_CONN_TIMEOUT: return "connection-timeout";
        case XMPP_SE_HOST_GONE: return "host-gone";
        case XMPP_SE_HOST_UNKNOWN: return "host-unknown";
        case XMPP_SE_IMPROPER_ADDR: return "improper-addressing";
        case XMPP_SE_INTERNAL_SERVER_ERROR: return "internal-server-error";
        case XMPP_SE_INVALID_FROM: return "invalid-from";
        case XMPP_SE_INVALID_ID: return "invalid-id";
        case XMPP_SE_INVALID_NS: return "invalid-namespace";
        case XMPP_SE_INVALID_XML: return "invalid-xml";
        case XMPP_SE_NOT_AUTHORIZED: return "not-authorized";
        case XMPP_SE_POLICY_VIOLATION: return "policy-violation";
        case XMPP_SE_REMOTE_CONN_FAILED: return "remote-connection-failed";
        case XMPP_SE_RESOURCE_CONSTRAINT: return "resource-constraint";
        case XMPP_SE_RESTRICTED_XML: return "restricted-xml";
        case XMPP_SE_SEE_OTHER_HOST: return "see-other-host";
        case XMPP_SE_SYSTEM_SHUTDOWN: return "system-shutdown";
        case XMPP_SE_UNDEFINED_CONDITION: return "undefined-condition";
        case XMPP_SE_UNSUPPORTED_ENCODING: return "unsupported-encoding";
        case XMPP_SE_UNSUPPORTED_STANZA_TYPE: return "unsupported-stanza-type";
        case XMPP_SE_UNSUPPORTED_VERSION: return "unsupported-version";
        case XMPP_SE_XML_NOT_WELL_FORMED: return "xml-not-well-formed";
    }
    return "unknown";
}

// Called by the library with a pointer to the socket's descriptor. Failing to switch keepalive on
// is returned as an error; the two timings are best effort and their results are ignored.
int set_keepalive(xmpp_conn_t*, void* sock) {
    const int fd = *static_cast<int*>(sock);
    const int on = 1, idle = keepalive_idle_seconds, interval = keepalive_interval_seconds;
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return -1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    return 0;
}

// Returning 0 tells the library not to go on with the certificate, so the only thing done here is
// to log the reason.
int refuse_certificate(const xmpp_tlscert_t*, const char* const why) {
    logs().error("chat: the server's certificate is refused: " + log_safe(why ? why : "it does not verify"));
    return 0;
}

// Expects the name without its prefix and compares it exactly, case included.
bool secret_element(std::string_view local_name) {
    for (std::string_view n : {"auth", "challenge", "response", "success", "password", "digest"})
        if (local_name == n) return true;
    return false;
}

}  // namespace

// --- names and the log ---------------------------------------------------------------------

bool is_xml_name(std::string_view name) {
    // Accepts an ASCII subset of what XML allows, with the colon of a prefix: "x:y" passes, while
    // "1a", "-a" and the empty name do not.
    if (name.empty()) return false;
    const auto first = static_cast<unsigned char>(name.front());
    if ((first >= '0' && first <= '9') || first == '-' || first == '.') return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ':';
        if (!ok) return false;
    }
    return true;
}

// Copies a log line but hides the content of the secret elements: "<auth
// mechanism='PLAIN'>abc</auth>" becomes "<auth mechanism='PLAIN'>[redacted]</auth>". The start tag
// with its attributes is kept, and text outside such elements passes unchanged.
std::string redact_authentication(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t open = line.find('<', i);
        if (open == std::string_view::npos) break;
        std::size_t end_name = open + 1;
        while (end_name < line.size() && !std::strchr(" \t\r\n/>", line[end_name])) ++end_name;
        const std::string_view name = line.substr(open + 1, end_name - open - 1);
        // The prefix is cut off for the comparison only; the closing tag is searched for with the
        // full name.
        const auto colon = name.rfind(':');
        const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        const std::size_t tag_end = line.find('>', end_name);
        // Other elements, and empty ones such as "<success/>" that have no content, are copied up
        // to their "<" and the scan goes on behind it.
        if (name.empty() || !secret_element(local) || tag_end == std::string_view::npos ||
            line[tag_end - 1] == '/') {
            out.append(line.substr(i, open + 1 - i));
            i = open + 1;
            continue;
        }
        out.append(line.substr(i, tag_end + 1 - i));
        out += "[redacted]";
        const std::string closing = "</" + std::string(name) + ">";
        const std::size_t close = line.find(closing, tag_end + 1);
        if (close == std::string_view::npos) return out;  // the rest belongs to the element
        // Resumes at the closing tag, not behind it, so that the next turn copies it. Its name
        // reads as empty there, because the "/" ends it at once.
        i = close;
    }
    out.append(line.substr(i));
    return out;
}

std::optional<std::string> stanza_to_xml(const stanza& s) {
    // Declared first so that it is destroyed last: the stanza and its text buffer need the context
    // until they are released.
    scratch_context scratch;
    std::size_t replaced = 0;
    std::string error;
    xmpp_stanza_t* out = to_library(scratch.ctx, s, 0, replaced, error);
    if (!out) return std::nullopt;
    stanza_ref guard(out);
    return library_text(out);
}

std::optional<stanza> stanza_from_xml(std::string_view xml) {
    scratch_context scratch;
    // The library wants a terminated string, which a view does not promise.
    const std::string text(xml);
    xmpp_stanza_t* in = xmpp_stanza_new_from_string(scratch.ctx, text.c_str());
    if (!in) return std::nullopt;
    stanza_ref guard(in);
    return from_library(in, client_namespace, 0);
}

// --- the chat --------------------------------------------------------------------------------

struct strophe_chat::library {
    // The context keeps a pointer to this, so it must stay in place for as long as `ctx` lives.
    xmpp_log_t log{};
    xmpp_ctx_t* ctx = nullptr;
    bool debug_log = false;
    // The error of the last TCP connect that failed: the library reports such an end without
    // it and only says it in its debug log.
    int connect_error = 0;
};

// One library connection and what it reports to. It outlives the game's connection when that
// goes before the library has closed the stream; the chat releases it after the pump in which
// the library reported the end.
struct strophe_chat::link {
    strophe_chat* chat = nullptr;
    xmpp_conn_t* conn = nullptr;
    // Weak, so that the link does not keep the game's object alive. Callbacks lock it first, and
    // an empty result means the game has let go.
    std::weak_ptr<connection> client;
    bool open = false;          // from an accepted connect to the library's end report
    bool closing = false;       // the stream's close is asked for (once)
    bool start_failed = false;  // the library refused to start: reported at the next pump
    bool finished = false;      // nothing more comes from the library
};

// The game's side of a link. It shares ownership of the chat, and the chat keeps the link until
// this object is gone, so the plain `link_` pointer holds for the object's whole life.
class strophe_chat::connection final : public chat_connection {
public:
    connection(std::shared_ptr<strophe_chat> chat, link* l)
        : chat_connection(chat->config().server), chat_(std::move(chat)), link_(l) {}

    // Dropping the object while the stream is open only asks for the close; the link stays behind
    // until the library reports the end. Otherwise there is no end to wait for, and the next pump
    // may free the link.
    ~connection() override {
        link_->client.reset();
        if (link_->open) {
            close_stream(*link_);
        } else {
            link_->finished = true;
        }
    }

    // Asks the library to close the stream politely, once.
    static void close_stream(link& l) {
        if (!l.open || l.closing) return;
        // Set before the library is called, so that a second request does nothing.
        l.closing = true;
        xmpp_disconnect(l.conn);
    }

    // --- the library's reports ---
    void session_started() {
        // Runs when the library reports a finished login. A connection that has left the
        // connecting state in the meantime is not brought back.
        if (state() != chat_state::connecting) return;
        session_up_ = true;
        // The initial presence marks the session as available. It is queued before the game hears
        // of the start, so it goes out ahead of anything the game sends in response.
        stanza_ref presence(xmpp_presence_new(chat_->library_->ctx));
        if (presence.s) xmpp_send(link_->conn, presence.s);
        report_started();
        // `report_started` may have changed the state, so it is checked again before success is
        // reported.
        if (state() == chat_state::connecting) report_auth(true);
    }

    void ended(int error, const xmpp_stream_error_t* stream_error) {
        // A connection that is neither connecting nor connected gets no report, so an end the game
        // already knows of is not told twice.
        if (state() != chat_state::connecting && state() != chat_state::connected) return;
        // The most specific cause wins: the server's stream error, then the system error passed
        // in, then the failed TCP connect noted from the library's log. A port that refuses the
        // connection ends with error 0 and is explained only by that last one. With none of them,
        // the text depends on whether the session was ever up.
        std::string why;
        if (stream_error) {
            why = std::string("the server's stream error ") + stream_error_name(stream_error->type);
            if (stream_error->text) why += " (" + log_safe(stream_error->text) + ")";
        } else if (error != 0) {
            why = log_safe(std::strerror(error));
        } else if (!session_up_ && chat_->library_->connect_error != 0) {
            why = std::string("the connection could not be made (") + std::strerror(chat_->library_->connect_error) + ")";
        } else if (!session_up_) {
            why = "refused (TLS or authentication; see the lines before)";
        } else {
            why = "closed by the server";
        }
        const auto& srv = server();
        const std::string where = log_safe(srv.host) + ":" + std::to_string(srv.port);
        if (session_up_)
            logs().error("chat: the connection to " + where + " was lost: " + why);
        else
            logs().error("chat: the login of " + log_safe(jid()) + " at " + where + " failed: " + why);
        // Used both for a failed login and for a session lost later; only the log line tells them
        // apart.
        report_auth(false);
    }

    void start_failed() {
        logs().error("chat: the connection to " + log_safe(server().host) + ":" + std::to_string(server().port) +
                     " cannot be started");
        report_auth(false);
    }

    void received(xmpp_stanza_t* s) {
        // Starting from the client namespace removes it from top-level stanzas, so the record
        // looks the same whether or not the server wrote it.
        auto record = from_library(s, client_namespace, 0);
        if (!record) {
            logs().error("chat: an incoming stanza nested deeper than " + std::to_string(max_stanza_depth) +
                         " elements is dropped");
            return;
        }
        deliver(*record);
    }

private:
    void open() override;

    void close() override { close_stream(*link_); }

    void transmit(const stanza& s, bool) override {
        // Without an open link the stanza is dropped without a log line.
        if (!link_->open) return;
        std::size_t replaced = 0;
        std::string error;
        // All names are checked before anything is sent, so a stanza with a bad name or too much
        // depth is dropped whole. Bad characters in texts and values do not stop it; they are
        // replaced and counted.
        xmpp_stanza_t* out = to_library(chat_->library_->ctx, s, 0, replaced, error);
        if (!out) {
            logs().error("chat: a " + log_safe(s.name.substr(0, 32)) + " stanza is not sent: " + error);
            return;
        }
        stanza_ref guard(out);
        if (replaced > 0)
            logs().error("chat: " + std::to_string(replaced) + " characters that XML cannot carry in a " +
                         log_safe(s.name.substr(0, 32)) + " stanza are sent as U+FFFD");
        // The library queues the stanza as text, so the guard can release the tree right after.
        xmpp_send(link_->conn, out);
    }

    std::shared_ptr<strophe_chat> chat_;
    link* link_;
    bool session_up_ = false;
};

namespace {

// The entry point for the library's connection events, with the link as user data. Locking the
// client also keeps the game's object alive until its method returns, even if the game drops it
// from within.
void on_connection_event(xmpp_conn_t*, xmpp_conn_event_t event, int error, xmpp_stream_error_t* stream_error,
                         void* userdata) {
    auto* l = static_cast<strophe_chat::link*>(userdata);
    if (event == XMPP_CONN_CONNECT) {
        if (auto c = l->client.lock())
            c->session_started();
        else
            strophe_chat::connection::close_stream(*l);
        return;
    }
    if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL) {
        // The flags change before the game is told. If it then drops the connection, the
        // destructor finds the stream closed and does not try to close it again.
        l->open = false;
        l->finished = true;
        if (auto c = l->client.lock()) c->ended(error, stream_error);
    }
}

int on_stanza(xmpp_conn_t*, xmpp_stanza_t* s, void* userdata) {
    auto* l = static_cast<strophe_chat::link*>(userdata);
    if (auto c = l->client.lock()) c->received(s);
    return 1;  // the one catch-all handler stays for the connection's life
}

constexpr std::string_view connect_failed = "connection failed, error ";

void on_library_log(void* userdata, xmpp_log_level_t level, const char* area, const char* msg) {
    // The user data is the chat's `library` record, as set in the constructor.
    auto* lib = static_cast<strophe_chat::library*>(userdata);
    // Done before the debug filter, so the error number is caught even when debug lines are not
    // written. For "connection failed, error 111" the digits after the prefix give 111.
    if (msg && area && std::string_view(area) == "xmpp" && std::string_view(msg).starts_with(connect_failed))
        lib->connect_error = std::atoi(msg + connect_failed.size());
    // Info lines count as debug; the levels above them are logged as errors whatever the setting.
    const bool debug = level == XMPP_LEVEL_DEBUG || level == XMPP_LEVEL_INFO;
    if (debug && !lib->debug_log) return;
    std::string line = std::string("chat: libstrophe ") + (area ? area : "") + ": " +
                       redact_authentication(msg ? msg : "");
    if (debug)
        logs().debug(log_safe(line));
    else
        logs().error(log_safe(line));
}

}  // namespace

// Starts the connect and returns without waiting for it; the outcome arrives in later pumps.
// Everything set on the connection must be in place before `xmpp_connect_client`.
void strophe_chat::connection::open() {
    xmpp_conn_t* conn = link_->conn;
    const auto& cfg = chat_->config();
    // With mandatory TLS the library gives up rather than log in over a plain connection.
    long flags = XMPP_CONN_FLAG_MANDATORY_TLS | XMPP_CONN_FLAG_DISABLE_SM;
    if (!cfg.check_certificate) {
        flags |= XMPP_CONN_FLAG_TRUST_TLS;
        logs().error("chat: the server's certificate is not checked (a test server only)");
    }
    xmpp_conn_set_flags(conn, flags);
    xmpp_conn_set_jid(conn, jid().c_str());
    xmpp_conn_set_pass(conn, password().c_str());
    if (!cfg.ca_file.empty()) xmpp_conn_set_cafile(conn, cfg.ca_file.c_str());
    xmpp_conn_set_certfail_handler(conn, refuse_certificate);
    xmpp_conn_set_sockopt_callback(conn, set_keepalive);
    // The three nulls for namespace, name and type make the handler match every stanza.
    xmpp_handler_add(conn, on_stanza, nullptr, nullptr, nullptr, link_);
    // Cleared so that the error of an earlier attempt is not given as the reason for this one.
    chat_->library_->connect_error = 0;
    const auto port = static_cast<unsigned short>(server().port);
    if (xmpp_connect_client(conn, server().host.c_str(), port, on_connection_event, link_) == XMPP_EOK) {
        link_->open = true;
    } else {
        // Only noted here and reported by the next pump, so the game's handlers do not run inside
        // its own call to open.
        link_->start_failed = true;
    }
}

std::shared_ptr<strophe_chat> strophe_chat::create(strophe_chat_config config) {
    // The chat must be owned by a shared pointer from the start, because `open_connection` and
    // `pump` call `shared_from_this`.
    std::shared_ptr<strophe_chat> chat(new strophe_chat(std::move(config)));
    return chat;
}

// The log is filled in before the context that points to it is made, so lines written during
// creation already have a handler.
strophe_chat::strophe_chat(strophe_chat_config config) : config_(std::move(config)), library_(new library) {
    initialize_library();
    library_->log.handler = on_library_log;
    library_->log.userdata = library_.get();
    library_->debug_log = config_.debug_log;
    library_->ctx = xmpp_ctx_new(nullptr, &library_->log);
    // Waits 0 ms, so a frame is not held up by a quiet network. The callback holds a plain `this`,
    // which is why the destructor disconnects it first.
    frame_ = frames().connect_scoped([this](double) { pump(0); });
}

strophe_chat::~strophe_chat() {
    frame_.disconnect();
    // The connections are gone (each kept the chat alive); what the library still holds is
    // closing, and goes now.
    for (auto& l : links_) {
        l->client.reset();
        // The link is still in the list here, so its pointer stays valid if the library reports an
        // end while releasing. The context is freed last, after every connection made from it.
        xmpp_conn_release(l->conn);
        l->conn = nullptr;
    }
    links_.clear();
    if (library_->ctx) xmpp_ctx_free(library_->ctx);
}

std::shared_ptr<chat_connection> strophe_chat::open_connection() {
    // Held by pointer so that its address stays the same when `links_` grows; the library and the
    // connection object both keep it.
    auto l = std::make_unique<link>();
    l->chat = this;
    l->conn = xmpp_conn_new(library_->ctx);
    if (!l->conn) {
        logs().error("chat: the library cannot make a connection (out of memory)");
        return nullptr;
    }
    // The new object holds the chat and the link holds it only weakly, so there is no cycle of
    // owners. Nothing is sent yet: the library connection is made but not started.
    auto c = std::make_shared<connection>(shared_from_this(), l.get());
    l->client = c;
    links_.push_back(std::move(l));
    return c;
}

void strophe_chat::pump(unsigned long wait_ms) {
    // A callback that pumps again returns at once, so the library's loop is not entered twice.
    if (pumping_) return;
    // A callback may drop the last connection, and with it the last owner of this chat.
    auto keep = shared_from_this();
    pumping_ = true;
    bool any_open = false;
    // Links that are closing still count as open, so the loop keeps running until the library
    // reports their end, even after the game has let go.
    for (const auto& l : links_) any_open = any_open || l->open;
    if (any_open) xmpp_run_once(library_->ctx, wait_ms);
    // Refusals to start, reported after the call that asked, as every report is.
    for (std::size_t i = 0; i < links_.size(); ++i) {
        // Goes by index and reads the size anew each turn, since a report may open another
        // connection and make the list reallocate. The reference holds, because the link itself
        // does not move.
        link& l = *links_[i];
        if (!l.start_failed) continue;
        l.start_failed = false;
        l.finished = true;
        if (auto c = l.client.lock()) c->start_failed();
    }
    pumping_ = false;
    // Freed only now, when no library callback is running that could still use a link or its
    // connection.
    release_finished();
}

void strophe_chat::release_finished() {
    for (auto it = links_.begin(); it != links_.end();) {
        link& l = **it;
        // All three must hold: the library is done, the game's object is gone and the stream is
        // closed. An ended connection that the game still holds keeps its link, because the object
        // points to it.
        if (!l.finished || !l.client.expired() || l.open) {
            ++it;
            continue;
        }
        xmpp_conn_release(l.conn);
        it = links_.erase(it);
    }
}

std::size_t strophe_chat::live_connections() const {
    std::size_t n = 0;
    // Includes streams that are still closing and connects that have not finished logging in.
    for (const auto& l : links_) n += l->open ? 1 : 0;
    return n;
}

}  // namespace engine
