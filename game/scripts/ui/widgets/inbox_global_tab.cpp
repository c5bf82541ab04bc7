/*
 * Shows one chat room as a list of rows: it joins the room at the first activation that finds a
 * chat login, turns the room's stanzas into rows and sends what the player types. Rows come only
 * from received stanzas, so sending adds none itself. Messages in a row from one sender share a
 * widget, tracked by last_sender_id and last_message_widget, which must be reset whenever the list
 * is emptied. A refresh empties the list and enters the room again; closing is final, as closed_
 * is never cleared.
 */
#include "game/scripts/ui/widgets/inbox_global_tab.hpp"

#include <limits>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/social/xmpp_ext/xep_0045.hpp"
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "native/core/player.hpp"
#include "native/core/world.hpp"

namespace ui::widgets {

std::shared_ptr<inbox_global_tab> inbox_global_tab::create(const std::shared_ptr<inbox_parent>& parent) {
    auto tab = std::make_shared<inbox_global_tab>();
    tab->parent_ = parent;
    // The delegate is a member of the tab, so a strong pointer in its callbacks would keep the tab
    // alive for ever.
    std::weak_ptr<inbox_global_tab> weak = tab;
    tab->delegate_.stanza_received = [weak](const engine::stanza& s) {
        if (auto t = weak.lock()) t->stanza_received(s);
    };
    // The player's own messages show when the room sends them back.
    tab->delegate_.stanza_sent = [](const engine::stanza&) {};
    tab->delegate_.auth_state_changed = [](bool) {};
    // Has to follow make_shared, because build takes a weak pointer to the tab, which would be
    // empty inside a constructor.
    tab->build();
    return tab;
}

void inbox_global_tab::build() {
    std::weak_ptr<inbox_global_tab> weak = weak_from_this();
    page_ = chat_parts::build_page(ui, "global_tab", {}, [weak](const std::string& text) {
        if (auto self = weak.lock()) self->send(text);
    });
}

// The room id and the player's uid joined by a slash, so uid 42 gives the room id followed by
// "/42"; nothing until both are known.
std::optional<std::string> inbox_global_tab::occupant() const {
    const auto& uid = social::jabber().uid();
    if (!room_id || !uid) return std::nullopt;
    return *room_id + "/" + *uid;
}

void inbox_global_tab::activated() {
    // initialized is set only at the very end, so an activation that finds no chat login leaves
    // the tab free to try again, while one that succeeded is not repeated.
    if (initialized || closed_) return;
    auto& chat = social::jabber();
    if (!chat.domain_name() || !chat.uid() || !chat.muc() || !chat.listener()) {
        engine::logs().debug("global chat: no chat login yet; the room is joined at a later selection");
        return;
    }
    // Listening starts before the join so that nothing the room sends on entry is missed. room_id
    // must be set before join too, since the occupant is made from it.
    listening_ = chat.add_delegate(&delegate_);
    room_id = std::string(room_local_part) + "@muc." + *chat.domain_name();
    join();
    initialized = true;
}

void inbox_global_tab::join() {
    auto& chat = social::jabber();
    if (auto who = occupant(); who && chat.listener() && chat.muc()) chat.muc()->join(*who);
}

void inbox_global_tab::leave() {
    auto& chat = social::jabber();
    // After the chat's end (the full reset, a logout) there is nothing to leave through.
    if (room_id && chat.listener() && chat.muc()) chat.muc()->leave(*room_id);
}

void inbox_global_tab::forget_list() {
    chat_parts::clear(page_.list);
    row_taps_.clear();
    // Left in place, these would send the next message of the same sender into a widget that is no
    // longer in the list.
    last_sender_id.reset();
    last_message_widget.reset();
}

void inbox_global_tab::refresh() {
    // The list is emptied even when the room has not been joined. Entering again is what can
    // refill it, as a room may send its recent messages to whoever joins.
    forget_list();
    if (!initialized || closed_) return;
    leave();
    join();
}

void inbox_global_tab::on_close() {
    if (closed_) return;
    // Set before the rest, so that a second call stops at the check above.
    closed_ = true;
    if (initialized) listening_.release();
    leave();
}

void inbox_global_tab::stanza_received(const engine::stanza& s) {
    using social::jabber_layer;
    // Until activated has set room_id, every stanza is dropped here.
    if (!room_id || s.name != "message" || s.attribute_or_empty("type") != "groupchat") return;
    const std::string_view from = s.attribute_or_empty("from");
    // A room message comes from the room's id with the sender as its resource, so only the part
    // without the resource is compared.
    if (jabber_layer::jid_without_resource(from) != *room_id) return;
    const std::string* body = jabber_layer::body_text(s);
    if (!body) return;
    // The occupant's nickname, which the server makes its account's id, is the one sender.
    const auto sender = jabber_layer::resource_from_jid(from);
    // A message from the room itself carries no resource and so has no sender to show.
    if (!sender) return;
    const auto& uid = social::jabber().uid();
    const bool own = uid && *sender == *uid;
    const auto id = jabber_layer::decimal_id(*sender);
    // Another player's sender must be a decimal id, because the block check and the private chat
    // need the number. The player's own messages pass without one, so id may be empty wherever own
    // is true.
    if (!own && !id) return;
    if (!own && velmora2::inbox::is_blocked(*id)) return;

    // A stamp marks a delayed message, such as the room's history, which would otherwise set off a
    // burst of sounds on joining.
    if (!social::xmpp_ext::stamp_of(s)) engine::sounds().play(own ? chat_parts::sent_sound : chat_parts::received_sound);
    // Asked before the row is added, since a new row moves the end of the list. A reader who has
    // scrolled up keeps the place, unless the message is the player's own.
    const bool to_bottom = own || chat_parts::at_bottom(*ui.scroll);
    // Senders 7, 7, 9, 7 give three rows, the first of them with two lines.
    if (last_sender_id == *sender && last_message_widget) {
        chat_parts::add_line(*last_message_widget, *body);
    } else {
        last_sender_id = *sender;
        if (own) {
            auto row = chat_parts::build_own_row(*body);
            chat_parts::add_row(page_.list, row.row);
            last_message_widget = row.message;
        } else {
            std::string nickname, avatar_url;
            if (auto known = velmora2::ProfileDatabase().get(*sender); known.get()) {
                nickname = known->getNickname();
                avatar_url = known->getAvatarUrl();
            } else {
                // A sender the database does not know is named by the "nick" child that came with
                // the message; failing that, a single space goes to shown_nickname along with the
                // sender's id. The avatar address stays empty.
                const engine::stanza* nick = jabber_layer::get_stanza_child(s, "nick");
                const std::string* text = nick ? nick->inner_text() : nullptr;
                nickname = text ? *text : std::string(" ");
            }
            auto row = chat_parts::build_other_row(avatar_url, chat_parts::shown_nickname(nickname, *sender), *body, true);
            const std::int64_t player_id = *id;
            // Tags are ints, so a larger id goes without one. Taps still work, because the handler
            // captures the full 64-bit id.
            if (player_id <= std::numeric_limits<int>::max()) {
                row.avatar->set_tag(static_cast<int>(player_id));
                row.message.button->set_tag(static_cast<int>(player_id));
            }
            std::weak_ptr<inbox_global_tab> weak = weak_from_this();
            auto tap = [weak, player_id](engine::button&) {
                if (auto self = weak.lock()) self->chat_btn_handler(player_id);
            };
            row_taps_.push_back(row.avatar->clicked.connect_scoped(tap));
            row_taps_.push_back(row.message.button->clicked.connect_scoped(tap));
            chat_parts::add_row(page_.list, row.row);
            last_message_widget = row.message;
        }
    }
    if (to_bottom) chat_parts::scroll_to_bottom(*ui.scroll);
}

void inbox_global_tab::chat_btn_handler(std::int64_t player_id) {
    if (closed_) return;
    auto parent = parent_.lock();
    // Looked up again at the tap: a sender without a profile in the database has a row, but
    // tapping it opens nothing.
    auto profile = velmora2::ProfileDatabase().get(std::to_string(player_id));
    if (!parent || !profile.get()) return;
    parent->push_submenu(
        inbox_private_chat::create(parent, profile, engine::messages().lookup("KEY_INBOX_NAVIGATION_GLOBAL")), true);
}

void inbox_global_tab::send(const std::string& text) {
    if (!room_id || text.empty() || closed_) return;
    auto& chat = social::jabber();
    if (!chat.listener() || !chat.muc()) {
        engine::logs().error("global chat: no chat login to send through; the text stays in the field");
        return;
    }
    // Cleared only after the login checks, so text that could not be sent stays for another try.
    // The message appears in the list once the room sends it back.
    ui.input->set_text("");
    auto player = velmora2::Player_GetInstance();
    const std::string nickname = player ? player->getNickname() : chat.username().value_or("");
    // The nickname travels with the text so that a receiver whose database lacks this player can
    // still show a name.
    chat.muc()->send(*room_id, text,
                     {engine::stanza::element("nick", {{"xmlns", std::string(nick_namespace)}},
                                              {engine::stanza::text_node(nickname)})});
}

}  // namespace ui::widgets
