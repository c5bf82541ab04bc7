#include "native/server/simulated_server.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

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

constexpr double world_start_time = 1'700'000'000;

std::int64_t whole(const util::value& v, std::int64_t fallback) { return v.integer_or(fallback); }

std::vector<std::pair<std::int64_t, util::value*>> entries(util::value& list);

// The <location> of a request: its position when it says it is valid and carries one.
std::optional<geo_point> requested_position(const xml_node& body) {
    const xml_node* loc = body.child(proto::location);
    if (!loc) return std::nullopt;
    const xml_node* valid = loc->child(proto::location_valid);
    const xml_node* lat = loc->child(proto::latitude);
    const xml_node* lon = loc->child(proto::longitude);
    if (!valid || !valid->flag() || !lat || !lon) return std::nullopt;
    auto a = lat->number(), b = lon->number();
    if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b) || std::abs(*a) > 90 || std::abs(*b) > 180) return std::nullopt;
    return geo_point{*a, *b};
}

xml_node profile_node(const profile_record& r) {
    return xml_node::element(std::string(proto::profile),
                             {xml_node::leaf(std::string(proto::id), r.id), xml_node::leaf(std::string(proto::nickname), r.nickname),
                              xml_node::leaf(std::string(proto::profile_level), r.level),
                              xml_node::leaf(std::string(proto::avatar_url), r.avatar_url),
                              xml_node::leaf(std::string(proto::profile_is_player), r.is_player)});
}

xml_node shop_node(const shop_record& r) {
    return xml_node::element(std::string(proto::shop),
                             {xml_node::leaf(std::string(proto::id), r.id), xml_node::leaf(std::string(proto::shop_owner), r.owner_id),
                              xml_node::leaf(std::string(proto::shop_kind), r.kind),
                              xml_node::leaf(std::string(proto::latitude), r.where.latitude),
                              xml_node::leaf(std::string(proto::longitude), r.where.longitude)});
}

constexpr engine::stored_file world_file{world_state_path, world_state_max_bytes, "simulated server"};
constexpr std::string_view world_file_then = "the world starts afresh";

// The stored world read as data: nothing for a first start, or for a file set aside (logged).
std::optional<util::value> read_world_file() { return engine::load_stored_dump(world_file, world_file_then); }

// Sets a world file its reader refused aside for `why` (renamed by the file store, never
// rewritten or removed; logged), so that the world can start afresh with the player's old
// world kept.
void set_aside_world_file(std::string_view why) { engine::set_aside_stored_file(world_file, why, world_file_then); }

}  // namespace

std::string nickname_problem(std::string_view name, std::size_t max_bytes) {
    if (name.empty()) return "empty";
    if (name.size() > max_bytes) return "longer than " + std::to_string(max_bytes) + " bytes";
    for (unsigned char c : name)
        if (c < 32 || c == 127) return "holds a control character";
    if (name.front() == ' ') return "begins with a space";
    if (name.back() == ' ') return "ends with a space";
    return {};
}

simulated_server::simulated_server(const std::filesystem::path& data_dir) {
    auto rules = read_data_file(data_dir / "world.json");
    if (!rules.ok()) engine::logs().error(rules.error + "; a new player starts with nothing");
    rules_ = rules.ok() ? rules.value : util::value::make_table();
    auto trading = read_data_file(data_dir / "passive_trading.json");
    if (!trading.ok()) engine::logs().error(trading.error + "; dealers trade with the rules' defaults");
    trading_ = trading.ok() ? trading.value : util::value::make_table();

    world_ = util::value::make_table();
    if (auto loaded = read_world_file()) {
        if (loaded->is_table() && loaded->get("accounts").is_table()) {
            world_ = std::move(*loaded);
        } else {
            set_aside_world_file("it holds no accounts");
        }
    }
    if (!world_.get("accounts").is_table()) world_["accounts"] = util::value::make_table();
    clock_base_ = world_.get("clock").number_or(world_start_time);
    frames_base_ = engine::frames().elapsed();
    seed_ = static_cast<std::uint64_t>(rules_.get("seed").integer_or(1));
    market_ = market::market_rules::read(rules_.get("market"));
}

double simulated_server::now() const { return clock_base_ + (engine::frames().elapsed() - frames_base_); }

void simulated_server::save() {
    world_["clock"] = now();
    if (!engine::save_table_dump_file(world_state_path, world_))
        engine::logs().error("simulated server: the world could not be saved");
}

std::optional<raised_condition> raised_condition_named(std::string_view name) {
    struct entry {
        std::string_view name;
        raised_condition condition;
    };
    static constexpr entry names[] = {
        {"session_expired", raised_condition::session_expired},
        {"connection_failure", raised_condition::connection_failure},
        {"http_error", raised_condition::http_error},
        {"not_recognized", raised_condition::not_recognized},
        {"update", raised_condition::update},
        {"forced_update", raised_condition::forced_update},
        {"fame_drop", raised_condition::fame_drop},
        {"news", raised_condition::news},
    };
    for (const auto& e : names)
        if (e.name == name) return e.condition;
    return std::nullopt;
}

void simulated_server::raise(raised_condition condition, int http_status) {
    raised_.push_back({condition, http_status});
}

