#pragma once
// `ui.equipment_shop_view`: the equipment shop, a window pushed on the window stack: a strip of
// slot tabs (the unlocked slots in the order 7 8 4 5 6 2 1 3) over a scrolling list of item rows
// for the selected slot. A page lists, each item once: the item equipped in the slot; the slot's
// items in delivery (cheapest first); the items owned (arrived deliveries, then the backpack;
// dearest first) that no slot wears; the items on sale of the slot's type from level - 3 to
// level + 3 that no slot wears (by required level, then cheapest). Ties go by item id. Rows are
// made once per list position (`rows_cache`) and reused; a page hides them all and sets up the
// first ones again.
//
// The opener builds it (with the equipment screen that opened it, or none), calls
// `set_selected_slot_id` and pushes it. Row actions, each under the busy overlay:
// - buy: a level too low shakes the row with "ui/UI_Error.wav"; too little cash plays
//   "ui/SFX_Cash_Out.wav" and opens the not-enough-cash prompt with the shortfall; else
//   `buy_item`. A refusal plays "ui/UI_Error.wav" and shows "KEY_NETWORK_STATE_ERROR_SYNC"
//   ("Synchronization error"), the row unchanged; success puts an owned item in delivery and
//   records it as the slot's delivering item.
// - sell: the item sell notice; "Sell" sends `sell_item`. Success takes the item off the player
//   locally; a refusal keeps the item (the player's state stays the server's) and shows the
//   sync error. A notice closed by the full reset sends nothing.
// - equip / unequip: the player and the tab change at once, then the request; a refusal undoes
//   the local change (the slot's previous item comes back) before the page is rebuilt and shows
//   the sync error. "ui/SFX_Loot.wav" follows a successful equip only.
// - equip_now (the gold delivery): too little gold opens the not-enough-gold prompt; else
//   "ui/SFX_Premium_Purchase.wav" and `boost` type 2 with the price at the press. Success plays
//   "ui/SFX_Loot.wav" and owns the item; a refusal plays only "ui/UI_Error.wav" with the sync
//   error.
// Every page rebuild reports the visit to the upgrades tracker and refreshes the opening
// equipment screen's new-items marks.
//
// The item delivery queue: the timed queue "item_delivery" (created once, kept for the
// program; it runs only while no modal view is open, a player exists and no tutorial trigger is
// pending) holds one event per item still in delivery, due at its delivery time. Building a
// shop empties it; `destroy` rebuilds it unless a tutorial stage runs. An event shows the item
// delivery notice ("ui/SFX_Notice.wav"); when it finishes "ui/SFX_Cash_Full.wav" plays and
// "Check it Out!" opens a new shop (no equipment screen) on the item's slot, closing the side
// menu at once. A notice closed by the full reset opens nothing and plays nothing.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/widgets/item_widget_row.hpp"
#include "native/core/player.hpp"
#include "native/db/items.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui {

class equipment_view;

class equipment_shop_view : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.equipment_shop_view";
    static constexpr std::string_view delivery_queue = "item_delivery";
    static constexpr const char* button_group = "slots_btn_group";
    static constexpr const char* background_texture = "ui/bg_dark";
    static constexpr std::array<int, 8> slot_order_map = {7, 8, 4, 5, 6, 2, 1, 3};

    using row_ptr = std::shared_ptr<widgets::item_widget_row>;
    using handler_table = widgets::item_widget_row::handler_table;

    // The page of a slot: (item, state, delivery end, duration) in list order.
    struct listed_item {
        velmora2::ItemPtr item;
        int state = widgets::item_widget_row::STATE_NOT_PURCHASED;
        double delivery_end = 0;
        double duration = 1;
    };
    static std::vector<listed_item> page_items(const velmora2::player& p, const velmora2::Slot& slot, double now);

    static void update_item_delivery_queue();

    engine::widget_ptr build_ui(std::shared_ptr<equipment_view> opener = nullptr);
    std::string title() const override;
    std::string tag() const override { return std::string(kind_name); }
    void update(double dt) override;
    void destroy() override;

    void set_selected_slot_id(velmora2::player& p, int slot_id, bool animated = false);
    void slot_selected(velmora2::player& p, int slot_id);
    void reload_page(velmora2::player& p, velmora2::SlotPtr slot);
    void update_stats_diff();

    std::weak_ptr<ui::equipment_view> equipment_view;
    std::vector<int> slot_index_map;
    std::shared_ptr<velmora2::native::item_slots_tab> slots_tab;
    std::map<int, std::shared_ptr<velmora2::native::item_slot_widget>> slot_btns;
    std::shared_ptr<engine::vertical_layout> items_layout;
    std::shared_ptr<engine::scroll_area> items_scroll;
    std::map<int, row_ptr> rows;
    std::map<int, row_ptr> rows_cache;  // position from 1
    handler_table handlers;
    velmora2::SlotPtr slot;
    velmora2::SlotPtr current_slot;

private:
    row_ptr row_of(const engine::button& b) const;
    void set_tab_item(int slot_id, const velmora2::ItemPtr& item);
    void rebuild_current();
    void buy(engine::button& b);
    void sell(engine::button& b);
    void equip(engine::button& b);
    void unequip(engine::button& b);
    void equip_now(engine::button& b);
};

}  // namespace ui
