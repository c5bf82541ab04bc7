/*
 * Shows one equipment slot's items at a time and carries out buying, selling, wearing, taking off
 * and paid delivery. Choosing a tab leads through `slot_selected` to `reload_page`, which asks
 * `page_items` for the ordered list and fills reused row widgets. The row handlers find their row
 * by the button's tag, send a request behind the busy overlay, and rebuild the page from the
 * player's data when the answer comes. `rows` maps item ids to the visible rows, while
 * `rows_cache` keeps the widgets by position. `build_ui` empties the delivery notice queue and
 * `destroy` fills it again, outside tutorial stages.
 */
#include "game/scripts/ui/equipment_shop_view.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/crew_view.hpp"
#include "game/scripts/ui/equipment_view.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/item_delivery_confirmation.hpp"
#include "game/scripts/ui/modal/item_sell_confirmation.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/screen_parts.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/equipment_view_state.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/server_time.hpp"
#include "native/network/crew_upgrades.hpp"
#include "native/network/item_requests.hpp"

namespace ui {

namespace {

namespace view_state = velmora2::equipment_view_state;
using row = widgets::item_widget_row;

constexpr const char* error_sound = "ui/UI_Error.wav";
constexpr const char* cash_out_sound = "ui/SFX_Cash_Out.wav";
constexpr const char* purchase_sound = "ui/SFX_Premium_Purchase.wav";
constexpr const char* loot_sound = "ui/SFX_Loot.wav";
constexpr const char* notice_sound = "ui/SFX_Notice.wav";
constexpr const char* cash_full_sound = "ui/SFX_Cash_Full.wav";
constexpr const char* tab_sound = "ui/UI_Click_05_Light.wav";

void close_menu_at_once() {
    if (auto panel = velmora2::window_frame().status_panel) panel->hide_profile_info(true);
}

}  // namespace

// --- the page -----------------------------------------------------------------------------

std::vector<equipment_shop_view::listed_item> equipment_shop_view::page_items(const velmora2::player& p,
                                                                              const velmora2::Slot& slot, double now) {
    // The list runs in the order worn item, deliveries, owned items, items on sale. `taken` gives
    // an item to the first group that claims it, so an id found both among the pending items and
    // in the backpack gets one row.
    const auto& db = velmora2::ItemsDatabase();
    std::vector<listed_item> out;
    std::set<int> taken;
    auto equipped = p.getEquipedItem(slot.getId());
    if (equipped) {
        out.push_back({equipped, row::STATE_EQUIPED, 0, 1});
        taken.insert(equipped->getId());
    }
    std::vector<velmora2::ItemPtr> delivering, owned, on_sale;
    auto pending = p.getPendingItems();
    // The first pass takes only what is still on its way: with `now` at 1000, a delivery time of
    // 1060 qualifies, while 1000 or 990 is left to the second pass.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        int id = pending[i];
        auto item = db.getItem(id);
        if (!item || item->getSlotType() != slot.getType() || taken.count(id)) continue;
        if (p.getItemDeliveryTime(id) - now > 0) {
            delivering.push_back(item);
            taken.insert(id);
        }
    }
    // The pending entries left for this slot type have reached their delivery time. They are
    // listed with the owned items, so an item does not vanish from the page merely because it is
    // still recorded as pending.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        int id = pending[i];
        auto item = db.getItem(id);
        if (!item || item->getSlotType() != slot.getType() || taken.count(id)) continue;
        engine::logs().debug("adding lost item " + std::to_string(id));
        // Marked as taken even when it is worn in another slot, so the backpack pass below does
        // not look at it again.
        taken.insert(id);
        if (!p.isItemEquiped(id)) owned.push_back(item);
    }
    for (int i = 0; i < p.getBackpackItemsCount(); ++i) {
        auto item = p.getBackpackItem(i);
        if (!item || item->getSlotType() != slot.getType() || taken.count(item->getId())) continue;
        taken.insert(item->getId());
        if (!p.isItemEquiped(item->getId())) owned.push_back(item);
    }
    // The catalogue is asked for a window of three levels either way, with the lower bound held at
    // 0: level 10 gives 7 and 13, level 2 gives 0 and 5. Items above the player's level can thus
    // be listed; `buy` is what refuses them.
    auto ids = db.select(slot.getType(), std::max(0, p.getLevel() - 3), p.getLevel() + 3);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto item = db.getItem(ids[i]);
        if (!item || taken.count(item->getId()) || p.isItemEquiped(item->getId()) || !item->isAvailable()) continue;
        taken.insert(item->getId());
        on_sale.push_back(item);
    }
    // `std::sort` does not keep equal elements in order, so each comparison ends with the id. Ids
    // are unique within a group, which makes the order the same on every reload.
    auto by_price_up = [](const velmora2::ItemPtr& a, const velmora2::ItemPtr& b) {
        return a->getPrice() != b->getPrice() ? a->getPrice() < b->getPrice() : a->getId() < b->getId();
    };
    auto by_price_down = [](const velmora2::ItemPtr& a, const velmora2::ItemPtr& b) {
        return a->getPrice() != b->getPrice() ? a->getPrice() > b->getPrice() : a->getId() < b->getId();
    };
    // The required level decides first and the price only within a level: level 5 at 300, level 6
    // at 100 and level 5 at 200 come out as 200, 300, 100.
    auto by_level = [](const velmora2::ItemPtr& a, const velmora2::ItemPtr& b) {
        if (a->getLevelRequired() != b->getLevelRequired()) return a->getLevelRequired() < b->getLevelRequired();
        return a->getPrice() != b->getPrice() ? a->getPrice() < b->getPrice() : a->getId() < b->getId();
    };
    std::sort(delivering.begin(), delivering.end(), by_price_up);
    std::sort(owned.begin(), owned.end(), by_price_down);
    std::sort(on_sale.begin(), on_sale.end(), by_level);

    for (auto* group : {&delivering, &owned, &on_sale}) {
        for (const auto& item : *group) {
            const int id = item->getId();
            listed_item li{item};
            if (p.isItemEquiped(id)) continue;  // worn in another slot: no row
            // The backpack decides whether the item is the player's. An item not found there keeps
            // the defaults of `listed_item`, which is how the goods on sale pass through this
            // loop.
            if (p.findInBackback(id)) {
                double due = p.getItemDeliveryTime(id);
                // A delivery due exactly now counts as arrived, matching the first pending pass.
                // The full duration comes from the item's required level, since the end time alone
                // does not tell how long the delivery takes.
                if (due - now <= 0) {
                    li.state = row::STATE_OWNED;
                    li.delivery_end = due;
                } else {
                    li.state = row::STATE_IN_DELIVERY;
                    li.delivery_end = due;
                    li.duration = velmora2::ItemsDeliveryTimeDatabase().get(item->getLevelRequired());
                }
            }
            out.push_back(li);
        }
    }
    return out;
}

