#pragma once
// The simulated game server of the app: it keeps the authoritative player and world state and
// answers every request path the game sends with simple, consistent rules from the data files
// of native/data (world.json: what a new player profile holds). Paths it knows:
//
// - Passive trading: at the login of a known account the server records what its dealers did
//   with the player's standing offers and orders since the account's last request (server
//   clock; rules in passive_trading.json), and every login answer carries the recorded deals
//   (`<passive_deals>`) until `take_in_passive_deals` takes them in.
// - "/api/login.do": the account is the Facebook identity the login carries, or else the
//   device; the first login of an account makes a new player profile, every later one answers
//   the stored profile. Its `<profiles>` carry, besides the tile's dealers, the profiles of the
//   world's players who chat (native/data/chat.json), whom the server knows like every other
//   player, so the player's conversations with them open after a new start too. The answer carries a new session, the server's clock and the player:
//   its owned crew skills, the runners their "COURIERS" level gives (idle; the runner in slot
//   n has the character tag (n - 1) % 8 + 1), the cash capacity of its "WALLET" level (skills
//   database), its map tile and its police heat (cooling down at world.json's
//   `police.cooldown_rate` from the time it was last set, priced at `police.price_per_point`).
// - Fame drop: a known account that logs in after at least world.json's "fame_drop"/
//   `idle_seconds` without a request loses `share` of its fame for each whole such period away
//   (all of it at most, rounded down; `fame_lost`); a loss above 0 is stored and the login's
//   answer carries a "FAME_DROP" notification with the fame lost and the seconds away.
// - "/api/changeprofile.do": a new nickname under the name rules (not empty, at most 15 bytes,
//   no control bytes, no leading or trailing space; refused with
//   `protocol::error_invalid_nickname`). Needs the session of a login.
// - "/api/resetHeat.do": drops the player's heat for gold. The cost is the server's own
//   reset price now (points left after cooling down, times the price of a point); an agreed
//   price that differs is refused with `protocol::error_price_changed`, too little gold with
//   `protocol::error_not_enough_gold`.
//
// - "/api/buyUpgrade.do": hires a crew level for the cash of the skills database: the level
//   must exist, be neither owned nor in delivery, and the player's level must reach its
//   requirement (`error_not_available`); the agreed cost must be the server's
//   (`error_price_changed`) and the cash must cover it (`error_not_enough_cash`). The level
//   goes into delivery from now for its delivery time, with its boost price.
// - "/api/boost.do" type 3: finishes a crew delivery now for the gold that the time left
//   costs (`pending_skill_price`); an agreed gold below that price is refused
//   (`error_price_changed`), and so is a player short of it (`error_not_enough_gold`). The
//   member stays pending, arrived, until taken in.
// - "/api/equipUpgrade.do": takes an arrived crew member into the crew (the owned level becomes
//   the higher of the two) and ends its delivery; a member not hired or still on its way is
//   refused (`error_not_delivered`).
// - "/api/fillWallet.do": cash for gold, as one of the vault's three refill offers (100, 50
//   and 25 per cent of the capacity, each at most the free room) priced by the gold table;
//   refused with `protocol::error_price_changed` unless the held cash, the cash and the gold
//   are the server's own offer (an offer of no cash included), with
//   `protocol::error_not_enough_gold` when the gold does not cover it.
// - "/api/completedeal.do" with the action "COLLECT": takes a finished runner's load in as far
//   as it fits (goods up to the storage's room, world.json "storage"/"capacity" a commodity;
//   cash by the free split of `collectable_cash` against the vault's room under the account's
//   cash boost), the rest staying on the runner; with "DITCH": drops the load. Either way the
//   deal's respect is credited (the rank follows it), and its fame once the runner is freed (no
//   rest). "/api/premiumCompleteDeal.do": takes a finished runner's whole load in (goods into
//   storage, cash and its boost bonus into the vault beyond its capacity) for the server's rent
//   (goods: the storage rent of the units; cash: the cash with its bonus times the WALLET
//   level's rent coefficient, rounded up), refused like the heat reset, and credits respect and
//   fame. A runner without a finished deal is refused with `protocol::error_no_deal`.
// - "/api/boost.do" type 1: finishes a runner's deal now for the server's boost price
//   (`courier_boost_price` of the trip's price at its progress now; a trip's price is world.json
//   "runs"/"boost_gold_per_minute" of its length, rounded up); an agreed gold below it is refused
//   (`error_price_changed`), too little gold too (`error_not_enough_gold`); a chase that has not
//   begun is called off. A trip also earns "runs"/"respect" and "runs"/"fame". Every answer's
//   player carries the storages of all commodities.
//
// - The market (simulated_server_market.cpp, rules in native/server/market.hpp): every answer
//   that carries the shops of the player's tile (the login, "/api/updateGeoPosition.do") and
//   the state poll ("/api/getState.do") carry the market of that tile at the answer's time
//   (`<shop_items>`), and every player carries its own prices (`<item_prices>`).
// - "/api/setItemPrice.do": the player's own selling and buying price of a commodity; refused
//   with `protocol::error_commodity_locked` for a commodity the player's "ITEM" crew has not
//   unlocked (commodities 1 to max(2, level + 1)) or the market does not trade, and with
//   `protocol::error_price_out_of_range` for a price outside the commodity's allowed range.
//
// Runners on a deal are the account's runner entries (native/server/simulated_records.hpp);
// runners without one are idle. A runner `send_runner` sent on a trip has its trip's fields
// in the same entry, so completing the deal ends the trip.
// - "/api/newGame.do": the player's progress starts over: level, respect, cash, gold, crew and
//   heat as a new player's; who the player is (id, name, picture) and the shares already
//   rewarded stay. The answer carries the fresh player. Needs the session of a login.
// - "/api/collectPassiveDeals.do": takes the passive deals of the player's absence in; answers
//   the server's clock. Needs the session of a login.
// - "/api/updateGeoPosition.do": the player moves to the location sent (an invalid one keeps
//   the place it had). The answer carries the player with its map tile (zoom, x, y, country and
//   place) and its place, and the shops and dealers' profiles of that tile (world rules:
//   native/server/simulated_world.hpp). The login places the player the same way, from the
//   login's location, and answers the same shops; a player who never gave a valid location
//   stands at the world's default place.
// - "/api/getState.do": the player as the server has it now (the core's state poll).
// - Quests: at every login the account is offered each of world.json's "quests"/"offers" it
//   has none of open: a timed quest, activated, on show `shows_after` seconds from then,
//   expiring `duration` seconds after it shows, pinned `north`/`east` degrees off the player's
//   place. "/api/quests/complete.do" completes one: on show and not expired, it pays the
//   offer's reward as the server stored it (goods up to the storage's room, cash up to the
//   vault's capacity, respect with the rank following it, gold); expired, it pays nothing. An
//   unknown quest, or one not yet on show, is refused with `protocol::error_no_quest`. A
//   completed quest leaves the player's <quests>; its offer comes again at a later login.
//
// Runners: a runner sent on a deal (`send_runner`, what the deal requests do) goes through its
// trip's states as the server's clock runs: every answer's couriers carry the state at that
// moment and, while on a deal, the place the deal takes the runner to.
//
// - "/api/buy.do" and "/api/sell.do": a deal with a dealer of the player's tile for one of the
//   player's free runners (`error_runner_busy` otherwise). The deal is checked against the
//   dealer's shop now: no shop of that dealer for the commodity, or none on that side, is
//   `error_shop_not_available` (31); a count above what the dealer lists, a real-player flag
//   that is not the dealer's, or a unit price that is not the server's own (a real player's
//   listed price; the game's dealers' listed price less the player's lab discount; a sale the
//   dealer's buying price) is `error_deal_conditions_changed` (30). A sale needs the goods in
//   storage (`error_not_enough_goods`); a purchase beyond the cash is answered with the deal
//   result "NOT_ENOUGH_MONEY" and changes nothing. Otherwise the cash is paid (a purchase) or
//   the goods leave the storage (a sale), the heat rises, and the police are drawn against the
//   heat before the deal (native/server/simulated_deals.hpp): no chase or an escape sends the
//   runner with its load ("SUCCESS", an escape with its respect), a bust sends none
//   ("POLICE_INTERCEPT" with the place, the bribe and whether sharing may settle it) and keeps
//   the bust until the next deal. The player's storage rides on every answer's player.
// - "/api/payOff.do": settles the kept bust once: type "gold" for the bribe's gold (the cost
//   must be the server's, `error_price_changed`, and covered, `error_not_enough_gold`), type
//   "fb_share" only for a bust offered it; then the runner goes with the load. No bust kept (or
//   settled already), or a share the bust was not offered, is `error_no_bust`.
//
// - Tutorials: the player's <active_trigger> names the tutorial the server has the player go
//   through next ("" none): a new player's is world.json's "new_player"/"active_trigger" (the
//   initial tutorial), and the developer hook `offer_tutorial` sets one. A finished
//   tutorial stays finished: it is never the trigger again, across restarts. "/api/
//   recordTutorialStep.do" records the step a player reports of a tutorial (the last one by
//   tutorial name); with `finalize` "true" the tutorial is finished and a trigger naming it is
//   cleared. A body without its three fields, a name that is not 1 to 32 capitals, digits or
//   underscores, an empty step or one over 128 bytes, or a `finalize` other than "true" and
//   "false" is refused with `protocol::error_bad_request`. A new game keeps what was finished.
//
// Any other path, and a body it cannot read, is refused with `protocol::error_bad_request`; a
// request without the current session with `protocol::error_session_expired`. Amounts are
// always the server's own: a client figure is never taken as the amount to charge.
//
// Request ids (`protocol::request_id`): the answer to a request that carries one is kept, the
// last `answers_kept` of each account (the login's under the account it logs in). A request
// whose id is kept is answered with the kept answer again, its <server_time> the clock of now,
// and changes nothing: a request sent again after its answer was lost is not carried out twice.
// A kept id that comes with another path or body is refused with `protocol::error_bad_request`.
// Refusals for an expired session are not kept (the request goes again after the new login).
// The answers live as long as the server, not in the world file.
//
// Its state is saved atomically (the file store) at every change to "/server/world.dump",
// under the data folder but outside "/home" and "/public", so the next start of the app goes on
// with the same game. A state file that cannot be taken (garbled, larger than
// `world_state_max_bytes`, unreadable, or a folder, a link or a FIFO in its place) is moved
// aside by the file store (renamed to "/server/world.dump.bad", a later one to ".bad.1", …;
// never rewritten or removed), logged, and the world starts afresh. The server's clock goes on from where the last run saved it,
// with the frames of this run.
//
// The real clock: a server given one (the app's `velmora --interactive`) goes on, at its start,
// by the real time that passed since the world was saved, as a game server's clock runs on
// while a phone's app is closed: runners finish their trips and dealers trade with the
// player's offers meanwhile. Each save then stores the real time beside the server's clock
// ("saved_at"). A new world starts at the world's start time. The time away is taken as 0,
// logged, when the world holds no real time of its save (one saved by a run without a real
// clock), when the save lies after the real time of now (the device's clock was set back, or
// the world came from another device), or when the real clock reads no time (not finite, or
// before 1970; that save then stores none); it is at most `real_time_away_max`, logged (a
// clock off by years). A server without a real clock (tests, the scripted session) keeps the
// saved clock and saves no real time, so every such run plays the same.
//
// Developer hook: `raise(condition)` makes the next request answered show one of the conditions
// the native core reports through its callbacks, so the app can show them without a broken
// network: an expired session, a failed connection, an answer lost after the server took the
// request, an HTTP status, an answer that is no game server's, an update or forced update
// notification, a fame drop or a news item. Raised
// conditions wait in order, one per answer; notifications and news ride on a normal answer.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "engine/core/value.hpp"
#include "native/db/items.hpp"
#include "native/core/shops.hpp"
#include "native/server/market.hpp"
#include "native/server/server.hpp"
#include "native/server/simulated_chat.hpp"
#include "native/server/simulated_records.hpp"
#include "native/server/simulated_world.hpp"
#include "native/server/xml.hpp"

