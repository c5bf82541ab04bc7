/*
 * Records chat messages through a write-behind cache. Delegate callbacks turn chat stanzas into
 * entries appended to `cache_` under the contact's bare JID and set `changed_`; the next frame, a
 * move to the background or a lost login then has `flush` join each cached list to the end of what
 * its file holds. `get` does the same merge for one contact, so its caller sees file and cache as
 * one list. `init` has to run first, as it registers the delegate and connects the handlers that
 * trigger writing.
 */
#include "game/scripts/social/xmpp_ext/archive.hpp"

#include "engine/core/digest.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/lib/stored_table.hpp"
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"

namespace social::xmpp_ext {

namespace {

constexpr std::string_view what = "conversation archive";

// Lists run oldest first, so the surplus goes from the front: with 1003 entries `end() - 1000` is
// the fourth, and the first three are erased. The size test guards that subtraction, which in a
// shorter list would point before `begin()`.
void keep_newest(conversation& c) {
    if (c.size() > archive::max_entries)
        c.erase(c.begin(), c.end() - static_cast<std::ptrdiff_t>(archive::max_entries));
}

// What an entry costs in its file, roughly: its texts and the dump's punctuation.
std::size_t stored_size(const archived_message& m) {
    return m.text.size() + m.sid.value_or("").size() + m.ts.value_or("").size() + 64;
}

}  // namespace

archive::archive() {
    // These handlers capture `this`, so the archive must stay at its address for as long as the
    // layer can call them.
    delegate_.stanza_received = [this](const engine::stanza& s) { stanza_received(s); };
    delegate_.stanza_sent = [this](const engine::stanza& s) { stanza_sent(s); };
    delegate_.auth_state_changed = [this](bool online) { auth_state_changed(online); };
}

archive::~archive() = default;

void archive::init(jabber_layer& layer) {
    registration_ = layer.add_delegate(&delegate_);
    // A frame without changes costs one flag test, and messages recorded during the same frame are
    // written together.
    frame_ = engine::frames().connect_scoped([this](double) {
        if (changed_) flush();
    });
    background_ = engine::views().moved_to_background.connect_scoped([this] {
        if (changed_) flush();
    });
}

std::string archive::file_path(std::string_view jid) {
    return std::string(messaging_folder) + engine::md5_hex(jabber_layer::jid_without_resource(jid)) +
           std::string(conversation_suffix);
}

void archive::record(std::string_view jid, std::optional<std::string> sid, std::optional<std::string> ts,
                     std::string text) {
    // The key must be the bare JID, because `get` searches the cache by it; a contact's first
    // message creates the list.
    auto& list = cache_[jabber_layer::jid_without_resource(jid)];
    list.push_back({std::move(sid), std::move(ts), std::move(text)});
    // Trimming here as well bounds the memory used while writes keep failing.
    keep_newest(list);
    changed_ = true;
}

void archive::stanza_received(const engine::stanza& s) {
    if (!jabber_layer::is_chat_message(s)) return;
    const std::string* body = jabber_layer::body_text(s);
    const std::string* from = s.attribute("from");
    if (!body || !from) return;
    // Three cases: a delay with a stamp keeps that stamp, a delay without one leaves `ts` absent
    // rather than passing off the arrival time as the sending time, and no delay at all takes the
    // device clock.
    std::optional<std::string> ts;
    if (auto delayed = stamp_of(s)) {
        if (!delayed->empty()) ts = std::move(*delayed);
    } else {
        ts = delay_stamp();
    }
    // `from` serves twice: `record` cuts it down to the bare JID for the key, while `sid` keeps it
    // in full.
    record(*from, *from, std::move(ts), *body);
}

void archive::stanza_sent(const engine::stanza& s) {
    if (!jabber_layer::is_chat_message(s)) return;
    const std::string* body = jabber_layer::body_text(s);
    const std::string* to = s.attribute("to");
    if (!body || !to) return;
    record(*to, std::nullopt, delay_stamp(), *body);
}

void archive::auth_state_changed(bool online) {
    if (!online && changed_) flush();
}

util::value archive::to_value(const conversation& c) {
    util::value list = util::value::make_table();
    for (const auto& m : c) {
        util::value e = util::value::make_table();
        if (m.sid) e["sid"] = *m.sid;
        if (m.ts) e["ts"] = *m.ts;
        e["text"] = m.text;
        list.as_table().push_back(std::move(e));
    }
    return list;
}

// One malformed entry rejects the whole list, and `why` is set on failure alone. Positions count
// from 1, as the table's do, so the number in `why` is the table index.
std::optional<conversation> archive::from_value(const util::value& v, std::string& why) {
    if (!v.is_table() || !v.as_table().is_sequence()) {
        why = "not a list of messages";
        return std::nullopt;
    }
    const auto& t = v.as_table();
    conversation c;
    c.reserve(t.size());
    for (std::size_t i = 1; i <= t.size(); ++i) {
        const util::value& e = t.get(static_cast<std::int64_t>(i));
        const util::value& text = e.get("text");
        const util::value& sid = e.get("sid");
        const util::value& ts = e.get("ts");
        if (!e.is_table() || !text.is_text() || !(sid.is_nil() || sid.is_text()) || !(ts.is_nil() || ts.is_text())) {
            why = "message " + std::to_string(i) + " is not {sid, ts, text}";
            return std::nullopt;
        }
        archived_message m;
        if (sid.is_text()) m.sid = sid.as_text();
        if (ts.is_text()) m.ts = ts.as_text();
        m.text = text.as_text();
        c.push_back(std::move(m));
    }
    return c;
}

std::optional<conversation> archive::read_file(const std::string& path) const {
    std::optional<conversation> read;
    // The check doubles as the conversion: it leaves its result in `read`, so the table is walked
    // once. Capturing by reference works because `rules` does not outlive this call.
    velmora2::stored_table_rules rules{what, max_file_bytes, [&read](const util::value& v, std::string& why) {
                                           read = from_value(v, why);
                                           return read.has_value();
                                       }};
    if (!velmora2::read_stored_table(path, rules)) return std::nullopt;
    return read;
}

// Trims the caller's list in place, so after a call from `get` the list returned to the user
// matches the one handed to the writer.
bool archive::write_file(const std::string& path, conversation& c) const {
    keep_newest(c);
    std::size_t total = 0;
    for (const auto& m : c) total += stored_size(m);
    // A file over `max_file_bytes` (16,777,216) counts as damaged when read, so the oldest
    // messages go until the estimate fits. A message with 100 bytes of text, a 20-byte stamp and
    // no sid counts as 184.
    std::size_t drop = 0;
    while (total > max_file_bytes && drop < c.size()) total -= stored_size(c[drop++]);
    c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(drop));
    return velmora2::write_stored_table(path, to_value(c), what);
}