// --- the delivery queue -------------------------------------------------------------------

void equipment_shop_view::update_item_delivery_queue() {
    // Rebuilds the notices from the player's pending items. The queue is created once and keeps
    // its condition, which holds only while no modal view is up and a player exists without an
    // active trigger.
    auto& queues = velmora2::timed_events();
    if (!queues.queue_exists(delivery_queue)) {
        queues.create_queue(delivery_queue, [] {
            if (core::view_controller().has_modal_views()) return false;
            auto player = velmora2::Player_GetInstance();
            return player.get() != nullptr && player.get()->getActiveTrigger().empty();
        });
    }
    // Emptied before the player is checked, so a repeated call does not announce a delivery twice
    // and a missing player leaves no old notices behind.
    queues.clear_queue(delivery_queue);
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    const double now = velmora2::server_time();
    auto pending = player->getPendingItems();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const int item_id = pending[i];
        const double due = player->getItemDeliveryTime(item_id);
        // Items already due get no notice; only arrivals still to come are queued.
        if (due <= now) continue;
        // Only the id is captured. The item, the player and the slot are looked up when they are
        // needed, because the notice may run long after this call.
        queues.queue(delivery_queue, due, [item_id] {
            auto item = velmora2::ItemsDatabase().getItem(item_id);
            if (!item) {
                engine::logs().error("item delivery: unknown item " + std::to_string(item_id));
                return;
            }
            auto notice = core::view::builder<item_delivery_confirmation>().build(item);
            const int slot_type = item->getSlotType();
            core::show_dialog(notice, [slot_type](std::optional<item_delivery_confirmation::result_code> result) {
                if (!result) return;  // ended without a choice: nothing follows
                // Played for either choice on the notice; only going to the shop continues below.
                engine::sounds().play(cash_full_sound);
                if (*result != item_delivery_confirmation::RESULT_GOTO_SHOP) return;
                auto p = velmora2::Player_GetInstance();
                auto slot = velmora2::SlotsDatabase().getSlotByType(slot_type);
                auto& frame = velmora2::window_frame();
                if (!p || !slot || !frame.stack) return;
                auto shop = core::view::builder<equipment_shop_view>().build();
                // The slot is chosen after the build, which creates the tabs and `slot_index_map`,
                // and before the push, so the window enters the stack with its page filled.
                shop->set_selected_slot_id(*p, slot->getId());
                frame.stack->push_window(shop);
                close_menu_at_once();
                view_state::reset_delivered(*p, {{slot->getId(), nullptr}});
            });
            engine::sounds().play(notice_sound);
        });
    }
}

