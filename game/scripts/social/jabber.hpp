#pragma once
// `social.jabber` (module scripts/social/jabber): the one object through which the game talks
// XMPP. It wraps the platform's chat connection (engine/chat/chat_connection.hpp) and passes on
// every incoming stanza, every stanza the game sends and every change of the chat login to its
// delegates. It also loads the XMPP extensions (scripts/social/xmpp_ext): `date_time`
// (XEP-0082 stamps), `muc` (XEP-0045 group chat) and `archive` (the conversation archive).
//
// A process record: the delegates, the loaded extensions and the stanza id counter stay for the
// whole process, through every full reset.
//
// - `connect(username, uid, password)`: closes the connection installed before, if any (so a
//   replaced connection never delivers again), obtains a new one from the platform, takes its
//   domain name, sets `username`, `uid` and `jid` ("<uid>@<domain name>"), gives the connection
//   the JID, the nickname and the password, installs the auth-state callback (notifies
//   `auth_state_changed`) and the connection-started callback (registers the catch-all stanza
//   handler, once per connection, which notifies `stanza_received`), installs it as `listener`
//   and tells it to connect. The password is kept by the connection alone, never logged.
// - `disconnect()`: closes the installed connection (its last report, a logged-in connection's
//   `auth_state_changed(false)`, still reaches the delegates) and uninstalls it; the fields
//   stay. Without a connection it does nothing.
// - `send(stanza, handler)`: a connection must be installed (a programmer error otherwise).
//   With a handler the stanza gets the id of the counter in decimal ("0" first), which then
//   counts on; without one no id. Every delegate hears `stanza_sent` before the connection
//   gets the stanza.
// - `send_message(jid, text, user_data)`: a "chat" message to the JID whose children are the
//   caller's extra elements, in their order, then the body; no handler, so no id, and no
//   `from` (the connection supplies it).
// - Stanzas bigger than `max_stanza_bytes` (names, attributes and texts together) are dropped
//   with one log line, both ways: no peer makes the game hold an unbounded text.
// - `load_ext(name)`: "XMPP: loading ext <name>" to the debug log, then the extension of
//   scripts/social/xmpp_ext/<name> is made, initialised with the layer and registered under its
//   full name; one with an alias becomes reachable under it ("jabber: ext alias=<alias>
//   conflict" in the error log when another extension had it: the later one takes it). A name
//   loaded before does nothing more; an unknown name is logged as an error.
// - Delegates are notified in no fixed order; one without the notified handler gets the
//   error-log line "responder not found" and is skipped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat/chat_connection.hpp"
#include "engine/chat/stanza.hpp"
#include "game/scripts/util/delegator.hpp"

namespace social {

namespace xmpp_ext {
class date_time;
class muc;
class archive;
}  // namespace xmpp_ext

class jabber_layer;

struct jabber_delegate {
    std::function<void(const engine::stanza&)> stanza_received;
    std::function<void(const engine::stanza&)> stanza_sent;
    std::function<void(bool online)> auth_state_changed;
};

// An XMPP extension: its full name ("proto.xep_0045"), an optional short alias under which the
// layer offers it (`muc`) and an optional number ("XEP-0045"); `init` receives the layer.
class jabber_extension {
public:
    virtual ~jabber_extension() = default;
    virtual std::string_view name() const = 0;
    virtual std::optional<std::string_view> alias() const { return std::nullopt; }
    virtual std::optional<std::string_view> number() const { return std::nullopt; }
    virtual void init(jabber_layer& layer) = 0;
};

class jabber_layer {
public:
    using reply_handler = engine::chat_connection::stanza_handler;
    static constexpr std::size_t max_stanza_bytes = 64 * 1024;

    jabber_layer() = default;
    ~jabber_layer();
    jabber_layer(const jabber_layer&) = delete;
    jabber_layer& operator=(const jabber_layer&) = delete;

