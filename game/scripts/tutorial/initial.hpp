#pragma once
// The initial tutorial (scripts/tutorial/initial): the world it stages and the two deals it
// makes on the client. The server asks for it with the trigger "INITIAL"; the stages
// (tutorial/initial_stages.hpp) walk a new player through one purchase, one sale finished early
// for gold, a street name, and a first item, over the real screens.
//
// The staged market. `_set_up_world` (the first stage), in this order:
//   1. saves the request facade's controller (the game's own when a tutorial controller stands
//      in its place, as after an abandoned run) and installs a new tutorial request controller
//      (network/tutorial_online_controller.hpp): from here on the deal flow's requests are
//      answered on the client;
//   2. empties the market (`Shops().clear()`: the market is the client's own until the next
//      answer that loads it for a place, native/core/shops.hpp);
//   3. puts the four textures of `preloaded_textures` on the preload list;
//   4. for each of the 14 shops of `shops()`, in order: a fresh profile of its owner
//      (`_create_npc`: a random point of the player's map tile, from the module's random
//      source), the shop (`_create_shop`) and the owner's entry in the shops network; dealers
//      -3 and -9 own two shops each, so they get two profiles, the second at a new point;
//   5. `ShopsNetwork().update()`: the dealers appear on the map;
//   6. saves the player's cash, gold, respect points and level (`player_state_cache`) and holds
//      the player's server updates for the rest of the tutorial (see Holds);
//   7. frees the first runner when it is on a trip (the server's trip comes back at the end
//      with the server's state); when slot 1 holds an item: credits its price and removes it;
//   8. level 1, respect points 0, gold + 9, cash - 391 (23 x 27 - 23 x 10: the sale's nominal
//      units at the buyer's price less the same units at the seller's);
//   9. disables the status panel, locks map panning and shows the map at once.
//
// The fake deals (`_start_fake_deal`, stages 12 and 26), both on the runner in slot 0 with the
// figures of the seller (shop 1) and the buyer (shop 6), whatever that runner was doing:
//
//   field            purchase              sale
//   dealer           -1                    -6
//   commodity        1                     1
//   items            20 (shop 1 count)     min(23, the units the purchase brought into storage)
//   price per item   10 (shop 1 price)     0
//   money            0                     items x 27 (shop 6's price)
//   state            purchasing            selling
//   start, end       now, now + 5          now, now + 20
//   boost (gold)     0                     7
//   respect          rp x 0.5, rounded     the rest of rp (rp: the saved respect points; the two
//                    down                  deals together bring exactly rp back)
//   debit            cash - 200            the items out of commodity 1's storage
//
// then the deal's marker (`addTutorialCourier`) with its path drawn, a deals input filter that
// lets only this deal take taps on the map, the animated change to map mode and the map widget
// disabled. The sale never takes more units than the purchase brought in (a collection that
// found too little room left some on the runner), so the storage never goes below what it held
// before the purchase; the money it brings back is priced on the units it takes.
//
// The end (`end_world`, the last stage): the four saved values set back
// (`_restore_player_state`), the status panel enabled, map panning unlocked, every trade
// gesture and page-move lock the tutorial still holds released, the map widget enabled and the deals input
// filter taken off. `give_back` (when the closing speech is dismissed) puts the saved controller
// back, takes the textures off the preload list and releases the hold.
//
// Abandoned (a reset of the machine in the middle, as the full reset makes one): `abandon()`
// does the whole end at once, whatever stage the tutorial stood at: values restored on the
// player when there is one, locks released on the main screen that took them, controller,
// textures, hold. Stages made with `stage()` call it from their clean-up when the machine has
// already forgotten the run (the machine runs a stage's clean-up after it forgot the run only
// in a reset), so any reset ends the world. After an end or an abandon a second one does
// nothing.
//
// Holds: the world stands on the client only. The tutorial holds the player's server updates
// (`lockUpdates`) from the set-up to its end, so that an answer that carries the player (the
// name change's, the state poll's) does not put the server's figures over the lesson's; the
// hold goes at the end, and the server's latest state then applies. Nothing the tutorial
// credits locally is sent to the server: the fake deals, their collections and boost, and the
// item of the last stages stay on the client.
//
// Trade gesture locks (the main screen's show-map strip and footer) go through
// `lock_trade_gesture` and `unlock_trade_gesture` here, which count what the tutorial holds on
// which main screen, so the end and an abandon release exactly that.
//
// One copy of the module's state for the process (`state()`); the full reset does not drop it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/network/tutorial_online_controller.hpp"
#include "game/scripts/tutorial/stage_kit.hpp"
#include "game/scripts/util/random_source.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/geo.hpp"
#include "native/core/world.hpp"

