/*
 * Runs a chat server inside the process, stepped once per frame. The chat holds the rules and
 * computes from seed and time window what its players say; nothing said is stored. Each connection
 * keeps its own session: what it sends is turned into stanzas that wait in `outbox_` or, with a
 * due time, in `answers_`, and `step` delivers them together with the lines that fell due since
 * the previous step. The chat refers to its connections weakly and they refer back weakly, so
 * whoever opened a connection owns it.
 */
#include "native/server/simulated_chat.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/server/simulated_world.hpp"

namespace velmora2::native {

using engine::stanza;

namespace {

constexpr std::string_view nick_namespace = "http://jabber.org/protocol/nick";
constexpr std::string_view delay_namespace = "urn:xmpp:delay";
constexpr std::string_view muc_user_namespace = "http://jabber.org/protocol/muc#user";
constexpr std::string_view stanza_errors_namespace = "urn:ietf:params:xml:ns:xmpp-stanzas";
// After a jump of the clock, at most this many messages of a kind arrive at once.
constexpr std::size_t catch_up_room = 3;
constexpr std::size_t catch_up_private = 2;
// The widest stretch of windows ever looked at in one go.
constexpr std::int64_t max_windows = 10000;

// The numbers go into the seed, so renumbering a kind changes who says what and when. They keep
// the kinds apart: room window 5 and private window 5 get different draws.
enum class line_kind : std::uint64_t { room = 1, message = 2, answer = 3 };

// Mixes seed, kind and window number without any state, so a window can be drawn again at any
// time, in any order, with the same result. The arithmetic is unsigned and wraps, so negative or
// huge window numbers are fine.
std::uint64_t window_seed(std::uint64_t seed, line_kind kind, std::int64_t n) {
    return seed ^ (static_cast<std::uint64_t>(kind) * 0x9E3779B97F4A7C15ull) ^
           (static_cast<std::uint64_t>(n) * 0xBF58476D1CE4E5B9ull);
}

stanza text_element(std::string name, std::string text,
                    std::map<std::string, std::string, std::less<>> attributes = {}) {
    return stanza::element(std::move(name), std::move(attributes), {stanza::text_node(std::move(text))});
}

// Lists of util::value count from 1, and so do the positions in the error texts. A missing field
// is no error and leaves `out` as it was; an empty text in the list rejects the whole list.
bool text_list(const util::value& v, std::string_view field, std::vector<std::string>& out, std::string& error) {
    const util::value& list = v.get(field);
    if (list.is_nil()) return true;
    if (!list.is_table() || !list.as_table().is_sequence()) {
        error = std::string(field) + " is not a list of texts";
        return false;
    }
    for (std::size_t i = 1; i <= list.as_table().size(); ++i) {
        const util::value& t = list.get(static_cast<std::int64_t>(i));
        if (!t.is_text() || t.as_text().empty()) {
            error = std::string(field) + " " + std::to_string(i) + " is not a text";
            return false;
        }
        out.push_back(t.as_text());
    }
    return true;
}

// Zero must be refused because these numbers are window lengths that the clock is divided by. A
// missing field keeps the default already in `out`.
bool positive_number(const util::value& v, std::string_view field, double& out, std::string& error) {
    const util::value& n = v.get(field);
    if (n.is_nil()) return true;
    if (!n.is_number() || !std::isfinite(n.as_number()) || n.as_number() <= 0) {
        error = std::string(field) + " is not a number above 0";
        return false;
    }
    out = n.as_number();
    return true;
}

}  // namespace

// `error` is written on failure only and not cleared on success, so the caller must pass in an
// empty string and test it afterwards. A failure drops everything read so far and returns plain
// defaults, never a half-read set of rules.
chat_rules parse_chat_rules(const util::value& v, std::string& error) {
    chat_rules r;
    // The reason is taken by value, so `error` itself can be passed in after one of the helpers
    // has filled it.
    auto fail = [&error](std::string why) {
        error = std::move(why);
        return chat_rules{};
    };
    if (!v.is_table()) return fail("the file is not an object");
    if (v.get("domain").is_text()) r.domain = v.get("domain").as_text();
    if (v.get("room").is_text()) r.room = v.get("room").as_text();
    if (r.domain.empty() || r.room.empty()) return fail("domain and room must not be empty");
    if (!v.get("seed").is_nil()) {
        if (!v.get("seed").is_integer()) return fail("seed is not a whole number");
        r.seed = static_cast<std::uint64_t>(v.get("seed").as_integer());
    }
    // The upper bound also limits the work of `room_history`, which looks at no more than 20
    // windows per wanted message: 50 gives 1000 windows.
    if (!v.get("history").is_nil()) {
        if (!v.get("history").is_integer() || v.get("history").as_integer() < 0 || v.get("history").as_integer() > 50)
            return fail("history is not a whole number from 0 to 50");
        r.history = static_cast<int>(v.get("history").as_integer());
    }
    if (!positive_number(v, "room_every_seconds", r.room_every_seconds, error) ||
        !positive_number(v, "private_every_seconds", r.private_every_seconds, error))
        return fail(error);
    if (!v.get("room_chance").is_nil()) {
        const util::value& c = v.get("room_chance");
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. The bounds of `answer_after_seconds` below are tested in the same way.
        if (!c.is_number() || !(c.as_number() >= 0 && c.as_number() <= 1))
            return fail("room_chance is not from 0 to 1");
        r.room_chance = c.as_number();
    }
    if (const util::value& a = v.get("answer_after_seconds"); !a.is_nil()) {
        const util::value& lo = a.get(1);
        const util::value& hi = a.get(2);
        if (!lo.is_number() || !hi.is_number() || !(lo.as_number() >= 0) || !(hi.as_number() >= lo.as_number()) ||
            !std::isfinite(hi.as_number()))
            return fail("answer_after_seconds is not [low, high] in seconds");
        r.answer_after_min = lo.as_number();
        r.answer_after_max = hi.as_number();
    }
    const util::value& players = v.get("players");
    if (!players.is_nil()) {
        if (!players.is_table() || !players.as_table().is_sequence()) return fail("players is not a list");
        for (std::size_t i = 1; i <= players.as_table().size(); ++i) {
            const util::value& p = players.get(static_cast<std::int64_t>(i));
            const util::value& id = p.get("id");
            const util::value& nickname = p.get("nickname");
            const util::value& level = p.get("level");
            const util::value& avatar = p.get("avatar_url");
            // The id must be above 0 because it becomes the local part of the player's address,
            // and `transmit` recognises digits only: a minus sign would make the player impossible
            // to write to. The avatar may be an empty text but must be given; the nickname must
            // not be empty.
            if (!id.is_integer() || id.as_integer() <= 0 || !nickname.is_text() || nickname.as_text().empty() ||
                !level.is_integer() || level.as_integer() < 1 || level.as_integer() > 1000 || !avatar.is_text())
                return fail("player " + std::to_string(i) + " is not {id, nickname, level, avatar_url}");
            r.players.push_back(
                {id.as_integer(), nickname.as_text(), static_cast<int>(level.as_integer()), avatar.as_text()});
        }
    }
    if (!text_list(v, "room_lines", r.room_lines, error) || !text_list(v, "private_lines", r.private_lines, error) ||
        !text_list(v, "answers", r.answers, error))
        return fail(error);
    return r;
}

// --- one client's connection ----------------------------------------------------------------------

class simulated_chat::connection final : public engine::chat_connection {
public:
    explicit connection(engine::chat_server server) : engine::chat_connection(std::move(server)) {}

