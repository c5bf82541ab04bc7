#pragma once
// `social.jabber.archive` (module scripts/social/xmpp_ext/archive, "client.archive"): every
// one-to-one conversation kept on the device, in either direction, blocked senders included
// (only the archive keeps their messages, so they show again once unblocked). Group chat is
// not recorded.
//
// A conversation is keyed by the contact's bare JID and kept in the file "/home/messaging/"
// + MD5 of the bare JID (lower-case hexadecimal) + ".conv": a table dump of the list, oldest
// first, of {sid = the sender's full JID (absent for the player's own), ts = XEP-0082 stamp
// (absent when a received delay carried none), text = the body}. The file belongs to the device,
// not to an account.
//
// Recording: a received "chat" message with a body is recorded under its `from` with `sid` =
// `from`, stamped with its delay's stamp (a message the server kept) or `delay_stamp()`; a sent
// "chat" message under its `to`, without `sid`, stamped `delay_stamp()`. Recorded messages wait
// in a cache and a change flag is set.
//
// Writing: the cache is written out (each conversation read from its file, the cached messages
// appended, written back, the contact dropped from the cache) at the first frame after a change,
// when the app moves to the background and when the chat login is lost or fails, so the app can
// be killed at any moment without losing a message that was shown.
//
// `get(jid)`: the whole conversation: when its file exists, the file's list with the cached
// messages appended (written back, the cache of that contact dropped); otherwise the cached list
// (none when nothing was recorded), nothing written.
//
// Bounds: a conversation keeps its newest `max_entries` messages (the oldest go when a write
// would pass it, also from the cache). A file larger than `max_file_bytes`, one that does not
// parse, or one that is not such a list is damaged: moved aside (".bad", logged) and the
// conversation starts afresh.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat/stanza.hpp"
#include "engine/core/connections.hpp"
#include "engine/core/value.hpp"
#include "game/scripts/social/jabber.hpp"

namespace social::xmpp_ext {

inline constexpr std::string_view messaging_folder = "/home/messaging/";
inline constexpr std::string_view conversation_suffix = ".conv";

struct archived_message {
    std::optional<std::string> sid;
    std::optional<std::string> ts;
    std::string text;
    friend bool operator==(const archived_message&, const archived_message&) = default;
};

using conversation = std::vector<archived_message>;

class archive final : public jabber_extension {
public:
    static constexpr std::size_t max_entries = 1000;
    static constexpr std::size_t max_file_bytes = 16u << 20;

    archive();
    ~archive() override;

    std::string_view name() const override { return "client.archive"; }
    std::optional<std::string_view> alias() const override { return "archive"; }
    void init(jabber_layer& layer) override;

    std::optional<conversation> get(std::string_view jid);
    // The file of a contact's conversation.
    static std::string file_path(std::string_view jid);

    // Writes every cached conversation now (what the frame, the background and a lost login do).
    void flush();
    bool has_changes() const { return changed_; }
    const std::map<std::string, conversation, std::less<>>& cache() const { return cache_; }

    // The delegate operations towards the layer.
    void stanza_received(const engine::stanza& s);
    void stanza_sent(const engine::stanza& s);
    void auth_state_changed(bool online);

    // The stored form of a conversation, and back (none when it is no such list).
    static util::value to_value(const conversation& c);
    static std::optional<conversation> from_value(const util::value& v, std::string& why);

private:
    void record(std::string_view jid, std::optional<std::string> sid, std::optional<std::string> ts, std::string text);
    std::optional<conversation> read_file(const std::string& path) const;
    bool write_file(const std::string& path, conversation& c) const;

    jabber_delegate delegate_;
    util::delegate_registration registration_;
    std::map<std::string, conversation, std::less<>> cache_;
    bool changed_ = false;
    engine::scoped_connection frame_;
    engine::scoped_connection background_;
};

}  // namespace social::xmpp_ext