void simulated_server::submit(wire_request request, deliver_fn deliver) {
    if (raised_.empty()) {
        deliver(wire_reply::ok(write_xml(answer(request))));
        return;
    }
    raised r = raised_.front();
    raised_.erase(raised_.begin());
    auto notification = [](std::string type, std::vector<xml_node> extra) {
        std::vector<xml_node> fields{xml_node::leaf("type", std::move(type))};
        for (auto& e : extra) fields.push_back(std::move(e));
        return xml_node::element("notification", std::move(fields));
    };
    switch (r.condition) {
    case raised_condition::session_expired:
        session_.clear();
        deliver(wire_reply::ok(write_xml(answer(request))));
        return;
    case raised_condition::connection_failure:
        deliver(wire_reply::failed_connection());
        return;
    case raised_condition::http_error:
        deliver({true, r.http_status, "<html>error</html>"});
        return;
    case raised_condition::not_recognized:
        deliver(wire_reply::ok("<html>captive portal</html>"));
        return;
    case raised_condition::update:
    case raised_condition::forced_update:
    case raised_condition::fame_drop:
    case raised_condition::news:
        break;
    }
    xml_node reply = answer(request);
    if (r.condition == raised_condition::news) {
        reply.children.push_back(xml_node::element(
            std::string(proto::news),
            {xml_node::element("item", {xml_node::leaf("title", "Simulated news"),
                                        xml_node::leaf("description", "Raised by the developer hook."),
                                        xml_node::leaf("image_url", ""), xml_node::leaf("url", "")})}));
    } else {
        xml_node n = r.condition == raised_condition::fame_drop
                         ? notification("FAME_DROP", {xml_node::leaf("fame", 25), xml_node::leaf("time_passed", 3'600)})
                         : notification(r.condition == raised_condition::update ? "APP_UPDATE_AVAILABLE"
                                                                                : "FORCE_APP_UPDATE_AVAILABLE",
                                        {xml_node::leaf("body", "A new version is out."),
                                         xml_node::leaf("external_url", "https://example.invalid/velmora"),
                                         xml_node::leaf("image_url", "")});
        reply.children.push_back(xml_node::element(std::string(proto::notifications), {std::move(n)}));
    }
    deliver(wire_reply::ok(write_xml(reply)));
}

xml_node simulated_server::answer(const wire_request& request) {
    auto parsed = read_xml(request.body);
    if (!parsed.ok() || parsed.node->name != proto::request_root)
        return refusal(proto::error_bad_request, "the request body cannot be read");
    if (request.path == proto::login_path) return login(*parsed.node);
    if (session_.empty() || request.session != session_)
        return refusal(proto::error_session_expired, "the session has expired");
    if (auto* p = world_["accounts"].as_table().find(session_account_)) (*p)["last_seen"] = now();
    if (request.path == proto::change_profile_path) return change_profile(session_account_, *parsed.node);
    if (request.path == proto::new_game_path) return new_game(session_account_);
    if (request.path == proto::share_reward_path) return share_reward(session_account_, *parsed.node);
    if (request.path == proto::buy_upgrade_path) return buy_upgrade(session_account_, *parsed.node);
    if (request.path == proto::boost_path) return boost(session_account_, *parsed.node);
    if (request.path == proto::equip_upgrade_path) return equip_upgrade(session_account_, *parsed.node);
    if (request.path == proto::update_geo_position_path) return update_geo_position(session_account_, *parsed.node);
    if (request.path == proto::get_state_path) {
        const auto* player = world_["accounts"].as_table().find(session_account_);
        if (!player) return refusal(proto::error_session_expired, "no such player");
        auto reply = player_reply(*player);
        reply.children.push_back(market_node(session_account_));
        return reply;
    }
    if (request.path == proto::set_item_price_path) return set_item_price(session_account_, *parsed.node);
    if (request.path == proto::fill_wallet_path) return fill_wallet(session_account_, *parsed.node);
    if (request.path == proto::reset_heat_path) return reset_heat(session_account_, *parsed.node);
    if (request.path == proto::complete_deal_path) return complete_deal(session_account_, *parsed.node, false);
    if (request.path == proto::premium_complete_deal_path) return complete_deal(session_account_, *parsed.node, true);
    if (request.path == proto::collect_passive_deals_path) return collect_passive_deals();
    if (request.path == proto::complete_quest_path) return complete_quest(session_account_, *parsed.node);
    if (request.path == proto::buy_item_path) return buy_item(session_account_, *parsed.node);
    if (request.path == proto::sell_item_path) return sell_item(session_account_, *parsed.node);
    if (request.path == proto::equip_item_path) return equip_item(session_account_, *parsed.node);
    if (request.path == proto::unequip_item_path) return unequip_item(session_account_, *parsed.node);
    if (request.path == proto::buy_path) return trade(session_account_, *parsed.node, true);
    if (request.path == proto::sell_path) return trade(session_account_, *parsed.node, false);
    if (request.path == proto::pay_off_path) return pay_off(session_account_, *parsed.node);
    return refusal(proto::error_bad_request, "unknown request " + request.path);
}

xml_node simulated_server::login(const xml_node& body) {
    std::string account;
    if (const xml_node* ids = body.child(proto::identities)) {
        for (const auto& i : ids->children) {
            const xml_node* network = i.child(proto::network);
            const xml_node* id = i.child(proto::id);
            if (network && id && network->text_form() == "FACEBOOK" && !id->text_form().empty()) {
                account = "facebook:" + id->text_form();
                break;
            }
        }
    }
    if (account.empty()) {
        const xml_node* device = body.child(proto::device);
        if (!device || device->text_form().empty()) return refusal(proto::error_bad_request, "login without a device");
        account = "device:" + device->text_form();
    }

    auto& accounts = world_["accounts"].as_table();
    if (auto* known = accounts.find(account)) {
        const auto& seen = known->get("last_seen");
        if (seen.is_number()) record_passive_deals(*known, now() - seen.as_number());
    } else {
        std::int64_t n = world_.get("players_made").integer_or(0) + 1;
        world_["players_made"] = n;
        const auto& fresh = rules_.get("new_player");
        accounts.set(account, fresh_player("p" + std::to_string(n),
                                           fresh.get("nickname_prefix").text_or("Player") + std::to_string(n)));
    }
    std::int64_t sessions = world_.get("sessions_made").integer_or(0) + 1;
    world_["sessions_made"] = sessions;
    session_ = "session-" + std::to_string(sessions);
    session_account_ = account;
    auto& player = *accounts.find(account);
    place(player, requested_position(body));
    offer_quests(player);
    player["last_seen"] = now();
    save();
    auto reply = xml_node::element(std::string(proto::response_root),
                                   {xml_node::leaf(std::string(proto::session), session_),
                                    xml_node::leaf(std::string(proto::server_time), now()), player_node(player)});
    if (player.get("passive_deals").is_table() && !player.get("passive_deals").as_table().empty())
        reply.children.push_back(passive_deals_node(player));
    add_tile_world(reply, account);
    return reply;
}

void simulated_server::place(util::value& player, std::optional<geo_point> where) {
    if (!where) {
        // A player keeps the place it had; one that never had a place gets the world's default.
        if (player.get("location").is_table() && player.get("tile").is_table()) return;
        where = world_rules::default_place(rules_);
    }
    tile_record t = world_rules::tile_of(rules_, *where);
    player["location"] = util::table{{"latitude", where->latitude}, {"longitude", where->longitude}};
    player["tile"] = util::table{{"zoom", t.zoom}, {"x", t.x}, {"y", t.y}};
}

std::optional<tile_record> simulated_server::tile_of_player(const util::value& player) const {
    const auto& t = player.get("tile");
    if (!t.is_table()) return std::nullopt;
    return world_rules::named_tile(rules_, static_cast<int>(t.get("zoom").integer_or(world_rules::map_zoom(rules_))),
                                   static_cast<int>(t.get("x").integer_or(0)), static_cast<int>(t.get("y").integer_or(0)));
}

std::vector<world_rules::dealer> simulated_server::dealers_near(const std::string& account) const {
    std::vector<world_rules::dealer> out;
    const auto* player = world_.get("accounts").as_table().find(account);
    auto tile = player ? tile_of_player(*player) : std::nullopt;
    if (!tile) return out;
    out = world_rules::tile_dealers(rules_, seed_, tile->zoom, tile->x, tile->y);
    // The real players who stand in the same tile deal there too, at their place.
    for (const auto& [key, other] : world_.get("accounts").as_table()) {
        if (key.is_text() && key.text() == account) continue;
        auto t = tile_of_player(other);
        if (!t || t->zoom != tile->zoom || t->x != tile->x || t->y != tile->y) continue;
        world_rules::dealer d;
        d.profile = {other.get("id").text_or(""), other.get("nickname").text_or(""),
                     static_cast<int>(other.get("level").integer_or(1)), other.get("avatar_url").text_or(""), true};
        d.shop.id = "shop-" + d.profile.id;
        d.shop.owner_id = d.profile.id;
        d.shop.where = {other.get("location").get("latitude").number_or(0), other.get("location").get("longitude").number_or(0)};
        out.push_back(std::move(d));
    }
    return out;
}

void simulated_server::add_tile_world(xml_node& reply, const std::string& account) const {
    std::vector<xml_node> shops, profiles;
    for (const auto& d : dealers_near(account)) {
        shops.push_back(shop_node(d.shop));
        profiles.push_back(profile_node(d.profile));
    }
    reply.children.push_back(xml_node::element(std::string(proto::profiles), std::move(profiles)));
    reply.children.push_back(xml_node::element(std::string(proto::shops), std::move(shops)));
    reply.children.push_back(market_node(account));
}

xml_node simulated_server::update_geo_position(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    if (!body.child(proto::location)) return refusal(proto::error_bad_request, "updateGeoPosition without a location");
    place(*player, requested_position(body));
    save();
    auto reply = player_reply(*player);
    add_tile_world(reply, account);
    return reply;
}

std::string simulated_server::send_runner(int slot, CourierState kind, const std::string& shop_id) {
    auto* player = world_["accounts"].as_table().find(session_account_);
    if (!player) return "no player is logged in";
    if (slot < 1 || slot > runner_slots(*player)) return "no runner in slot " + std::to_string(slot);
    auto& couriers = table_of(*player, "couriers");
    const std::string key = std::to_string(slot);
    if (const util::value* deal = couriers.as_table().find(key);
        deal && deal->is_table() && deal->get("state").integer_or(0) != CourierStateNotOccupied)
        return "the runner is on a deal";
    for (const auto& d : dealers_near(session_account_)) {
        if (d.shop.id != shop_id) continue;
        std::int64_t n = world_.get("runs_made").integer_or(0) + 1;
        world_["runs_made"] = n;
        auto r = world_rules::plan_run(rules_, seed_ ^ static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull, kind, now(), d.shop);
        util::value entry = world_rules::stored(r);
        entry["tag"] = static_cast<std::int64_t>((slot - 1) % 8 + 1);
        const auto& runs = rules_.get("runs");
        entry["respect"] = runs.get("respect").integer_or(0);
        entry["fame"] = runs.get("fame").integer_or(0);
        entry["boost_gold"] = static_cast<std::int64_t>(
            std::ceil((r.end - r.start) / 60.0 * runs.get("boost_gold_per_minute").number_or(0) - 1e-9));
        couriers.as_table().set(key, std::move(entry));
        save();
        return {};
    }
    return "no shop " + shop_id + " in the player's tile";
}

void simulated_server::record_passive_deals(util::value& player, double away) {
    auto rules = passive_trading_rules::read(trading_);
    // The goods the player trades: ITEM level n brings commodities 1 to n + 1.
    const auto& skills = player.get("skills");
    int commodities = static_cast<int>(skills.get("ITEM").integer_or(0)) + 1;
    commodities = std::min(commodities, 8);
    std::int64_t cash = whole(player.get("money"), 0);
    if (!player.get("passive_deals").is_table()) player["passive_deals"] = util::value::make_table();
    auto& pending = player["passive_deals"];
    for (const auto& [key, d] : entries(pending))
        if (d->get("deal_type").text_or("") == "BUYING") cash -= whole(d->get("price"), 0) * whole(d->get("count"), 0);
    std::int64_t made = world_.get("passive_deals_made").integer_or(0);
    auto deals = deals_of_absence(rules, away, commodities, cash, static_cast<std::uint64_t>(made) * 7919 + 17, made + 1);
    world_["passive_deals_made"] = made + static_cast<std::int64_t>(deals.size());
    for (auto& d : deals) pending.as_table().push_back(std::move(d));
}

xml_node simulated_server::passive_deals_node(const util::value& player) const {
    std::int64_t rp = 0, fame = 0;
    std::vector<xml_node> list;
    const auto& pending = player.get("passive_deals");
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(pending.as_table().size()); ++i) {
        const auto& d = pending.get(i);
        rp += whole(d.get("respect"), 0);
        fame += whole(d.get("fame"), 0);
        const auto& who = d.get("dealer");
        list.push_back(xml_node::element(
            std::string(proto::passive_deal),
            {leaf(proto::id, whole(d.get("id"), 0)),
             xml_node::element(std::string(proto::dealer),
                               {leaf(proto::id, whole(who.get("id"), 0)), leaf(proto::nickname, who.get("nickname").text_or("")),
                                leaf(proto::level, whole(who.get("level"), 1)),
                                leaf(proto::avatar_url, who.get("avatar_url").text_or("")),
                                leaf(proto::dealer_is_player, who.get("is_player").bool_or(true) ? 1 : 0)}),
             leaf(proto::deal_type, d.get("deal_type").text_or("")), leaf(proto::deal_item_id, whole(d.get("item_id"), 0)),
             leaf(proto::deal_count, whole(d.get("count"), 0)), leaf(proto::deal_price, whole(d.get("price"), 0))}));
    }
    list.insert(list.begin(), leaf(proto::fame_earned, fame));
    list.insert(list.begin(), leaf(proto::rp_earned, rp));
    return xml_node::element(std::string(proto::passive_deals), std::move(list));
}

bool simulated_server::take_in_passive_deals(const std::string& account) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player || !player->get("passive_deals").is_table() || player->get("passive_deals").as_table().empty())
        return false;
    auto& p = *player;
    std::int64_t money = whole(p.get("money"), 0), cap = whole(p.get("max_money"), 0);
    std::int64_t rp = 0, fame = whole(p.get("fame"), 0);
    for (const auto& [key, d] : entries(p["passive_deals"])) {
        std::int64_t total = whole(d->get("price"), 0) * whole(d->get("count"), 0);
        if (d->get("deal_type").text_or("") == "SELL") money = std::min(money + total, std::max(cap, money));
        else money = std::max<std::int64_t>(0, money - total);
        rp += whole(d->get("respect"), 0);
        fame += whole(d->get("fame"), 0);
    }
    p["money"] = money;
    credit_respect(p, rp);
    p["fame"] = fame;
    p["passive_deals"] = util::value::make_table();
    save();
    return true;
}

