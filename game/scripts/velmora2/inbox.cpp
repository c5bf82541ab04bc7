/*
 * Keeps the last message and the unread count of each chat contact, and the list of blocked
 * players, and stores both in files. Chat stanzas come in through the delegate that `init`
 * registers; they are filtered by sender or recipient, blacklist and known profile, then change a
 * contact and notify the inbox delegates. All functions work on one session record. Contact
 * changes only set its `changed` flag, and the next frame, a move to the background or a lost chat
 * connection writes them, while blacklist changes are saved at once. `init` must run before
 * messages are counted, and `finalize` writes the contacts and detaches everything.
 */
#include "game/scripts/velmora2/inbox.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>

#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/lib/stored_table.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"
#include "game/scripts/velmora2/blacklist.hpp"
#include "game/scripts/velmora2/name_rules.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"

namespace velmora2::inbox {

namespace {

constexpr std::string_view what = "inbox";
constexpr std::size_t max_avatar_url_bytes = 2048;

// `chat_delegate` is registered by address, so the record must stay in place while
// `chat_registration` is held. The registration is declared after it and is therefore destroyed
// before it. An empty `blacklist` means that the file has not been read yet.
struct inbox_record {
    bool initialised = false;
    contact_map contacts;
    std::int64_t new_conversations = 0;
    bool changed = false;
    bool silent = false;
    std::optional<velmora2::blacklist> blacklist;
    util::delegator<inbox_delegate> delegates;
    social::jabber_delegate chat_delegate;
    util::delegate_registration chat_registration;
    engine::scoped_connection frame;
    engine::scoped_connection background;
};

inbox_record& store() { return session_record<inbox_record>(); }

// Gives `blocked_contacts` something lasting to refer to while no blacklist is loaded.
const util::value& empty_table() {
    static const util::value t = util::value::make_table();
    return t;
}

// Cuts to at most `max` bytes without splitting a UTF-8 character. `text[end]` is the first byte
// left out; while it is a continuation byte the cut moves back. With `max` 4, "abcé" has 5 bytes
// and `text[4]` is the second byte of "é", so the cut moves to 3 and leaves "abc".
std::string cut(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

// Accepts the scheme in any letter case, needs at least one byte after it, and refuses spaces and
// ASCII control bytes anywhere in the address.
bool https_address(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > max_avatar_url_bytes || !engine::valid_utf8(url)) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b == 0x7f;
    });
}

// A peer's level: a whole number, clamped to the levels the levels database has; 1 otherwise.
int clamped_level(const std::string* text) {
    const int highest = std::max<int>(1, static_cast<int>(LevelsDatabase().size()));
    if (!text || text->empty() || !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 1;
    // Nine digits fit in an `int` (at most 999999999); longer text could make `stoi` throw. With
    // 50 levels, "75" gives 50 and "0" gives 1.
    if (text->size() > 9) return highest;
    return std::clamp(std::stoi(*text), 1, highest);
}

// The blacklist of this game start: the file's, read at `init` (or at the first change before
// one, so that a change never writes over blocked players it did not read).
velmora2::blacklist& loaded_blacklist() {
    auto& s = store();
    if (!s.blacklist) {
        s.blacklist.emplace();
        s.blacklist->load(blacklist_path);
    }
    return *s.blacklist;
}

void write_store() {
    auto& s = store();
    // `changed` is cleared only when the write reports success, so after a failure the frame
    // handler tries again on the next frame.
    if (write_stored_table(store_path, store_value(), what)) s.changed = false;
}

void notify_updated(std::int64_t id, const inbox_contact& c) {
    store().delegates.notify(&inbox_delegate::conversation_updated, id, c);
}

// The contact of a message, made when it is new; beyond the bound the contact with the oldest
// message goes first.
inbox_contact& contact_for(std::int64_t id) {
    auto& s = store();
    if (auto it = s.contacts.find(id); it != s.contacts.end()) return it->second;
    if (s.contacts.size() >= max_contacts) {
        auto oldest = std::min_element(s.contacts.begin(), s.contacts.end(), [](const auto& a, const auto& b) {
            return social::xmpp_ext::time(a.second.when) < social::xmpp_ext::time(b.second.when);
        });
        // The dropped contact's unread messages leave the total with it; otherwise they would stay
        // counted with no contact left to mark as read.
        s.new_conversations -= oldest->second.pending;
        engine::logs().debug("inbox: contact limit reached; the contact with the oldest message is dropped");
        s.contacts.erase(oldest);
    }
    return s.contacts[id];
}

// A first-time sender becomes a known profile from the message's profile element.
bool known_sender(std::int64_t id, const engine::stanza& message) {
    auto& profiles = ProfileDatabase();
    const std::string key = std::to_string(id);
    // A profile that is already known is left as it is: the nickname, level and avatar in the
    // message are used only for a first contact.
    if (profiles.hasProfile(key)) return true;
    const engine::stanza* p = social::jabber_layer::get_stanza_child(message, profile_element);
    const std::string* nickname = p ? p->attribute("nickname") : nullptr;
    if (!nickname) {
        engine::logs().debug("inbox: a first message without a profile is not counted");
        return false;
    }
    // The log line gives the broken rule and the length, not the nickname itself.
    if (auto problem = nickname_problem(*nickname)) {
        engine::logs().debug("inbox: a first message whose nickname breaks a name rule (" + std::string(*problem) +
                             ", " + std::to_string(nickname->size()) + " bytes) is not counted");
        return false;
    }
    profile_record r;
    r.id = key;
    r.nickname = *nickname;
    r.level = clamped_level(p->attribute("level"));
    // A refused address only leaves the avatar out; the sender still becomes known.
    if (const std::string* url = p->attribute("avatarUrl"); url && https_address(*url)) r.avatar_url = *url;
    r.is_player = true;
    profiles.add(std::move(r));
    return true;
}

// The player id of a message's sender or recipient, or none (logged at debug, length only).
std::optional<std::int64_t> chat_player(const std::string* jid, const char* role) {
    // A missing address is handled like one that yields no player id, and is logged as 0 bytes.
    auto id = jid ? social::jabber().player_id(*jid) : std::nullopt;
    if (!id)
        engine::logs().debug(std::string("inbox: a message whose ") + role + " is no player of this chat is ignored (" +
                             std::to_string(jid ? jid->size() : 0) + " bytes)");
    return id;
}

}  // namespace

