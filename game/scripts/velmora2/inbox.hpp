#pragma once
// `velmora2.inbox`: the player's one-to-one conversations in summary: per contact the unread
// messages, the last message and its time, and the total of unread messages that the status
// panel shows on the inbox badge. It listens to the XMPP layer (game/scripts/social/jabber.hpp)
// between `init` and `finalize`, adds the profiles of players who write for the first time to
// the profile database, plays the message sounds and keeps the blacklist of blocked players.
// Its own delegates hear `conversation_updated(player id, contact)`.
//
// A session record: the shell calls `init` at each login's set-up (after the chat `connect`),
// `finalize` at the full reset, `clear` when the player resets the account; the status panel
// reads `new_conversations()` every frame (a stored number, never a walk of the contacts).
//
// Received ("chat" message with a body): the sender counts only when its JID is one of this
// chat's players (the domain the chat's, the local part a strict decimal id); anything else is
// ignored (debug log, its length only). A blocked sender is ignored entirely (no sound, no
// count, no notification). A sender the profile database does not know needs a profile
// element (named "profile", any namespace) with a nickname that passes the nickname rules
// (game/scripts/velmora2/name_rules.hpp); its level is clamped to the levels database (1 when
// absent or not a whole number) and its avatar URL kept only when it is an https address; a
// profile the database holds is never updated from later elements. Then: the stamp is the
// delay's (a message the server kept, which makes no sound) or `delay_stamp()`; a live message
// plays "ui/SFX_Message_Get_Hard.wav" unless `silent` (a private chat is open); the contact's
// `last_msg` and `when` follow the message, its `pending` and the total grow by one, and
// `conversation_updated` is notified.
//
// Sent ("chat" message): "ui/message_send.wav" plays; a recipient of this chat who is not
// blocked gets `last_msg` = the body and `when` = `delay_stamp()`; `pending` stays.
//
// Files (table dumps, read as data, never run; both belong to the device):
// "/home/inbox.db" = {contacts = {[id] = {pending, last_msg, when}}, new_conversations = n}, and
// "/home/inbox_blacklist.db" = {[id] = true}. The store is written at the first frame after a
// change, when the app moves to the background, when the chat login is lost or fails, at
// `finalize` and at `clear`; the blacklist at every change of it. A damaged file is moved aside
// (".bad", logged) and that part starts fresh. The total is the sum of the contacts' `pending`
// (so it never goes below 0, whatever a file said).
//
// Bounds against a flood: at most `max_contacts` contacts (a new one beyond that drops the
// contact with the oldest message), `last_msg` keeps at most `max_last_msg_bytes` (cut at a
// character boundary), and the files are refused above `max_file_bytes`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/chat/stanza.hpp"
#include "engine/core/value.hpp"
#include "game/scripts/util/delegator.hpp"

namespace velmora2::inbox {

inline constexpr std::string_view store_path = "/home/inbox.db";
inline constexpr std::string_view blacklist_path = "/home/inbox_blacklist.db";
inline constexpr std::string_view received_sound = "ui/SFX_Message_Get_Hard.wav";
inline constexpr std::string_view sent_sound = "ui/message_send.wav";
// The element a player sends with each private message so that the other side knows who writes.
inline constexpr std::string_view profile_element = "profile";
inline constexpr std::string_view profile_namespace = "vq2:profile_data";

inline constexpr std::size_t max_contacts = 1000;
inline constexpr std::size_t max_last_msg_bytes = 2048;
inline constexpr std::size_t max_file_bytes = 4u << 20;

struct inbox_contact {
    std::int64_t pending = 0;
    std::string last_msg;
    std::string when;  // XEP-0082 stamp; empty when a kept message carried none
    friend bool operator==(const inbox_contact&, const inbox_contact&) = default;
};

using contact_map = std::map<std::int64_t, inbox_contact>;

struct inbox_delegate {
    std::function<void(std::int64_t player_id, const inbox_contact& contact)> conversation_updated;
};

void init();
void finalize();
void clear();
bool initialised();

// When the contact has unread messages: they are read, the total drops by as many,
// `conversation_updated` is notified and the store is marked changed. Otherwise nothing.
void mark_as_read(std::int64_t player_id);
// The unread received messages of all contacts (0 before the first `init`).
int new_conversations();
const contact_map& contacts();

void add_to_blacklist(std::int64_t player_id);
void remove_from_blacklist(std::int64_t player_id);
bool is_blocked(std::int64_t player_id);
// The blacklist map (player id -> true).
const util::value& blocked_contacts();

// Set by the private chat while it is open: live messages then make no sound.
bool silent();
void set_silent(bool on);

util::delegate_registration add_delegate(inbox_delegate* d);
void remove_delegate(inbox_delegate* d);

// Changes not yet written to "/home/inbox.db".
bool has_changes();

// The delegate operations towards the XMPP layer (the inbox registers them itself at `init`).
void stanza_received(const engine::stanza& s);
void stanza_sent(const engine::stanza& s);
void auth_state_changed(bool online);

// The stored form of the store, and back (none, with a reason, when it is not that form).
util::value store_value();
bool read_store(const util::value& v, contact_map& into, std::string& why);

}  // namespace velmora2::inbox