xml_node simulated_server::change_profile(const std::string& account, const xml_node& body) {
    const xml_node* nick = body.child(proto::nickname);
    if (!nick) return refusal(proto::error_bad_request, "changeprofile without a nickname");
    auto max_bytes = static_cast<std::size_t>(rules_.get("nickname").get("max_bytes").integer_or(15));
    std::string name = nick->text_form();
    if (auto problem = nickname_problem(name, max_bytes); !problem.empty())
        return refusal(proto::error_invalid_nickname, "the nickname is refused: " + problem);
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    (*player)["nickname"] = name;
    save();
    return player_reply(*player);
}

xml_node simulated_server::new_game(const std::string& account) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    // The player keeps who they are (id, name, picture) and starts their progress afresh.
    const auto& fresh = rules_.get("new_player");
    (*player)["level"] = whole(fresh.get("level"), 1);
    (*player)["respect_points"] = whole(fresh.get("respect_points"), 0);
    (*player)["money"] = whole(fresh.get("money"), 0);
    (*player)["max_money"] = whole(fresh.get("max_money"), 0);
    (*player)["gold"] = whole(fresh.get("gold"), 0);
    (*player)["skills"] = fresh.get("skills").is_table() ? fresh.get("skills") : util::value::make_table();
    (*player)["heat"] = 0.0;
    (*player)["heat_time"] = now();
    (*player)["storage"] = fresh.get("storage").is_table() ? fresh.get("storage") : util::value::make_table();
    player->as_table().erase("couriers");
    player->as_table().erase("pending_bust");
    save();
    return player_reply(*player);
}

