/*
 * Keeps one chat connection at a time and relays its traffic to delegates, with extensions loaded
 * on top. Handlers set in connect compare their own connection with listener_ before acting, so
 * what a replaced connection reports goes no further. Incoming stanzas pass the size check in
 * on_incoming before delegates hear them; outgoing ones pass the same check in send, which needs a
 * prior connect. The JID helpers at the end rely on the domain name that connect stored, which
 * outlives a disconnect.
 */
#include "game/scripts/social/jabber.hpp"

#include <algorithm>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/xmpp_ext/archive.hpp"
#include "game/scripts/social/xmpp_ext/xep_0045.hpp"
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"

namespace social {

namespace {

// The modules of scripts/social/xmpp_ext by their short names.
std::unique_ptr<jabber_extension> make_extension(std::string_view module) {
    if (module == "xep_0082") return std::make_unique<xmpp_ext::date_time>();
    if (module == "xep_0045") return std::make_unique<xmpp_ext::muc>();
    if (module == "archive") return std::make_unique<xmpp_ext::archive>();
    return nullptr;
}

// The limit is inclusive: a stanza measured at exactly 65536 bytes still passes, one at 65537 does
// not.
bool too_big(const engine::stanza& s) {
    return engine::stanza_size(s, jabber_layer::max_stanza_bytes) > jabber_layer::max_stanza_bytes;
}

}  // namespace

// Members are destroyed only after this body, so delegates_ can still deliver the last login
// report raised by the disconnect.
jabber_layer::~jabber_layer() { release_listener(); }

void jabber_layer::release_listener() {
    if (!listener_) return;
    // Closed first, so its last report (the login ended) still reaches the delegates; then
    // nothing of it can reach the layer again.
    auto old = listener_;
    old->disconnect();
    old->set_auth_state_handler(nullptr);
    old->set_connection_started_handler(nullptr);
    // Cleared last because the auth-state handler checks listener_ against its own connection;
    // with the field already empty, the final report would be swallowed. The local pointer keeps
    // the connection alive up to here even if a delegate cleared the field meanwhile.
    listener_.reset();
}

void jabber_layer::connect(std::string username, std::string uid, std::string password) {
    release_listener();
    auto c = engine::chat().open();
    domain_name_ = c->domain_name();
    username_ = std::move(username);
    uid_ = std::move(uid);
    jid_ = *uid_ + "@" + *domain_name_;
    c->set_jid(*jid_);
    c->set_nickname(*username_);
    c->set_password(std::move(password));
    // The handlers live inside the connection, so capturing an owning pointer would make it keep
    // itself alive. The raw one is first compared with listener_ and used only when they match.
    engine::chat_connection* raw = c.get();
    c->set_auth_state_handler([this, raw](bool online) {
        if (listener_.get() != raw) return;
        engine::logs().debug(std::string("XMPP: ") + (online ? "logged in" : "not logged in"));
        notify(&jabber_delegate::auth_state_changed, online);
    });
    // Shared by all copies of the handler and fresh for each connect. Should the same connection
    // report a start twice, the flag prevents a second stanza handler, which would deliver each
    // stanza twice.
    auto registered = std::make_shared<bool>(false);
    c->set_connection_started_handler([this, raw, registered] {
        if (listener_.get() != raw || *registered) return;
        *registered = true;
        raw->add_stanza_handler("", "", "", [this, raw](const engine::stanza& s) {
            if (listener_.get() == raw) on_incoming(s);
        });
    });
    // Installed before connect() is called, because a report raised during that call would
    // otherwise fail the identity check in the handlers.
    listener_ = std::move(c);
    // The JID only: the password never reaches a log.
    engine::logs().debug("XMPP: connecting as " + engine::log_safe(*jid_));
    listener_->connect();
}

void jabber_layer::disconnect() {
    if (!listener_) return;
    engine::logs().debug("XMPP: disconnecting " + engine::log_safe(jid_.value_or("")));
    release_listener();
}

void jabber_layer::on_incoming(const engine::stanza& s) {
    if (too_big(s)) {
        // The name is cut to 32 characters since it may itself be the oversized part.
        engine::logs().error("XMPP: an incoming " + engine::log_safe(s.name.substr(0, 32)) + " stanza of more than " +
                             std::to_string(max_stanza_bytes) + " bytes is dropped");
        return;
    }
    notify(&jabber_delegate::stanza_received, s);
}

// The order matters: size is checked before an id is taken, so a refused stanza uses no number and
// no delegate hears of it. False is also returned when a delegate ends the connection during the
// notification; the id is then already spent.
bool jabber_layer::send(engine::stanza stanza, reply_handler handler) {
    util::ensure(listener_ != nullptr, "jabber: send without a connection");
    if (too_big(stanza)) {
        engine::logs().error("XMPP: an outgoing " + engine::log_safe(stanza.name.substr(0, 32)) +
                             " stanza of more than " + std::to_string(max_stanza_bytes) + " bytes is not sent");
        return false;
    }
    if (handler) stanza.set("id", std::to_string(counter_++));
    notify(&jabber_delegate::stanza_sent, stanza);
    // A delegate may have ended the connection meanwhile.
    if (!listener_) return false;
    // An empty handler is replaced by one that does nothing, so the connection gets a callable in
    // either case.
    listener_->send(std::move(stanza), handler ? std::move(handler) : reply_handler([](const engine::stanza&) {}));
    return true;
}

bool jabber_layer::send_message(const std::string& jid, const std::string& text,
                                std::vector<engine::stanza> user_data) {
    // The list is taken by value, so adding the body does not touch the caller's own elements.
    user_data.push_back(engine::stanza::element("body", {}, {engine::stanza::text_node(text)}));
    util::ensure(listener_ != nullptr, "jabber: send_message without a connection");
    return send(engine::stanza::element("message", {{"to", jid}, {"type", "chat"}}, std::move(user_data)));
}

void jabber_layer::load_ext(std::string_view name) {
    engine::logs().debug("XMPP: loading ext " + engine::log_safe(name));
    if (std::find(loaded_names_.begin(), loaded_names_.end(), name) != loaded_names_.end()) return;
    auto e = make_extension(name);
    if (!e) {
        engine::logs().error("XMPP: no extension named " + engine::log_safe(name));
        return;
    }
    // Recorded before init runs, so an extension that asks for its own module while initialising
    // returns early. These are module names such as "xep_0045", while ext_ is keyed by the full
    // name the extension reports.
    loaded_names_.emplace_back(name);
    load_ext(std::move(e));
}

void jabber_layer::load_ext(std::unique_ptr<jabber_extension> extension) {
    util::ensure(extension != nullptr, "jabber: no extension given");
    jabber_extension& e = *extension;
    const std::string full(e.name());
    util::ensure(ext_.find(full) == ext_.end(), "jabber: extension " + full + " loaded twice");
    // Runs before registration, so ext() does not find the extension during its own init.
    e.init(*this);
    ext_[full] = std::move(extension);
    ext_order_.push_back(full);
    if (auto alias = e.alias()) {
        if (aliases_.find(*alias) != aliases_.end())
            engine::logs().error("jabber: ext alias=" + std::string(*alias) + " conflict");
        // A plain pointer is enough because ext_ owns the object and nothing removes entries from
        // it. After a conflict the earlier extension stays reachable by its full name.
        aliases_[std::string(*alias)] = &e;
    }
}

jabber_extension* jabber_layer::ext(std::string_view full_name) const {
    auto it = ext_.find(full_name);
    return it == ext_.end() ? nullptr : it->second.get();
}

jabber_extension* jabber_layer::aliased(std::string_view alias) const {
    auto it = aliases_.find(alias);
    return it == aliases_.end() ? nullptr : it->second;
}

xmpp_ext::date_time* jabber_layer::date_time() const {
    // The cast gives null both when the alias is free and when an extension of another type has
    // taken it.
    return dynamic_cast<xmpp_ext::date_time*>(aliased("date_time"));
}
xmpp_ext::muc* jabber_layer::muc() const { return dynamic_cast<xmpp_ext::muc*>(aliased("muc")); }
xmpp_ext::archive* jabber_layer::archive() const { return dynamic_cast<xmpp_ext::archive*>(aliased("archive")); }

// Looks at direct children only. The result points into the given stanza and is valid only as long
// as that stanza is.
const engine::stanza* jabber_layer::get_stanza_child(const engine::stanza& s, std::string_view name,
                                                     std::optional<std::string_view> ns) {
    for (const auto& c : s.children) {
        if (c.name != name) continue;
        if (ns && c.attribute_or_empty("xmlns") != *ns) continue;
        return &c;
    }
    return nullptr;
}

std::string jabber_layer::jid_without_resource(std::string_view jid) {
    // Without a slash find returns npos, and substr then takes the whole text.
    return std::string(jid.substr(0, jid.find('/')));
}

std::optional<std::string> jabber_layer::resource_from_jid(std::string_view jid) {
    auto slash = jid.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // Only the first slash splits: "7@host/a/b" gives "a/b". A trailing slash gives an empty text,
    // which differs from none.
    return std::string(jid.substr(slash + 1));
}

const std::string* jabber_layer::body_text(const engine::stanza& s) {
    const engine::stanza* body = get_stanza_child(s, "body");
    return body ? body->inner_text() : nullptr;
}

bool jabber_layer::is_chat_message(const engine::stanza& s) {
    return s.name == "message" && s.attribute_or_empty("type") == "chat";
}

std::optional<std::int64_t> jabber_layer::decimal_id(std::string_view text) {
    // Eighteen digits reach at most 999999999999999999, which fits in 64 signed bits, so the loop
    // cannot overflow. The leading-zero test also turns away "0" itself.
    if (text.empty() || text.size() > 18 || text.front() == '0') return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "42" the value goes from 0 to 4, then to 4 * 10 + 2 = 42.
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<std::int64_t> jabber_layer::player_id(std::string_view jid) const {
    if (!domain_name_) return std::nullopt;
    const std::string bare = jid_without_resource(jid);
    const auto at = bare.find('@');
    if (at == std::string::npos || std::string_view(bare).substr(at + 1) != *domain_name_) return std::nullopt;
    return decimal_id(std::string_view(bare).substr(0, at));
}

std::optional<std::string> jabber_layer::player_jid(std::int64_t id) const {
    if (!domain_name_) return std::nullopt;
    return std::to_string(id) + "@" + *domain_name_;
}

jabber_layer& jabber() { return velmora2::process_record<jabber_layer>(); }

}  // namespace social