// Does nothing when already initialised. The files are read before the chat delegate is
// registered, so the first stanza already meets the stored contacts and the blacklist.
void init() {
    auto& s = store();
    if (s.initialised) return;
    contact_map loaded;
    // The reader fills the local `loaded`, which replaces the contacts only if the whole read
    // succeeds.
    stored_table_rules rules{what, max_file_bytes,
                             [&loaded](const util::value& v, std::string& why) { return read_store(v, loaded, why); }};
    if (read_stored_table(store_path, rules)) {
        s.contacts = std::move(loaded);
        s.new_conversations = 0;
        // The total is summed anew from the contacts; the one in the file is checked by
        // `read_store` but not used. Contacts with 2, 0 and 3 unread messages give 5.
        for (const auto& [id, c] : s.contacts) s.new_conversations += c.pending;
    }
    // Replaces a blacklist that an earlier change may have loaded; those changes were saved at
    // once, so they are read back from the file.
    s.blacklist.emplace();
    s.blacklist->load(blacklist_path);
    s.chat_delegate.stanza_received = [](const engine::stanza& m) { stanza_received(m); };
    s.chat_delegate.stanza_sent = [](const engine::stanza& m) { stanza_sent(m); };
    s.chat_delegate.auth_state_changed = [](bool online) { auth_state_changed(online); };
    s.chat_registration = social::jabber().add_delegate(&s.chat_delegate);
    // However many messages arrive between two frames, they cost one write. The handlers look the
    // record up through `store()` on each call and capture nothing.
    s.frame = engine::frames().connect_scoped([](double) {
        if (store().changed) write_store();
    });
    s.background = engine::views().moved_to_background.connect_scoped([] {
        if (store().changed) write_store();
    });
    s.initialised = true;
}

// The write has to come before the contacts are cleared, or an empty inbox would be stored. It
// happens even without pending changes. The blacklist and the `silent` setting stay in the record.
void finalize() {
    auto& s = store();
    if (!s.initialised) return;
    write_store();
    s.contacts.clear();
    s.new_conversations = 0;
    s.changed = false;
    s.initialised = false;
    s.chat_registration.release();
    s.delegates.clear_delegates();
    s.frame.disconnect();
    s.background.disconnect();
}

// Stores the emptied inbox at once instead of waiting for a frame. The blacklist is not touched,
// and the inbox delegates are not notified.
void clear() {
    auto& s = store();
    s.contacts.clear();
    s.new_conversations = 0;
    write_store();
    s.changed = false;
}

bool initialised() { return store().initialised; }

void mark_as_read(std::int64_t player_id) {
    auto& s = store();
    auto it = s.contacts.find(player_id);
    // An unknown contact or one with nothing unread ends here, so repeated calls cause neither a
    // notification nor a write.
    if (it == s.contacts.end() || it->second.pending <= 0) return;
    // With 5 unread in total and 3 from this contact, 2 remain; the total is kept from going below
    // zero.
    s.new_conversations = std::max<std::int64_t>(0, s.new_conversations - it->second.pending);
    it->second.pending = 0;
    notify_updated(player_id, it->second);
    s.changed = true;
}

// The number counts unread messages, not contacts: three messages from one player add 3. The
// 64-bit total is capped to fit the `int`.
int new_conversations() { return static_cast<int>(std::min<std::int64_t>(store().new_conversations, INT_MAX)); }

const contact_map& contacts() { return store().contacts; }

// Goes through `loaded_blacklist`, so it also works before `init`: the stored entries are read
// first and saved again together with the new one.
void add_to_blacklist(std::int64_t player_id) {
    auto& b = loaded_blacklist();
    b.set(player_id, true);
    b.save(blacklist_path);
}