// The heat of a profile at `t`: the points stored at "heat_time", cooled down since. A profile
// without a time (saved before heat cooled here) keeps its points as they are.
double simulated_server::heat_at(const util::value& player, double t) const {
    double points = std::max(0.0, player.get("heat").number_or(0));
    double rate = std::max(0.0, rules_.get("police").get("cooldown_rate").number_or(0.01));
    const auto& since = player.get("heat_time");
    if (!since.is_number()) return points;
    return std::max(0.0, points - rate * std::max(0.0, t - since.number_or(t)));
}

xml_node simulated_server::reset_heat(const std::string& account, const xml_node& body) {
    auto agreed = integer_field(body, proto::price);
    if (!agreed) return refusal(proto::error_bad_request, "resetHeat without a price");
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    double t = now();
    std::int64_t cost = police_reset_price(heat_at(*player, t), rules_.get("police").get("price_per_point").number_or(0));
    if (cost != *agreed)
        return refusal(proto::error_price_changed, "the heat drop costs " + std::to_string(cost) + " gold");
    std::int64_t gold = player->get("gold").integer_or(0);
    if (gold < cost) return refusal(proto::error_not_enough_gold, "not enough gold to drop the heat");
    (*player)["gold"] = gold - cost;
    (*player)["heat"] = 0.0;
    (*player)["heat_time"] = t;
    save();
    return player_reply(*player);
}

