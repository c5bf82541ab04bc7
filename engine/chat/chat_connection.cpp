/*
 * Runs the life of a chat connection, shared by its kinds, and supplies a kind that only records.
 * An accepted connect calls open(), after which the derived class feeds in report_started,
 * report_auth and deliver, and these run the game's callbacks. Outgoing stanzas pass through send
 * to transmit, leaving a reply entry that deliver later matches by id and sender. State changes
 * come before callbacks, and each callback is copied or moved out before it runs, so it may
 * disconnect or change handlers.
 */
#include "engine/chat/chat_connection.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

const char* chat_state_name(chat_state s) {
    switch (s) {
        case chat_state::idle:
            return "idle";
        case chat_state::connecting:
            return "connecting";
        case chat_state::connected:
            return "connected";
        case chat_state::closed:
            return "closed";
    }
    return "?";
}

chat_connection::chat_connection(chat_server server) : server_(std::move(server)) {}

chat_connection::~chat_connection() = default;

chat_connection::handler_id chat_connection::add_stanza_handler(std::string name, std::string ns, std::string type,
                                                                stanza_handler h) {
    // Ids start at 1 and are not reused. The shared pointer lets the copy made in deliver run the
    // same function object, and keeps it alive if the handler removes itself.
    handlers_.push_back({++last_handler_, std::move(name), std::move(ns), std::move(type),
                         std::make_shared<stanza_handler>(std::move(h))});
    return last_handler_;
}

void chat_connection::remove_stanza_handler(handler_id id) {
    std::erase_if(handlers_, [id](const handler_entry& e) { return e.id == id; });
}

std::size_t chat_connection::stanza_handler_count() const { return handlers_.size(); }

bool chat_connection::connect() {
    if (state_ == chat_state::connecting || state_ == chat_state::connected) {
        logs().error("chat: connect refused: the connection is " + std::string(chat_state_name(state_)));
        return false;
    }
    if (state_ == chat_state::closed) {
        logs().error("chat: connect refused: a closed connection stays closed");
        return false;
    }
    if (jid_.empty() || password_.empty()) {
        logs().error(std::string("chat: connect refused: no ") + (jid_.empty() ? "JID" : "password"));
        return false;
    }
    // Set before open(), because reports are ignored while the state is idle.
    state_ = chat_state::connecting;
    open();
    return true;
}

void chat_connection::disconnect() {
    if (state_ == chat_state::closed) return;
    // open() never ran here, so there is no close() call and no report; a later connect is
    // refused.
    if (state_ == chat_state::idle) {
        state_ = chat_state::closed;
        return;
    }
    // Read before end() overwrites the state. A disconnect while still connecting drops the auth
    // callback without calling it.
    const bool was_logged_in = state_ == chat_state::connected;
    end();
    auto last = std::move(auth_);
    auth_ = nullptr;
    if (was_logged_in && last) last(false);
}

// Handlers are dropped before close() runs, so nothing done there can reach them. The auth
// callback is left for the caller, which may owe it a last false.
void chat_connection::end() {
    state_ = chat_state::closed;
    replies_.clear();
    handlers_.clear();
    started_ = nullptr;
    close();
}

bool chat_connection::send(stanza s, stanza_handler on_reply) {
    if (state_ != chat_state::connected) {
        logs().debug("chat: a " + log_safe(s.name) + " stanza is dropped: the connection is " +
                     chat_state_name(state_));
        return false;
    }
    // Taken now because on_reply is moved away below.
    const bool with_reply = static_cast<bool>(on_reply);
    if (with_reply) {
        if (const std::string* id = s.attribute("id"))
            replies_.push_back({*id, std::string(s.attribute_or_empty("to")),
                                std::make_shared<stanza_handler>(std::move(on_reply))});
    }
    // The reply entry is already stored, so an answer delivered from within transmit would find
    // it.
    transmit(s, with_reply);
    return true;
}

void chat_connection::report_started() {
    if (state_ != chat_state::connecting && state_ != chat_state::connected) return;
    if (started_) {
        auto keep = started_;  // the callback may replace itself
        keep();
    }
}

void chat_connection::report_auth(bool logged_in) {
    if (state_ != chat_state::connecting && state_ != chat_state::connected) return;
    if (logged_in) {
        state_ = chat_state::connected;
        if (auth_) {
            auto keep = auth_;
            keep(true);
        }
        return;
    }
    // Closing first means the callback sees the closed state, and a disconnect made from it
    // returns at once.
    end();
    auto last = std::move(auth_);
    auth_ = nullptr;
    if (last) last(false);
}