// --- the screen ---------------------------------------------------------------------------

std::string equipment_shop_view::title() const { return engine::messages().lookup("KEY_EQUIPMENT_VIEW_TITLE"); }

engine::widget_ptr equipment_shop_view::build_ui(std::shared_ptr<ui::equipment_view> opener) {
    // Read later through `lock()`, so the opening screen may close before the shop does.
    equipment_view = opener;
    auto& queues = velmora2::timed_events();
    // No arrival notices wait in the queue once the shop is built; `destroy` queues those still
    // due.
    if (queues.queue_exists(delivery_queue)) queues.clear_queue(delivery_queue);

    const auto& cfg = config();
    auto [root, content, column] = velmora2::build_window_body("equipment_shop_view", std::string(background_texture),
                                                               cfg.vspacing, status_panel_height());

    std::weak_ptr<equipment_shop_view> weak = std::static_pointer_cast<equipment_shop_view>(shared_from_this());
    slots_tab = std::make_shared<velmora2::native::item_slots_tab>();
    slots_tab->set_id("slots_tab");
    slots_tab->set_hsize_policy(engine::size_policy::expanding);
    keep(slots_tab->ItemChanged.connect_scoped(util::bind_weak(weak, [](equipment_shop_view& self, int index) {
        auto p = velmora2::Player_GetInstance();
        // The strip reports a position counted from 0, not a slot id, so it is checked against
        // `slot_index_map` and translated through it.
        if (!p || index < 0 || static_cast<std::size_t>(index) >= self.slot_index_map.size()) return;
        self.slot_selected(*p, self.slot_index_map[static_cast<std::size_t>(index)]);
    })));
    column->add_widget(slots_tab);

    auto player = velmora2::Player_GetInstance();
    const int level = player ? player->getLevel() : 1;
    // Four horizontal spacings come off the full width and two tabs share the rest: a spacing of
    // 0.02 gives (1 - 0.08) / 2 = 0.46.
    const double tab_width = (1 - 4 * cfg.hspacing) / 2;
    for (int slot_id = 1; slot_id <= 8; ++slot_id) {
        auto s = velmora2::SlotsDatabase().get(slot_id);
        // Slots above the player's level get no tab at all. Without a player, level 1 decides.
        if (!s || s->getUnlockLevel() > level) continue;
        auto tab = std::make_shared<velmora2::native::item_slot_widget>(slot_id);
        tab->set_id("tab_" + std::to_string(slot_id));
        tab->set_tag(slot_id);
        tab->setButtonGroup(button_group);
        tab->set_hsize_policy(engine::size_policy::fixed);
        tab->set_width(tab_width);
        tab->setToggleButton(true);
        tab->setLocked(false);
        tab->setNeedsDisplayTypeName(true);
        tab->setSound(tab_sound);
        add_download_spinner(*tab);
        auto equipped = player ? player->getEquipedItem(slot_id) : velmora2::ItemPtr();
        // An id of 0 stands for an empty slot, here and in `set_tab_item`.
        tab->setItem(equipped ? equipped->getId() : 0);
        keep(tab->clicked.connect_scoped(util::bind_weak(weak, [](equipment_shop_view& self, engine::button& b) {
            // The tag set above carries the slot id, so one handler body serves all the tabs.
            if (auto p = velmora2::Player_GetInstance()) self.set_selected_slot_id(*p, b.tag(), true);
        })));
        slot_btns[slot_id] = tab;
    }
    // The strip and `slot_index_map` must grow together, so that position i in one is entry i in
    // the other. If the order were 3, 1, 2 and slot 1 were locked, position 0 would be slot 3 and
    // position 1 slot 2.
    for (int slot_id : slot_order_map) {
        auto it = slot_btns.find(slot_id);
        if (it == slot_btns.end()) continue;
        slots_tab->addTab(it->second);
        slot_index_map.push_back(slot_id);
    }

    auto list = screen_parts::make_scroll_list("items_scroll", cfg.vspacing);
    items_scroll = list.scroll;
    items_layout = list.column;
    column->add_widget(items_scroll);
    rows.clear();

    // The handlers are stored in the view itself, so a strong reference in them would make the
    // view own itself and never be released.
    auto bind = [weak](void (equipment_shop_view::*fn)(engine::button&)) { return util::bind_weak(weak, fn); };
    handlers.buy = bind(&equipment_shop_view::buy);
    handlers.sell = bind(&equipment_shop_view::sell);
    handlers.equip = bind(&equipment_shop_view::equip);
    handlers.unequip = bind(&equipment_shop_view::unequip);
    handlers.equip_now = bind(&equipment_shop_view::equip_now);
    return root;
}