xml_node simulated_server::share_reward(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    const xml_node* type = body.child(proto::share_type);
    if (!type) return refusal(proto::error_bad_request, "shareReward without a type");

    // The amount is the server's: the level's sharing reward for a level-up, the balance value
    // for a crew member. Each share earns once (per level, or per crew skill and level), so
    // posting again never pays again.
    std::string claim;
    std::int64_t gold = 0;
    if (type->text_form() == proto::share_type_level_up) {
        auto level = static_cast<int>(player->get("level").integer_or(1));
        claim = "levelUp:" + std::to_string(level);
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
    auto& claims = table_of(*player, "share_claims");
    if (claims.as_table().contains(claim)) gold = 0;
    claims.as_table().set(claim, true);
    (*player)["gold"] = player->get("gold").integer_or(0) + std::max<std::int64_t>(gold, 0);
    save();
    return player_reply(*player);
}

namespace {

// The crew skill of an id in "SMUGGLERSHIP", or nothing.
SkillPtr crew_skill(std::int64_t id) {
    auto group = SkillsDatabase().getGroup("SMUGGLERSHIP");
    return group ? group->getSkillById(static_cast<int>(id)) : nullptr;
}

// A saved pending delivery as the player record it is.
pending_skill_record pending_of(const util::value& v) {
    pending_skill_record r;
    r.id = v.get("id").integer_or(0);
    r.skill_id = static_cast<int>(v.get("skill_id").integer_or(0));
    r.level_id = static_cast<int>(v.get("level").integer_or(0));
    r.start_time = v.get("start_time").number_or(0);
    r.end_time = v.get("end_time").number_or(0);
    r.price = v.get("price").integer_or(0);
    return r;
}

// The owned crew levels by skill name (a profile saved before it had any takes a new player's).
util::value& owned_skills(util::value& player, const util::value& rules) {
    auto& owned = player["skills"];
    if (!owned.is_table()) owned = rules.get("new_player").get("skills").is_table() ? rules.get("new_player").get("skills")
                                                                                    : util::value::make_table();
    return owned;
}

// The entries of a saved list, in order, with their keys.
std::vector<std::pair<std::int64_t, util::value*>> entries(util::value& list) {
    std::vector<std::pair<std::int64_t, util::value*>> out;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(list.as_table().size()); ++i)
        if (auto* e = list.as_table().find(i)) out.emplace_back(i, e);
    return out;
}

}  // namespace

namespace {
xml_node pending_node(const util::value& p) {
    std::vector<xml_node> list;
    const auto& saved = p.get("pending_skills");
    if (saved.is_table()) {
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(saved.as_table().size()); ++i) {
            auto r = pending_of(saved.get(i));
            list.push_back(xml_node::element(
                std::string(proto::pending_skill),
                {xml_node::leaf(std::string(proto::id), r.id), xml_node::leaf(std::string(proto::pending_skill_id), r.skill_id),
                 xml_node::leaf(std::string(proto::pending_level), r.level_id),
                 xml_node::leaf(std::string(proto::start_time), r.start_time),
                 xml_node::leaf(std::string(proto::end_time), r.end_time),
                 xml_node::leaf(std::string(proto::pending_price), r.price)}));
        }
    }
    return xml_node::element(std::string(proto::pending_skills), std::move(list));
}
}  // namespace

xml_node simulated_server::player_reply(const util::value& player) const {
    return xml_node::element(std::string(proto::response_root),
                             {xml_node::leaf(std::string(proto::server_time), now()), player_node(player)});
}

xml_node simulated_server::buy_upgrade(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    auto sid = integer_field(body, proto::upgrade_skill_id);
    auto lid = integer_field(body, proto::upgrade_level);
    auto agreed = integer_field(body, proto::upgrade_cost);
    if (!sid || !lid || !agreed) return refusal(proto::error_bad_request, "buyUpgrade needs skill_id, level and cost");
    const std::int64_t sid_v = *sid, lid_v = *lid, agreed_v = *agreed;
    auto skill = crew_skill(sid_v);
    auto record = skill ? skill->getLevel(static_cast<int>(lid_v)) : nullptr;
    if (!record) return refusal(proto::error_not_available, "no such crew level");
    auto& owned = owned_skills(*player, rules_);
    if (owned.get(skill->getName()).integer_or(0) >= lid_v) return refusal(proto::error_not_available, "already hired");
    auto& pending = table_of(*player, "pending_skills");
    for (auto& [key, e] : entries(pending))
        if (e->get("skill_id").integer_or(0) == sid_v && e->get("level").integer_or(0) == lid_v)
            return refusal(proto::error_not_available, "already in delivery");
    if (player->get("level").integer_or(1) < record->getLevelRequired())
        return refusal(proto::error_not_available, "the player's level is too low");
    if (agreed_v != record->getCost()) return refusal(proto::error_price_changed, "the cost is not the server's");
    std::int64_t money = player->get("money").integer_or(0);
    if (money < record->getCost()) return refusal(proto::error_not_enough_cash, "not enough cash");
    (*player)["money"] = money - record->getCost();
    std::int64_t id = world_.get("pending_made").integer_or(0) + 1;
    world_["pending_made"] = id;
    double start = now();
    pending.as_table().set(static_cast<std::int64_t>(pending.as_table().size()) + 1,
                           util::table{{"id", id},
                                       {"skill_id", sid_v},
                                       {"level", lid_v},
                                       {"start_time", start},
                                       {"end_time", start + record->getDeliveryTime()},
                                       {"price", record->getBoostGold()}});
    save();
    return player_reply(*player);
}