    // The order matters: login first, then the outbox, due answers, room lines and private lines.
    // Sending the outbox before the room lines puts the history and the own presence of a fresh
    // join ahead of live messages. Each report or delivery can run the app's code, which may close
    // the connection, so the state is looked at again after each one.
    void step(const simulated_chat& world, double now) {
        if (login_pending_) {
            login_pending_ = false;
            report_started();
            if (state() != engine::chat_state::connecting) return;
            if (!world.accepts(jid(), password())) {
                report_auth(false);
                return;
            }
            // Both marks start at the login time. Left at 0, they would make the first step treat
            // the whole past as new and deliver up to two old private messages at once.
            room_seen_ = private_seen_ = now;
            report_auth(true);
        }
        if (state() != engine::chat_state::connected) return;
        // The queue is moved out before delivery because a receiver may send again, which appends
        // to `outbox_`. Those new stanzas wait for the next step, and the loop runs over a vector
        // that nobody changes.
        auto out = std::move(outbox_);
        outbox_.clear();
        for (const auto& s : out) {
            deliver(s);
            if (state() != engine::chat_state::connected) return;
        }
        for (auto it = answers_.begin(); it != answers_.end();) {
            if (it->first > now) {
                ++it;
                continue;
            }
            auto s = std::move(it->second);
            it = answers_.erase(it);
            deliver(s);
            if (state() != engine::chat_state::connected) return;
        }
        const auto room = world.room_lines_between(room_seen_, now, catch_up_room);
        // The mark moves on even while the room is not joined. Otherwise the first step after a
        // join would deliver earlier lines as live messages on top of the history.
        room_seen_ = now;
        if (occupant_) {
            for (const auto& line : room) {
                deliver(room_message(world, line, false));
                // Leaving the room during a delivery ends the whole step. `private_seen_` has not
                // moved yet, so the private lines of this stretch are picked up on the next step.
                if (state() != engine::chat_state::connected || !occupant_) return;
            }
        }
        const auto written = world.private_lines_between(private_seen_, now, catch_up_private);
        private_seen_ = now;
        for (const auto& line : written) {
            deliver(private_message(world, line));
            if (state() != engine::chat_state::connected) return;
        }
    }

private:
    void open() override { login_pending_ = true; }
    void close() override {
        // Nothing of the session may leak into a later one on the same object: it starts outside
        // the room with nothing waiting. `written_` is kept, so the counting of messages to each
        // player goes on.
        occupant_.reset();
        outbox_.clear();
        answers_.clear();
    }