// Moves the strip to the slot's tab if it has one, then loads the page by a direct call; a valid
// slot without a tab still gets its page.
void equipment_shop_view::set_selected_slot_id(velmora2::player& p, int slot_id, bool animated) {
    auto it = std::find(slot_index_map.begin(), slot_index_map.end(), slot_id);
    if (it != slot_index_map.end()) slots_tab->setFocusItemIndex(static_cast<int>(it - slot_index_map.begin()), animated);
    slot_selected(p, slot_id);
}

// Makes the slot current. An unknown id is logged and leaves the tabs, the page and `current_slot`
// as they were.
void equipment_shop_view::slot_selected(velmora2::player& p, int slot_id) {
    auto s = velmora2::SlotsDatabase().get(slot_id);
    if (!s) {
        engine::logs().error("Invalid slot: " + std::to_string(slot_id));
        return;
    }
    for (int id : slot_index_map) {
        // Each id in `slot_index_map` was added together with its tab, so this lookup does not
        // create an empty entry.
        auto& tab = slot_btns[id];
        tab->setColorClamp(id == slot_id ? 1.0 : 0.5);
        tab->setToggled(id == slot_id);
    }
    reload_page(p, s);
    // Remembered for `rebuild_current`, which the request answers use to show the same slot again.
    current_slot = s;
    view_state::reset_delivered(p, {{slot_id, nullptr}});
}

