#pragma once
// Plays the chat server and the other players for a game under test, through the recording
// connection the headless platform makes for the game's chat login.
//
//     social::jabber().connect("Rook", "17", "pw");  // or the game's set-up
//     auto& server = velmora_test::chat_logged_in();
//     server.receive(velmora_test::private_message(41, "hi"));
//
// Header only: it needs the engine's chat library, which every game suite links.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/chat/chat_connection.hpp"
#include "engine/chat/stanza.hpp"

namespace velmora_test {

inline constexpr const char* chat_domain = "chat.velmora";

// The connection the platform made last (a test failure when there is none).
inline engine::recording_chat_connection& chat_connection() {
    auto* c = engine::chat().latest_recording();
    if (!c) throw std::logic_error("the game opened no recording chat connection");
    return *c;
}

// That connection with its session started and its login accepted.
inline engine::recording_chat_connection& chat_logged_in() {
    auto& c = chat_connection();
    if (c.state() != engine::chat_state::connected) {
        c.start();
        c.log_in();
    }
    return c;
}

// The profile element a peer sends with a private message; a missing field is left out.
struct peer_profile {
    std::optional<std::string> nickname = std::string("Marlo");
    std::optional<std::string> level = std::string("4");
    std::optional<std::string> avatar_url = std::string("https://files.example.com/avatars/marlo.png");
};

inline engine::stanza profile_of(const peer_profile& p) {
    auto e = engine::stanza::element("profile", {{"xmlns", "vq2:profile_data"}});
    if (p.nickname) e.set("nickname", *p.nickname);
    if (p.level) e.set("level", *p.level);
    if (p.avatar_url) e.set("avatarUrl", *p.avatar_url);
    return e;
}

// A private message as the server delivers it: from "<id>@chat.velmora/phone" to the player,
// with the sender's profile element (none: without one), and a delay stamp when the server kept
// it while the player was away.
inline engine::stanza private_message(std::int64_t from, std::string text,
                                      std::optional<peer_profile> profile = peer_profile{},
                                      std::optional<std::string> delay = std::nullopt) {
    auto m = engine::stanza::element("message",
                                     {{"from", std::to_string(from) + "@" + chat_domain + "/phone"}, {"type", "chat"}});
    if (profile) m.children.push_back(profile_of(*profile));
    m.children.push_back(engine::stanza::element("body", {}, {engine::stanza::text_node(std::move(text))}));
    if (delay) m.children.push_back(engine::stanza::element("delay", {{"xmlns", "urn:xmpp:delay"}, {"stamp", *delay}}));
    return m;
}

}  // namespace velmora_test
