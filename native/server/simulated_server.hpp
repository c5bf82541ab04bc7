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
//   has none of open: a quest of the offer's class ("TimedQuest" or "Quest") with its giver (the
//   character's id and name), its story texts, its tasks and its reward, not yet activated, on
//   show `shows_after` seconds from then, pinned `north`/`east` degrees off the player's place.
//   "/api/quests/activate.do" activates one on show (once; a timed quest then expires
//   `duration` seconds later). While a quest is activated, on show, not completed and not
//   expired (rules in native/server/quest_rules.hpp) it counts the player's trades from then
//   on: a purchase task the units bought of its commodity, a sale task the units sold, an
//   earn-cash task the cash of every sale, each when the deal sets off without a bust (a bust
//   counts nothing). "/api/quests/skipTask.do" completes a task for the server's own skip price (a
//   differing price is refused with `error_price_changed`, too little gold with
//   `error_not_enough_gold`); "/api/quests/updateTask.do" takes goods of the storage into a
//   bring task, at most what it still needs (more than the storage holds is
//   `error_not_enough_goods`). Work on a quest that takes none (not activated, expired, done) or
//   a task done already is refused with `error_quest_closed`. "/api/quests/complete.do"
//   completes one: when every task is done it pays the offer's reward as the server stored it
//   (goods up to the storage's room, cash up to the vault's capacity, respect with the rank
//   following it, gold), otherwise nothing (an expired quest); either way the quest leaves the
//   player's <quests>, so a reward is paid once. An unknown quest, or one not yet on show, is
//   refused with `protocol::error_no_quest`. An expired quest stays listed until it is
//   completed; a completed quest's offer comes again at a later login.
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
//   settled already), or a share the bust was not offered, is `error_no_bust`. The bust that
//   came while BUSTING is the trigger (below) is on the house when its rule says so: its cost is
//   still checked against the server's bribe, but no gold is taken, whatever the client showed.
//
// - Tutorials: the player's <active_trigger> names the tutorial the server has the player go
//   through next ("" none): a new player's is world.json's "new_player"/"active_trigger" (the
//   initial tutorial), and the developer hook `offer_tutorial` sets one at any time. world.json's "tutorials" lists the others, in the order they are
//   looked at, each by its "name" with the conditions that make it due: "level" (the rank reached), "money" (the cash held), "heat_share" (the heat
//   as a share of the maximum) and "bust" (a deal just ended in a bust). After every request
//   (the login too) the first tutorial in that order whose conditions all hold becomes the
//   trigger, while none is named (so the initial tutorial goes first: the others wait until it
//   has finished); the answer's player carries it at once. A bust while BUSTING is the trigger
//   (the one that named it, or a later one before the tutorial has finished) is on the house for
//   its gold bribe when the rule has "free_bribe". A world without "tutorials" names none by
//   itself. A finished tutorial stays finished: it is never the trigger again, across restarts. "/api/
//   recordTutorialStep.do" records the step a player reports of a tutorial (the last one by
//   tutorial name); with `finalize` "true" the tutorial is finished and a trigger naming it is
//   cleared. A body without its three fields, a name that is not 1 to 32 capitals, digits or
//   underscores, an empty step or one over 128 bytes, or a `finalize` other than "true" and
//   "false" is refused with `protocol::error_bad_request`. A new game keeps what was finished.
// - "/api/uploadAvatar.do" (simulated_server_avatars.cpp): an avatar photo with the part of it
//   to keep (protocol.hpp). The photo is checked by its header alone (never decoded): a PNG or
//   JPEG of its type, at most `protocol::avatar_max_bytes`, sides at most
//   `protocol::avatar_max_side`, the crop inside it; otherwise refused with
//   `protocol::error_image_refused` (a body that is no upload: `error_bad_request`). It is
//   stored atomically through the file store at "/server/avatars/<n>.png" or ".jpg", n counting
//   the world's avatars, and becomes the player's last uploaded avatar ("avatar-<n>", the
//   player's <avatar_id/>); the answer carries the id and the player. An account keeps its last
//   `avatars_kept` avatars; the file of an older one is removed.
// Rankings (native/server/rankings.hpp): "/api/leaderboards.do" answers every board of
// world.json's "leaderboards", each ranking every player the server knows (the accounts and the
// world's players) by the board's figure now, with the asking player's own row after the shown
// places when it stands below them, and the profiles of the rows' other players.
// "/api/friends.do" ranks, by the friends figure, those of the Facebook ids sent who play (an
// account that logged in with that Facebook identity, a crowd player with that Facebook id)
// and the asking player; a count that is not the number of ids, an id that is no text, or more
// than `protocol::max_friend_ids` ids is refused with `protocol::error_bad_request`.
//
// News: "/api/news.do" answers world.json's "news" items, newest first, each stamped its
// age_seconds before the server's clock now, with its pictures' and link's addresses.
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
// Boosts and the loan shark (simulated_server_premium.cpp):
// - Every answer's player carries its boosts (`<bonuses>`): the cash boost ("CashBoostBonus")
//   and the respect boost ("RespectBoostBonus") as modifiers, the bust protection
//   ("PoliceProtectionBonus") with its start and end. While a cash boost runs, collected cash
//   earns its factor again (`collectable_cash`); while a respect boost runs, a collection's
//   respect earns floor(respect x factor) more; while a protection runs, the police leave the
//   player's deals alone (no chase, no bust). `grant_boost` gives one: a boost of factor 1 (x2)
//   or a protection from now for the seconds given; granted while one of its kind runs, that one
//   lasts the seconds longer instead (a grant lengthens, never raises). Ended boosts are dropped
//   at the next grant of their kind.
// - Every answer's player carries its loan (`<loan>`) and the amounts offered (world.json
//   "loans"/"offers", whole cash, at most `loan_offers_max` of them; 1000, 5000 and 20000 without
//   one). "/api/takeLoan.do" pays one offered amount out in cash (beyond the vault's capacity
//   if need be) and opens the loan: ceil(1.25 x amount) to repay in five instalments of
//   ceil(total / 5) within 7 days; refused while a loan is open (`error_loan_open`) and for an
//   amount not offered (`error_not_available`). "/api/payLoan.do" takes one instalment (the
//   last takes what is left): refused without a loan (`error_no_loan`), for an amount that is
//   not the server's instalment (`error_price_changed`) and when the instalment is larger than
//   the player's cash (`error_loan_not_enough_money`, 30). A loan past its due time stays open
//   until it is paid; nothing else follows. A new game drops the loan.
//
// The store (simulated_server_store.cpp):
// - "/api/buyPremiumItem.do": a premium feature of the premium features database (the server's
//   own prices) for gold: an unknown id, a level below the feature's, or a gift certificate
//   (this world hands none out) is refused with `error_not_available`; a price that is not the
//   feature's with `error_price_changed`, too little gold with `error_not_enough_gold`. A boost
//   or protection is granted for the feature's duration as `grant_boost` grants it; a new
//   nickname (<param>) follows the name rules (`error_invalid_nickname`); a new avatar
//   (<param>) must be one of the player's uploaded avatars (`error_not_available` otherwise)
//   and becomes the player's picture (`avatar_address`). Then the gold is taken.
// - "/api/verifyPurchase.do": a platform store's receipt of a gold pack. Its signature must be
//   the HMAC-SHA256 of its purchase data under the world's receipt key (world.json
//   "billing"/"receipt_key", a secret the platform store shares, never logged), its data a
//   purchased order of a pack of the in-app purchases database; otherwise it is refused with
//   `error_receipt_refused`. The pack's gold and free gold are credited once per order id,
//   whoever sends it and however often (the credited orders are part of the world); the answer
//   names the order either way.
// - `reward_free_gold`: the advert networks' own word that the player watched a video or
//   completed an offer: world.json "free_gold"/"video" (5 without one) or "offer_wall" (10)
//   gold for the logged-in player; the next answer carries it.
//
// Developer hook: `raise(condition)` makes the next request answered show one of the conditions
// the native core reports through its callbacks, so the app can show them without a broken
// network: an expired session, a failed connection, an answer lost after the server took the
// request, an HTTP status, an answer that is no game server's, an update or forced update
// notification, a fame drop or a news item. Raised
// conditions wait in order, one per answer; notifications and news ride on a normal answer.
// The fame drop is a real one: the player of the answered session (before its answer is made;
// a login's after it) loses fame as after the shortest absence of whole "fame_drop"/
// `idle_seconds` periods that costs any (`idle_periods_to_lose_fame`), stored like the loss
// told at a login, and the notification carries the fame lost and those seconds; a player
// without fame to lose, or a request outside the session, gets no notification.
// `bust` waits for the next deal instead: it ends in a police intercept, whatever the draw.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <string>
#include <variant>
#include <unordered_map>
#include <vector>