xml_node simulated_server::boost(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    auto t = integer_field(body, proto::boost_type);
    auto pid = integer_field(body, proto::boost_id);
    auto agreed = integer_field(body, proto::boost_gold);
    if (!t || !pid || !agreed) return refusal(proto::error_bad_request, "boost needs type, id and gold");
    const std::int64_t t_v = *t, pid_v = *pid, agreed_v = *agreed;
    if (t_v == proto::boost_type_item_delivery) return boost_item(*player, pid_v, agreed_v);
    if (t_v == proto::boost_type_courier) return boost_courier(*player, pid_v, agreed_v);
    if (t_v != proto::boost_type_crew_delivery) return refusal(proto::error_bad_request, "unknown boost type");
    for (auto& [key, e] : entries(table_of(*player, "pending_skills"))) {
        if (e->get("id").integer_or(0) != pid_v) continue;
        double at = now();
        auto price = pending_skill_price(pending_of(*e), at);
        if (agreed_v < price) return refusal(proto::error_price_changed, "the gold is below the server's price");
        std::int64_t have = player->get("gold").integer_or(0);
        if (have < price) return refusal(proto::error_not_enough_gold, "not enough gold");
        (*player)["gold"] = have - price;
        (*e)["end_time"] = std::min(e->get("end_time").number_or(at), at);
        save();
        return player_reply(*player);
    }
    return refusal(proto::error_not_available, "no such delivery");
}

xml_node simulated_server::equip_upgrade(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    auto sid = integer_field(body, proto::upgrade_skill_id);
    auto lid = integer_field(body, proto::upgrade_level);
    if (!sid || !lid) return refusal(proto::error_bad_request, "equipUpgrade needs skill_id and level");
    const std::int64_t sid_v = *sid, lid_v = *lid;
    auto skill = crew_skill(sid_v);
    auto& pending = table_of(*player, "pending_skills");
    util::table kept;
    bool taken = false;
    for (auto& [key, e] : entries(pending)) {
        bool match = !taken && e->get("skill_id").integer_or(0) == sid_v && e->get("level").integer_or(0) == lid_v;
        if (match && e->get("end_time").number_or(0) > now())
            return refusal(proto::error_not_delivered, "the crew member is still on the way");
        if (match) {
            taken = true;
            continue;
        }
        kept.set(static_cast<std::int64_t>(kept.size()) + 1, *e);
    }
    if (!taken || !skill) return refusal(proto::error_not_delivered, "no such crew member in delivery");
    pending = util::value(std::move(kept));
    auto& owned = owned_skills(*player, rules_);
    owned[skill->getName()] = std::max(owned.get(skill->getName()).integer_or(0), lid_v);
    save();
    return player_reply(*player);
}

// The runner slots of the owned "COURIERS" level.
std::int64_t simulated_server::runner_slots(const util::value& p) const {
    const util::value& owned = p.get("skills").is_table() ? p.get("skills") : rules_.get("new_player").get("skills");
    auto group = SkillsDatabase().getGroup("SMUGGLERSHIP");
    auto skill = group ? group->getSkill("COURIERS") : nullptr;
    auto record = skill ? skill->getLevel(static_cast<int>(owned.get("COURIERS").integer_or(0))) : nullptr;
    return record ? static_cast<std::int64_t>(record->getValue()) : 0;
}

std::int64_t simulated_server::owned_level(const util::value& p, std::string_view skill_name) const {
    const util::value& owned = p.get("skills").is_table() ? p.get("skills") : rules_.get("new_player").get("skills");
    return owned.get(std::string(skill_name)).integer_or(0);
}

std::int64_t simulated_server::wallet_capacity(const util::value& p) const {
    if (auto group = SkillsDatabase().getGroup("SMUGGLERSHIP"))
        if (auto skill = group->getSkill("WALLET"))
            if (auto record = skill->getLevel(static_cast<int>(owned_level(p, "WALLET"))))
                return static_cast<std::int64_t>(record->getValue());
    return p.get("max_money").integer_or(0);
}

xml_node simulated_server::fill_wallet(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    const auto size_sent = number_field(body, proto::fill_wallet_size);
    const auto cash_sent = number_field(body, proto::fill_cash);
    const auto gold_sent = integer_field(body, proto::fill_gold);
    if (!size_sent || !cash_sent || !gold_sent)
        return refusal(proto::error_bad_request, "fillWallet needs wallet_size, cash and gold");
    const double size = *size_sent, cash = *cash_sent;
    const std::int64_t gold = *gold_sent;

    // The offers are the server's own: the free room, and half and a quarter of the capacity
    // as far as the room goes.
    const std::int64_t capacity = wallet_capacity(*player);
    const std::int64_t held = std::min(capacity, player->get("money").integer_or(0));
    const std::int64_t room = std::max<std::int64_t>(0, capacity - held);
    const std::int64_t offers[] = {room, std::min(capacity / 2, room), std::min(capacity / 4, room)};
    const bool is_offer = std::any_of(std::begin(offers), std::end(offers),
                                      [&](std::int64_t o) { return static_cast<double>(o) == cash; });
    if (size != static_cast<double>(held) || !is_offer || !(cash > 0))
        return refusal(proto::error_price_changed, "no such refill offer for this vault");
    const std::int64_t price = BalanceSettingsGoldDatabase().get(cash);
    if (gold != price) return refusal(proto::error_price_changed, "the refill costs " + std::to_string(price) + " gold");
    if (price > player->get("gold").integer_or(0)) return refusal(proto::error_not_enough_gold, "not enough gold");
    (*player)["gold"] = player->get("gold").integer_or(0) - price;
    (*player)["money"] = held + static_cast<std::int64_t>(cash);
    save();
    return player_reply(*player);
}