std::optional<conversation> archive::get(std::string_view jid) {
    const std::string bare = jabber_layer::jid_without_resource(jid);
    const std::string path = file_path(bare);
    auto cached = cache_.find(bare);
    if (!engine::files().exists(path)) {
        if (cached == cache_.end()) return std::nullopt;
        return cached->second;
    }
    // A damaged file yields an empty list here, so the conversation goes on with the cached
    // messages, which are newer than the file's and therefore go last.
    conversation list = read_file(path).value_or(conversation{});
    if (cached != cache_.end()) list.insert(list.end(), cached->second.begin(), cached->second.end());
    // The cache keeps what could not be written, for the next try.
    if (write_file(path, list) && cached != cache_.end()) cache_.erase(cached);
    return list;
}

void archive::flush() {
    // What cannot be written stays cached and goes with the next write (a later change, the
    // background, a lost login), so a full disk never loses a message.
    for (auto it = cache_.begin(); it != cache_.end();) {
        const std::string path = file_path(it->first);
        conversation list = engine::files().exists(path) ? read_file(path).value_or(conversation{}) : conversation{};
        list.insert(list.end(), it->second.begin(), it->second.end());
        // `erase` returns the following iterator, which keeps the loop valid while entries
        // disappear; a failed write steps over its entry and leaves it cached.
        it = write_file(path, list) ? cache_.erase(it) : std::next(it);
    }
    // Cleared even when a write failed; otherwise the frame handler would try the disk again at
    // every frame.
    changed_ = false;
}

}  // namespace social::xmpp_ext