#include "engine/core/value.hpp"
#include "native/db/items.hpp"
#include "native/core/shops.hpp"
#include "native/server/market.hpp"
#include "native/server/rankings.hpp"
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
    bust,                // the next deal ends in a bust
};
// The fame that an absence of `away` seconds costs a player with `fame`: `share` of it for each
// whole `idle_seconds` away, all of it at most, rounded down; 0 below one period, for a period
// that is not positive or a share that is not above 0.
std::int64_t fame_lost(std::int64_t fame, double away, double idle_seconds, double share);

// The fewest whole idle periods away that cost a player with `fame` at least one point by
// `fame_lost` (at most the periods that take all of it); 0 without fame or a share above 0.
std::int64_t idle_periods_to_lose_fame(std::int64_t fame, double share);

// "session_expired", "connection_failure", "answer_lost", "http_error", "not_recognized",
// "update", "forced_update", "fame_drop", "news", "bust"; none for any other name.
std::optional<raised_condition> raised_condition_named(std::string_view name);
// Those names in that order, separated by ", " (the console's help and errors list them).
std::string raised_condition_names();

// A tutorial's name as the server takes it: 1 to `tutorial_name_max_bytes` capital letters,
// digits or underscores. A step id is at most `tutorial_step_max_bytes`.
inline constexpr std::size_t tutorial_name_max_bytes = 32;
// The tutorial a bust may name.
inline constexpr std::string_view tutorial_busting = "BUSTING";
inline constexpr std::size_t tutorial_step_max_bytes = 128;
bool tutorial_name_well_formed(std::string_view name);
// The boosts `grant_boost` gives.
enum class granted_boost { cash, respect, protection };
// "cash", "respect", "protection"; none for any other name.
std::optional<granted_boost> granted_boost_named(std::string_view name);
std::string granted_boost_names();
// The bonus type name of a granted boost ("CashBoostBonus", ...).
std::string_view bonus_type_of(granted_boost kind);

