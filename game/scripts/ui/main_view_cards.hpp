#pragma once
// The main screen's market cards (`main_view_market`, main_view_cards.cpp): one card per
// commodity the player's crew has unlocked, their shared display mode and the player's own-price
// editors on them. The deal editors a row tap opens belong to the deal flow (main_view_deals.hpp).
//
// Cards: commodities 1 and 2 always, and 3 .. L + 1 for the player's level L of the crew skill
// "ITEM" (group "SMUGGLERSHIP"), created in ascending id so that page i holds commodity i + 1.
// A card is made the first time its commodity is unlocked, given its shop model
// (`velmora2::Shops()`) once, and never removed; every refresh (`on_shop_items_changed`, at
// the screen's init and on every `Updated` of the shops) sets each card's own prices, storage,
// picture and the shared display mode. A stats change (`refresh`) sets the prices and storage.
//
// A row tap hands over to the deal flow (`open_deal_editor`); a mode switch on one card sets the
// mode of every other card (and at stage 20 of the INITIAL tutorial moves it on); a card's own
// animations lock the pager's page move while they run.
//
// Own prices: a tap on a card's own offer or order price opens a price editor (0.2 s in, on the
// screen's animation queue, ignored while that queue holds anything or the card's price editor
// is open); its end slides it out
// (0.15 s) and, with OK only, sends both prices (`set_item_price`) under the busy overlay.
// Nothing changes locally: the player's next state brings them. The editor's opening moves the
// PASSIVE_TRADING tutorial on at its stage 12 (offer) or 8 (order).

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "native/core/shops.hpp"
#include "native/widgets/commodities.hpp"

namespace ui {

class main_view;

inline constexpr double price_editor_open_time = 0.2;
inline constexpr double price_editor_close_time = 0.15;

class main_view_market {
public:
    using card_ptr = std::shared_ptr<velmora2::native::commodities_card>;
    using card_mode = velmora2::native::commodities_card_mode;

    explicit main_view_market(main_view& screen) : screen_(screen) {}
    main_view_market(const main_view_market&) = delete;
    main_view_market& operator=(const main_view_market&) = delete;

    // `init`'s step: follows the shops' Updated signal and builds the cards.
    void build();
    // Each card's own prices and storage (the first step of every stats change).
    void refresh();
    void on_shop_items_changed();

    // The cards by commodity id.
    const std::map<int, card_ptr>& cards() const { return cards_; }
    // The card of a commodity, or null.
    card_ptr card(int commodity_id) const;
    card_mode mode() const { return mode_; }
    void set_mode(card_mode mode);
    void enable_cards();
    void disable_cards();

    // --- what the cards' signals run ---
    void on_offer_selected(velmora2::native::commodities_card& card, const velmora2::ShopIndex& index);
    void on_order_selected(velmora2::native::commodities_card& card, const velmora2::ShopIndex& index);
    void on_mode_changed(velmora2::native::commodities_card& card, card_mode mode);
    void on_edit_offer_price(velmora2::native::commodities_card& card);
    void on_edit_order_price(velmora2::native::commodities_card& card);
    void on_animation_started(velmora2::native::commodities_card& card);
    void on_animation_finished(velmora2::native::commodities_card& card);

    // Sends the two own prices of a commodity under the busy overlay.
    static void process_update_items_price(int commodity_id, double offer_price, double order_price);

private:
    void open_price_editor(velmora2::native::commodities_card& card, bool is_offer);
    void connect_card(velmora2::native::commodities_card& card);

    main_view& screen_;
    std::map<int, card_ptr> cards_;
    card_mode mode_ = card_mode::CommoditiesCardMode_Buying;
};

// The commodities the player's crew has unlocked, in page order.
std::vector<int> unlocked_commodities();
// Whether the running tutorial is `name` at its stage `stage` (from 1): `at_stage` of the
// tutorial machine.
bool at_tutorial_stage(std::string_view name, std::size_t stage);

}  // namespace ui