    void connect(std::string username, std::string uid, std::string password);
    void disconnect();
    // False when the stanza was too big to send (nothing notified, nothing sent).
    bool send(engine::stanza stanza, reply_handler handler = {});
    bool send_message(const std::string& jid, const std::string& text, std::vector<engine::stanza> user_data = {});

    void load_ext(std::string_view name);
    // Loads an extension made by the caller (the named ones above go through this too).
    void load_ext(std::unique_ptr<jabber_extension> extension);
    // The extension registered under a full name, or null.
    jabber_extension* ext(std::string_view full_name) const;
    // The extension offered under an alias, or null.
    jabber_extension* aliased(std::string_view alias) const;
    // The three extensions by their aliases; null until loaded.
    xmpp_ext::date_time* date_time() const;
    xmpp_ext::muc* muc() const;
    xmpp_ext::archive* archive() const;
    // The full names in the order loaded.
    const std::vector<std::string>& loaded_extensions() const { return ext_order_; }

    util::delegate_registration add_delegate(jabber_delegate* d) { return delegates_.add_delegate(d); }
    void remove_delegate(jabber_delegate* d) { delegates_.remove_delegate(d); }
    void clear_delegates() { delegates_.clear_delegates(); }
    bool has_delegate(const jabber_delegate* d) const { return delegates_.has_delegate(d); }
    template <class Signature, class... Args>
    void notify(std::function<Signature> jabber_delegate::*operation, Args&&... args) {
        delegates_.notify(operation, std::forward<Args>(args)...);
    }

    // --- the layer's state: all absent until the first `connect` ---
    const std::optional<std::string>& domain_name() const { return domain_name_; }
    const std::optional<std::string>& username() const { return username_; }
    const std::optional<std::string>& uid() const { return uid_; }
    const std::optional<std::string>& jid() const { return jid_; }
    const std::shared_ptr<engine::chat_connection>& listener() const { return listener_; }
    // How many stanzas took an id so far (the next id).
    std::uint64_t stanza_counter() const { return counter_; }

    // --- helpers on stanzas and JIDs ---
    // The first child with that name (and, when `ns` is given, that "xmlns"), or null.
    static const engine::stanza* get_stanza_child(const engine::stanza& s, std::string_view name,
                                                  std::optional<std::string_view> ns = std::nullopt);
    // The text before the first "/", or the whole JID without one.
    static std::string jid_without_resource(std::string_view jid);
    // The text after the first "/", or none.
    static std::optional<std::string> resource_from_jid(std::string_view jid);
    // The text of a message's `body` child, or null when it has no body (or the body no text).
    static const std::string* body_text(const engine::stanza& s);
    // A stanza named "message" of the type "chat".
    static bool is_chat_message(const engine::stanza& s);
    // A strict decimal player id: 1 to 18 digits, no sign, no leading zero, above 0.
    static std::optional<std::int64_t> decimal_id(std::string_view text);
    // The player id of a JID of this chat: the local part (before the first "@") of the bare
    // JID read as a strict decimal id, when the domain is `domain_name`; none otherwise (also
    // before the first `connect`).
    std::optional<std::int64_t> player_id(std::string_view jid) const;
    // The JID of a player of this chat ("<id>@<domain name>"); none before the first `connect`.
    std::optional<std::string> player_jid(std::int64_t id) const;

private:
    void on_incoming(const engine::stanza& s);
    void release_listener();

    std::optional<std::string> domain_name_;
    std::optional<std::string> username_;
    std::optional<std::string> uid_;
    std::optional<std::string> jid_;
    std::shared_ptr<engine::chat_connection> listener_;
    std::map<std::string, std::unique_ptr<jabber_extension>, std::less<>> ext_;
    std::map<std::string, jabber_extension*, std::less<>> aliases_;
    std::vector<std::string> ext_order_;
    std::vector<std::string> loaded_names_;
    std::uint64_t counter_ = 0;
    util::delegator<jabber_delegate> delegates_;
};

jabber_layer& jabber();

}  // namespace social