namespace velmora2::native {

inline constexpr std::string_view world_state_path = "/server/world.dump";
inline constexpr std::string_view world_state_bad_path = "/server/world.dump.bad";  // the first one set aside
inline constexpr std::uint64_t world_state_max_bytes = std::uint64_t(256) << 20;

// The real time, in seconds since 1970 UTC, as the platform's clock reads it.
using real_clock = std::function<double()>;
// The most the server's clock goes on by the real time away at a start: 30 days.
inline constexpr double real_time_away_max = 30 * 24 * 3600.0;

// The conditions `raise` knows.
enum class raised_condition {
    session_expired,     // the session is forgotten: the next request is refused as expired
    connection_failure,  // the next request fails without an answer
    answer_lost,         // the next request is taken, and its answer lost (a failed connection)
    http_error,          // the next request is answered with an HTTP status (`http_status`)
    not_recognized,      // the next request is answered with a body that is no game answer
    update,              // the next answer carries "APP_UPDATE_AVAILABLE"
    forced_update,       // the next answer carries "FORCE_APP_UPDATE_AVAILABLE"
    fame_drop,           // the next answer carries "FAME_DROP"
    news,                // the next answer carries one news item
};
// The fame that an absence of `away` seconds costs a player with `fame`: `share` of it for each
// whole `idle_seconds` away, all of it at most, rounded down; 0 below one period, for a period
// that is not positive or a share that is not above 0.
std::int64_t fame_lost(std::int64_t fame, double away, double idle_seconds, double share);

// "session_expired", "connection_failure", "answer_lost", "http_error", "not_recognized",
// "update", "forced_update", "fame_drop", "news"; none for any other name.
std::optional<raised_condition> raised_condition_named(std::string_view name);
// Those names in that order, separated by ", " (the console's help and errors list them).
std::string raised_condition_names();

// A tutorial's name as the server takes it: 1 to `tutorial_name_max_bytes` capital letters,
// digits or underscores. A step id is at most `tutorial_step_max_bytes`.
inline constexpr std::size_t tutorial_name_max_bytes = 32;
inline constexpr std::size_t tutorial_step_max_bytes = 128;
bool tutorial_name_well_formed(std::string_view name);

class simulated_server : public server {
public:
    // `real_time` is the real clock (see above); none keeps the saved clock.
    explicit simulated_server(const std::filesystem::path& data_dir, real_clock real_time = nullptr);

