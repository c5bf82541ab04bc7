/*
 * Plays the game server's part: `submit` takes a request's XML body and hands the reply, or a
 * failure raised beforehand, to a callback. `answer` parses the body and finds the account, by
 * device or Facebook id at login and by the running session otherwise. It replays the kept answer
 * to a repeated request id, or calls the handler its path names. The handlers that take payment
 * compare the agreed price with the server's own, check the balance, then change the account,
 * `save` and send the player back. They share `world_`, one current session and a clock, which the
 * constructor can set only after the world is loaded.
 */
#include "native/server/simulated_server.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/core/digest.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/stored_file.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/db/prices.hpp"
#include "native/server/passive_trading.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_deals.hpp"
#include "native/server/simulated_world.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

namespace {

// The clock of a world that has no stored one, in seconds; a loaded world goes on from its own
// `clock` instead.
constexpr double world_start_time = 1'700'000'000;

std::int64_t whole(const util::value& v, std::int64_t fallback) { return v.integer_or(fallback); }

// The level of a skill in a crew (0 for a skill not in it).
std::int64_t level_in(const std::map<std::string, std::int64_t>& crew, const std::string& name) {
    auto it = crew.find(name);
    return it == crew.end() ? 0 : it->second;
}

// The <location> of a request: its position when it says it is valid and carries one.
std::optional<geo_point> requested_position(const xml_node& body) {
    // A position counts only when it is flagged valid and both coordinates are there. Anything
    // less returns nothing, which `place` takes as "no news" and answers with the player's former
    // place.
    const xml_node* loc = body.child(proto::location);
    if (!loc) return std::nullopt;
    const xml_node* valid = loc->child(proto::location_valid);
    const xml_node* lat = loc->child(proto::latitude);
    const xml_node* lon = loc->child(proto::longitude);
    if (!valid || !valid->flag() || !lat || !lon) return std::nullopt;
    auto a = lat->number(), b = lon->number();
    // Text that is no number, a value that is not finite and a coordinate out of range all end
    // here, before the position can reach the tile arithmetic or the stored account. The limits
    // themselves pass, so latitude 90 and longitude -180 are taken.
    if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b) || std::abs(*a) > 90 || std::abs(*b) > 180) return std::nullopt;
    return geo_point{*a, *b};
}

xml_node shop_node(const shop_record& r) {
    return xml_node::element(std::string(proto::shop),
                             {xml_node::leaf(std::string(proto::id), r.id), xml_node::leaf(std::string(proto::shop_owner), r.owner_id),
                              xml_node::leaf(std::string(proto::shop_kind), r.kind),
                              xml_node::leaf(std::string(proto::latitude), r.where.latitude),
                              xml_node::leaf(std::string(proto::longitude), r.where.longitude)});
}

// Seconds for a log line, whole ("600 s"); any finite figure, however large.
std::string seconds_text(double seconds) {
    // The largest finite double has 309 digits before the point, so with a sign, the unit and the
    // end mark it still fits into 400 characters.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f s", seconds);
    return text;
}

// Loading the file and setting it aside both go through this one description, so they cannot come
// to name different paths.
constexpr engine::stored_file world_file{world_state_path, world_state_max_bytes, "simulated server"};
constexpr std::string_view world_file_then = "the world starts afresh";

// The stored world read as data: nothing for a first start, or for a file set aside (logged).
std::optional<util::value> read_world_file() { return engine::load_stored_dump(world_file, world_file_then); }

// Sets a world file its reader refused aside for `why` (renamed by the file store, never
// rewritten or removed; logged), so that the world can start afresh with the player's old
// world kept.
void set_aside_world_file(std::string_view why) { engine::set_aside_stored_file(world_file, why, world_file_then); }

}  // namespace

// Returns why a name is refused, or an empty text for a good one. The length is counted in bytes,
// not letters, so a letter that takes two bytes in UTF-8 uses up two of the limit. The empty name
// is dealt with first because `front` and `back` below need at least one character.
std::string nickname_problem(std::string_view name, std::size_t max_bytes) {
    if (name.empty()) return "empty";
    if (name.size() > max_bytes) return "longer than " + std::to_string(max_bytes) + " bytes";
    // Read as unsigned, so that the bytes of UTF-8 letters (128 and above) are not taken for
    // negative numbers and refused as control characters.
    for (unsigned char c : name)
        if (c < 32 || c == 127) return "holds a control character";
    if (name.front() == ' ') return "begins with a space";
    if (name.back() == ' ') return "ends with a space";
    return {};
}

// Reads the rules, then the world, then sets the clock, in that order. A rules file that cannot be
// read is logged and replaced by an empty table, so each later lookup falls back to its default
// and the server still starts.
simulated_server::simulated_server(const std::filesystem::path& data_dir, real_clock real_time)
    : real_time_(std::move(real_time)) {
    auto rules = read_data_file(data_dir / "world.json");
    if (!rules.ok()) engine::logs().error(rules.error + "; a new player starts with nothing");
    rules_ = rules.ok() ? rules.value : util::value::make_table();
    auto trading = read_data_file(data_dir / "passive_trading.json");
    if (!trading.ok()) engine::logs().error(trading.error + "; dealers trade with the rules' defaults");
    trading_ = trading.ok() ? trading.value : util::value::make_table();
    // A world without chat (no chat.json) simply has nobody who chats.
    std::error_code no_chat;
    // The form of `exists` with an error code does not throw, so a folder that cannot be looked
    // into counts as having no chat.
    if (std::filesystem::exists(data_dir / "chat.json", no_chat))
        for (const auto& p : load_chat_rules(data_dir).players)
            chat_profiles_.push_back({std::to_string(p.id), p.nickname, p.level, p.avatar_url, true});

    // What `fresh_player` gives a new account and `new_game` gives back to an old one. It is read
    // once here, so a change of the rules file shows only in a server made afterwards.
    const auto& fresh = rules_.get("new_player");
    new_player_.nickname_prefix = fresh.get("nickname_prefix").text_or(new_player_.nickname_prefix);
    new_player_.level = whole(fresh.get("level"), 1);
    new_player_.respect_points = whole(fresh.get("respect_points"), 0);
    new_player_.money = whole(fresh.get("money"), 0);
    new_player_.max_money = whole(fresh.get("max_money"), 0);
    new_player_.gold = whole(fresh.get("gold"), 0);
    // An empty trigger is valid and means no tutorial. A malformed one is logged and left empty,
    // so it never gets into an account.
    const std::string trigger = fresh.get("active_trigger").text_or("");
    if (trigger.empty() || tutorial_name_well_formed(trigger)) new_player_.active_trigger = trigger;
    else engine::logs().error("simulated server: world.json's new_player/active_trigger is no tutorial name; a new player gets none");
    std::string problem;
    auto skills = server_world::read_skills(fresh.get("skills"), problem);
    auto storage = server_world::read_storage(fresh.get("storage"), problem);
    if (!problem.empty()) engine::logs().error("simulated server: world.json's " + problem + "; a new player starts without it");
    // Skills and storage fall back separately: if one of them cannot be read, it becomes an empty
    // map and the other is still given.
    new_player_.skills = skills.value_or(std::map<std::string, std::int64_t>{});
    new_player_.storage = storage.value_or(std::map<std::int64_t, std::int64_t>{});

    // Must come before the clock is set, since both the stored clock and the time away are taken
    // from the loaded world.
    load_world();
    // A world saved at clock 5000 and opened 600 real seconds later goes on from 5600. Without a
    // usable real clock the second part is 0 and it goes on from 5000.
    clock_base_ = world_.clock.value_or(world_start_time) + real_time_away();
    // The frame loop may have been running for a while already; `now` counts only what passes
    // after this moment.
    frames_base_ = engine::frames().elapsed();
    seed_ = static_cast<std::uint64_t>(rules_.get("seed").integer_or(1));
    market_ = market::market_rules::read(rules_.get("market"));
    load_rankings(data_dir);
}

// With a base of 5600 and a frame loop that went from 12 to 20 seconds since the start, the clock
// reads 5608. Every time stored in the world is in this clock, not in real time.
double simulated_server::now() const { return clock_base_ + (engine::frames().elapsed() - frames_base_); }