    // Sorts an outgoing stanza into room presence, room message or private message and queues what
    // the server sends back; anything else is dropped without a reply. Nothing is delivered from
    // here. When the chat itself is gone, the stanza is dropped as well.
    void transmit(const stanza& s, bool) override {
        auto world = world_.lock();
        if (!world) return;
        const std::string to(s.attribute_or_empty("to"));
        const std::string room = world->room_jid();
        const std::string bare = to.substr(0, to.find('/'));
        // The length test demands at least one character after the slash, so a presence to the
        // bare room or to the room with an empty nickname does not join.
        if (s.name == "presence" && bare == room && to.size() > room.size() + 1) {
            if (s.attribute_or_empty("type") == "unavailable") {
                if (occupant_)
                    outbox_.push_back(
                        stanza::element("presence", {{"from", *occupant_}, {"to", jid()}, {"type", "unavailable"}}));
                // Reset only after the stanza above has been built, since that one still needs the
                // occupant's address. The nickname in the request is not compared: any unavailable
                // presence to the room leaves it.
                occupant_.reset();
            } else if (!occupant_) {
                // Only the first presence joins. A further one while in the room, even with
                // another nickname, falls through without a reply, so the history is not sent
                // twice.
                occupant_ = to;
                for (const auto& line : world->room_history(world->now()))
                    outbox_.push_back(room_message(*world, line, true));
                outbox_.push_back(stanza::element(
                    "presence", {{"from", *occupant_}, {"to", jid()}},
                    {stanza::element("x", {{"xmlns", std::string(muc_user_namespace)}},
                                     {stanza::element("item", {{"affiliation", "none"}, {"role", "participant"}})})}));
            }
            return;
        }
        if (s.name == "message" && s.attribute_or_empty("type") == "groupchat" && to == room) {
            if (!occupant_) return;  // the room takes messages from its occupants only
            // The children are sent back as they came, with only the addressing rebuilt. The echo
            // goes into this connection's outbox alone: other connections do not see the message,
            // and it does not become part of the room's history.
            stanza echo =
                stanza::element("message", {{"from", *occupant_}, {"to", jid()}, {"type", "groupchat"}}, s.children);
            outbox_.push_back(std::move(echo));
            return;
        }
        if (s.name == "message" && s.attribute_or_empty("type") == "chat") {
            const auto at = bare.find('@');
            const chat_player* p = nullptr;
            if (at != std::string::npos && bare.substr(at + 1) == world->rules().domain) {
                const std::string local = bare.substr(0, at);
                // At most 18 digits always fit into 64 bits, so `std::stoll` cannot throw for a
                // number out of range. A longer or non-numeric local part is treated like an
                // unknown player and gets the error message below.
                if (!local.empty() && local.size() <= 18 && std::all_of(local.begin(), local.end(), ::isdigit))
                    p = world->player(std::stoll(local));
            }
            if (!p) {
                outbox_.push_back(stanza::element(
                    "message", {{"from", to}, {"to", jid()}, {"type", "error"}},
                    {stanza::element(
                        "error", {{"type", "cancel"}},
                        {stanza::element("item-not-found", {{"xmlns", std::string(stanza_errors_namespace)}})})}));
                return;
            }
            // A new map entry starts at 0 and is raised after use, so the first message to a
            // player has count 0 and the next one count 1, each with its own draw.
            const auto line = world->answer(*p, world->now(), written_[p->id]++);
            // Delays differ, so `answers_` is not sorted by due time: a message sent at 100 with a
            // delay of 12 is due at 112, while one sent at 101 with a delay of 3 is due at 104.
            answers_.emplace_back(line.time, private_message(*world, line));
        }
    }