// Fills the page by reusing row widgets. All cached rows are hidden first and then shown again by
// position, counted from 1: going from twelve items to five leaves positions 6 to 12 hidden.
// `rows` is cleared before the null check, so a null slot gives an empty page and not the previous
// slot's rows.
void equipment_shop_view::reload_page(velmora2::player& p, velmora2::SlotPtr page_slot) {
    for (auto& [pos, r] : rows_cache) r->set_visible(false);
    rows.clear();
    slot = page_slot;
    if (!slot) return;
    const double now = velmora2::server_time();
    auto listed = page_items(p, *slot, now);
    // Read before `visited_subcategory` records this visit below, so the rows are marked from the
    // state before the page was opened.
    auto fresh = velmora2::upgrades_tracker::new_items(
                     {p.getLevel(), std::string(velmora2::upgrades_tracker::items_category), slot->getType()})
                     .first;
    auto player = velmora2::Player_GetInstance();
    const auto m = items_scroll->margins();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const auto& li = listed[i];
        const int position = static_cast<int>(i) + 1;
        const int id = li.item->getId();
        auto& cached = rows_cache[position];
        if (!cached) {
            // A widget is created only the first time a position is needed. Its width is what the
            // scroll margins leave: 0.03 on both sides gives 0.94.
            cached = row::create(player, slot, li.item, handlers, id, 1 - m.left - m.right);
            items_layout->add_widget(cached->widget);
        }
        cached->set_visible(true);
        // A cached row may have shown another item or slot before, so the item, state, delivery
        // time and comparison are all set again on each reload.
        cached->set_item(player, slot, li.item, id, fresh.count(id) > 0);
        cached->set_state(li.state);
        cached->set_delivery_time(li.delivery_end, li.duration);
        cached->compare(p.getEquipedItem(slot->getId()));
        // `row_of` searches this map with a button's tag, so the tags of a row's buttons have to
        // be the item id.
        rows[id] = cached;
    }
    velmora2::upgrades_tracker::visited_subcategory(p, velmora2::upgrades_tracker::items_category, slot->getType());
    // Comes after the visit is recorded, so the opening screen refreshes its new-item marks from
    // the updated record.
    if (auto screen = equipment_view.lock()) screen->update_items_new_state();
    items_scroll->scroll_to_top();
}

// Compares the visible rows with what the slot holds now, without reordering or scrolling as a
// reload does.
void equipment_shop_view::update_stats_diff() {
    auto p = velmora2::Player_GetInstance();
    if (!p || !slot) return;
    auto equipped = p->getEquipedItem(slot->getId());
    for (auto& [id, r] : rows) r->compare(equipped);
}

void equipment_shop_view::update(double dt) {
    core::window::update(dt);
    // The time is read once per update, so all delivery rows count against the same moment.
    const double now = velmora2::server_time();
    for (auto& [id, r] : rows) r->update(now);
}

void equipment_shop_view::destroy() {
    // During a tutorial stage the queue stays as it is, so closing the shop then schedules no
    // delivery notices.
    if (!velmora2::tutorial().current_stage()) update_item_delivery_queue();
    window::destroy();
}

// --- the row handlers ---------------------------------------------------------------------

equipment_shop_view::row_ptr equipment_shop_view::row_of(const engine::button& b) const {
    // Gives null when the item has no row on the current page; the handlers then return without
    // doing anything.
    auto it = rows.find(b.tag());
    return it == rows.end() ? nullptr : it->second;
}

void equipment_shop_view::set_tab_item(int slot_id, const velmora2::ItemPtr& item) {
    auto it = slot_btns.find(slot_id);
    if (it != slot_btns.end()) it->second->setItem(item ? item->getId() : 0);
}

// Lists the current slot afresh from the player's data, which replaces any state a handler set on
// a row in advance. It also scrolls to the top, and does nothing until a slot has been selected.
void equipment_shop_view::rebuild_current() {
    auto p = velmora2::Player_GetInstance();
    if (p && current_slot) reload_page(*p, current_slot);
}