// On a first start `world_` keeps its empty default. The same happens with a file that parses but
// holds a bad field: it is set aside under another name first, so the next `save` does not write
// over it.
void simulated_server::load_world() {
    auto loaded = read_world_file();
    if (!loaded) return;
    auto read = server_world::read_world(*loaded);
    if (!read.value) return set_aside_world_file(read.problem);
    world_ = std::move(*read.value);
}

// Real time serves only to measure how long the game was closed. Nothing is returned without a
// clock function or when its reading is negative or not finite.
std::optional<double> simulated_server::real_now() const {
    if (!real_time_) return std::nullopt;
    // A time before 1970 is a clock that is not set.
    const double t = real_time_();
    if (std::isfinite(t) && t >= 0) return t;
    engine::logs().error("simulated server: the real clock reads no time; the world's clock goes on without it");
    return std::nullopt;
}

// The real seconds since the last save, as far as they may move the world's clock: never negative
// and never above `real_time_away_max`. Each case that cannot be measured gives 0, which leaves
// the clock where it was saved.
double simulated_server::real_time_away() const {
    // A world without a stored clock is new, so there is nothing for the time away to be added to.
    if (!real_time_ || !world_.clock) return 0;
    auto real = real_now();
    if (!real) return 0;
    auto& log = engine::logs();
    if (!world_.saved_at) {
        log.info("simulated server: the world holds no real time of its last save; its clock goes on from where it was saved");
        return 0;
    }
    const double away = *real - *world_.saved_at;
    if (away < 0) {
        log.error("simulated server: the world was saved " + seconds_text(-away) +
                  " after the real time of now (the clock was set back?); its clock goes on from where it was saved");
        return 0;
    }
    if (away > real_time_away_max) {
        log.error("simulated server: " + seconds_text(away) + " passed since the world was saved; its clock goes on by " +
                  seconds_text(real_time_away_max) + ", the most it takes");
        return real_time_away_max;
    }
    log.info("simulated server: the world's clock goes on by " + seconds_text(away) + ", the real time since it was saved");
    return away;
}

// Both times are stamped together, because the next start adds the real time since `saved_at` to
// `clock`. When the real clock gives nothing, `saved_at` is emptied rather than left at an older
// save, which would count that span twice. A failed write is only logged; the world in memory
// stays as it is.
void simulated_server::save() {
    world_.clock = now();
    world_.saved_at = real_now();
    if (!engine::save_table_dump_file(world_state_path, server_world::stored_world(world_)))
        engine::logs().error("simulated server: the world could not be saved");
}

namespace {

struct raised_condition_name {
    std::string_view name;
    raised_condition condition;
};
// `raised_condition_named` and `raised_condition_names` both read this table, so a new condition
// needs its name here once, and its own case in `submit`.
constexpr raised_condition_name raised_condition_names_table[] = {
    {"session_expired", raised_condition::session_expired},
    {"connection_failure", raised_condition::connection_failure},
    {"answer_lost", raised_condition::answer_lost},
    {"http_error", raised_condition::http_error},
    {"not_recognized", raised_condition::not_recognized},
    {"update", raised_condition::update},
    {"forced_update", raised_condition::forced_update},
    {"fame_drop", raised_condition::fame_drop},
    {"news", raised_condition::news},
    {"bust", raised_condition::bust},
};

// One entry of an answer's <notifications>: its type and fields.
xml_node notification(std::string type, std::vector<xml_node> extra) {
    // The type goes first and the given fields follow in their order.
    std::vector<xml_node> fields{xml_node::leaf("type", std::move(type))};
    for (auto& e : extra) fields.push_back(std::move(e));
    return xml_node::element("notification", std::move(fields));
}

}  // namespace

std::optional<raised_condition> raised_condition_named(std::string_view name) {
    for (const auto& e : raised_condition_names_table)
        if (e.name == name) return e.condition;
    return std::nullopt;
}

std::string raised_condition_names() {
    std::string out;
    for (const auto& e : raised_condition_names_table) {
        if (!out.empty()) out += ", ";
        out += e.name;
    }
    return out;
}

// Conditions queue up and each request uses up one, in the order raised; raising two affects the
// next two requests. The status is used by `http_error` alone.
void simulated_server::raise(raised_condition condition, int http_status) {
    if (condition == raised_condition::bust) {
        bust_next_deal_ = true;  // for the next deal, not the next answer
        return;
    }
    raised_.push_back({condition, http_status});
}

// Calls `deliver` exactly once on every path, before it returns. With nothing raised it is simply
// `answer` written out as XML; otherwise the first raised condition decides what the caller gets.
void simulated_server::submit(wire_request request, deliver_fn deliver) {
    if (raised_.empty()) {
        deliver(wire_reply::ok(write_xml(answer(request))));
        return;
    }
    // Copied before the entry is erased, since a reference to the front would no longer be valid
    // after that.
    raised r = raised_.front();
    raised_.erase(raised_.begin());
    switch (r.condition) {
    case raised_condition::session_expired:
        // With the session emptied, `answer` itself refuses the request as expired. A login is not
        // checked against the session, so it still goes through.
        session_.clear();
        deliver(wire_reply::ok(write_xml(answer(request))));
        return;
    case raised_condition::connection_failure:
        // The request is dropped before it is handled, so the world does not change. This is the
        // difference from a lost answer below.
        deliver(wire_reply::failed_connection());
        return;
    case raised_condition::answer_lost:
        // The request takes full effect and its answer is kept, but the caller sees a failed
        // connection. Sending it again with the same request id gets the kept answer and does not,
        // for example, pay twice.
        answer(request);
        deliver(wire_reply::failed_connection());
        return;
    case raised_condition::http_error:
        deliver({true, r.http_status, "<html>error</html>"});
        return;
    case raised_condition::not_recognized:
        // The connection succeeds, but the body is not the game's XML.
        deliver(wire_reply::ok("<html>captive portal</html>"));
        return;
    case raised_condition::bust:  // never queued (`raise`)
        deliver(wire_reply::ok(write_xml(answer(request))));
        return;
    case raised_condition::update:
    case raised_condition::forced_update:
    case raised_condition::fame_drop:
    case raised_condition::news:
        break;
    }
    if (r.condition == raised_condition::fame_drop) {
        // Taken before a request of the running session is answered, so that its answer (a
        // ranking, say) already has the lowered fame; a login's drop is its new session's.
        const bool in_session = !session_.empty() && request.session == session_ && request.path != proto::login_path;
        // At most one of the two calls below runs, because `in_session` leaves out the login path.
        std::optional<xml_node> told;
        if (in_session) told = raised_fame_drop();
        xml_node reply = answer(request);
        if (request.path == proto::login_path) told = raised_fame_drop();
        // Added after `answer` has stored its copy for repeats, so the same request sent again
        // does not bring this notification a second time. The same holds for the news and update
        // parts below.
        if (told) reply.children.push_back(xml_node::element(std::string(proto::notifications), {std::move(*told)}));
        deliver(wire_reply::ok(write_xml(reply)));
        return;
    }
    xml_node reply = answer(request);
    if (r.condition == raised_condition::news) {
        reply.children.push_back(xml_node::element(
            std::string(proto::news),
            {xml_node::element("item", {xml_node::leaf("title", "Simulated news"),
                                        xml_node::leaf("description", "Raised by the developer hook."),
                                        xml_node::leaf("image_url", ""), xml_node::leaf("url", "")})}));
    } else {
        xml_node n = notification(r.condition == raised_condition::update ? "APP_UPDATE_AVAILABLE"
                                                                           : "FORCE_APP_UPDATE_AVAILABLE",
                                  {xml_node::leaf("body", "A new version is out."),
                                   xml_node::leaf("external_url", "https://example.invalid/velmora"),
                                   xml_node::leaf("image_url", "")});
        reply.children.push_back(xml_node::element(std::string(proto::notifications), {std::move(n)}));
    }
    deliver(wire_reply::ok(write_xml(reply)));
}