    // The address carries the speaker's id, so the name to show travels in the `nick` element.
    // Only history lines get the delay stamp, which lets a client tell them from live ones.
    stanza room_message(const simulated_chat& world, const chat_line& line, bool said_before) const {
        const std::string room = world.room_jid();
        stanza m = stanza::element(
            "message", {{"from", room + "/" + std::to_string(line.speaker->id)}, {"to", jid()}, {"type", "groupchat"}},
            {text_element("nick", line.speaker->nickname, {{"xmlns", std::string(nick_namespace)}}),
             text_element("body", line.text)});
        if (said_before)
            m.children.push_back(stanza::element(
                "delay",
                {{"xmlns", std::string(delay_namespace)}, {"from", room}, {"stamp", engine::xmpp_stamp(line.time)}}));
        return m;
    }

    // Used for unprompted messages and for answers alike, so the client cannot tell them apart and
    // finds the sender's profile in both.
    stanza private_message(const simulated_chat& world, const chat_line& line) const {
        const chat_player& p = *line.speaker;
        return stanza::element(
            "message",
            {{"from", std::to_string(p.id) + "@" + world.rules().domain + "/sim"}, {"to", jid()}, {"type", "chat"}},
            {stanza::element("profile", {{"xmlns", "vq2:profile_data"},
                                         {"nickname", p.nickname},
                                         {"level", std::to_string(p.level)},
                                         {"avatarUrl", p.avatar_url}}),
             text_element("body", line.text)});
    }

