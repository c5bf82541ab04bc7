/*
 * Builds the stanzas for joining, leaving and writing to chat rooms and passes them to the layer
 * that `init` stored. `layer` asserts that pointer, so `init` must come before any other call.
 */
#include "game/scripts/social/xmpp_ext/xep_0045.hpp"

#include "engine/core/assertion.hpp"

namespace social::xmpp_ext {

using engine::stanza;

jabber_layer& muc::layer() const {
    util::ensure(layer_ != nullptr, "muc: used before its init");
    return *layer_;
}

bool muc::send(const std::string& room, const std::string& text, std::vector<stanza> user_data) {
    // `user_data` is taken by value, so the body can be appended behind the caller's elements and
    // the vector moved into the stanza.
    user_data.push_back(stanza::element("body", {}, {stanza::text_node(text)}));
    return layer().send(stanza::element(
        "message", {{"to", room}, {"type", "groupchat"}, {"ns", std::string(client_namespace)}}, std::move(user_data)));
}

bool muc::join(const std::string& occupant, jabber_layer::reply_handler handler) {
    return layer().send(stanza::element("presence", {{"to", occupant}},
                                        {stanza::element("x", {{"xmlns", std::string(muc_namespace)}})}),
                        std::move(handler));
}

bool muc::leave(const std::string& room) {
    return layer().send(
        stanza::element("presence", {{"to", room + "/" + layer().uid().value_or("")}, {"type", "unavailable"}}));
}

}  // namespace social::xmpp_ext