    void submit(wire_request request, deliver_fn deliver) override;

    // The server's clock in seconds.
    double now() const;
    // Sends the logged-in player's runner of `slot` (from 1) to a shop of the player's tile on a
    // trip (`CourierStatePurchasing` or `CourierStateSelling`) from now on; answers what stops
    // it ("" when it went): no such runner, the runner on a deal already, no such shop there.
    std::string send_runner(int slot, CourierState kind, const std::string& shop_id);
    // The world as the server keeps it (for tests and tools).
    const server_world::world& world() const { return world_; }

    // Developer hook (see above). `http_status` is used by `http_error`.
    void raise(raised_condition condition, int http_status = 502);
    std::size_t raised_count() const { return raised_.size(); }
    // How many answers to request ids each account keeps (see above).
    static constexpr std::size_t answers_kept = 32;
    // Takes the account's recorded passive deals in: the cash of the sales (up to the vault's
    // capacity) and the cost of the purchases (never below 0), their respect (the rank rising
    // with it) and fame; the record is emptied. Answers whether there was anything to take in. The collect request
    // of the activity report calls it for the session's account.
    bool take_in_passive_deals(const std::string& account);

    // The shop row of `owner_id` for a commodity as the account sees it at server time `t`:
    // a dealer of the account's tile (the game's or a real player's); none when the owner
    // deals in no shop of that tile or the market does not trade the commodity. The deal
    // requests price and check a buy or sell against it.
    std::optional<shop_row> shop_row_at(const std::string& account, const std::string& owner_id, int commodity_id,
                                        double t) const;
    // Every row of the account's tile at `t`: by dealer in the tile's order, then by commodity.
    std::vector<shop_row> market_near(const std::string& account, double t) const;
    // The account of the current session ("" before a login).
    const std::string& session_account() const { return session_account_; }
    // Developer hook: the logged-in player's trigger becomes the tutorial `name` (saved; the
    // next answer carries it). Answers what stops it ("" when set): a malformed name, no
    // player logged in, or a tutorial the player has finished.
    std::string offer_tutorial(const std::string& name);
    // Developer hook: the tutorial a player made from now on goes through first, in place of
    // world.json's ("" none; a name that is no tutorial name is refused with the reason).
    std::string set_new_player_trigger(const std::string& name);

private:
    using account = server_world::account;
    // A request's handler: the session's account and the request's body.
    using handler = xml_node (simulated_server::*)(account& player, const xml_node& body);
    // The handler of a path that needs a session; null for a path the server does not know.
    static handler handler_of(std::string_view path);

