#pragma once
// `social.jabber.muc` (module scripts/social/xmpp_ext/xep_0045, "proto.xep_0045", "XEP-0045"):
// joining, leaving and writing to a multi-user chat room. Everything goes through the layer's
// `send`, so the delegates hear it as `stanza_sent`.
//
// - `send(room, text, user_data)`: a "groupchat" message to the room JID with the namespace
//   "jabber:client" under "ns"; its children are the caller's extra elements, in their order,
//   then the body; no reply handler, so no id.
// - `join(occupant, handler)`: a presence to the occupant JID (room JID, "/", the nickname in
//   the room) holding one empty `x` element in the MUC namespace; the optional handler goes to
//   `send`.
// - `leave(room)`: an "unavailable" presence to the room JID, "/", and the layer's `uid` (the
//   player's nickname in the room, the one the global chat tab joins with).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat/stanza.hpp"
#include "game/scripts/social/jabber.hpp"

namespace social::xmpp_ext {

inline constexpr std::string_view muc_namespace = "http://jabber.org/protocol/muc";
inline constexpr std::string_view client_namespace = "jabber:client";

class muc final : public jabber_extension {
public:
    std::string_view name() const override { return "proto.xep_0045"; }
    std::optional<std::string_view> alias() const override { return "muc"; }
    std::optional<std::string_view> number() const override { return "XEP-0045"; }
    void init(jabber_layer& layer) override { layer_ = &layer; }

    bool send(const std::string& room, const std::string& text, std::vector<engine::stanza> user_data = {});
    bool join(const std::string& occupant, jabber_layer::reply_handler handler = {});
    bool leave(const std::string& room);

private:
    jabber_layer& layer() const;
    jabber_layer* layer_ = nullptr;
};

}  // namespace social::xmpp_ext