// The handler of a path, or null for a path not listed, which `answer` turns into a refusal. Login
// is missing on purpose: `answer` handles it before the session check that guards these.
simulated_server::handler simulated_server::handler_of(std::string_view path) {
    struct route {
        std::string_view path;
        handler handle;
    };
    static const route routes[] = {
        {proto::change_profile_path, &simulated_server::change_profile},
        {proto::new_game_path, &simulated_server::new_game},
        {proto::share_reward_path, &simulated_server::share_reward},
        {proto::buy_upgrade_path, &simulated_server::buy_upgrade},
        {proto::boost_path, &simulated_server::boost},
        {proto::equip_upgrade_path, &simulated_server::equip_upgrade},
        {proto::update_geo_position_path, &simulated_server::update_geo_position},
        {proto::get_state_path, &simulated_server::get_state},
        {proto::set_item_price_path, &simulated_server::set_item_price},
        {proto::fill_wallet_path, &simulated_server::fill_wallet},
        {proto::reset_heat_path, &simulated_server::reset_heat},
        {proto::complete_deal_path, &simulated_server::complete_deal},
        {proto::premium_complete_deal_path, &simulated_server::premium_complete_deal},
        {proto::collect_passive_deals_path, &simulated_server::collect_passive_deals},
        {proto::complete_quest_path, &simulated_server::complete_quest},
        {proto::activate_quest_path, &simulated_server::activate_quest},
        {proto::skip_quest_task_path, &simulated_server::skip_quest_task},
        {proto::update_quest_task_path, &simulated_server::update_quest_task},
        {proto::buy_item_path, &simulated_server::buy_item},
        {proto::sell_item_path, &simulated_server::sell_item},
        {proto::equip_item_path, &simulated_server::equip_item},
        {proto::unequip_item_path, &simulated_server::unequip_item},
        {proto::buy_path, &simulated_server::buy},
        {proto::sell_path, &simulated_server::sell},
        {proto::pay_off_path, &simulated_server::pay_off},
        {proto::record_tutorial_step_path, &simulated_server::record_tutorial_step},
        {proto::take_loan_path, &simulated_server::take_loan},
        {proto::pay_loan_path, &simulated_server::pay_loan},
        {proto::upload_avatar_path, &simulated_server::upload_avatar},
        {proto::leaderboards_path, &simulated_server::leaderboards},
        {proto::friends_path, &simulated_server::friends},
        {proto::news_path, &simulated_server::news},
        {proto::buy_premium_item_path, &simulated_server::buy_premium_item},
        {proto::verify_purchase_path, &simulated_server::verify_purchase},
    };
    for (const auto& r : routes)
        if (r.path == path) return r.handle;
    return nullptr;
}

// The steps stand in a fixed order: parse, login or session check, kept answer, handler, keep the
// answer. A refusal for a bad body or an expired session comes before anything is kept, so the
// same id can be sent again after a new login. A refusal by a handler is kept like any other
// answer.
xml_node simulated_server::answer(const wire_request& request) {
    auto parsed = read_xml(request.body);
    if (!parsed.ok() || parsed.node->name != proto::request_root)
        return refusal(proto::error_bad_request, "the request body cannot be read");
    const xml_node& body = *parsed.node;
    const std::string id = parsed.root_attribute(proto::request_id);
    if (request.path == proto::login_path) {
        auto key = login_account(body);
        if (!key) return refusal(proto::error_bad_request, "login without a device");
        // Looked up before `login` runs, so a repeated login gets its first answer back and does
        // not open another session or count the absence again.
        if (auto kept = kept_answer_to(*key, id, request, body)) return *kept;
        auto reply = login(*key, body);
        if (auto* logged_in = world_.find(*key)) name_due_tutorial_in(*logged_in, reply);
        keep_answer(*key, id, request, body, reply);
        return reply;
    }
    // There is one session at a time. Each login replaces it, so requests that still carry an
    // earlier session end here.
    if (session_.empty() || request.session != session_)
        return refusal(proto::error_session_expired, "the session has expired");
    auto* player = world_.find(session_account_);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    // Set for every request of the session, refused and repeated ones too. The next login measures
    // the absence from it.
    player->last_seen = now();
    // Must come before the handler: this is what keeps a purchase sent twice from being charged
    // twice.
    if (auto kept = kept_answer_to(session_account_, id, request, body)) return *kept;
    handler handle = handler_of(request.path);
    auto reply = handle ? (this->*handle)(*player, body) : refusal(proto::error_bad_request, "unknown request " + request.path);
    if (auto* still = world_.find(session_account_)) name_due_tutorial_in(*still, reply);
    // Kept only after the tutorial step above, so a replay carries the same tutorial part as the
    // first answer.
    keep_answer(session_account_, id, request, body, reply);
    return reply;
}

// Finds the answer already given to this request id in this account. Requests without an id cannot
// be recognised and are handled anew each time.
std::optional<xml_node> simulated_server::kept_answer_to(const std::string& account_key, const std::string& request_id,
                                                         const wire_request& request, const xml_node& body) const {
    if (request_id.empty()) return std::nullopt;
    auto answers = kept_answers_.find(account_key);
    if (answers == kept_answers_.end()) return std::nullopt;
    for (const auto& kept : answers->second) {
        if (kept.request_id != request_id) continue;
        // An id reused for another path or another body is refused rather than given an answer
        // that does not fit. The digest is taken over the parsed body written out again, exactly
        // as `keep_answer` does; the two must stay alike or no repeat would match.
        if (kept.path != request.path || kept.body_digest != engine::md5_hex(write_xml(body)))
            return refusal(proto::error_bad_request, "the request id " + request_id + " belongs to another request");
        // Works on a copy. Only the server's time is brought up to now; the rest, such as the
        // player's cash, stays as it was when the request was first answered.
        xml_node reply = kept.reply;
        for (auto& part : reply.children)
            if (part.name == proto::server_time) part.text = now();
        return reply;
    }
    return std::nullopt;
}

// Each account keeps its last `answers_kept` answers, and the oldest goes first. They are not part
// of the world, so `save` does not write them and a repeat after a restart is handled as new.
void simulated_server::keep_answer(const std::string& account_key, const std::string& request_id, const wire_request& request,
                                   const xml_node& body, const xml_node& reply) {
    if (request_id.empty()) return;
    auto& answers = kept_answers_[account_key];
    answers.push_back({request_id, request.path, engine::md5_hex(write_xml(body)), reply});
    while (answers.size() > answers_kept) answers.pop_front();
}

xml_node simulated_server::get_state(account& player, const xml_node&) {
    auto reply = player_reply(player);
    reply.children.push_back(market_node(session_account_));
    return reply;
}

// A Facebook identity goes before the device. A body with Facebook id 42 and device abc gives
// "facebook:42"; the same device without the identity gives "device:abc", which is another
// account. Nothing is returned when neither is there.
std::optional<std::string> simulated_server::login_account(const xml_node& body) const {
    if (const xml_node* ids = body.child(proto::identities)) {
        for (const auto& i : ids->children) {
            const xml_node* network = i.child(proto::network);
            const xml_node* id = i.child(proto::id);
            if (network && id && network->text_form() == "FACEBOOK" && !id->text_form().empty())
                return "facebook:" + id->text_form();
        }
    }
    const xml_node* device = body.child(proto::device);
    if (!device || device->text_form().empty()) return std::nullopt;
    return "device:" + device->text_form();
}

// Opens a session for the account and makes the account first if the key is new. What happened
// during the absence is worked out from the old `last_seen`, so this has to be done before that
// time is overwritten further down.
xml_node simulated_server::login(const std::string& account, const xml_node& body) {

    auto* known = world_.find(account);
    std::optional<xml_node> fame_drop;
    if (known) {
        if (known->last_seen) {
            const double away = now() - *known->last_seen;
            record_passive_deals(*known, away);
            fame_drop = drop_idle_fame(*known, away);
        }
    } else {
        // The counter is raised first, so the first player is "p1" and has the nickname prefix
        // followed by 1.
        std::int64_t n = ++world_.players_made;
        world_.accounts.emplace_back(account, fresh_player("p" + std::to_string(n), new_player_.nickname_prefix + std::to_string(n)));
        // The accounts are a deque, so this pointer stays valid when others are added behind it.
        known = &world_.accounts.back().second;
    }
    // The count is saved with the world, so session names go on after a restart and an old name
    // does not come up again.
    std::int64_t sessions = ++world_.sessions_made;
    session_ = "session-" + std::to_string(sessions);
    session_account_ = account;
    auto& player = *known;
    // Before the reply is built, so that the player's tile and the dealers in it are those of the
    // new position.
    place(player, requested_position(body));
    offer_quests(player);
    player.last_seen = now();
    save();
    auto reply = xml_node::element(std::string(proto::response_root),
                                   {xml_node::leaf(std::string(proto::session), session_),
                                    xml_node::leaf(std::string(proto::server_time), now()), player_node(player)});
    // The deals are only shown here. They reach the player's cash and fame through
    // `take_in_passive_deals`.
    if (!player.passive_deals.empty()) reply.children.push_back(passive_deals_node(player));
    if (fame_drop) reply.children.push_back(xml_node::element(std::string(proto::notifications), {std::move(*fame_drop)}));
    add_tile_world(reply, account);
    // Their levels within the levels the game knows (when it knows them), as a player's own are.
    const int known_levels = static_cast<int>(LevelsDatabase().size());
    for (auto& part : reply.children) {
        if (part.name != proto::profiles) continue;
        // Each profile is a copy, so the limits apply to this answer and not to the loaded chat
        // rules. With 50 known levels, a chat player of level 60 is sent as 50; with no levels
        // known, only the lower limit of 1 holds.
        for (auto p : chat_profiles_) {
            p.level = std::max(1, known_levels > 0 ? std::min(p.level, known_levels) : p.level);
            part.children.push_back(profile_node(p));
        }
    }
    return reply;
}