    xml_node answer(const wire_request& request);
    // The account a login's body names (its Facebook identity, else its device); none for a
    // body that names neither.
    std::optional<std::string> login_account(const xml_node& body) const;
    xml_node login(const std::string& account_key, const xml_node& body);
    // The kept answer to a request id of the account, with the clock of now; a refusal for an
    // id kept for another request; none for an id not kept (or no id).
    std::optional<xml_node> kept_answer_to(const std::string& account_key, const std::string& request_id,
                                           const wire_request& request, const xml_node& body) const;
    void keep_answer(const std::string& account_key, const std::string& request_id, const wire_request& request,
                     const xml_node& body, const xml_node& reply);
    xml_node change_profile(account& player, const xml_node& body);
    // Starts the account's progress afresh ("/api/newGame.do"): level, respect, cash, gold,
    // crew and heat as a new player's; who the player is (id, name, picture) and the shares
    // already rewarded stay.
    xml_node new_game(account& player, const xml_node& body);
    xml_node get_state(account& player, const xml_node& body);
    xml_node reset_heat(account& player, const xml_node& body);
    xml_node share_reward(account& player, const xml_node& body);
    xml_node fill_wallet(account& player, const xml_node& body);
    xml_node complete_deal(account& player, const xml_node& body);
    xml_node premium_complete_deal(account& player, const xml_node& body);
    xml_node finish_deal(account& player, const xml_node& body, bool premium);
    // "/api/boost.do" type 1: finishes a runner's deal now.
    xml_node boost_courier(account& player, std::int64_t courier_id, std::int64_t agreed_gold);
    // The factor of the account's running cash boost at `t`, 0 without one.
    double cash_boost_at(const account& player, double t) const;
    // The room of each commodity's storage of a player (the trades' storage rule, by the
    // player's storage level).
    std::int64_t storage_capacity(const account& player) const;
    double heat_at(const account& player, double t) const;
    xml_node buy_upgrade(account& player, const xml_node& body);
    xml_node boost(account& player, const xml_node& body);
    xml_node equip_upgrade(account& player, const xml_node& body);
    // Equipment (simulated_server_items.cpp).
    xml_node buy_item(account& player, const xml_node& body);
    xml_node sell_item(account& player, const xml_node& body);
    xml_node equip_item(account& player, const xml_node& body);
    xml_node unequip_item(account& player, const xml_node& body);
    xml_node boost_item(account& player, std::int64_t item_id, std::int64_t agreed_gold);
    std::vector<xml_node> item_nodes(const account& player) const;
    // The answer of a change: the clock and the player's new state.
    xml_node player_reply(const account& player) const;
    // Trading (simulated_server_deals.cpp): "/api/buy.do", "/api/sell.do", "/api/payOff.do".
    xml_node buy(account& player, const xml_node& body);
    xml_node sell(account& player, const xml_node& body);
    xml_node trade(account& player, const xml_node& body, bool purchase);
    xml_node pay_off(account& player, const xml_node& body);
    // One dealer's terms for one commodity now, which a deal is checked and priced against.
    struct deal_terms_record {
        std::string shop_id;
        bool is_player = false;
        double selling_price = 0;
        std::int64_t selling_amount = 0;
        double purchase_price = 0;
        std::int64_t purchase_amount = 0;
    };
    std::optional<deal_terms_record> deal_terms(const std::string& account_key, const std::string& owner_id,
                                                int commodity_id) const;
    // Sends the session's runner of `slot` on a deal's trip with its load (the trip goes without
    // a chase: the deal's reply told of the police); answers what stops it, "" when it went.
    std::string start_deal(int slot, CourierState kind, const std::string& shop_id, int commodity_id, std::int64_t items,
                           double cash);
    // The equipment stats of a stored player, as the client's player object works them out.
    std::shared_ptr<const PlayerStats> stats_of(const account& player) const;
    // The player's <storages>: every commodity's units held and capacity.
    xml_node storage_node(const account& player) const;
    // The market (simulated_server_market.cpp).
    xml_node set_item_price(account& player, const xml_node& body);
    xml_node market_node(const std::string& account_key) const;
    xml_node item_prices_node(const account& player) const;
    shop_row row_of(const world_rules::dealer& d, int commodity_id, double t) const;
    // Quests (simulated_server_quests.cpp): the world.json "quests" offers the account has none
    // of open are given to it from now on; "/api/quests/complete.do"; the player's <quests>.
    void offer_quests(account& player);
    xml_node complete_quest(account& player, const xml_node& body);
    xml_node quests_node(const account& player) const;
    // Tutorials (simulated_server_tutorials.cpp): "/api/recordTutorialStep.do".
    xml_node record_tutorial_step(account& player, const xml_node& body);
    xml_node update_geo_position(account& player, const xml_node& body);
    // Puts the player at `where`, or where it was (the default place for one never placed).
    void place(account& player, std::optional<geo_point> where);
    std::optional<tile_record> tile_of_player(const account& player) const;
    // The dealers of the account's tile: the game's and the other players standing there.
    std::vector<world_rules::dealer> dealers_near(const std::string& account_key) const;
    // Adds the profiles and shops of the account's tile to a reply.
    void add_tile_world(xml_node& reply, const std::string& account_key) const;
    std::int64_t runner_slots(const account& player) const;
    xml_node player_node(const account& player) const;
    // The owned crew levels by skill name: a profile saved before it had any has a new
    // player's (`owned_skills` of a changing player stores them in its profile).
    const std::map<std::string, std::int64_t>& skills_of(const account& player) const;
    std::map<std::string, std::int64_t>& owned_skills(account& player) const;
    // The owned level of a crew skill.
    std::int64_t owned_level(const account& player, std::string_view skill_name) const;
    // The vault's capacity of the owned "WALLET" level (the stored figure without one).
    std::int64_t wallet_capacity(const account& player) const;
    xml_node collect_passive_deals(account& player, const xml_node& body);
    account fresh_player(const std::string& id, const std::string& nickname) const;
    // The world file: read once at the start, written after every change.
    void load_world();
    void save();
    // The real clock's time now; none without a real clock or when it reads no time.
    std::optional<double> real_now() const;
    // What the clock goes on by at the start: the real time since the loaded world was saved,
    // within the bounds above (logged).
    double real_time_away() const;
    // Records the deals the dealers made with the account's standing offers and orders in
    // `away` seconds (native/server/passive_trading.hpp), to be reported at login.
    void record_passive_deals(account& player, double away);
    // Takes the fame an absence of `away` seconds costs (see above); answers the notification
    // of the drop, none when nothing was lost.
    std::optional<xml_node> drop_idle_fame(account& player, double away);
    xml_node passive_deals_node(const account& player) const;