xml_node simulated_server::complete_deal(const std::string& account, const xml_node& body, bool premium) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    const xml_node* courier = body.child(proto::courier);
    auto id = integer_field(courier, proto::id);
    if (!id) return refusal(proto::error_bad_request, "the deal's courier id is missing");
    std::string action;
    std::optional<std::int64_t> agreed;
    if (premium) {
        agreed = integer_field(courier, proto::completion_cost);
        if (!agreed) return refusal(proto::error_bad_request, "premiumCompleteDeal needs the completion cost");
    } else {
        const xml_node* a = body.child(proto::deal_action);
        action = a && a->type ? *a->type : std::string();
        if (action != proto::deal_action_ditch && action != proto::deal_action_collect)
            return refusal(proto::error_bad_request, "completedeal needs the action COLLECT or DITCH");
    }

    auto& couriers = table_of(*player, "couriers");
    const std::string key = std::to_string(*id);
    util::value* deal = couriers.as_table().find(key);
    const double t = now();
    if (!deal || deal->get("state").integer_or(0) == CourierStateNotOccupied || deal->get("end_time").number_or(0) > t)
        return refusal(proto::error_no_deal, "runner " + key + " has no finished deal");

    const bool goods = deal->get("state").integer_or(0) == CourierStatePurchasing;
    const std::int64_t items = deal->get("items").integer_or(0);
    const double cash = std::max(0.0, deal->get("money").number_or(0));
    const std::string commodity = std::to_string(deal->get("commodity_id").integer_or(0));
    auto& storage = table_of(*player, "storage");
    const double m = cash_boost_at(*player, t);
    bool freed = true;
    if (premium) {
        std::int64_t price = 0;
        if (goods) {
            price = storage_rent_price(items);
        } else {
            auto conversion = GoldConversionDatabase().get(static_cast<int>(owned_level(*player, "WALLET")));
            double coeff = conversion ? conversion->getRentPriceCoeff() : 0;
            price = static_cast<std::int64_t>(std::ceil((cash + cash * m) * coeff - 1e-9));
        }
        if (price > *agreed) return refusal(proto::error_price_changed, "the rent costs " + std::to_string(price) + " gold");
        if (price > player->get("gold").integer_or(0)) return refusal(proto::error_not_enough_gold, "not enough gold");
        (*player)["gold"] = player->get("gold").integer_or(0) - price;
        if (goods) storage.as_table().set(commodity, storage.get(commodity).integer_or(0) + items);
        else (*player)["money"] = player->get("money").integer_or(0) + static_cast<std::int64_t>(std::floor(cash + cash * m + 1e-9));
    } else if (action == proto::deal_action_collect) {
        // As far as the room goes; the rest stays on the runner for a later collection.
        if (goods) {
            const std::int64_t used = storage.get(commodity).integer_or(0);
            const std::int64_t take = std::clamp<std::int64_t>(storage_capacity(*player) - used, 0, items);
            storage.as_table().set(commodity, used + take);
            (*deal)["items"] = items - take;
            freed = take == items;
        } else {
            const std::int64_t held = player->get("money").integer_or(0);
            auto split = collectable_cash(cash, static_cast<double>(wallet_capacity(*player) - held), m);
            (*player)["money"] = held + static_cast<std::int64_t>(split.cash + split.bonus);
            (*deal)["money"] = cash - split.cash;
            freed = split.cash >= cash;
        }
    }
    // The deal's respect comes with every collection, its fame with the one that frees the runner.
    credit_respect(*player, deal->get("respect").integer_or(0));
    (*deal)["respect"] = 0;
    if (freed) {
        (*player)["fame"] = player->get("fame").integer_or(0) + deal->get("fame").integer_or(0);
        couriers.as_table().erase(key);
    }
    save();
    return player_reply(*player);
}

double simulated_server::cash_boost_at(const util::value& player, double t) const {
    double m = 0;
    const util::value& mods = player.get("boosts").get("CashBoostBonus");
    if (!mods.is_table()) return 0;
    for (const auto& [key, mod] : mods.as_table())
        if (mod.get("start_time").number_or(0) <= t && t < mod.get("end_time").number_or(0))
            m = std::max(m, mod.get("value").number_or(0));
    return m;
}

std::int64_t simulated_server::storage_capacity(const util::value& player) const {
    return deal_rules::storage_capacity(rules_, stats_of(player)->getStorageLevel());
}

xml_node simulated_server::boost_courier(util::value& player, std::int64_t courier_id, std::int64_t agreed_gold) {
    auto& couriers = player["couriers"];
    util::value* deal = couriers.is_table() ? couriers.as_table().find(std::to_string(courier_id)) : nullptr;
    const double t = now();
    if (!deal || deal->get("state").integer_or(0) == CourierStateNotOccupied)
        return refusal(proto::error_no_deal, "runner " + std::to_string(courier_id) + " is on no deal");
    const double end = deal->get("end_time").number_or(0);
    if (end <= t) return player_reply(player);  // already finished: nothing to pay
    const double start = deal->get("start").number_or(end);
    const double progress = end > start ? std::clamp((t - start) / (end - start), 0.0, 1.0) : 0.0;
    const std::int64_t price = courier_boost_price(deal->get("boost_gold").integer_or(0), progress);
    if (agreed_gold < price) return refusal(proto::error_price_changed, "the boost costs " + std::to_string(price) + " gold");
    const std::int64_t have = player.get("gold").integer_or(0);
    if (have < price) return refusal(proto::error_not_enough_gold, "not enough gold");
    player["gold"] = have - price;
    (*deal)["end_time"] = t;
    // A chase that has not begun yet no longer happens: the runner is home.
    if (deal->get("chase_at").number_or(t + 1) > t) {
        deal->as_table().erase("chase_at");
        deal->as_table().erase("chase_end");
        deal->as_table().erase("busted");
    }
    save();
    return player_reply(player);
}

