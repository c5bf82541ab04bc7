/*
 * Builds the staged market of the first lesson and takes it down again. Setting up swaps in the
 * tutorial's online controller, replaces the shops with the tables below, saves the player's
 * figures and locks parts of the main screen. A fake purchase and then a fake sale run on the
 * player's first runner. `end_world` puts back the figures and the screen, and after it
 * `give_back` returns the controller and lets the player's updates through; `abandon` does both
 * when a run is reset. The shared record counts the locks taken, so that as many are given back.
 */
#include "game/scripts/tutorial/initial.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/tutorial/initial_stages.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/core/shops.hpp"
#include "native/db/items.hpp"
#include "native/widgets/map.hpp"

namespace velmora2::initial_tutorial {

namespace {

namespace kit = ui::tutorial_kit;

// The ids run from -1 to -12 in row order, and `nickname` derives its index from them, so a new or
// moved row must keep that sequence.
const std::array<owner, 12> owner_table{{
    {-1, "KEY_TUTORIAL_INITIAL_NAME_1", "/30.png"},
    {-2, "KEY_TUTORIAL_INITIAL_NAME_2", "/38.png"},
    {-3, "KEY_TUTORIAL_INITIAL_NAME_3", "/31.png"},
    {-4, "KEY_TUTORIAL_INITIAL_NAME_4", "/28.png"},
    {-5, "KEY_TUTORIAL_INITIAL_NAME_5", "/11.png"},
    {-6, "KEY_TUTORIAL_INITIAL_NAME_6", "/71.png"},
    {-7, "KEY_TUTORIAL_INITIAL_NAME_7", "/18.png"},
    {-8, "KEY_TUTORIAL_INITIAL_NAME_8", "/14.png"},
    {-9, "KEY_TUTORIAL_INITIAL_NAME_9", "/33.png"},
    {-10, "KEY_TUTORIAL_INITIAL_NAME_10", "/5.png"},
    {-11, "KEY_TUTORIAL_INITIAL_NAME_11", "/55.png"},
    {-12, "KEY_TUTORIAL_INITIAL_NAME_12", "/50.png"},
}};

//                                   owner commodity count price  buys  price  duration
const std::array<shop, 14> shop_table{{
    {-1, 1, 20, 10, 0, 0, 5},
    {-2, 1, 16, 12, 2, 20, 180},
    {-3, 1, 46, 13, 0, 0, 300},
    {-4, 1, 20, 15, 0, 0, 120},
    {-5, 1, 37, 19, 0, 0, 300},
    {-6, 1, 0, 0, 23, 27, 20},
    {-7, 1, 0, 0, 52, 25, 180},
    {-8, 1, 0, 0, 21, 19, 180},
    {-9, 1, 0, 0, 56, 10, 30},
    {-9, 2, 26, 31, 0, 0, 60},
    {-10, 2, 22, 35, 0, 0, 120},
    {-11, 2, 30, 36, 0, 0, 300},
    {-3, 2, 12, 38, 0, 0, 480},
    {-12, 2, 60, 40, 0, 0, 180},
}};

// The commodity the deals trade, and the runner slot they take.
constexpr int deal_commodity = 1;
constexpr int deal_runner_slot = 0;

// The nicknames, looked up when the module loads.
struct nicknames_record {
    // Entry i belongs to row i of `owner_table`.
    std::array<std::string, 12> names;
    bool looked_up = false;
};
nicknames_record& nicknames() { return process_record<nicknames_record>(); }

// Used both for the dealer's profile and for the runner's dealer, so the two match: owner -6 is
// "-6" in each.
std::string dealer_id(int owner_id) { return std::to_string(owner_id); }

std::shared_ptr<ui::main_view> main_view() { return main_screen(); }

tile_record player_tile(const player& p) {
    if (auto tile = p.getTileInfo()) return tile->record();
    // A player the server has not placed yet: the tile of its place at the map's zoom.
    constexpr int zoom = 14;
    const tile_point t = tile_coordinates(p.getLocation(), zoom);
    engine::logs().error("initial tutorial: the player has no map tile; the dealers stand in the tile of its place");
    // Rounded down to the whole tile, so a place at x 8717.6 gives tile 8717; `_create_npc` adds
    // its own fraction to that.
    return tile_record{zoom, static_cast<int>(std::floor(t.x)), static_cast<int>(std::floor(t.y)), {}, {}};
}

// Works on the screen the locks were counted on. If that screen is gone there is nothing to
// unlock, and just the counts are cleared.
void release_locks() {
    auto& s = state();
    s.locks.release("status panel");
    auto view = s.locked_view.lock();
    if (view) {
        if (s.map_move_locked) view->map().unlock_map_move();
        // One unlock for each lock counted: after two locks this runs twice and leaves the count
        // at 0.
        for (; s.trade_gesture_locks > 0; --s.trade_gesture_locks) view->unlock_trade_gesture();
        for (; s.page_move_locks > 0; --s.page_move_locks) view->ui.commodities->unlockPageMove();
        // The map tile and the input filter carry no count; `_start_fake_deal` sets them, and they
        // are simply put back here.
        view->ui.map_tile->set_enabled(true);
        view->ui.dealers_overlay->setInputFilter(nullptr);
    }
    s.map_move_locked = false;
    s.trade_gesture_locks = 0;
    s.page_move_locks = 0;
}

// The main screen the tutorial's locks are counted on: a new one starts the counts afresh.
std::shared_ptr<ui::main_view> counting_view() {
    auto view = main_view();
    if (!view) return nullptr;
    auto& s = state();
    if (s.locked_view.lock() != view) {
        s.locked_view = view;
        s.trade_gesture_locks = 0;
        s.page_move_locks = 0;
    }
    return view;
}

}  // namespace

const std::array<owner, 12>& owners() { return owner_table; }
const std::array<shop, 14>& shops() { return shop_table; }

const owner* find_owner(int id) {
    for (const auto& o : owner_table)
        if (o.id == id) return &o;
    return nullptr;
}

// The lesson depends on row positions: the first row sells 20 units at 10, and the sixth, used for
// the sale, buys up to 23 at 27. Inserting a row above either changes the deals.
const shop& purchase_shop() { return shop_table[0]; }
const shop& sale_shop() { return shop_table[5]; }

std::string nickname(const owner& o) {
    const auto& n = nicknames();
    // Owner -1 gives index 0 and owner -12 gives 11. An id of 0 or above wraps to a huge index,
    // fails the range check and gets its message key as the name, as does any owner before the
    // names are looked up.
    const auto index = static_cast<std::size_t>(-o.id - 1);
    if (!n.looked_up || index >= n.names.size()) return std::string(o.nickname_key);
    return n.names[index];
}

module_state& state() { return process_record<module_state>(); }

// --- the staged market ---

profile_record _create_npc(const owner& o) {
    auto& s = state();
    auto player = Player_GetInstance();
    const tile_record tile = player ? player_tile(*player) : tile_record{};
    // Places the dealer inside the player's tile: picks of 37 and 80 put it 0.37 of a tile across
    // and 0.80 down, before the owner's own offset is added.
    const double u = s.random.pick(1, 100) / 100.0;
    const double v = s.random.pick(1, 100) / 100.0;
    const tile_point at{tile.x + u + o.tile_offset.x, tile.y + v + o.tile_offset.y};
    profile_record r;
    r.id = dealer_id(o.id);
    r.nickname = nickname(o);
    r.avatar_url = settings().get(avatar_host_key).text_or(std::string(default_avatar_host)) + std::string(o.avatar_path);
    r.is_player = false;
    r.location = tile_geo_point(at, tile.zoom);
    ProfileDatabase().add(r);
    return r;
}

// The shop's `id` is the commodity it trades. A row may trade both ways, as the second does (sells
// 16 at 12, buys 2 at 20); zeros leave that side with nothing on offer.
void _create_shop(const shop& s, const profile_record& owner_profile) {
    Shops()
        .add(s.id, owner_profile.id)
        .setIsPlayer(false)
        .setLocation(owner_profile.location.value_or(geo_point{}))
        .setDuration(s.duration)
        .setSellingAmount(s.count)
        .setSellingPrice(s.sell_price)
        .setPurchaseAmount(s.max_purchase_count)
        .setPurchasePrice(s.purchase_price)
        .commit();
}

void _set_up_world() {
    auto& s = state();
    auto& facade = network::online_controller();
    // An abandoned run may have left its controller in place: the one to put back is the game's.
    auto current = facade.default_controller();
    if (std::dynamic_pointer_cast<network::tutorial_online_controller>(current)) current = facade.game_controller();
    s.default_online_controller = current;
    s.controller = network::tutorial_online_controller::create();
    facade.set_default(s.controller);

    Shops().clear();
    kit::hold_textures(s.locks, std::vector<std::string>(preloaded_textures.begin(), preloaded_textures.end()));
    for (const auto& sh : shop_table) {
        const owner* o = find_owner(sh.owner_id);
        if (!o) continue;
        // Runs per shop, not per owner: owners -3 and -9 have two rows each, and a new spot is
        // drawn for each of them.
        const profile_record profile = _create_npc(*o);
        _create_shop(sh, profile);
        ShopsNetwork().add(profile.id);
    }
    ShopsNetwork().update();
    // Set before the player is touched: `end_world`, `give_back` and `abandon` do nothing without
    // it, and the controller and shops are already replaced even if there is no player.
    s.standing = true;

    auto player = Player_GetInstance();
    if (!player) {
        engine::logs().error("initial tutorial: no player to set the lesson up for");
    } else {
        // Taken before the first change to these figures, so restoring them also undoes the
        // refund, gold and debit below.
        s.player_state_cache = saved_player_state{player->getMoney(), player->getGold(), player->getRespectPoints(), player->getLevel()};
        // Held once, even if the set-up runs again before `give_back`, which unlocks a single
        // time.
        if (!s.held_player) {
            player->lockUpdates();
            s.held_player = player;
        }
        // The lesson's deals need the first runner free; a trip it is on stays the server's and
        // comes back with the server's state at the end.
        if (auto first = player->getCourierAt(deal_runner_slot); first && first->isBusy()) player->releaseCourier(first->getId());
        // The item is exchanged for its price before the cash debit below, so the refund counts
        // towards the cash the lesson starts with.
        if (auto item = player->getEquipedItem(1)) {
            player->addMoney(static_cast<double>(item->getPrice()));
            player->removeItem(item->getId());
        }
        // Level and respect points are set outright, while gold and cash shift from what the
        // player holds.
        player->setLevel(1);
        player->setRespectPoints(0);
        player->addGold(set_up_gold);
        player->removeMoney(set_up_cash_debit);
    }

    kit::lock_status_panel(s.locks);
    if (auto view = counting_view()) {
        if (!s.map_move_locked) view->map().lock_map_move();
        s.map_move_locked = true;
        view->show_map(false);
    }
}

// Sends the player's first runner on a deal made up on the client. The purchase must come before
// the sale, which works out its amount from the stock noted then. If the player, the screen or the
// runner is missing, it logs and leaves before changing anything.
void _start_fake_deal(fake_deal kind) {
    auto& s = state();
    auto player = Player_GetInstance();
    auto view = main_view();
    if (!player || !view) {
        engine::logs().error("initial tutorial: a fake deal needs the player and the main screen");
        return;
    }
    auto first = player->getCourierAt(deal_runner_slot);
    auto courier = first ? player->getCourier(first->getId()) : nullptr;
    if (!courier) {
        engine::logs().error("initial tutorial: the player has no runner for the fake deal");
        return;
    }
    const double now = server_time();
    const bool purchasing = kind == fake_deal::purchase;
    const shop& sh = purchasing ? purchase_shop() : sale_shop();
    const std::int64_t rp = s.player_state_cache ? s.player_state_cache->rp : 0;
    const std::int64_t storage = player->getStorage(deal_commodity)->getUsage();
    std::int64_t items = sh.count;
    // With 4 units in stock before the purchase and 24 after it, the sale takes 24 - 4 = 20,
    // within the shop's limit of 23. If the stock has fallen below the noted figure, the sale
    // carries 0.
    if (purchasing) {
        s.storage_before_purchase = storage;
    } else {
        // No more units than the purchase brought in.
        items = std::clamp<std::int64_t>(storage - s.storage_before_purchase, 0, sh.max_purchase_count);
        s.sale_items = items;
    }
    auto& overlay = *view->ui.dealers_overlay;
    // The overlay lets go of the runner before its fields are rewritten, and it is added again
    // below as a tutorial runner.
    overlay.removeCourier(courier->getId());
    courier->setDealerId(dealer_id(sh.owner_id));
    courier->setCommodityId(sh.id);
    courier->setItemsAmount(items);
    courier->setPricePerItem(purchasing ? sh.sell_price : 0);
    // A purchase carries a price per unit and no money; a sale carries its whole takings, 20 units
    // at 27 making 540.
    courier->setMoney(purchasing ? 0 : static_cast<double>(items) * sh.purchase_price);
    courier->setState(purchasing ? CourierStatePurchasing : CourierStateSelling);
    courier->setStartTime(now);
    // Both times come from one reading of the server's clock, so the trip lasts exactly the shop's
    // duration: 5 for the purchase, 20 for the sale.
    courier->setEndTime(now + sh.duration);
    courier->setBoostCoefficient(purchasing ? 0 : 7);
    // The saved respect points are split over the two deals. The sale takes the remainder, so an
    // odd figure loses nothing: 101 becomes 50 and 51.
    courier->setRespectPoints(purchasing ? rp / 2 : rp - rp / 2);
    overlay.addTutorialCourier(*courier, purchasing);
    overlay.animatePathToDeal(courier->getId());
    // Limits the overlay's input to this one deal until `release_locks` removes the filter.
    auto filter = std::make_shared<native::dealers_overlay_deals_input_filter>();
    filter->add(overlay, courier->getId());
    overlay.setInputFilter(std::move(filter));
    // The player's side is settled at departure: the purchase costs 20 x 10 = 200 now, and the
    // sale takes its units out of storage now.
    if (purchasing) player->removeMoney(static_cast<std::int64_t>(sh.count * sh.sell_price));
    else player->removeItemsFromStorage(deal_commodity, items);
    // Called for its side effect: it records this screen, which `release_locks` needs to enable
    // the map tile and remove the filter.
    counting_view();
    view->show_map(true);
    view->ui.map_tile->set_enabled(false);
}

// Writes the saved figures over whatever the lesson made of them. The snapshot stays in the
// record, so a repeated call sets the same values.
void _restore_player_state() {
    auto& s = state();
    auto player = Player_GetInstance();
    if (!player || !s.player_state_cache) return;
    const auto& saved = *s.player_state_cache;
    player->setLevel(saved.level_id);
    player->setRespectPoints(saved.rp);
    player->setGold(saved.gold);
    player->setMoney(saved.cash);
}

// Leaves `standing` set, because `give_back` still has to run; called after `give_back` it would
// do nothing. The player's updates are still held while the figures are put back.
void end_world() {
    auto& s = state();
    if (!s.standing) return;
    _restore_player_state();
    release_locks();
}

void give_back() {
    auto& s = state();
    if (!s.standing) return;
    // Cleared first, so a second call returns at once.
    s.standing = false;
    auto& facade = network::online_controller();
    if (s.default_online_controller) facade.set_default(s.default_online_controller);
    else facade.restore_game_controller();
    s.locks.release("textures");
    // Comes last, when the game's controller is back in place. Emptying the field ties the one
    // unlock to the one lock, on the same player object that was locked.
    if (auto held = std::exchange(s.held_player, nullptr)) held->unlockUpdates();
}

void abandon() {
    auto& s = state();
    if (!s.standing) return;
    engine::logs().debug("initial tutorial: ended half-way; the lesson's world is taken back");
    end_world();
    give_back();
}

void lock_trade_gesture() {
    auto view = counting_view();
    if (!view) return;
    view->lock_trade_gesture();
    ++state().trade_gesture_locks;
}

// Uses the screen the lock was counted on, not the current one, and does nothing when the tutorial
// holds no lock there.
void unlock_trade_gesture() {
    auto& s = state();
    auto view = s.locked_view.lock();
    if (!view || s.trade_gesture_locks == 0) return;
    view->unlock_trade_gesture();
    --s.trade_gesture_locks;
}

void lock_page_move() {
    auto view = counting_view();
    if (!view) return;
    view->ui.commodities->lockPageMove();
    ++state().page_move_locks;
}

// Gives back all the counted page locks at once, unlike the trade gesture, which is unlocked one
// at a time.
void unlock_page_moves() {
    auto& s = state();
    auto view = s.locked_view.lock();
    for (; view && s.page_move_locks > 0; --s.page_move_locks) view->ui.commodities->unlockPageMove();
    s.page_move_locks = 0;
}

// Wraps a stage so that a reset during it also takes the lesson's world down; a stage made without
// this would leave the world standing.
tutorial_stage stage(tutorial_stage::function run) {
    return tutorial_stage([run = std::move(run)](tutorial_machine& machine) {
        stage_result r = run(machine);
        // The stage's own clean-up is moved out before the field is replaced, then runs first on
        // each clean-up, whether the stage moves on normally or is reset.
        auto inner = std::move(r.cleanup);
        r.cleanup = [inner](tutorial_machine& m) {
            if (inner) inner(m);
            // Only a reset runs a clean-up after the machine forgot its run.
            if (!m.current_stage()) abandon();
        };
        return r;
    });
}

namespace {

// Looks the names up once and keeps them, so a later change of language shows after this step runs
// again. `looked_up` is set when the array is full, and the stage list replaces any earlier one
// under the same trigger.
void load_step() {
    auto& n = nicknames();
    for (std::size_t i = 0; i < owner_table.size(); ++i) n.names[i] = engine::messages().lookup(owner_table[i].nickname_key);
    n.looked_up = true;
    tutorials().list[std::string(trigger_name)] = stages();
}

}  // namespace

const util::module_definition initial_module{"tutorial/initial", &load_step};

}  // namespace velmora2::initial_tutorial