void remove_from_blacklist(std::int64_t player_id) {
    auto& b = loaded_blacklist();
    b.set(player_id);
    b.save(blacklist_path);
}

// Does not load the file itself: until `init` or a blacklist change has read it, no player counts
// as blocked.
bool is_blocked(std::int64_t player_id) {
    auto& s = store();
    return s.blacklist && s.blacklist->get(player_id).bool_or(false);
}

const util::value& blocked_contacts() {
    auto& s = store();
    return s.blacklist ? s.blacklist->all() : empty_table();
}

bool silent() { return store().silent; }
// Mutes only the sound of received messages; `stanza_sent` does not look at it. The setting is not
// part of the stored table.
void set_silent(bool on) { store().silent = on; }

util::delegate_registration add_delegate(inbox_delegate* d) { return store().delegates.add_delegate(d); }
void remove_delegate(inbox_delegate* d) { store().delegates.remove_delegate(d); }

bool has_changes() { return store().changed; }

void stanza_received(const engine::stanza& m) {
    if (!social::jabber_layer::is_chat_message(m)) return;
    const std::string* body = social::jabber_layer::body_text(m);
    if (!body) return;
    auto id = chat_player(m.attribute("from"), "sender");
    // These tests come before the sound and before `contact_for`, so a refused message stays
    // silent and cannot push an older contact out of a full list.
    if (!id || is_blocked(*id) || !known_sender(*id, m)) return;
    auto& s = store();
    const auto delayed = social::xmpp_ext::stamp_of(m);
    // A message with a delay stamp was sent earlier and delivered late, so it plays no sound, and
    // below it keeps its own time instead of the present one.
    if (!delayed && !s.silent) engine::sounds().play(received_sound);
    auto& c = contact_for(*id);
    c.last_msg = cut(*body, max_last_msg_bytes);
    c.when = delayed ? *delayed : social::xmpp_ext::delay_stamp();
    ++c.pending;
    notify_updated(*id, c);
    s.changed = true;
    ++s.new_conversations;
}

void stanza_sent(const engine::stanza& m) {
    if (!social::jabber_layer::is_chat_message(m)) return;
    // Played for every outgoing chat message, before the recipient is looked at.
    engine::sounds().play(sent_sound);
    auto id = chat_player(m.attribute("to"), "recipient");
    if (!id || is_blocked(*id)) return;
    const std::string* body = social::jabber_layer::body_text(m);
    auto& c = contact_for(*id);
    // Without a body the text becomes empty but the time still moves on. The unread count stays as
    // it was: an answer does not mark the conversation as read.
    c.last_msg = cut(body ? std::string_view(*body) : std::string_view(), max_last_msg_bytes);
    c.when = social::xmpp_ext::delay_stamp();
    notify_updated(*id, c);
    store().changed = true;
}

void auth_state_changed(bool online) {
    // Going offline writes what is pending without waiting for the next frame; coming online needs
    // no action.
    if (!online && store().changed) write_store();
}

// Builds the table that `read_store` accepts; the two must change together. The player ids are
// integer keys, and a text key would make the whole file fail the check.
util::value store_value() {
    const auto& s = store();
    util::value v = util::value::make_table();
    util::value contacts = util::value::make_table();
    for (const auto& [id, c] : s.contacts) {
        util::value e = util::value::make_table();
        e["pending"] = c.pending;
        e["last_msg"] = c.last_msg;
        e["when"] = c.when;
        contacts.as_table().set(id, std::move(e));
    }
    v["contacts"] = std::move(contacts);
    v["new_conversations"] = s.new_conversations;
    return v;
}

// One bad contact rejects the whole table. The entries gather in `read` and move to `into` only at
// the end, so a failure leaves the caller's map as it was and gives the reason in `why`.
bool read_store(const util::value& v, contact_map& into, std::string& why) {
    const util::value& contacts = v.get("contacts");
    const util::value& total = v.get("new_conversations");
    if (!v.is_table() || !contacts.is_table() || !total.is_integer() || total.as_integer() < 0) {
        why = "not {contacts, new_conversations}";
        return false;
    }
    contact_map read;
    for (const auto& [key, e] : contacts.as_table()) {
        const util::value& pending = e.get("pending");
        const util::value& last = e.get("last_msg");
        const util::value& when = e.get("when");
        if (!key.is_integer() || key.integer() <= 0 || !pending.is_integer() || pending.as_integer() < 0 ||
            !last.is_text() || !(when.is_text() || when.is_nil())) {
            why = "a contact is not {pending, last_msg, when} under a player id";
            return false;
        }
        // The text is cut again here, since the file may hold a longer one than this inbox writes.
        // A missing `when` becomes an empty string.
        read[key.integer()] = {pending.as_integer(), cut(last.as_text(), max_last_msg_bytes), when.text_or("")};
    }
    into = std::move(read);
    return true;
}

}  // namespace velmora2::inbox