// Level and cash are checked locally before anything is sent. The item pointer is copied from the
// row, because a reload can give that row another item before the answer arrives.
void equipment_shop_view::buy(engine::button& b) {
    auto r = row_of(b);
    auto p = velmora2::Player_GetInstance();
    if (!r || !p || !r->item) return;
    const auto item = r->item;
    if (item->getLevelRequired() > p->getLevel()) {
        r->harlem_shake();
        engine::sounds().play(error_sound);
        return;
    }
    if (p->getMoney() < item->getPrice()) {
        engine::sounds().play(cash_out_sound);
        // The dialog gets the missing amount: a price of 500 with 320 in hand gives 180.
        not_enough_cash::show(static_cast<double>(item->getPrice() - p->getMoney()));
        return;
    }
    auto busy = event_view::show();
    auto bought = util::bind_weak(this, [weak_row = std::weak_ptr<row>(r), item](equipment_shop_view& self) {
        auto p = velmora2::Player_GetInstance();
        if (!p) return;
        // The row turns to delivery only if the backpack really holds the item by now; the rebuild
        // follows in either case.
        if (p->findInBackback(item->getId())) {
            if (auto rr = weak_row.lock()) {
                rr->set_delivery_time(p->getItemDeliveryTime(item->getId()), p->getItemDeliveryDuration(item->getId()));
                rr->set_state(row::STATE_IN_DELIVERY);
            }
            if (self.current_slot) view_state::set_best_item_id(*p, self.current_slot->getId(), item->getId());
        }
        self.rebuild_current();
    });
    velmora2::native::network::buy_item(*item, [busy, bought](bool success) {
        // The overlay and the error box do not depend on the shop; only `bought` is bound to it,
        // so the overlay closes even if the shop has gone.
        event_view::close(busy);
        if (!success) {
            show_sync_error_box(sync_error_sounds::error_and_notice);
            return;
        }
        bought();
    });
}

void equipment_shop_view::sell(engine::button& b) {
    auto r = row_of(b);
    if (!r || !r->item) return;
    auto notice = item_sell_confirmation::create(r->item);
    std::weak_ptr<equipment_shop_view> weak = std::static_pointer_cast<equipment_shop_view>(shared_from_this());
    std::weak_ptr<row> weak_row = r;
    // Both ids are copied before the dialog opens, since the row may show another item by the time
    // the player answers.
    const int item_id = r->item->getId();
    const int slot_id = r->slot ? r->slot->getId() : 0;
    core::show_dialog(notice, [weak, weak_row, item_id, slot_id](std::optional<item_sell_confirmation::result_code> result) {
        // An empty optional differs from any value, so closing the dialog without a choice returns
        // here just as a refusal does.
        if (result != item_sell_confirmation::RESULT_SELL) return;
        // The row changes ahead of the answer. If the sale fails, the rebuild below restores it,
        // because the item is removed from the player only on success.
        if (auto rr = weak_row.lock()) rr->set_state(row::STATE_NOT_PURCHASED);
        engine::sounds().play(cash_out_sound);
        auto busy = event_view::show();
        auto sold = util::bind_weak(weak, [weak_row, item_id, slot_id](equipment_shop_view& self, bool success) {
            auto p = velmora2::Player_GetInstance();
            if (!p) return;
            if (success) {
                p->removeItem(item_id);
                if (auto rr = weak_row.lock()) rr->set_state(row::STATE_NOT_PURCHASED);
            }
            self.set_tab_item(slot_id, p->getEquipedItem(slot_id));
            self.rebuild_current();
            if (!success) show_sync_error_box(sync_error_sounds::error_and_notice);  // the item stays the player's
        });
        velmora2::native::network::sell_item(item_id, [busy, sold](bool success) {
            event_view::close(busy);
            sold(success);
        });
    });
    engine::sounds().play(notice_sound);
}

// Shows and applies the change at once, then asks the server. The row, the tab and the player's
// data are all changed before the request goes out, so a refusal has to be undone in the answer.
void equipment_shop_view::equip(engine::button& b) {
    auto r = row_of(b);
    auto p = velmora2::Player_GetInstance();
    if (!r || !p || !r->item || !r->slot) return;
    const int slot_id = r->slot->getId();
    const int item_id = r->item->getId();
    r->set_state(row::STATE_EQUIPED);
    set_tab_item(slot_id, r->item);
    // Must be read before `equipItem` replaces it, as it is the only record of what to put back;
    // an id of 0 means the slot was empty.
    auto previous = p->getEquipedItem(slot_id);
    const int previous_id = previous ? previous->getId() : 0;
    if (previous)
        if (auto it = rows.find(previous_id); it != rows.end()) it->second->set_state(row::STATE_OWNED);
    p->equipItem(slot_id, item_id);
    auto busy = event_view::show();
    // Takes the tab's item from the player, not from the click, so the same code shows the new
    // item after success and the old one after an undo.
    auto shown = util::bind_weak(this, [slot_id](equipment_shop_view& self, bool success) {
        if (auto p = velmora2::Player_GetInstance()) self.set_tab_item(slot_id, p->getEquipedItem(slot_id));
        self.rebuild_current();
        self.update_stats_diff();
        if (!success) show_sync_error_box(sync_error_sounds::error_and_notice);
    });
    velmora2::native::network::equip_item(item_id, slot_id, [busy, shown, slot_id, previous_id](bool success) {
        auto p = velmora2::Player_GetInstance();
        // The undo is here and not in `shown`, which is bound to the view, so the player's data is
        // put back even after the shop has closed. If item 12 was worn and 15 was refused, 12 goes
        // back on; if nothing was worn, the slot is emptied.
        if (!success && p) {
            // Undo the local equip before the page shows the player's state again.
            if (previous_id != 0)
                p->equipItem(slot_id, previous_id);
            else
                p->unequipItem(slot_id);
        }
        if (success) engine::sounds().play(loot_sound);
        event_view::close(busy);
        shown(success);
    });
}

