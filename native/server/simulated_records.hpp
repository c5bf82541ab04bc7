#pragma once
// The simulated game server's world as typed records, and their stored form.
//
// The world is saved as one table dump (engine/core/table_dump.hpp) at "/server/world.dump":
//
//     accounts = { [account key] = account, ... }   in the order the accounts were made
//     players_made, sessions_made, deals_made, runs_made, passive_deals_made, pending_made,
//     avatars_made                                   counters of what the world made so far
//     credited_orders                                the store's orders credited (order id ->
//                                                    account key)
//     clock                                          the server's clock when it was saved
//     saved_at                                       the real time of that save (seconds since
//                                                    1970), when the run had a real clock
//
// and each account under the file names given beside its fields below. `read_world` takes a
// stored world in; a field that is absent takes its default, so worlds saved before a field
// existed still load. A field that is there with the wrong kind (a text for a number, a
// number for a table) or a figure out of its range (cash, gold, points and counts below 0 or
// above `protocol::max_figure`, a level outside the levels table, a number that is not finite)
// makes the whole world unreadable, with the first such field named: a damaged world is never
// half taken in. `stored_world` writes the records back in the same
// form, so a world read and written again reads back equal.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/image_header.hpp"
#include "engine/core/value.hpp"
#include "native/core/enums.hpp"
#include "native/core/geo.hpp"
#include "native/server/simulated_world.hpp"

namespace velmora2::native::server_world {

// A runner's deal, by runner slot ("couriers", keyed by the slot as text). A runner without an
// entry is idle. An entry with a start is a trip (`world_rules::run`): it goes through the
// trip's states as the clock runs; any other deal keeps its stored state.
struct runner_deal {
    std::int64_t state = CourierStateNotOccupied;  // "state": the deal's state (a trip's kind)
    double end_time = 0;                           // "end_time"
    std::optional<double> start;                   // "start": set for a trip
    std::optional<double> chase_at;                // "chase_at": when the police chase a trip
    double chase_end = 0;                          // "chase_end" (the chase's start when absent)
    bool busted = false;                           // "busted": the chase ends in a bust
    std::string shop;                              // "shop": the shop a trip goes to
    geo_point where;                               // "latitude", "longitude": the shop's place
    std::int64_t tag = 0;                          // "tag": the runner's character
    std::int64_t respect = 0;                      // "respect" the deal earns
    std::int64_t fame = 0;                         // "fame" the deal earns
    std::int64_t boost_gold = 0;                   // "boost_gold": the trip's boost price
    std::int64_t commodity_id = 0;                 // "commodity_id" of the load
    std::int64_t items = 0;                        // "items": units of the load
    double money = 0;                              // "money": cash of the load

    friend bool operator==(const runner_deal&, const runner_deal&) = default;
};

// The trip of a runner's entry; none for an entry that is no trip.
std::optional<world_rules::run> trip_of(const runner_deal& deal);
// A runner's entry for a new trip (its state the trip's kind).
runner_deal trip_deal(const world_rules::run& trip);

// A bust kept until it is settled or the next deal starts ("pending_bust").
struct pending_bust {
    std::int64_t kind = CourierStatePurchasing;  // "kind": purchasing or selling
    std::int64_t slot = 0;                       // "slot" of the runner
    std::string shop;                            // "shop"
    std::int64_t commodity_id = 0;               // "commodity_id"
    std::int64_t items = 0;                      // "items" of a purchase
    double money = 0;                            // "money" of a sale
    double payoff_price = 0;                     // "payoff_price": the bribe in gold
    bool fb_share = false;                       // "fb_share": sharing may settle it
    bool on_the_house = false;                   // "on_the_house": the game pays its gold bribe

    friend bool operator==(const pending_bust&, const pending_bust&) = default;
};

// A crew level in delivery ("pending_skills", a list).
struct crew_delivery {
    std::int64_t id = 0;          // "id"
    std::int64_t skill_id = 0;    // "skill_id"
    std::int64_t level = 0;       // "level"
    double start_time = 0;        // "start_time"
    double end_time = 0;          // "end_time"
    std::int64_t price = 0;       // "price": the boost gold at the start

    friend bool operator==(const crew_delivery&, const crew_delivery&) = default;
};

// An item on its way ("item_deliveries", a list).
struct item_delivery {
    std::int64_t id = 0;  // "id"
    double time = 0;      // "time": when it arrives

    friend bool operator==(const item_delivery&, const item_delivery&) = default;
};

// The player's own prices of a commodity ("item_prices", keyed by the commodity as text).
struct own_prices {
    double sell_price = 0;      // "sell_price"
    double purchase_price = 0;  // "purchase_price"

    friend bool operator==(const own_prices&, const own_prices&) = default;
};

// A running boost ("boosts"/"CashBoostBonus" or "boosts"/"RespectBoostBonus", any keys).
struct cash_boost {
    double value = 0;       // "value": the share added to collected cash (or respect)
    double start_time = 0;  // "start_time"
    double end_time = 0;    // "end_time"