// Where the free gold of `reward_free_gold` comes from.
enum class free_gold_source { video, offer_wall };
// The picture address of an uploaded avatar a player bought.
std::string avatar_address(std::string_view avatar_id);

// The loan shark's terms, which the loan screen's text states.
inline constexpr double loan_interest = 0.25;
inline constexpr double loan_days = 7;
inline constexpr std::int64_t loan_parts = 5;
inline constexpr std::size_t loan_offers_max = 8;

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

    // Gives the logged-in player a boost for `seconds` from now (see above); answers what stops
    // it ("" when it was granted): no player logged in, or seconds that are not a positive
    // finite number. The next answer carries it.
    std::string grant_boost(granted_boost kind, double seconds);

    // The key the platform store signs its receipts with, as the world holds it (see above):
    // the app hands it to the store's stand-in. Never logged.
    std::string receipt_key() const;
    // The advert networks' reward (see above); answers what stops it ("" when credited): no
    // player logged in.
    std::string reward_free_gold(free_gold_source source);

    // Developer hook (see above). `http_status` is used by `http_error`.
    void raise(raised_condition condition, int http_status = 502);
    std::size_t raised_count() const { return raised_.size(); }
    // How many answers to request ids each account keeps (see above).
    static constexpr std::size_t answers_kept = 32;
    // How many uploaded avatars each account keeps (see above).
    static constexpr std::size_t avatars_kept = 5;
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
    // Boosts and the loan shark (simulated_server_premium.cpp).
    double respect_boost_at(const account& player, double t) const;
    bool protected_at(const account& player, double t) const;
    void grant(account& player, granted_boost kind, double seconds);
    std::vector<std::int64_t> loan_offers() const;
    xml_node take_loan(account& player, const xml_node& body);
    xml_node pay_loan(account& player, const xml_node& body);
    xml_node bonuses_node(const account& player) const;
    xml_node loan_node(const account& player) const;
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
    // of open are given to it from now on; the quest requests; the trades counted; the
    // player's <quests>.
    void offer_quests(account& player);
    xml_node activate_quest(account& player, const xml_node& body);
    xml_node skip_quest_task(account& player, const xml_node& body);
    xml_node update_quest_task(account& player, const xml_node& body);
    xml_node complete_quest(account& player, const xml_node& body);
    xml_node quests_node(const account& player) const;
    // A trade that set off: `units` of a commodity bought or sold, `cash` its sale's cash.
    void count_quest_trade(account& player, bool purchase, int commodity_id, std::int64_t units, std::int64_t cash);
    struct quest_work {
        server_world::quest* quest;
        server_world::quest_task* task;
    };
    std::variant<server_world::quest*, xml_node> requested_quest(account& player, const xml_node& body);
    std::variant<quest_work, xml_node> requested_task(account& player, const xml_node& body);
    // Tutorials (simulated_server_tutorials.cpp): "/api/recordTutorialStep.do".
    xml_node record_tutorial_step(account& player, const xml_node& body);
    // The first tutorial of world.json's "tutorials" due for the player now (see above; `at_bust`
    // for the answer of a deal that ended in a bust); "" when none is, or one is named already.
    std::string due_tutorial(const account& player, bool at_bust) const;
    // The rule of a tutorial in world.json's "tutorials" (nil when it has none).
    util::value tutorial_rule(std::string_view name) const;
    // Names the due tutorial as the player's trigger (saved) and answers it, "" when none.
    std::string name_due_tutorial(account& player, bool at_bust);
    // Names the due tutorial and puts the trigger into the answer's player, should it carry one.
    void name_due_tutorial_in(account& player, xml_node& reply);
    xml_node update_geo_position(account& player, const xml_node& body);
    // "/api/uploadAvatar.do" (simulated_server_avatars.cpp).
    xml_node upload_avatar(account& player, const xml_node& body);
    // Rankings (simulated_server_rankings.cpp). The boards' rules and the world's players are
    // taken in once, at the start (world.json's "leaderboards" and "players", chat.json's
    // players).
    void load_rankings(const std::filesystem::path& data_dir);
    xml_node leaderboards(account& player, const xml_node& body);
    xml_node friends(account& player, const xml_node& body);
    // "/api/news.do" (simulated_server_news.cpp).
    xml_node news(account& player, const xml_node& body);
    // The rows of one ranking as <rows>, and the profiles of their players other than `own`
    // added to `profiles` (each once).
    xml_node rows_node(const std::vector<rankings::place>& places, const std::string& own,
                       std::vector<xml_node>& profiles, std::set<std::string>& listed) const;
    // A player of the rankings by id: an account's or a world player's profile; none when the
    // server knows no such player.
    std::optional<profile_record> ranked_profile(const std::string& id) const;
    // The store (simulated_server_store.cpp).
    xml_node buy_premium_item(account& player, const xml_node& body);
    xml_node verify_purchase(account& player, const xml_node& body);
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
    // `raise(fame_drop)` at an answer: the loss of the shortest costly absence for the
    // answered session's player (stored), and its notification; none when nothing was lost.
    std::optional<xml_node> raised_fame_drop();
    xml_node passive_deals_node(const account& player) const;

    struct raised {
        raised_condition condition;
        int http_status;
    };
    std::vector<raised> raised_;
    bool bust_next_deal_ = false;  // `raise(bust)`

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
    rankings::board_rules boards_;  // world.json's "leaderboards"
    // The world's players besides the accounts (the crowd, then the chat's players), and the
    // crowd players by Facebook id and every one of them by id.
    std::vector<rankings::world_player> world_players_;
    std::unordered_map<std::string, std::size_t> world_by_facebook_id_;
    std::unordered_map<std::string, std::size_t> world_by_id_;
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
        // The MD5 of the body's text form: enough to tell another request under the same id,
        // without keeping every body (an avatar upload's is megabytes).
        std::string body_digest;
        xml_node reply;
    };
    // By account, the newest last.
    std::map<std::string, std::deque<kept_answer>> kept_answers_;
};

// The name rules of a nickname: the first one it breaks, or empty when it passes.
std::string nickname_problem(std::string_view name, std::size_t max_bytes);

}  // namespace velmora2::native