    // Lets `open_connection` set `world_`, which the constructor does not take.
    friend class simulated_chat;
    std::weak_ptr<simulated_chat> world_;
    bool login_pending_ = false;
    std::optional<std::string> occupant_;  // the occupant JID while in the room
    double room_seen_ = 0;
    double private_seen_ = 0;
    std::vector<stanza> outbox_;
    std::vector<std::pair<double, stanza>> answers_;
    std::map<std::int64_t, std::uint64_t> written_;  // the player's messages to each of the world's players
};

// --- the world's chat ----------------------------------------------------------------------------

chat_rules load_chat_rules(const std::filesystem::path& data_dir) {
    auto file = read_data_file(data_dir / "chat.json");
    chat_rules rules;
    if (!file.ok()) {
        engine::logs().error(file.error + "; the chat runs without the world's players");
    } else {
        // Starts empty, and any text in it afterwards means failure. `rules` then already holds
        // the defaults without players, so only the logging is left to do.
        std::string error;
        rules = parse_chat_rules(file.value, error);
        if (!error.empty())
            engine::logs().error((data_dir / "chat.json").string() + ": " + error +
                                 "; the chat runs without the world's players");
    }
    return rules;
}

// The chat has to live in a shared pointer, because `open_connection` hands out weak references to
// it.
std::shared_ptr<simulated_chat> simulated_chat::create(const std::filesystem::path& data_dir,
                                                       std::optional<std::string> password) {
    return std::make_shared<simulated_chat>(load_chat_rules(data_dir), std::move(password));
}

simulated_chat::simulated_chat(chat_rules rules, std::optional<std::string> password)
    : rules_(std::move(rules)), password_(std::move(password)) {
    // The routine holds a bare `this`, so it must not outlive the chat. The connection is kept in
    // `frame_`, the last member and therefore the first to be destroyed.
    frame_ = engine::frames().connect_scoped([this](double) { step(); });
}

simulated_chat::~simulated_chat() = default;

std::shared_ptr<engine::chat_connection> simulated_chat::open_connection() {
    auto c = std::make_shared<connection>(engine::chat_server{rules_.domain, "in-process", 0});
    // Without a shared owner of the chat this reference would be empty, and `transmit` would
    // silently drop everything the client sends.
    c->world_ = weak_from_this();
    connections_.push_back(c);
    return c;
}

std::string simulated_chat::room_jid() const { return rules_.room + "@muc." + rules_.domain; }

double simulated_chat::now() const { return clock().now(); }

bool simulated_chat::accepts(const std::string& jid, const std::string& password) const {
    // The domain must match everything after the first @, so a JID with a resource at its end is
    // refused, as is one with an empty local part.
    const auto at = jid.find('@');
    if (at == std::string::npos || at == 0 || jid.substr(at + 1) != rules_.domain) return false;
    return !password_ || *password_ == password;
}

// Returns a pointer into `rules_`, good for as long as the chat lives. If an id is listed twice,
// the first entry is found.
const chat_player* simulated_chat::player(std::int64_t id) const {
    auto it =
        std::find_if(rules_.players.begin(), rules_.players.end(), [id](const chat_player& p) { return p.id == id; });
    return it == rules_.players.end() ? nullptr : &*it;
}

namespace {

// The line of window n of a kind, if the window holds one.
std::optional<chat_line> window_line(const chat_rules& r, line_kind kind, std::int64_t n) {
    const auto& lines = kind == line_kind::room ? r.room_lines : r.private_lines;
    const double every = kind == line_kind::room ? r.room_every_seconds : r.private_every_seconds;
    if (r.players.empty() || lines.empty()) return std::nullopt;
    world_rules::draw d(window_seed(r.seed, kind, n));
    if (kind == line_kind::room && d.fraction() >= r.room_chance) return std::nullopt;
    chat_line line;
    line.time = (static_cast<double>(n) + d.fraction()) * every;
    line.speaker = &r.players[static_cast<std::size_t>(d.between(0, static_cast<std::int64_t>(r.players.size()) - 1))];
    line.text = lines[static_cast<std::size_t>(d.between(0, static_cast<std::int64_t>(lines.size()) - 1))];
    return line;
}

// Looks at each window that touches the interval and keeps the lines inside it. With 40-second
// windows, 100 to 130 covers windows 2 (from 80) and 3 (from 120). The start is excluded and the
// end included, so back-to-back intervals never give a line twice. An interval that is empty or
// runs backwards, as after the clock was set back, gives nothing.
std::vector<chat_line> lines_between(const chat_rules& r, line_kind kind, double from, double to, std::size_t limit) {
    std::vector<chat_line> out;
    const double every = kind == line_kind::room ? r.room_every_seconds : r.private_every_seconds;
    if (!(to > from) || !std::isfinite(from) || !std::isfinite(to) || limit == 0) return out;
    const auto last = static_cast<std::int64_t>(std::floor(to / every));
    // After a long jump only the newest windows are drawn, which bounds the work of a single call.
    const auto first = std::max(static_cast<std::int64_t>(std::floor(from / every)), last - max_windows);
    for (std::int64_t n = first; n <= last; ++n) {
        auto line = window_line(r, kind, n);
        if (line && line->time > from && line->time <= to) out.push_back(std::move(*line));
    }
    // The lines are in rising order of time, so cutting at the front drops the oldest: with a
    // limit of 3, five lines lose their first two.
    if (out.size() > limit) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(limit));
    return out;
}

}  // namespace