// The counterpart of `equip`: the item comes off locally first, and its id is kept because the
// request carries only the slot and a refusal must put the same item back.
void equipment_shop_view::unequip(engine::button& b) {
    auto r = row_of(b);
    auto p = velmora2::Player_GetInstance();
    if (!r || !p || !r->item || !r->slot) return;
    const int slot_id = r->slot->getId();
    const int item_id = r->item->getId();
    r->set_state(row::STATE_OWNED);
    set_tab_item(slot_id, velmora2::ItemPtr());
    p->unequipItem(slot_id);
    // The slot is empty now, so the visible rows are compared with nothing while the answer is
    // awaited.
    update_stats_diff();
    auto busy = event_view::show();
    auto shown = util::bind_weak(this, [slot_id](equipment_shop_view& self, bool success) {
        if (auto p = velmora2::Player_GetInstance()) self.set_tab_item(slot_id, p->getEquipedItem(slot_id));
        self.rebuild_current();
        if (!success) show_sync_error_box(sync_error_sounds::error_and_notice);
    });
    velmora2::native::network::unequip_item(slot_id, [busy, shown, slot_id, item_id](bool success) {
        auto p = velmora2::Player_GetInstance();
        if (!success && p) p->equipItem(slot_id, item_id);  // undo before the rebuild
        event_view::close(busy);
        shown(success);
    });
}

// Pays gold to finish a delivery; it does not put the item on. The price depends on the server
// time, so it is worked out once and the same figure is checked, used for the shortage and sent: a
// price of 5 with 3 gold reports 2 missing.
void equipment_shop_view::equip_now(engine::button& b) {
    auto r = row_of(b);
    auto p = velmora2::Player_GetInstance();
    if (!r || !p || !r->item) return;
    const int item_id = r->item->getId();
    const auto price = p->getItemDeliveryPrice(item_id, velmora2::server_time());
    if (price > p->getGold()) {
        engine::sounds().play(cash_out_sound);
        not_enough_gold::show(static_cast<double>(price - p->getGold()));
        return;
    }
    engine::sounds().play(purchase_sound);
    auto busy = event_view::show();
    auto delivered = util::bind_weak(this, [weak_row = std::weak_ptr<row>(r), item_id](equipment_shop_view& self) {
        auto p = velmora2::Player_GetInstance();
        if (!p) return;
        // Marked as delivered before the rebuild, since `page_items` reads the delivery time from
        // the player to tell owned items from those on their way.
        p->setItemDelivered(item_id);
        if (auto rr = weak_row.lock()) rr->set_state(row::STATE_OWNED);
        self.rebuild_current();
        view_state::mark_item_boosted(*p, item_id);
    });
    velmora2::native::network::boost_params params;
    params.type = velmora2::native::protocol::boost_type_item_delivery;
    params.id = item_id;
    params.gold = price;
    velmora2::native::network::boost(params, [busy, delivered](bool success) {
        event_view::close(busy);
        if (!success) {
            show_sync_error_box(sync_error_sounds::error_and_notice);
            return;
        }
        engine::sounds().play(loot_sound);
        delivered();
    });
}

}  // namespace ui
