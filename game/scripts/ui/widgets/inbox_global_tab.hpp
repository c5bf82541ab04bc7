#pragma once
// `ui.widgets.inbox_global_tab`: the Global tab of the inbox (an `inbox_tab`,
// game/scripts/ui/widgets/inbox_tab.hpp): the one chat room all players share,
// "global@muc.<chat domain>", over XMPP multi-user chat. The list of the room's messages as
// bubbles (the player's own on the right; others' on the left with avatar and nickname), and
// the footer whose field sends to the room.
//
// - Created idle. The first `activated()` joins the room as "<room>/<player id>" and listens to
//   the chat layer (before the chat login has given a domain it stays idle and tries again at
//   the next activation); from then until `on_close` it is an occupant, selected or not.
// - Receiving: only a "groupchat" message from the room (the bare JID of its `from` is the room)
//   with a body counts. Its sender is the occupant's nickname, the resource of `from`, which the
//   chat server makes each occupant's account id: the player's own id is the player, any other
//   must be a strict decimal player id. A message of anyone else (the room itself, a nickname
//   that is no player id) and of a blocked player is skipped entirely: no sound, no bubble, and
//   it does not split a group. Nothing else the message carries says who sent it.
// - A live message (no delay) plays "ui/SFX_Message_Send.wav" for the player's own and
//   "ui/SFX_Message_Get_Soft.wav" for others'; the room's history (with a delay) is silent.
// - Consecutive messages of one sender share a bubble (one line each). Another sender starts a
//   new bubble: the player's own on the right; others' with the avatar and a nickname line, the
//   nickname being the profile database's when it knows the sender, else the message's XEP-0172
//   nickname, shown only when it passes the nickname rules (else the sender's id). A tap on
//   another player's avatar or bubble opens a private chat with the back label "Global" when the
//   profile database knows that player; otherwise nothing.
// - The list follows new messages while it is at its bottom; the player's own always bring it
//   there.
// - Sending: with the room joined, a text that is not empty empties the field and goes to the
//   room with the player's nickname (XEP-0172 "nick") before the body; the player's message shows
//   when the room sends it back. Before the first activation the text stays in the field.
// - `refresh()` (after a private chat it opened was popped): the list empties and, once joined,
//   the tab leaves and re-joins the room, which sends its history again.
// - `on_close()` (once): stops listening and leaves the room (while a chat connection is there
//   to send it).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat/stanza.hpp"
#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/ui/widgets/chat_parts.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"
#include "game/scripts/util/delegator.hpp"

namespace ui::widgets {

class inbox_global_tab final : public inbox_tab, public std::enable_shared_from_this<inbox_global_tab> {
public:
    static constexpr std::string_view room_local_part = "global";
    static constexpr std::string_view nick_namespace = "http://jabber.org/protocol/nick";

    static std::shared_ptr<inbox_global_tab> create(const std::shared_ptr<inbox_parent>& parent);

    engine::widget_ptr root() const override { return ui.root; }
    void activated() override;
    void refresh() override;
    void on_close() override;

    void stanza_received(const engine::stanza& s);
    // A tap on another player's avatar or bubble.
    void chat_btn_handler(std::int64_t player_id);

    // The player's occupant JID in the room; none until the room is known.
    std::optional<std::string> occupant() const;
    bool listening() const { return listening_.active(); }

    std::optional<std::string> room_id;
    bool initialized = false;
    // The sender of the newest bubble (an occupant's nickname), and that bubble.
    std::optional<std::string> last_sender_id;
    std::optional<chat_parts::bubble> last_message_widget;

    chat_parts::page_widgets ui;

private:
    void build();
    void send(const std::string& text);
    void join();
    void leave();
    void forget_list();

    std::weak_ptr<inbox_parent> parent_;
    social::jabber_delegate delegate_;
    util::delegate_registration listening_;
    chat_parts::page page_;
    std::vector<engine::scoped_connection> row_taps_;  // of the rows now listed
    bool closed_ = false;
};

}  // namespace ui::widgets