namespace ui {
class main_view;
}

namespace velmora2::initial_tutorial {

inline constexpr std::string_view trigger_name = "INITIAL";

// The textures of the speeches and the finger, preloaded from the first stage to the last.
inline constexpr std::array<std::string_view, 4> preloaded_textures{
    "ui/characters/ch_advisor_modal:filtered", "ui/characters/ch_runner_modal_1:filtered",
    "ui/tutorial/tutorial_finger_ill:filtered", "ui/modal_wide_window:filtered"};

// Where the dealers' avatar pictures are: the settings key, and its value when unset.
inline constexpr std::string_view avatar_host_key = "tutorial.avatar_host";
inline constexpr std::string_view default_avatar_host = "https://avatars.velmora.invalid";

// The set-up's credit and debits.
inline constexpr std::int64_t set_up_gold = 9;
inline constexpr std::int64_t set_up_cash_debit = 391;

// A made-up dealer (`_owners`).
struct owner {
    int id = 0;                     // negative
    std::string_view nickname_key;  // message key
    std::string_view avatar_path;   // after the avatar host
    tile_point tile_offset{};       // in tiles; (0, 0) for every dealer
};

// A staged shop (`_shops`): `count` units sold at `sell_price`, `max_purchase_count` bought at
// `purchase_price`, deals lasting `duration` seconds.
struct shop {
    int owner_id = 0;
    int id = 0;  // the commodity
    std::int64_t count = 0;
    double sell_price = 0;
    std::int64_t max_purchase_count = 0;
    double purchase_price = 0;
    double duration = 0;
};

const std::array<owner, 12>& owners();
const std::array<shop, 14>& shops();
// The dealer of an id; null for an id that is none of the twelve.
const owner* find_owner(int id);
// The fake purchase's seller (shop 1) and the fake sale's buyer (shop 6).
const shop& purchase_shop();
const shop& sale_shop();
// The dealer's nickname, looked up when the module loaded (the key itself before).
std::string nickname(const owner& o);

enum class fake_deal { purchase, sale };

struct saved_player_state {
    std::int64_t cash = 0;
    std::int64_t gold = 0;
    std::int64_t rp = 0;
    int level_id = 1;
    friend bool operator==(const saved_player_state&, const saved_player_state&) = default;
};

struct module_state {
    // `player_state_cache`: filled by the set-up; never cleared.
    std::optional<saved_player_state> player_state_cache;
    // `default_online_controller`: what the set-up replaced.
    std::shared_ptr<network::request_controller> default_online_controller;
    // The controller the set-up installed (the stages wait on its `request_completed`).
    std::shared_ptr<network::tutorial_online_controller> controller;
    // Where the dealers stand: picks of 1 to 100 (a test sets its own source).
    util::random_picker random;
    // The world is up: set up and neither ended nor abandoned.
    bool standing = false;
    // Commodity 1's storage use when the fake purchase went out, and the units the fake sale
    // took (what the purchase brought in, at most 23).
    std::int64_t storage_before_purchase = 0;
    std::int64_t sale_items = 0;

    // What the tutorial holds, to release exactly that.
    velmora2::player_ptr held_player;
    std::weak_ptr<ui::main_view> locked_view;
    int trade_gesture_locks = 0;
    int page_move_locks = 0;
    bool map_move_locked = false;
    // The status panel's lock (released at the end) and the textures' hold (at the give-back).
    ui::tutorial_kit::run_locks locks;
};
module_state& state();

// --- the routines ---
// One dealer's profile at a random point of the player's tile, added to the profile database.
profile_record _create_npc(const owner& o);
// One shop row of the client's market for the dealer's profile.
void _create_shop(const shop& s, const profile_record& owner_profile);
void _set_up_world();
void _start_fake_deal(fake_deal kind);
void _restore_player_state();
// The end's unlocks (the last stage, before its speech).
void end_world();
// Puts the saved controller back, takes the textures off the preload list and releases the
// hold (the closing speech's dismissal).
void give_back();
// The whole end at once (see Abandoned).
void abandon();

// Trade gesture locks on the main screen, counted (see above); the card pager's page-move locks
// the same way (held from stage 4 to the dismissal of stage 30).
void lock_trade_gesture();
void unlock_trade_gesture();
void lock_page_move();
void unlock_page_moves();

// A stage of the initial tutorial: its clean-up also ends the world when a reset ran it.
tutorial_stage stage(tutorial_stage::function run);

// The module (its path "tutorial/initial"): looks the dealers' nicknames up and registers the
// stages (tutorial/initial_stages.hpp) under "INITIAL".
extern const util::module_definition initial_module;

}  // namespace velmora2::initial_tutorial
