#pragma once
// The simulated world's chat: the XMPP server of the app's world, in process, behind the
// engine's chat-connection interface (engine/chat/chat_connection.hpp), so the app has chat
// without any chat server installed. Rules and the cast: native/data/chat.json.
//
// - Login: a connection's session starts on the frame after `connect`; the login succeeds when
//   its JID is "<local part>@<domain>" and the password is the one the chat was made with (any
//   password when it was made without one), and fails otherwise (the connection closes).
// - The room "<room>@muc.<domain>": a presence to "<room JID>/<nickname>" joins it; the joined
//   connection gets the room's last `history` messages (each with a delay stamp of when it was
//   said and the speaker's XEP-0172 nickname), then its own presence, and from then on every
//   message the world's players say in the room. An "unavailable" presence leaves. A group chat
//   message to the room comes back to its sender from "<room JID>/<nickname>", as a room
//   echoes every message to its occupants.
// - Private messages: in every `private_every_seconds` window of the server clock one of the
//   world's players writes to each logged-in player ("<id>@<domain>/sim", with the profile
//   element "profile" in "vq2:profile_data": nickname, level, avatarUrl). A chat message to one
//   of the world's players is answered after `answer_after_seconds`; one to anybody else comes
//   back as an "error" message from that address, as a server answers for an unknown account.
// - Deterministic: who says what, and when, is drawn from chat.json's seed and the time window
//   alone (so every run at the same server time hears the same); room messages fall in
//   `room_every_seconds` windows with the chance `room_chance`. After a jump of the clock (a
//   login sets it) at most a few messages of each kind are delivered at once.
// - Everything it sends arrives on a later frame, never inside the call that caused it. Its
//   times are the native core's server clock.
// A missing or malformed chat.json is logged, naming the file, and the chat runs without any of
// the world's players (logins, the room and its echo still work).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/chat/chat_connection.hpp"
#include "engine/core/connections.hpp"
#include "engine/core/value.hpp"

namespace velmora2::native {

struct chat_player {
    std::int64_t id = 0;
    std::string nickname;
    int level = 1;
    std::string avatar_url;
};

struct chat_rules {
    std::string domain = "chat.velmora";
    std::string room = "global";
    std::uint64_t seed = 1;
    int history = 6;
    double room_every_seconds = 40;
    double room_chance = 0.7;
    double private_every_seconds = 90;
    double answer_after_min = 3;
    double answer_after_max = 12;
    std::vector<chat_player> players;
    std::vector<std::string> room_lines;
    std::vector<std::string> private_lines;
    std::vector<std::string> answers;
};

// The rules of a chat.json value; an error names what is wrong (the rules are then the defaults
// without players).
chat_rules parse_chat_rules(const util::value& v, std::string& error);
// The rules of the data folder's chat.json; a missing or malformed file is logged, naming it,
// and gives the defaults without players.
chat_rules load_chat_rules(const std::filesystem::path& data_dir);

// Something one of the world's players says, and when (server clock).
struct chat_line {
    double time = 0;
    const chat_player* speaker = nullptr;
    std::string text;
};

class simulated_chat : public std::enable_shared_from_this<simulated_chat> {
public:
    static std::shared_ptr<simulated_chat> create(const std::filesystem::path& data_dir,
                                                  std::optional<std::string> password);
    simulated_chat(chat_rules rules, std::optional<std::string> password);
    ~simulated_chat();
    simulated_chat(const simulated_chat&) = delete;
    simulated_chat& operator=(const simulated_chat&) = delete;

    // A new connection to this chat (what the app's platform makes for each chat login).
    std::shared_ptr<engine::chat_connection> open_connection();

    const chat_rules& rules() const { return rules_; }
    std::string room_jid() const;
    // What the world's players say in the room, and write to the player, in (from, to], oldest
    // first (at most `limit`, the newest ones).
    std::vector<chat_line> room_lines_between(double from, double to, std::size_t limit = 16) const;
    std::vector<chat_line> private_lines_between(double from, double to, std::size_t limit = 16) const;
    // The last `history` room messages said at or before `now`.
    std::vector<chat_line> room_history(double now) const;
    const chat_player* player(std::int64_t id) const;
    // The answer of `speaker` to the player's `count`-th message to it (from 0), and its delay.
    chat_line answer(const chat_player& speaker, double sent_at, std::uint64_t count) const;

    bool accepts(const std::string& jid, const std::string& password) const;
    double now() const;

private:
    class connection;
    void step();

    chat_rules rules_;
    std::optional<std::string> password_;
    std::vector<std::weak_ptr<connection>> connections_;
    engine::scoped_connection frame_;
};

}  // namespace velmora2::native