// The fame lost in an absence: `share` for each full idle period, taken from the fame at the start
// and not compounded. With fame 90, 250 seconds away, periods of 100 seconds and a share of 0.25,
// two full periods make a half, so 45 is lost.
std::int64_t fame_lost(std::int64_t fame, double away, double idle_seconds, double share) {
    // The conditions are written as negated comparisons so that a value that is not a number also
    // ends in 0. It also keeps the division below from a period of 0.
    if (fame <= 0 || !(idle_seconds > 0) || !(share > 0) || !(away >= idle_seconds)) return 0;
    const double periods = std::floor(away / idle_seconds);
    // Held at 1, so a long absence takes all the fame but no more.
    const double part = std::min(1.0, share * periods);
    // Rounded down, so little fame can outlast a period: of 3 fame, a share of 0.25 makes 0.75 and
    // takes nothing.
    return std::min(fame, static_cast<std::int64_t>(std::floor(static_cast<double>(fame) * part)));
}

// The fewest idle periods after which `fame_lost` takes at least 1, or 0 when there is no such
// number. For fame 3 and share 0.25 the range is 1 to 4: two periods take 1 (from 1.5), one takes
// nothing (0.75), so the answer is 2.
std::int64_t idle_periods_to_lose_fame(std::int64_t fame, double share) {
    if (fame <= 0 || !(share > 0)) return 0;
    // All of it is gone after ceil(1 / share) periods, so the answer lies in 1..that; the loss
    // grows with the periods, so the fewest are found by halving.
    std::int64_t low = 1;
    // A very small share would make the quotient too large for a whole number; the limit keeps the
    // conversion in range.
    std::int64_t high = static_cast<std::int64_t>(std::min(1e15, std::ceil(1 / share)));
    high = std::max<std::int64_t>(high, 1);
    while (low < high) {
        const std::int64_t mid = low + (high - low) / 2;
        // With a period of one second, the seconds away are the number of periods.
        if (fame_lost(fame, static_cast<double>(mid), 1, share) > 0) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    // The search always ends on some number, even if the limit above was too low for any loss, so
    // the result is tested once more.
    return fame_lost(fame, static_cast<double>(low), 1, share) > 0 ? low : 0;
}

// Lowers the fame of the logged-in player as if they had been away just long enough to lose some.
// Nothing happens without a session, without fame to lose or without the rules' figures for it,
// and then nothing is saved either.
std::optional<xml_node> simulated_server::raised_fame_drop() {
    if (session_.empty()) return std::nullopt;
    auto* player = world_.find(session_account_);
    if (!player) return std::nullopt;
    const auto& rules = rules_.get("fame_drop");
    const double idle_seconds = rules.get("idle_seconds").number_or(0);
    const std::int64_t periods = idle_periods_to_lose_fame(player->fame, rules.get("share").number_or(0));
    if (periods <= 0 || !(idle_seconds > 0)) return std::nullopt;
    auto n = drop_idle_fame(*player, static_cast<double>(periods) * idle_seconds);
    if (n) save();
    return n;
}

// Takes the fame off the account and returns the notification that tells of it, or nothing when
// none is lost. It does not save; both callers do. The time it reports is the whole absence, not
// only the full periods that counted.
std::optional<xml_node> simulated_server::drop_idle_fame(account& player, double away) {
    const auto& rules = rules_.get("fame_drop");
    const std::int64_t lost =
        fame_lost(player.fame, away, rules.get("idle_seconds").number_or(0), rules.get("share").number_or(0));
    if (lost <= 0) return std::nullopt;
    player.fame -= lost;
    return notification("FAME_DROP", {xml_node::leaf("fame", lost),
                                      xml_node::leaf("time_passed", static_cast<std::int64_t>(std::floor(away)))});
}

void simulated_server::place(account& player, std::optional<geo_point> where) {
    if (!where) {
        // A player keeps the place it had; one that never had a place gets the world's default.
        if (player.location && player.tile) return;
        where = world_rules::default_place(rules_);
    }
    // Place and tile are set together from one position, so they stay in step.
    tile_record t = world_rules::tile_of(rules_, *where);
    player.location = *where;
    player.tile = server_world::tile_place{t.zoom, t.x, t.y};
}

// The tile comes from the stored numbers, not from the location. One stored without a zoom is read
// at the map's zoom.
std::optional<tile_record> simulated_server::tile_of_player(const account& player) const {
    if (!player.tile) return std::nullopt;
    return world_rules::named_tile(rules_, player.tile->zoom.value_or(world_rules::map_zoom(rules_)), player.tile->x,
                                   player.tile->y);
}

// Everyone the player can deal with in their tile: the dealers of the rules first, then the other
// accounts standing there. The player's own account is left out, so they never meet their own
// shop. A player without a tile gets an empty list.
std::vector<world_rules::dealer> simulated_server::dealers_near(const std::string& account_key) const {
    std::vector<world_rules::dealer> out;
    const auto* player = world_.find(account_key);
    auto tile = player ? tile_of_player(*player) : std::nullopt;
    if (!tile) return out;
    out = world_rules::tile_dealers(rules_, seed_, tile->zoom, tile->x, tile->y);
    // The real players who stand in the same tile deal there too, at their place.
    for (const auto& [key, other] : world_.accounts) {
        if (key == account_key) continue;
        auto t = tile_of_player(other);
        // The zoom has to match as well, since the same x and y name a different area at another
        // zoom.
        if (!t || t->zoom != tile->zoom || t->x != tile->x || t->y != tile->y) continue;
        world_rules::dealer d;
        d.profile = {other.id, other.nickname, static_cast<int>(other.level), other.avatar_url, true};
        // Made from the player's id alone, for example "shop-p2", so it stays the same from one
        // call to the next. `send_runner` finds the shop again by it.
        d.shop.id = "shop-" + d.profile.id;
        d.shop.owner_id = d.profile.id;
        d.shop.where = other.location.value_or(geo_point{});
        out.push_back(std::move(d));
    }
    return out;
}

// One profile and one shop are sent for each dealer, in the same order. <profiles> is added even
// when it is empty, and `login` relies on that when it puts the chat players into it.
void simulated_server::add_tile_world(xml_node& reply, const std::string& account_key) const {
    std::vector<xml_node> shops, profiles;
    for (const auto& d : dealers_near(account_key)) {
        shops.push_back(shop_node(d.shop));
        profiles.push_back(profile_node(d.profile));
    }
    reply.children.push_back(xml_node::element(std::string(proto::profiles), std::move(profiles)));
    reply.children.push_back(xml_node::element(std::string(proto::shops), std::move(shops)));
    reply.children.push_back(market_node(account_key));
}

// Only a missing <location> is refused. One that is there but not valid gives no position, and the
// player stays where they were.
xml_node simulated_server::update_geo_position(account& player, const xml_node& body) {
    if (!body.child(proto::location)) return refusal(proto::error_bad_request, "updateGeoPosition without a location");
    place(player, requested_position(body));
    save();
    auto reply = player_reply(player);
    add_tile_world(reply, session_account_);
    return reply;
}

// Sends a runner on a trip to a shop in the player's tile. Returns an empty text when the trip has
// begun, otherwise the reason it has not; a refused trip changes nothing and is not counted.
std::string simulated_server::send_runner(int slot, CourierState kind, const std::string& shop_id) {
    auto* player = world_.find(session_account_);
    if (!player) return "no player is logged in";
    // Slots count from 1.
    if (slot < 1 || slot > runner_slots(*player)) return "no runner in slot " + std::to_string(slot);
    // A finished trip still blocks the slot: its entry stays until `finish_deal` collects or
    // ditches the load and removes it.
    if (auto it = player->couriers.find(slot); it != player->couriers.end() && it->second.state != CourierStateNotOccupied)
        return "the runner is on a deal";
    for (const auto& d : dealers_near(session_account_)) {
        if (d.shop.id != shop_id) continue;
        std::int64_t n = ++world_.runs_made;
        // The trip's number goes into the seed, so two trips in one world are never planned from
        // the same seed. The multiplication is unsigned and may wrap around.
        auto r = world_rules::plan_run(rules_, seed_ ^ static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull, kind, now(), d.shop);
        server_world::runner_deal entry = server_world::trip_deal(r);
        // The characters repeat after eight: slots 1 to 8 get 1 to 8, and slot 9 gets 1 again.
        // `player_node` works the tag out the same way, and the two must agree.
        entry.tag = (slot - 1) % 8 + 1;
        const auto& runs = rules_.get("runs");
        entry.respect = runs.get("respect").integer_or(0);
        entry.fame = runs.get("fame").integer_or(0);
        // Started gold is charged in full: at 2 gold a minute, a trip of 90 seconds costs 3 and
        // one of 100 seconds costs 4 (from 3.33). The small amount taken off keeps a rounding
        // error just above 3 from making it 4.
        entry.boost_gold = static_cast<std::int64_t>(
            std::ceil((r.end - r.start) / 60.0 * runs.get("boost_gold_per_minute").number_or(0) - 1e-9));
        player->couriers[slot] = std::move(entry);
        save();
        return {};
    }
    return "no shop " + shop_id + " in the player's tile";
}

// Makes up the dealers' trades during an absence and adds them to those still waiting. Neither
// cash nor fame changes here.
void simulated_server::record_passive_deals(account& player, double away) {
    auto rules = passive_trading_rules::read(trading_);
    // The goods the player trades: ITEM level n brings commodities 1 to n + 1.
    int commodities = static_cast<int>(player.skills ? level_in(*player.skills, "ITEM") : 0) + 1;
    // The number of goods stops at 8, whatever the crew level.
    commodities = std::min(commodities, 8);
    std::int64_t cash = player.money;
    // Purchases still waiting have not been paid yet, so their cost is set aside first. With 1000
    // cash and a waiting purchase of 3 at 200, the new deals have 400 to spend.
    for (const auto& d : player.passive_deals)
        if (d.deal_type == "BUYING") cash -= d.price * d.count;
    std::int64_t made = world_.passive_deals_made;
    // The count of deals made so far sets both the seed and the first id, so ids carry on where
    // the last absence ended.
    auto deals = deals_of_absence(rules, away, commodities, cash, static_cast<std::uint64_t>(made) * 7919 + 17, made + 1);
    // Deals left out below for a bad field are counted too, so no id is given twice.
    world_.passive_deals_made = made + static_cast<std::int64_t>(deals.size());
    for (const auto& d : deals) {
        std::string problem;
        if (auto deal = server_world::read_passive_deal(d, problem)) player.passive_deals.push_back(std::move(*deal));
        else engine::logs().error("simulated server: a passive deal is left out: " + problem);
    }
}

xml_node simulated_server::passive_deals_node(const account& player) const {
    std::int64_t rp = 0, fame = 0;
    std::vector<xml_node> list;
    for (const auto& d : player.passive_deals) {
        rp += d.respect;
        fame += d.fame;
        const auto& who = d.dealer;
        list.push_back(xml_node::element(
            std::string(proto::passive_deal),
            {leaf(proto::id, d.id),
             xml_node::element(std::string(proto::dealer),
                               {leaf(proto::id, who.id), leaf(proto::nickname, who.nickname), leaf(proto::level, who.level),
                                leaf(proto::avatar_url, who.avatar_url), leaf(proto::dealer_is_player, who.is_player ? 1 : 0)}),
             leaf(proto::deal_type, d.deal_type), leaf(proto::deal_item_id, d.item_id), leaf(proto::deal_count, d.count),
             leaf(proto::deal_price, d.price)}));
    }
    // The totals are known only after the loop, so they are put in front of the deals now. The
    // second insertion goes before the first, so the order is respect, fame, deals.
    list.insert(list.begin(), leaf(proto::fame_earned, fame));
    list.insert(list.begin(), leaf(proto::rp_earned, rp));
    return xml_node::element(std::string(proto::passive_deals), std::move(list));
}

// Applies the waiting deals to the account, in their order, and clears them. Returns false,
// without saving, when the account is unknown or nothing is waiting.
bool simulated_server::take_in_passive_deals(const std::string& account_key) {
    auto* player = world_.find(account_key);
    if (!player || player->passive_deals.empty()) return false;
    auto& p = *player;
    std::int64_t money = p.money, cap = p.max_money;
    std::int64_t rp = 0, fame = p.fame;
    for (const auto& d : p.passive_deals) {
        std::int64_t total = d.price * d.count;
        // A sale fills the cash up to the limit and the rest is lost, but cash already above the
        // limit is not cut. With a limit of 1000, a sale of 300 takes 900 to 1000 and leaves 1200
        // at 1200.
        if (d.deal_type == "SELL") money = std::min(money + total, std::max(cap, money));
        else money = std::max<std::int64_t>(0, money - total);
        rp += d.respect;
        fame += d.fame;
    }
    p.money = money;
    credit_respect(p, rp);
    p.fame = fame;
    // Once cleared, a second call finds nothing and credits nothing.
    p.passive_deals.clear();
    save();
    return true;
}

xml_node simulated_server::change_profile(account& player, const xml_node& body) {
    const xml_node* nick = body.child(proto::nickname);
    if (!nick) return refusal(proto::error_bad_request, "changeprofile without a nickname");
    // The limit comes from the rules and is 15 bytes when they name none.
    auto max_bytes = static_cast<std::size_t>(rules_.get("nickname").get("max_bytes").integer_or(15));
    std::string name = nick->text_form();
    if (auto problem = nickname_problem(name, max_bytes); !problem.empty())
        return refusal(proto::error_invalid_nickname, "the nickname is refused: " + problem);
    player.nickname = name;
    save();
    return player_reply(player);
}

xml_node simulated_server::new_game(account& player, const xml_node&) {
    // The player keeps who they are (id, name, picture) and starts their progress afresh.
    player.level = new_player_.level;
    player.respect_points = new_player_.respect_points;
    player.money = new_player_.money;
    player.max_money = new_player_.max_money;
    player.gold = new_player_.gold;
    player.skills = new_player_.skills;
    player.heat = 0;
    // The time is set with the points, because `heat_at` counts the cooling from it.
    player.heat_time = now();
    player.storage = new_player_.storage;
    // Trips under way and an unsettled bust are dropped together with their loads; nothing is
    // credited for them.
    player.couriers.clear();
    player.bust.reset();
    player.loan = {};
    save();
    return player_reply(player);
}

// The heat of a profile at `t`: the points stored at "heat_time", cooled down since. A profile
// without a time (saved before heat cooled here) keeps its points as they are.
double simulated_server::heat_at(const account& player, double t) const {
    // With 10 points stored, a rate of 0.01 a second and 600 seconds passed, 4 points are left.
    // The result stops at 0, and a stored time later than `t` counts as no time passed, so heat
    // never rises by itself.
    double points = std::max(0.0, player.heat);
    double rate = std::max(0.0, rules_.get("police").get("cooldown_rate").number_or(0.01));
    if (!player.heat_time) return points;
    return std::max(0.0, points - rate * std::max(0.0, t - *player.heat_time));
}

xml_node simulated_server::reset_heat(account& player, const xml_node& body) {
    auto agreed = integer_field(body, proto::price);
    if (!agreed) return refusal(proto::error_bad_request, "resetHeat without a price");
    // The time is read once, so the price and the new `heat_time` belong to the same moment.
    double t = now();
    std::int64_t cost = police_reset_price(heat_at(player, t), rules_.get("police").get("price_per_point").number_or(0));
    // The agreed price must match exactly. Heat cools as the clock runs, so a price worked out
    // much earlier can be refused here.
    if (cost != *agreed)
        return refusal(proto::error_price_changed, "the heat drop costs " + std::to_string(cost) + " gold");
    if (player.gold < cost) return refusal(proto::error_not_enough_gold, "not enough gold to drop the heat");
    player.gold -= cost;
    player.heat = 0;
    player.heat_time = t;
    save();
    return player_reply(player);
}

xml_node simulated_server::share_reward(account& player, const xml_node& body) {
    const xml_node* type = body.child(proto::share_type);
    if (!type) return refusal(proto::error_bad_request, "shareReward without a type");

    // The amount is the server's: the level's sharing reward for a level-up, the balance value
    // for a crew member. Each share earns once (per level, or per crew skill and level), so
    // posting again never pays again.
    std::string claim;
    std::int64_t gold = 0;
    if (type->text_form() == proto::share_type_level_up) {
        // The level is the one stored here and not one from the request. At level 7 the claim is
        // "levelUp:7", and the reward can be had again only at another level.
        auto level = static_cast<int>(player.level);
        claim = "levelUp:" + std::to_string(level);
        // A level without a record leaves the gold at 0.
        if (auto record = LevelsDatabase().get(level).get()) gold = record->getSharingReward();
    } else if (type->text_form() == proto::share_type_crew) {
        const xml_node* upgrade = body.child(proto::share_upgrade_id);
        auto crew_level = integer_field(body, proto::share_level);
        if (!upgrade || upgrade->text_form().empty() || !crew_level)
            return refusal(proto::error_bad_request, "crew shareReward without its crew level");
        claim = "crew:" + upgrade->text_form() + ":" + std::to_string(*crew_level);
        gold = static_cast<std::int64_t>(BalanceValuesDatabase().get("crewShareReward", 5));
    } else {
        return refusal(proto::error_bad_request, "unknown share type");
    }
    // Each share earns once.
    if (!player.share_claims.insert(claim).second) gold = 0;
    player.gold += std::max<std::int64_t>(gold, 0);
    save();
    return player_reply(player);
}

namespace {

// The crew skill of an id in "SMUGGLERSHIP", or nothing.
SkillPtr crew_skill(std::int64_t id) {
    // A missing group gives null like an unknown id, so callers need only one check.
    auto group = SkillsDatabase().getGroup("SMUGGLERSHIP");
    return group ? group->getSkillById(static_cast<int>(id)) : nullptr;
}

// A saved pending delivery as the player record it is.
pending_skill_record pending_of(const server_world::crew_delivery& d) {
    pending_skill_record r;
    r.id = d.id;
    r.skill_id = static_cast<int>(d.skill_id);
    r.level_id = static_cast<int>(d.level);
    r.start_time = d.start_time;
    r.end_time = d.end_time;
    r.price = d.price;
    return r;
}

xml_node pending_node(const server_world::account& p) {
    std::vector<xml_node> list;
    for (const auto& d : p.pending_skills) {
        auto r = pending_of(d);
        list.push_back(xml_node::element(
            std::string(proto::pending_skill),
            {xml_node::leaf(std::string(proto::id), r.id), xml_node::leaf(std::string(proto::pending_skill_id), r.skill_id),
             xml_node::leaf(std::string(proto::pending_level), r.level_id),
             xml_node::leaf(std::string(proto::start_time), r.start_time),
             xml_node::leaf(std::string(proto::end_time), r.end_time),
             xml_node::leaf(std::string(proto::pending_price), r.price)}));
    }
    return xml_node::element(std::string(proto::pending_skills), std::move(list));
}

}  // namespace

// For reading only: an account without stored skills is shown a new player's crew, and nothing is
// written to it.
const std::map<std::string, std::int64_t>& simulated_server::skills_of(const account& player) const {
    return player.skills ? *player.skills : new_player_.skills;
}

// For changing: the new player's crew is first copied into the account. Without that, hiring the
// first crew member would leave the account with this one skill and drop the others `skills_of`
// had shown.
std::map<std::string, std::int64_t>& simulated_server::owned_skills(account& player) const {
    if (!player.skills) player.skills = new_player_.skills;
    return *player.skills;
}

xml_node simulated_server::player_reply(const account& player) const {
    return xml_node::element(std::string(proto::response_root),
                             {xml_node::leaf(std::string(proto::server_time), now()), player_node(player)});
}

// Pays for a crew level and starts its delivery. The level does not count as owned until
// `equip_upgrade` takes it over. All checks come before the cash is taken, so a refusal costs
// nothing.
xml_node simulated_server::buy_upgrade(account& player, const xml_node& body) {
    auto sid = integer_field(body, proto::upgrade_skill_id);
    auto lid = integer_field(body, proto::upgrade_level);
    auto agreed = integer_field(body, proto::upgrade_cost);
    if (!sid || !lid || !agreed) return refusal(proto::error_bad_request, "buyUpgrade needs skill_id, level and cost");
    const std::int64_t sid_v = *sid, lid_v = *lid, agreed_v = *agreed;
    auto skill = crew_skill(sid_v);
    auto record = skill ? skill->getLevel(static_cast<int>(lid_v)) : nullptr;
    if (!record) return refusal(proto::error_not_available, "no such crew level");
    auto& owned = owned_skills(player);
    // Lower levels are refused as well: a crew at level 3 can hire neither 2 nor 3 again.
    if (level_in(owned, skill->getName()) >= lid_v) return refusal(proto::error_not_available, "already hired");
    for (const auto& e : player.pending_skills)
        if (e.skill_id == sid_v && e.level == lid_v) return refusal(proto::error_not_available, "already in delivery");
    if (player.level < record->getLevelRequired()) return refusal(proto::error_not_available, "the player's level is too low");
    if (agreed_v != record->getCost()) return refusal(proto::error_price_changed, "the cost is not the server's");
    if (player.money < record->getCost()) return refusal(proto::error_not_enough_cash, "not enough cash");
    player.money -= record->getCost();
    std::int64_t id = ++world_.pending_made;
    double start = now();
    // The boost gold is kept with the delivery, and `boost` works out its price from this stored
    // figure.
    player.pending_skills.push_back({id, sid_v, lid_v, start, start + record->getDeliveryTime(), record->getBoostGold()});
    save();
    return player_reply(player);
}

// One request serves three kinds of boost. Items and runners go to their own methods, and crew
// deliveries are settled below.
xml_node simulated_server::boost(account& player, const xml_node& body) {
    auto t = integer_field(body, proto::boost_type);
    auto pid = integer_field(body, proto::boost_id);
    auto agreed = integer_field(body, proto::boost_gold);
    if (!t || !pid || !agreed) return refusal(proto::error_bad_request, "boost needs type, id and gold");
    const std::int64_t t_v = *t, pid_v = *pid, agreed_v = *agreed;
    if (t_v == proto::boost_type_item_delivery) return boost_item(player, pid_v, agreed_v);
    if (t_v == proto::boost_type_courier) return boost_courier(player, pid_v, agreed_v);
    if (t_v != proto::boost_type_crew_delivery) return refusal(proto::error_bad_request, "unknown boost type");
    for (auto& e : player.pending_skills) {
        if (e.id != pid_v) continue;
        double at = now();
        auto price = pending_skill_price(pending_of(e), at);
        // Agreeing to more than the price is accepted, and only the server's price is taken.
        if (agreed_v < price) return refusal(proto::error_price_changed, "the gold is below the server's price");
        if (player.gold < price) return refusal(proto::error_not_enough_gold, "not enough gold");
        player.gold -= price;
        // The delivery is not removed, only ended now, and waits for `equip_upgrade`. The smaller
        // time is kept, so one that had already arrived keeps its own end.
        e.end_time = std::min(e.end_time, at);
        save();
        return player_reply(player);
    }
    return refusal(proto::error_not_available, "no such delivery");
}

// Takes a delivered crew member into service. The remaining deliveries are gathered in a separate
// list that replaces the old one only when all checks have passed, so a refusal leaves the account
// unchanged.
xml_node simulated_server::equip_upgrade(account& player, const xml_node& body) {
    auto sid = integer_field(body, proto::upgrade_skill_id);
    auto lid = integer_field(body, proto::upgrade_level);
    if (!sid || !lid) return refusal(proto::error_bad_request, "equipUpgrade needs skill_id and level");
    const std::int64_t sid_v = *sid, lid_v = *lid;
    auto skill = crew_skill(sid_v);
    std::vector<server_world::crew_delivery> kept;
    bool taken = false;
    for (const auto& e : player.pending_skills) {
        // Only the first match is taken; any further equal delivery stays in the list.
        bool match = !taken && e.skill_id == sid_v && e.level == lid_v;
        if (match && e.end_time > now()) return refusal(proto::error_not_delivered, "the crew member is still on the way");
        if (match) {
            taken = true;
            continue;
        }
        kept.push_back(e);
    }
    if (!taken || !skill) return refusal(proto::error_not_delivered, "no such crew member in delivery");
    player.pending_skills = std::move(kept);
    auto& owned = owned_skills(player);
    // The higher level wins: if level 2 is taken over when level 3 is already owned, the crew
    // stays at 3.
    owned[skill->getName()] = std::max(level_in(owned, skill->getName()), lid_v);
    save();
    return player_reply(player);
}

// The runner slots of the owned "COURIERS" level.
std::int64_t simulated_server::runner_slots(const account& p) const {
    // Without a record for the owned level there are no slots, and `send_runner` then refuses
    // every slot.
    auto group = SkillsDatabase().getGroup("SMUGGLERSHIP");
    auto skill = group ? group->getSkill("COURIERS") : nullptr;
    auto record = skill ? skill->getLevel(static_cast<int>(owned_level(p, "COURIERS"))) : nullptr;
    return record ? static_cast<std::int64_t>(record->getValue()) : 0;
}

std::int64_t simulated_server::owned_level(const account& p, std::string_view skill_name) const {
    return level_in(skills_of(p), std::string(skill_name));
}

std::int64_t simulated_server::wallet_capacity(const account& p) const {
    // The capacity is the value of the owned WALLET level. The account's own `max_money` counts
    // only when that level has no record.
    if (auto group = SkillsDatabase().getGroup("SMUGGLERSHIP"))
        if (auto skill = group->getSkill("WALLET"))
            if (auto record = skill->getLevel(static_cast<int>(owned_level(p, "WALLET"))))
                return static_cast<std::int64_t>(record->getValue());
    return p.max_money;
}

// Sells cash for gold, as far as the vault has room. The request repeats the cash it believes is
// held, the refill and the price, and all three have to agree with the server's figures.
xml_node simulated_server::fill_wallet(account& player, const xml_node& body) {
    const auto size_sent = number_field(body, proto::fill_wallet_size);
    const auto cash_sent = number_field(body, proto::fill_cash);
    const auto gold_sent = integer_field(body, proto::fill_gold);
    if (!size_sent || !cash_sent || !gold_sent)
        return refusal(proto::error_bad_request, "fillWallet needs wallet_size, cash and gold");
    const double size = *size_sent, cash = *cash_sent;
    const std::int64_t gold = *gold_sent;

    // The offers are the server's own: the free room, and half and a quarter of the capacity
    // as far as the room goes.
    const std::int64_t capacity = wallet_capacity(player);
    const std::int64_t held = std::min(capacity, player.money);
    const std::int64_t room = std::max<std::int64_t>(0, capacity - held);
    // With a capacity of 1000 and 600 held, the room is 400, so the offers are 400, 400 (half of
    // 1000 cut to the room) and 250.
    const std::int64_t offers[] = {room, std::min(capacity / 2, room), std::min(capacity / 4, room)};
    const bool is_offer = std::any_of(std::begin(offers), std::end(offers),
                                      [&](std::int64_t o) { return static_cast<double>(o) == cash; });
    // In a full vault every offer is 0, and the last test refuses that. It also covers a player
    // holding more than the capacity, so the line that sets the cash below never lowers it.
    if (size != static_cast<double>(held) || !is_offer || !(cash > 0))
        return refusal(proto::error_price_changed, "no such refill offer for this vault");
    const std::int64_t price = BalanceSettingsGoldDatabase().get(cash);
    if (gold != price) return refusal(proto::error_price_changed, "the refill costs " + std::to_string(price) + " gold");
    if (price > player.gold) return refusal(proto::error_not_enough_gold, "not enough gold");
    player.gold -= price;
    // No offer is larger than the room, so the sum cannot go above the capacity.
    player.money = held + static_cast<std::int64_t>(cash);
    save();
    return player_reply(player);
}

xml_node simulated_server::complete_deal(account& player, const xml_node& body) { return finish_deal(player, body, false); }

xml_node simulated_server::premium_complete_deal(account& player, const xml_node& body) {
    return finish_deal(player, body, true);
}

// Settles a runner's finished deal in one of three ways: premium pays gold to take the whole load
// at once, COLLECT takes what fits, and DITCH gives the load up.
xml_node simulated_server::finish_deal(account& player, const xml_node& body, bool premium) {
    const xml_node* courier = body.child(proto::courier);
    // A missing <courier> is passed on as null, which gives no id, so one check covers both cases.
    auto id = integer_field(courier, proto::id);
    if (!id) return refusal(proto::error_bad_request, "the deal's courier id is missing");
    std::string action;
    std::optional<std::int64_t> agreed;
    if (premium) {
        agreed = integer_field(courier, proto::completion_cost);
        if (!agreed) return refusal(proto::error_bad_request, "premiumCompleteDeal needs the completion cost");
    } else {
        const xml_node* a = body.child(proto::deal_action);
        // The action is read from the element's type, not from its text.
        action = a && a->type ? *a->type : std::string();
        if (action != proto::deal_action_ditch && action != proto::deal_action_collect)
            return refusal(proto::error_bad_request, "completedeal needs the action COLLECT or DITCH");
    }

    const double t = now();
    auto it = player.couriers.find(*id);
    if (it == player.couriers.end() || it->second.state == CourierStateNotOccupied || it->second.end_time > t)
        return refusal(proto::error_no_deal, "runner " + std::to_string(*id) + " has no finished deal");
    auto& deal = it->second;

    const bool goods = deal.state == CourierStatePurchasing;
    const std::int64_t items = deal.items;
    const double cash = std::max(0.0, deal.money);
    const std::int64_t commodity = deal.commodity_id;
    const double m = cash_boost_at(player, t);
    // Stays true for premium and for DITCH, which both free the runner at once. Only a collection
    // that leaves something behind sets it to false.
    bool freed = true;
    if (premium) {
        std::int64_t price = 0;
        if (goods) {
            price = storage_rent_price(items);
        } else {
            auto conversion = GoldConversionDatabase().get(static_cast<int>(owned_level(player, "WALLET")));
            double coeff = conversion ? conversion->getRentPriceCoeff() : 0;
            // The rent is charged on the cash including its boost. Cash of 1000 with a boost of
            // 0.1 and a coefficient of 0.005 makes 5.5, so the price is 6.
            price = static_cast<std::int64_t>(std::ceil((cash + cash * m) * coeff - 1e-9));
        }
        // Here a price below the agreed one passes, and the lower price is charged.
        if (price > *agreed) return refusal(proto::error_price_changed, "the rent costs " + std::to_string(price) + " gold");
        if (price > player.gold) return refusal(proto::error_not_enough_gold, "not enough gold");
        player.gold -= price;
        // The room is not looked at: the rent pays for taking the whole load, even beyond the
        // capacity.
        if (goods) player.storage[commodity] = units_of(player.storage, commodity) + items;
        else player.money += static_cast<std::int64_t>(std::floor(cash + cash * m + 1e-9));
    } else if (action == proto::deal_action_collect) {
        // As far as the room goes; the rest stays on the runner for a later collection.
        if (goods) {
            const std::int64_t used = units_of(player.storage, commodity);
            // With room for 50, 45 held and 20 on the runner, 5 are taken and 15 stay, so the
            // runner is not freed. A storage already over its capacity gives a negative room,
            // which becomes 0.
            const std::int64_t take = std::clamp<std::int64_t>(storage_capacity(player) - used, 0, items);
            player.storage[commodity] = used + take;
            deal.items = items - take;
            freed = take == items;
        } else {
            const std::int64_t held = player.money;
            auto split = collectable_cash(cash, static_cast<double>(wallet_capacity(player) - held), m);
            player.money = held + static_cast<std::int64_t>(split.cash + split.bonus);
            // Only the cash itself leaves the runner; the bonus is paid on top and is not part of
            // the load.
            deal.money = cash - split.cash;
            freed = split.cash >= cash;
        }
    }
    // The deal's respect comes with every collection (and its respect boost's share), its fame
    // with the one that frees the runner.
    credit_respect(player, deal.respect + static_cast<std::int64_t>(std::floor(
                                              static_cast<double>(deal.respect) * respect_boost_at(player, t) + 1e-9)));
    // Set to 0 so that collecting the rest later does not bring the same respect again.
    deal.respect = 0;
    if (freed) {
        player.fame += deal.fame;
        // `deal` refers into this entry and must not be used after it is erased.
        player.couriers.erase(it);
    }
    save();
    return player_reply(player);
}


// The capacity holds for each commodity by itself: `finish_deal` compares it with the units of one
// commodity, not with the whole storage.
std::int64_t simulated_server::storage_capacity(const account& player) const {
    return deal_rules::storage_capacity(rules_, stats_of(player)->getStorageLevel());
}

// Ends a running deal now for gold. The load is not handed over here; the runner is only finished
// early and still has to be settled through `finish_deal`.
xml_node simulated_server::boost_courier(account& player, std::int64_t courier_id, std::int64_t agreed_gold) {
    auto it = player.couriers.find(courier_id);
    const double t = now();
    if (it == player.couriers.end() || it->second.state == CourierStateNotOccupied)
        return refusal(proto::error_no_deal, "runner " + std::to_string(courier_id) + " is on no deal");
    auto& deal = it->second;
    const double end = deal.end_time;
    if (end <= t) return player_reply(player);  // already finished: nothing to pay
    const double start = deal.start.value_or(end);
    // The part of the trip already done: from 100 to 400, at 250, it is 0.5. A deal without a
    // start takes its end as the start and counts as 0, which also avoids dividing by 0.
    const double progress = end > start ? std::clamp((t - start) / (end - start), 0.0, 1.0) : 0.0;
    const std::int64_t price = courier_boost_price(deal.boost_gold, progress);
    if (agreed_gold < price) return refusal(proto::error_price_changed, "the boost costs " + std::to_string(price) + " gold");
    if (player.gold < price) return refusal(proto::error_not_enough_gold, "not enough gold");
    player.gold -= price;
    deal.end_time = t;
    // A chase that has not begun yet no longer happens: the runner is home.
    if (deal.chase_at.value_or(t + 1) > t) {
        deal.chase_at.reset();
        deal.chase_end = 0;
        deal.busted = false;
    }
    save();
    return player_reply(player);
}

// The time of the last request, the place and the tile are left empty: `login` sets them right
// after, and an empty `last_seen` is how it knows there was no absence to count.
server_world::account simulated_server::fresh_player(const std::string& id, const std::string& nickname) const {
    account a;
    a.id = id;
    a.nickname = nickname;
    a.level = new_player_.level;
    a.respect_points = new_player_.respect_points;
    a.money = new_player_.money;
    a.max_money = new_player_.max_money;
    a.gold = new_player_.gold;
    a.active_trigger = new_player_.active_trigger;
    a.skills = new_player_.skills;
    // The goods a new player starts with, by commodity id.
    a.storage = new_player_.storage;
    return a;
}

xml_node simulated_server::collect_passive_deals(account& player, const xml_node&) {
    // Saves by itself when something was waiting. With nothing waiting the reply is the same, so
    // asking twice does no harm.
    take_in_passive_deals(session_account_);
    return player_reply(player);
}

// The whole player as the client reads it. Figures that change with time (heat, trip states) are
// worked out for this moment and not stored, so building the element changes nothing in the
// account.
xml_node simulated_server::player_node(const account& p) const {
    // Owned crew levels by skill name; a profile saved before it had any takes a new player's.
    const auto& owned = skills_of(p);
    std::vector<xml_node> skills;
    std::int64_t max_money = p.max_money;
    if (auto group = SkillsDatabase().getGroup("SMUGGLERSHIP")) {
        for (const auto& skill : group->getSkills()) {
            std::int64_t level = level_in(owned, skill->getName());
            // Skills at level 0 are left out, so a skill missing from the list means not owned.
            if (level <= 0) continue;
            skills.push_back(el(proto::skill, {leaf(proto::id, skill->getId()), leaf(proto::skill_level, level)}));
            auto record = skill->getLevel(static_cast<int>(level));
            if (!record) continue;
            // The wallet's capacity follows from the owned crew.
            if (skill->getName() == "WALLET") max_money = static_cast<std::int64_t>(record->getValue());
        }
    }
    std::vector<xml_node> couriers;
    double t = now();
    // Each slot is listed, with or without an entry. An entry in a slot beyond the owned ones is
    // not sent.
    for (std::int64_t i = 1, slots = runner_slots(p); i <= slots; ++i) {
        auto entry = p.couriers.find(i);
        const std::int64_t tag = (i - 1) % 8 + 1;
        if (entry == p.couriers.end()) {
            couriers.push_back(el(proto::courier, {leaf(proto::id, i), leaf(proto::courier_tag, tag),
                                                   leaf(proto::courier_state, 0), leaf(proto::end_time, 0)}));
            continue;
        }
        // A runner on a trip goes through the trip's states as the clock runs; any other deal
        // keeps the state it was stored with.
        const auto& deal = entry->second;
        auto run = server_world::trip_of(deal);
        std::vector<xml_node> fields{
            leaf(proto::id, i), leaf(proto::courier_tag, tag),
            leaf(proto::courier_state, run ? static_cast<std::int64_t>(world_rules::run_state(*run, t)) : deal.state),
            leaf(proto::end_time, deal.end_time),
            leaf(proto::courier_commodity_id, deal.commodity_id),
            leaf(proto::courier_items_amount, deal.items),
            leaf(proto::money, deal.money),
            leaf(proto::respect_points, deal.respect),
            leaf(proto::courier_fame, deal.fame),
            leaf(proto::start_time, deal.start.value_or(0)),
            leaf(proto::courier_boost_price, deal.boost_gold)};
        // Only a trip has a place to show; other deals are sent without coordinates.
        if (run) {
            fields.push_back(leaf(proto::latitude, run->where.latitude));
            fields.push_back(leaf(proto::longitude, run->where.longitude));
        }
        couriers.push_back(el(proto::courier, std::move(fields)));
    }
    std::vector<xml_node> place;
    // Tile and location are sent together or not at all, for a player who has not been placed yet.
    if (auto tile = tile_of_player(p)) {
        place.push_back(el(proto::tile, {leaf(proto::tile_zoom, tile->zoom), leaf(proto::tile_x, tile->x),
                                         leaf(proto::tile_y, tile->y), leaf(proto::tile_country, tile->country_name),
                                         leaf(proto::tile_place, tile->location_name)}));
        const geo_point where = p.location.value_or(geo_point{});
        place.push_back(el(proto::location, {leaf(proto::latitude, where.latitude), leaf(proto::longitude, where.longitude)}));
    }
    const auto& heat = rules_.get("police");
    auto items = item_nodes(p);
    // The cooling rate falls back to the same 0.01 that `heat_at` uses, so that the rate sent and
    // the points sent agree even when the rules name none. Points and rate go out with the time
    // they hold for.
    auto node = el(proto::player,
              {leaf(proto::id, p.id), leaf(proto::nickname, p.nickname), leaf(proto::avatar_url, p.avatar_url),
               leaf(proto::avatar_id, p.avatar_id), leaf(proto::level, p.level), leaf(proto::respect_points, p.respect_points), leaf(proto::money, p.money),
               leaf(proto::max_money, max_money), leaf(proto::gold, p.gold), el(proto::couriers, std::move(couriers)),
               el(proto::skills, std::move(skills)), pending_node(p),
               el(proto::police_exposure,
                  {leaf(proto::exposure_points, heat_at(p, now())),
                   leaf(proto::exposure_max_points, heat.get("max_points").number_or(100)),
                   leaf(proto::exposure_cooldown_rate, heat.get("cooldown_rate").number_or(0.01)),
                   leaf(proto::exposure_time, now()),
                   leaf(proto::exposure_price_per_point, heat.get("price_per_point").number_or(0))})});
    for (auto& part : place) node.children.push_back(std::move(part));
    if (!p.active_trigger.empty()) node.children.push_back(leaf(proto::active_trigger, p.active_trigger));
    node.children.push_back(storage_node(p));
    for (auto& n : items) node.children.push_back(std::move(n));
    node.children.push_back(item_prices_node(p));
    node.children.push_back(quests_node(p));
    node.children.push_back(bonuses_node(p));
    node.children.push_back(loan_node(p));
    return node;
}

}  // namespace velmora2::native