    struct raised {
        raised_condition condition;
        int http_status;
    };
    std::vector<raised> raised_;

    // What world.json's "new_player" gives a new player.
    struct new_player_rules {
        std::string nickname_prefix = "Player";
        std::int64_t level = 1, respect_points = 0, money = 0, max_money = 0, gold = 0;
        std::string active_trigger;  // the tutorial a new player goes through first ("" none)
        std::map<std::string, std::int64_t> skills;
        std::map<std::int64_t, std::int64_t> storage;
    };
    util::value rules_;  // world.json
    new_player_rules new_player_;
    util::value trading_;  // passive_trading.json
    std::vector<profile_record> chat_profiles_;  // chat.json's players
    market::market_rules market_;  // world.json's "market"
    server_world::world world_;
    real_clock real_time_;
    double clock_base_ = 0;
    double frames_base_ = 0;
    std::uint64_t seed_ = 1;       // world.json's: the world's dealers and trips are drawn from it
    std::string session_;          // the current session's token
    std::string session_account_;  // whose it is

    struct kept_answer {
        std::string request_id;
        std::string path;
        xml_node body;
        xml_node reply;
    };
    // By account, the newest last.
    std::map<std::string, std::deque<kept_answer>> kept_answers_;
};

// The name rules of a nickname: the first one it breaks, or empty when it passes.
std::string nickname_problem(std::string_view name, std::size_t max_bytes);

}  // namespace velmora2::native