void chat_connection::deliver(const stanza& s) {
    if (state_ != chat_state::connected) return;
    if (const std::string* id = s.attribute("id")) {
        const std::string_view from = s.attribute_or_empty("from");
        auto it = std::find_if(replies_.begin(), replies_.end(), [&](const reply_entry& r) {
            return r.id == *id && is_reply_from(r.to, from, jid_);
        });
        if (it != replies_.end()) {
            // The entry is erased before its handler runs: the handler may send again and change
            // replies_, and a second stanza with this id finds no entry. The shared pointer keeps
            // the function alive meanwhile.
            auto reply = it->fn;
            replies_.erase(it);
            if (*reply) (*reply)(s);
            if (state_ != chat_state::connected) return;
        }
    }
    // A copy: handlers may add or remove handlers while this delivery runs.
    auto pass = handlers_;
    for (const auto& h : pass) {
        if (state_ != chat_state::connected) return;
        // Skips a handler that an earlier one removed during this same pass.
        bool still_there =
            std::any_of(handlers_.begin(), handlers_.end(), [&h](const handler_entry& e) { return e.id == h.id; });
        if (!still_there) continue;
        if (!h.name.empty() && h.name != s.name) continue;
        if (!h.ns.empty() && h.ns != s.attribute_or_empty("xmlns")) continue;
        if (!h.type.empty() && h.type != s.attribute_or_empty("type")) continue;
        if (*h.fn) (*h.fn)(s);
    }
}

namespace {

std::string_view bare(std::string_view jid) { return jid.substr(0, jid.find('/')); }

// The resource is cut first, since it may itself contain '@': "ann@server/phone" gives "server". A
// JID without '@' is returned whole.
std::string_view domain_of(std::string_view jid) {
    jid = bare(jid);
    const auto at = jid.find('@');
    return at == std::string_view::npos ? jid : jid.substr(at + 1);
}

}  // namespace

// For a stanza sent to "room@server/ann", an answer from "room@server/bob" is accepted because
// only the bare parts are compared.
bool is_reply_from(std::string_view to, std::string_view from, std::string_view own_jid) {
    if (!to.empty()) return bare(from) == bare(to);
    return from.empty() || bare(from) == bare(own_jid) || from == domain_of(own_jid);
}

// --- the recording connection ------------------------------------------------------------------

recording_chat_connection::recording_chat_connection(chat_server server) : chat_connection(std::move(server)) {}

void recording_chat_connection::open() {
    // Counted even when recording is off, unlike the call list.
    ++connects_;
    if (recording()) calls_.emplace_back("open");
}

void recording_chat_connection::close() {
    if (recording()) calls_.emplace_back("close");
}

void recording_chat_connection::transmit(const stanza& s, bool with_reply) {
    if (!recording()) return;
    calls_.push_back("send " + s.name);
    sent_.push_back({s, with_reply});
}

void recording_chat_connection::reply_to(std::size_t index, std::string type) {
    if (index >= sent_.size()) {
        logs().error("chat: no sent stanza " + std::to_string(index) + " to reply to");
        return;
    }
    const auto& original = sent_[index].content;
    stanza reply = stanza::element(original.name, {{"type", std::move(type)}});
    if (const std::string* id = original.attribute("id")) reply.set("id", *id);
    // The original addressee becomes the sender, which is what lets the answer pass is_reply_from
    // in deliver.
    if (const std::string* to = original.attribute("to")) reply.set("from", *to);
    deliver(reply);
}

// --- the platform's chat -----------------------------------------------------------------------

chat_server default_chat_server() { return {"chat.velmora", "127.0.0.1", 5222}; }

std::shared_ptr<chat_connection> chat_service::open() {
    // A maker that returns null falls back to a recording connection. The previous connection is
    // released here, not disconnected.
    latest_ = maker_ ? maker_() : nullptr;
    if (!latest_) latest_ = std::make_shared<recording_chat_connection>(default_chat_server());
    ++opened_;
    return latest_;
}

// Null before the first open(), or when the maker gave another kind of connection.
recording_chat_connection* chat_service::latest_recording() const {
    return dynamic_cast<recording_chat_connection*>(latest_.get());
}

chat_service& chat() { return service<chat_service>(); }

}  // namespace engine