    friend bool operator==(const cash_boost&, const cash_boost&) = default;
};

// Bust protection between two times ("boosts"/"PoliceProtectionBonus").
struct protection_span {
    double start_time = 0;  // "start_time"
    double end_time = 0;    // "end_time"

    friend bool operator==(const protection_span&, const protection_span&) = default;
};

// The loan shark's loan ("loan"); none open while `debt` is 0.
struct loan_state {
    std::int64_t debt = 0;        // "debt": still owed
    std::int64_t total = 0;       // "total": to repay in all
    std::int64_t payment = 0;     // "payment": one instalment
    double end_time = 0;          // "end_time": when it is due

    friend bool operator==(const loan_state&, const loan_state&) = default;
};

// One task of an open quest ("tasks", a list; its id is its place in the list, from 1).
struct quest_task {
    std::string kind;               // "class": "BringCommoditiesTask", "PurchaseCommoditiesTask",
                                    // "SellCommoditiesTask" or "EarnCashTask"
    std::int64_t commodity_id = 0;  // "commodity_id": the goods counted (0 for cash)
    std::int64_t amount = 0;        // "amount": the target
    std::int64_t achieved = 0;      // "achieved": brought, bought, sold or earned so far
    bool skipped = false;           // "skipped": completed for gold
    std::int64_t skip_gold = 0;     // "skip_gold": the gold that skips the whole task

    friend bool operator==(const quest_task&, const quest_task&) = default;
};

// An open quest ("quests", keyed by the quest's id).
struct quest {
    std::string offer;                  // "offer": the world.json offer it came from
    std::string kind = "TimedQuest";    // "class": "TimedQuest" or "Quest"
    std::string character = "default";  // "character"
    std::string character_name;         // "character_name"
    std::string brief;                  // "brief"
    std::string completed_text;         // "completed_text"
    std::string failed_text;            // "failed_text"
    double available_from = 0;          // "available_from"
    double duration = 0;                // "duration": from the activation to the expiry
    bool activated = true;              // "activated" (quests saved before it were activated)
    double expires_at = 0;              // "expires_at": set at the activation
    bool progress_started = false;      // "progress_started"
    geo_point where;                    // "latitude", "longitude"
    std::int64_t commodity_id = 0;      // reward: "commodity_id"
    std::int64_t commodities_amount = 0;  // "commodities_amount"
    std::int64_t respect_points = 0;    // "respect_points"
    std::int64_t gold = 0;              // "gold"
    std::int64_t cash = 0;              // "cash"
    std::vector<quest_task> tasks;      // "tasks"

    friend bool operator==(const quest&, const quest&) = default;
};

// A deal of a dealer with the player's standing offers while away ("passive_deals", a list).
struct passive_dealer {
    std::int64_t id = 0;     // "id"
    std::string nickname;    // "nickname"
    std::int64_t level = 1;  // "level"
    std::string avatar_url;  // "avatar_url"
    bool is_player = true;   // "is_player"

    friend bool operator==(const passive_dealer&, const passive_dealer&) = default;
};
struct passive_deal {
    std::int64_t id = 0;       // "id"
    passive_dealer dealer;     // "dealer"
    std::string deal_type;     // "deal_type": "SELL" or "BUYING"
    std::int64_t item_id = 0;  // "item_id"
    std::int64_t count = 0;    // "count"
    std::int64_t price = 0;    // "price"
    std::int64_t respect = 0;  // "respect"
    std::int64_t fame = 0;     // "fame"

    friend bool operator==(const passive_deal&, const passive_deal&) = default;
};

// The player's map tile ("tile"); its zoom is the map's when none is stored.
struct tile_place {
    std::optional<int> zoom;  // "zoom"
    int x = 0;                // "x"
    int y = 0;                // "y"

    friend bool operator==(const tile_place&, const tile_place&) = default;
};

// An avatar the player uploaded ("avatars", a list, the oldest first). Its id and its file are
// made from its number alone ("avatar-<number>", `avatar_file`), never from what is stored as
// text, so a damaged world cannot lead to another file.
struct uploaded_avatar {
    std::int64_t number = 0;                                // "number": from 1, of the world
    engine::image_format format = engine::image_format::png;  // "format": "png" or "jpeg"
    std::int64_t width = 0, height = 0;                     // "width", "height": the photo's pixels
    std::int64_t crop_x = 0, crop_y = 0;                    // "crop_x", "crop_y": the part kept
    std::int64_t crop_width = 0, crop_height = 0;           // "crop_width", "crop_height"

    std::string id() const { return "avatar-" + std::to_string(number); }