std::vector<chat_line> simulated_chat::room_lines_between(double from, double to, std::size_t limit) const {
    return lines_between(rules_, line_kind::room, from, to, limit);
}

// The recipient is not part of the draw, so all clients logged in at the same time get the same
// messages from the same players.
std::vector<chat_line> simulated_chat::private_lines_between(double from, double to, std::size_t limit) const {
    return lines_between(rules_, line_kind::message, from, to, limit);
}

std::vector<chat_line> simulated_chat::room_history(double now) const {
    std::vector<chat_line> out;
    if (!std::isfinite(now) || rules_.history <= 0) return out;
    const auto last = static_cast<std::int64_t>(std::floor(now / rules_.room_every_seconds));
    // The walk back needs its own bound, because a low `room_chance` or an empty cast might never
    // fill the history. With a history of 6 it stops after 120 windows, and the result may hold
    // fewer messages than asked for.
    for (std::int64_t n = last; n > last - 20 * rules_.history && out.size() < static_cast<std::size_t>(rules_.history);
         --n) {
        auto line = window_line(rules_, line_kind::room, n);
        // The newest window may still be running, and its line may lie in the future: at 1010 with
        // 40-second windows, window 25 lasts until 1040. Such a line is left for live delivery.
        if (line && line->time <= now) out.push_back(std::move(*line));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Speaker and count alone decide the delay and the text; `sent_at` only shifts the time. With the
// default 3 to 12 seconds, a fraction of 0.5 gives 3 + 0.5 * 9 = 7.5 seconds. Without any
// `answers` in the rules the text is "...", so a reply still comes. The line keeps a pointer to
// `speaker`, which must outlive it.
chat_line simulated_chat::answer(const chat_player& speaker, double sent_at, std::uint64_t count) const {
    world_rules::draw d(
        window_seed(rules_.seed, line_kind::answer,
                    static_cast<std::int64_t>(static_cast<std::uint64_t>(speaker.id) * 1000003u + count)));
    chat_line line;
    line.speaker = &speaker;
    line.time = sent_at + rules_.answer_after_min + d.fraction() * (rules_.answer_after_max - rules_.answer_after_min);
    line.text = rules_.answers.empty() ? std::string("...")
                                       : rules_.answers[static_cast<std::size_t>(
                                             d.between(0, static_cast<std::int64_t>(rules_.answers.size()) - 1))];
    return line;
}

void simulated_chat::step() {
    const double t = now();
    // Works on a copy because a delivery may open another connection, which appends to
    // `connections_` during the loop; the new one gets its first step on the next frame. Locking
    // keeps each connection alive through its step even if the app lets go of it meanwhile.
    auto live = connections_;
    std::erase_if(connections_, [](const std::weak_ptr<connection>& w) { return w.expired(); });
    for (const auto& w : live)
        if (auto c = w.lock()) c->step(*this, t);
}

}  // namespace velmora2::native
