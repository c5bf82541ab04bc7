#pragma once
// Clients of a real chat server in tests and tools, over libstrophe.
//
// Waiting: `pump_until` pumps a chat, each round waiting on its sockets at most `wait_ms` for
// something to arrive, then steps one frame (as the app does; `pump_only_until` steps none,
// for what must happen between frames), until the condition holds or the rounds are used up.
// Bounded: at most rounds × wait_ms of waiting, and no sleep (a round ends as soon as the
// server sends something).
//
// A `chat_client` is one connection with a catch-all handler, registered when the session
// starts, that keeps every stanza it hears.
//
// Header only: it needs the engine's chat library, which the suites that use it link.

#include <memory>
#include <string>
#include <vector>

#include "engine/chat/strophe_chat.hpp"
#include "engine/core/frame_loop.hpp"

namespace velmora_test {

inline constexpr int pump_rounds = 200;
inline constexpr unsigned long pump_wait_ms = 25;

template <class Done>
bool pump_until(engine::strophe_chat& chat, Done done, int rounds = pump_rounds, bool frames = true) {
    for (int i = 0; i < rounds; ++i) {
        if (done()) return true;
        chat.pump(pump_wait_ms);
        if (frames) engine::frames().tick(1.0 / 60);
    }
    return done();
}

template <class Done>
bool pump_only_until(engine::strophe_chat& chat, Done done, int rounds = pump_rounds) {
    return pump_until(chat, done, rounds, false);
}

// A few rounds for what should not come: the server has had its chance to send it.
inline void pump_a_while(engine::strophe_chat& chat, int rounds = 8) {
    pump_until(chat, [] { return false; }, rounds);
}

struct chat_client {
    std::shared_ptr<engine::chat_connection> connection;
    std::vector<std::string> events;  // "started", "auth true", "auth false"
    std::vector<engine::stanza> heard;
    int handlers_registered = 0;
    int pings = 0;

    bool logged_in() const { return connection && connection->state() == engine::chat_state::connected; }
    bool ended() const { return !connection || connection->state() == engine::chat_state::closed; }
    // The first stanza heard that passes `match`, or null.
    template <class Match>
    const engine::stanza* find(Match match) const {
        for (const auto& s : heard) {
            if (match(s)) return &s;
        }
        return nullptr;
    }
    const engine::stanza* message_with_body(const std::string& body) const {
        return find([&](const engine::stanza& s) {
            for (const auto& c : s.children)
                if (c.name == "body" && c.inner_text() && *c.inner_text() == body) return true;
            return false;
        });
    }
};

// A client of `chat` for the JID, connecting (`connect` was accepted when its state is
// connecting). It must stay where it is: the handlers point at it.
inline std::unique_ptr<chat_client> open_client(engine::strophe_chat& chat, const std::string& jid,
                                                const std::string& password) {
    auto client = std::make_unique<chat_client>();
    chat_client& c = *client;
    c.connection = chat.open_connection();
    c.connection->set_jid(jid);
    c.connection->set_nickname(jid.substr(0, jid.find('@')));
    c.connection->set_password(password);
    c.connection->set_auth_state_handler([&c](bool ok) { c.events.push_back(ok ? "auth true" : "auth false"); });
    c.connection->set_connection_started_handler([&c] {
        c.events.push_back("started");
        ++c.handlers_registered;
        c.connection->add_stanza_handler("", "", "", [&c](const engine::stanza& s) { c.heard.push_back(s); });
    });
    c.connection->connect();
    return client;
}

// A one-to-one chat message: the extra elements, then the body.
inline engine::stanza chat_message(const std::string& to, const std::string& body,
                                   std::vector<engine::stanza> extra = {}) {
    extra.push_back(engine::stanza::element("body", {}, {engine::stanza::text_node(body)}));
    return engine::stanza::element("message", {{"to", to}, {"type", "chat"}}, std::move(extra));
}

// Sends a ping to the server and pumps until it answers: everything `c` sent before has been
// handled by then. False when no answer came within the rounds.
inline bool server_has_handled(engine::strophe_chat& chat, chat_client& c, const std::string& domain) {
    bool answered = false;
    const std::string id = "ping-" + std::to_string(++c.pings);
    c.connection->send(engine::stanza::element("iq", {{"to", domain}, {"type", "get"}, {"id", id}},
                                               {engine::stanza::element("ping", {{"xmlns", "urn:xmpp:ping"}})}),
                       [&answered](const engine::stanza&) { answered = true; });
    return pump_until(chat, [&answered] { return answered; });
}

}  // namespace velmora_test