util::value simulated_server::fresh_player(const std::string& id, const std::string& nickname) const {
    const auto& fresh = rules_.get("new_player");
    return util::table{{"id", id},
                       {"nickname", nickname},
                       {"avatar_url", ""},
                       {"level", whole(fresh.get("level"), 1)},
                       {"respect_points", whole(fresh.get("respect_points"), 0)},
                       {"money", whole(fresh.get("money"), 0)},
                       {"max_money", whole(fresh.get("max_money"), 0)},
                       {"gold", whole(fresh.get("gold"), 0)},
                       {"skills", fresh.get("skills").is_table() ? fresh.get("skills") : util::value::make_table()},
                       // The goods a new player starts with, by commodity id.
                       {"storage", fresh.get("storage").is_table() ? fresh.get("storage") : util::value::make_table()}};
}

xml_node simulated_server::collect_passive_deals() {
    take_in_passive_deals(session_account_);
    auto* player = world_["accounts"].as_table().find(session_account_);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    return player_reply(*player);
}

xml_node simulated_server::player_node(const util::value& p) const {

    // Owned crew levels by skill name; a profile saved before it had any takes a new player's.
    const util::value& owned = p.get("skills").is_table() ? p.get("skills") : rules_.get("new_player").get("skills");
    std::vector<xml_node> skills;
    std::int64_t max_money = p.get("max_money").integer_or(0);
    if (auto group = SkillsDatabase().getGroup("SMUGGLERSHIP")) {
        for (const auto& skill : group->getSkills()) {
            std::int64_t level = owned.get(skill->getName()).integer_or(0);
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
    for (std::int64_t i = 1, slots = runner_slots(p); i <= slots; ++i) {
        const util::value& deal = p.get("couriers").get(std::to_string(i));
        const std::int64_t tag = (i - 1) % 8 + 1;
        if (!deal.is_table()) {
            couriers.push_back(el(proto::courier, {leaf(proto::id, i), leaf(proto::courier_tag, tag),
                                                   leaf(proto::courier_state, 0), leaf(proto::end_time, 0)}));
            continue;
        }
        // A runner on a trip goes through the trip's states as the clock runs; any other deal
        // keeps the state it was stored with.
        auto run = world_rules::run_of(deal);
        std::vector<xml_node> fields{
            leaf(proto::id, i), leaf(proto::courier_tag, tag),
            leaf(proto::courier_state, run ? static_cast<std::int64_t>(world_rules::run_state(*run, t))
                                           : deal.get("state").integer_or(0)),
            leaf(proto::end_time, deal.get("end_time").number_or(0)),
            leaf(proto::courier_commodity_id, deal.get("commodity_id").integer_or(0)),
            leaf(proto::courier_items_amount, deal.get("items").integer_or(0)),
            leaf(proto::money, deal.get("money").number_or(0)),
            leaf(proto::respect_points, deal.get("respect").integer_or(0)),
            leaf(proto::courier_fame, deal.get("fame").integer_or(0)),
            leaf(proto::start_time, deal.get("start").number_or(0)),
            leaf(proto::courier_boost_price, deal.get("boost_gold").integer_or(0))};
        if (run) {
            fields.push_back(leaf(proto::latitude, run->where.latitude));
            fields.push_back(leaf(proto::longitude, run->where.longitude));
        }
        couriers.push_back(el(proto::courier, std::move(fields)));
    }
    std::vector<xml_node> place;
    if (auto tile = tile_of_player(p)) {
        place.push_back(el(proto::tile, {leaf(proto::tile_zoom, tile->zoom), leaf(proto::tile_x, tile->x),
                                         leaf(proto::tile_y, tile->y), leaf(proto::tile_country, tile->country_name),
                                         leaf(proto::tile_place, tile->location_name)}));
        place.push_back(el(proto::location, {leaf(proto::latitude, p.get("location").get("latitude").number_or(0)),
                                             leaf(proto::longitude, p.get("location").get("longitude").number_or(0))}));
    }
    const auto& heat = rules_.get("police");
    auto items = item_nodes(p);
    auto node = el(proto::player,
              {leaf(proto::id, p.get("id").text_or("")), leaf(proto::nickname, p.get("nickname").text_or("")),
               leaf(proto::avatar_url, p.get("avatar_url").text_or("")), leaf(proto::level, p.get("level").integer_or(1)),
               leaf(proto::respect_points, p.get("respect_points").integer_or(0)),
               leaf(proto::money, p.get("money").integer_or(0)), leaf(proto::max_money, max_money),
               leaf(proto::gold, p.get("gold").integer_or(0)), el(proto::couriers, std::move(couriers)),
               el(proto::skills, std::move(skills)), pending_node(p),
               el(proto::police_exposure,
                  {leaf(proto::exposure_points, heat_at(p, now())),
                   leaf(proto::exposure_max_points, heat.get("max_points").number_or(100)),
                   leaf(proto::exposure_cooldown_rate, heat.get("cooldown_rate").number_or(0.01)),
                   leaf(proto::exposure_time, now()),
                   leaf(proto::exposure_price_per_point, heat.get("price_per_point").number_or(0))})});
    for (auto& part : place) node.children.push_back(std::move(part));
    node.children.push_back(storage_node(p));
    for (auto& n : items) node.children.push_back(std::move(n));
    node.children.push_back(item_prices_node(p));
    node.children.push_back(quests_node(p));
    return node;
}

}  // namespace velmora2::native
