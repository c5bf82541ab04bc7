#pragma once
// The main screen's commodity cards (main_view_cards.cpp): one card per commodity the player's
// crew has unlocked, the deal editors and the own-price editors on them, and the card-area
// animations the deal flow shares.
//
// Cards: commodities 1 and 2 always, and 3 .. L + 1 for the player's level L of the crew skill
// "ITEM" (group "SMUGGLERSHIP"), created in ascending id so that page i holds commodity i + 1.
// A card is made the first time its commodity is unlocked, given its shop model
// (`velmora2::Shops()`) once, and never removed; every refresh (`on_shop_items_changed`, at
// the screen's init and on every `Updated` of the shops) sets each card's own prices, storage,
// picture and the shared display mode `card_mode`.
//
// Card-area animations: every phase is a 0.3 s linear tween of `set_commodities_card_offset`
// (0 = the market place shifted by `editor_offset`, 1 = out of view). The builders answer the
// tween; the caller pushes it onto the screen's animation queue (`ui.animations`). While that
// queue holds anything, row taps and own-price taps are ignored.
//   show editor (offer or order form, identical): out; install the editor (editor_offset =
//       the card's offset) and run `on_hidden`; in; run `on_end`.
//   close: out; editor_offset = 0 and the card's editor is removed; run `on_end`. Stays out.
//   cancel: out; editor_offset = 0 and the editor removed; in.
//   show commodities: in; run `on_end`.
// Two-phase sequences leave the queue one frame after their second phase.
//
// Deal editors: a tap on an offer row (buy) or an order row (sell) opens one after the out
// phase, with the amount limit of the storage and the row, the heat preview of the status
// panel following the amount, and the heat-drop offer when the heat is at the balance value
// "contextDropHeatTreshold" (default 0.8) or above and no police protection runs past now. The
// editor's end with OK hands over to the deal flow (`on_card_purchase_items`,
// `on_card_sell_items`); any other result runs the end routine and slides the editor out.
//
// Own prices: a tap on a card's own offer or order price opens a price editor (0.2 s in);
// its end slides it out (0.15 s) and, with OK only, sends both prices (`set_item_price`) under
// the busy overlay. Nothing changes locally: the player's next state brings them.
//
// The tutorial's stage tests use `velmora2::tutorial()`: a stage n of a named tutorial is the
// running tutorial of that name at its n-th stage (from 1).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/scripts/anim/tween.hpp"
#include "native/core/shops.hpp"
#include "native/widgets/commodities.hpp"

namespace ui {

class main_view;

// --- the screen's `init` and stats reaction ---
// Makes the card handlers, connects the shops' Updated signal (held by the view) and builds
// the cards.
void build_cards(main_view& v);
// Each card's own prices and storage (the first step of every stats change).
void refresh_cards(main_view& v);

// --- the operations ---
void on_shop_items_changed(main_view& v);
void on_card_offer_selected(main_view& v, velmora2::native::commodities_card& w, const velmora2::ShopIndex& index);
void on_card_order_selected(main_view& v, velmora2::native::commodities_card& w, const velmora2::ShopIndex& index);
void on_card_mode_changed(main_view& v, velmora2::native::commodities_card& w, velmora2::native::commodities_card_mode mode);
void on_card_edit_offer_price(main_view& v, velmora2::native::commodities_card& card);
void on_card_edit_order_price(main_view& v, velmora2::native::commodities_card& card);
void on_card_animation_started(main_view& v, velmora2::native::commodities_card& w);
void on_card_animation_finished(main_view& v, velmora2::native::commodities_card& w);
void process_update_items_price(main_view& v, int commodity_id, double offer_price, double order_price);

// --- the hand-over to the deal flow (main_view_deals.hpp) ---
// `purchase_items` with the buy editor's end routine; `sell_items`.
void on_card_purchase_items(main_view& v, velmora2::native::commodities_card& card, int commodity_id,
                            const velmora2::shop_row& shop, std::int64_t amount, std::function<void()> handler);
void on_card_sell_items(main_view& v, velmora2::native::commodities_card& card, int commodity_id,
                        const velmora2::shop_row& shop, std::int64_t amount);

// --- the card-area animations ---
inline constexpr double card_phase_time = 0.3;
inline constexpr double price_editor_open_time = 0.2;
inline constexpr double price_editor_close_time = 0.15;

anim::tween_ptr build_show_offer_editor_animation(main_view& v, velmora2::native::commodities_card& card,
                                                  std::shared_ptr<velmora2::native::deal_editor> editor,
                                                  std::function<void()> on_hidden, std::function<void()> on_end);
anim::tween_ptr build_show_order_editor_animation(main_view& v, velmora2::native::commodities_card& card,
                                                  std::shared_ptr<velmora2::native::deal_editor> editor,
                                                  std::function<void()> on_hidden, std::function<void()> on_end);
anim::tween_ptr build_close_card_editor_animation(main_view& v, velmora2::native::commodities_card& card,
                                                  std::function<void()> on_end = {});
anim::tween_ptr build_cancel_card_editor_animation(main_view& v, velmora2::native::commodities_card& card);
anim::tween_ptr build_show_commodities_animation(main_view& v, std::function<void()> on_end = {});

// The commodities the player's crew has unlocked, in page order.
std::vector<int> unlocked_commodities();
// Whether the running tutorial is `name` at its stage `stage` (from 1): `at_stage` of the
// tutorial machine.
bool at_tutorial_stage(std::string_view name, std::size_t stage);

}  // namespace ui