    friend bool operator==(const uploaded_avatar&, const uploaded_avatar&) = default;
};

// The game path of an uploaded avatar's file: "/server/avatars/<number>.png" or ".jpg".
std::string avatar_file(const uploaded_avatar& avatar);

struct account {
    std::string id;          // "id": the player's id
    std::string nickname;    // "nickname"
    std::string avatar_url;  // "avatar_url"
    std::int64_t level = 1;           // "level"
    std::int64_t respect_points = 0;  // "respect_points"
    std::int64_t money = 0;           // "money": cash
    std::int64_t max_money = 0;       // "max_money": the vault's capacity without a WALLET level
    std::int64_t gold = 0;            // "gold"
    std::int64_t fame = 0;            // "fame"
    // "skills": the owned crew level by skill name; none in a profile saved before it had any.
    std::optional<std::map<std::string, std::int64_t>> skills;
    std::map<std::int64_t, std::int64_t> storage;  // "storage": units held by commodity id (keys as text)
    std::optional<double> last_seen;      // "last_seen": the time of the last request
    std::optional<geo_point> location;    // "location": latitude, longitude
    std::optional<tile_place> tile;       // "tile"
    double heat = 0;                      // "heat": police heat points at `heat_time`
    std::optional<double> heat_time;      // "heat_time": none keeps the points as they are
    std::map<std::int64_t, runner_deal> couriers;  // "couriers": by runner slot (keys as text)
    std::optional<pending_bust> bust;     // "pending_bust"
    std::vector<cash_boost> cash_boosts;  // "boosts"/"CashBoostBonus"
    std::vector<cash_boost> respect_boosts;  // "boosts"/"RespectBoostBonus"
    std::optional<protection_span> protection;  // "boosts"/"PoliceProtectionBonus"
    loan_state loan;                      // "loan"
    std::vector<crew_delivery> pending_skills;     // "pending_skills"
    std::vector<item_delivery> item_deliveries;    // "item_deliveries"
    std::vector<std::int64_t> owned_items;         // "owned_items": item ids
    std::map<std::int64_t, std::int64_t> equipped_items;  // "equipped_items": item id by slot id
    std::map<std::int64_t, own_prices> item_prices;  // "item_prices": by commodity id (keys as text)
    std::vector<std::pair<std::string, quest>> quests;  // "quests": by id, in the order offered
    std::int64_t quests_made = 0;                  // "quests_made"
    std::vector<passive_deal> passive_deals;       // "passive_deals": not yet taken in
    std::set<std::string> share_claims;            // "share_claims": shares already rewarded
    // The tutorial the server has the player go through next (a trigger name such as
    // "INITIAL"); "" when none.
    std::string active_trigger;                    // "active_trigger"
    // The last step id the player reported of each tutorial (by trigger name), and the
    // tutorials the player finished: a finished one is never the trigger again.
    std::map<std::string, std::string> tutorial_steps;  // "tutorial_steps": name -> step id
    std::set<std::string> finished_tutorials;      // "finished_tutorials": name -> true
    std::vector<uploaded_avatar> avatars;          // "avatars": the last ones uploaded, the oldest first
    std::string avatar_id;                         // "avatar_id": the last uploaded, empty before one

    quest* find_quest(std::string_view quest_id);

    friend bool operator==(const account&, const account&) = default;
};

struct world {
    // "accounts": by account key ("device:<id>", "facebook:<id>"), in the order made. A
    // deque, so that an account's reference stays valid while accounts are added.
    std::deque<std::pair<std::string, account>> accounts;
    std::int64_t players_made = 0;        // "players_made"
    std::int64_t sessions_made = 0;       // "sessions_made"
    std::int64_t deals_made = 0;          // "deals_made"
    std::int64_t runs_made = 0;           // "runs_made"
    std::int64_t passive_deals_made = 0;  // "passive_deals_made"
    std::int64_t pending_made = 0;        // "pending_made"
    std::int64_t avatars_made = 0;        // "avatars_made"
    // "credited_orders": the platform store's orders whose gold was credited, by order id,
    // each with the account it went to.
    std::map<std::string, std::string> credited_orders;
    std::optional<double> clock;          // "clock"
    std::optional<double> saved_at;       // "saved_at"

    account* find(std::string_view key);
    const account* find(std::string_view key) const;

    friend bool operator==(const world&, const world&) = default;
};

struct read_result {
    std::optional<world> value;
    std::string problem;  // the first field that cannot be taken in; empty when read
};

read_result read_world(const util::value& stored);
util::value stored_world(const world& w);

// The parts of world.json's "new_player" that are stored alike ("skills", "storage"); nothing
// when the rules' part cannot be read (named in `problem`).
std::optional<std::map<std::string, std::int64_t>> read_skills(const util::value& table, std::string& problem);
std::optional<std::map<std::int64_t, std::int64_t>> read_storage(const util::value& table, std::string& problem);
// A deal of passive trading's stored form (native/server/passive_trading.hpp); nothing when a
// field cannot be taken in (named in `problem`).
std::optional<passive_deal> read_passive_deal(const util::value& deal, std::string& problem);

}  // namespace velmora2::native::server_world
