#pragma once
// The main screen's deal flow (`main_view_deal_flow`, main_view_deals.cpp): from a tap on a
// dealer's row through the deal editor, the checks, the request and the server's reply (with
// the chase and bust of main_view_outcome.hpp) back to the card area, together with the
// card-area animations every step of it runs through. Everything asynchronous is bound to the
// screen (`util::bind_weak`) and drops itself when the screen is gone.
//
// Card-area animations: every phase is a 0.3 s linear tween of the screen's
// `set_commodities_card_offset` (0 = the market place shifted by `editor_offset()`, 1 = out of
// view, whatever the offset). The builders answer the tween; the flow pushes it onto the screen's animation queue
// (`ui.animations`). While that queue holds anything, row taps and own-price taps are ignored.
//   show editor (offer or order form, identical): out; install the editor (editor offset =
//       the card's offset) and run `on_hidden`; in; run `on_end`.
//   close: out; editor offset 0 and the card's editor is removed; run `on_end`. Stays out.
//   cancel: out; editor offset 0 and the editor removed; in.
//   show commodities: in; run `on_end`.
// Two-phase sequences leave the queue one frame after their second phase.
//
// Deal editors (`open_deal_editor`): a tap on an offer row (buy) or an order row (sell) with no
// card animation running opens one after the out phase, with the amount limit of the storage
// and the row, the heat preview of the status panel following the amount (`heat_preview()`),
// and the heat-drop offer when the heat is at the balance value "contextDropHeatTreshold"
// (default 0.8) or above and no police protection runs past now. Every runner busy: the
// navigator's runners-busy prompt instead; a sale from an empty storage: the card flashes it.
// The map hears of the dealer (`dealer_selected`). The editor's end with OK hands over to
// `purchase_items` / `sell_items`; any other result runs the end routine (page move unlocked,
// heat-drop offer hidden, preview cleared) and slides the editor out. The INITIAL tutorial
// moves on at stage 7 (buy) or 22 (sell), or the HEAT tutorial at stage 3, when the editor is
// in; at stage 9 (buy) or 24 (sell) of the INITIAL tutorial the editor's end closes it and
// moves the tutorial on, whatever the result.
//
// Purchase (`purchase_items`): the checks run in order and the first that fails stops the flow
// with the editor left open (page move locked, heat preview and heat-drop offer as they were):
// no free runner -> the message "KEY_DEAL_NO_COURIES"; cash below amount x unit price ->
// "ui/SFX_Cash_Out.wav" and the not-enough-cash prompt for the difference; free storage room
// below the amount -> the deal alert (with the dealer's delivery time written short), whose
// RESULT_BUY goes on and any other end stops. Confirmed: the editor's end routine runs, the
// close movement slides the card area out (0.3 s), and at its end the editor is taken out and
// `process_buy_items` sends "/api/buy.do". A sale (`sell_items`) has no checks.
//
// Unit price: a real player's listed `selling_price`; a dealer the game runs is paid
// `labSellPrice(selling_price, commodity)` of the player's stats. A sale's unit price is the
// row's `purchase_price`. The runner is the first free one at sending; its id goes into the
// request, its tag to the chase and bust screens. The level-up check record is made at sending.
//
// Every ending pushes the show-commodities animation (the card area slides back, 0.3 s) and
// runs its routine when the area is back:
//   plain success     purchase: runner sets off (deal started) first, then the area comes back
//                     and the level-up check; sale: the area comes back, then the runner sets off
//                     and the level-up check;
//   escape            the chase and the runaway screen first, then as a plain success;
//   bust              the chase and the bust (main_view_outcome.hpp); bribed: the runner sets off;
//                     in every case the area comes back and the level-up check runs;
//   NOT_ENOUGH_MONEY  (purchase) "ui/SFX_Cash_Out.wav" and the not-enough-cash prompt for
//                     amount x the unit price sent - cash, at least 1; no level-up check;
//   unexpected result "ui/UI_Error.wav" and "Unexpected response: result=<value>" ("nil" for
//                     none: no element, or one without text); no level-up check;
//   error 30 / 31     "ui/UI_Error.wav" and the code's message; handled; no level-up check;
//   other errors      left to the general handling (reported as not handled); the area still
//                     comes back, so the screen is never left without its cards.
// The deal started: the map's `deal_started` at the dealer's place, "ui/SFX_Runner_Start.wav",
// and the next stage when stage 4 of the HEAT tutorial runs.
//
// The reply's "dealResult" and "location" are server texts: they are only arguments of fixed
// patterns, and the message box shows them as plain text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/scripts/anim/tween.hpp"
#include "native/core/shops.hpp"
#include "native/server/xml.hpp"
#include "native/widgets/commodities.hpp"

namespace ui {

class main_view;
class levelup_check;

namespace deal_assets {
inline constexpr std::string_view key_no_couriers = "KEY_DEAL_NO_COURIES";
inline constexpr std::string_view key_conditions_changed = "KEY_DEAL_CONDITIONS_CHANGED";
inline constexpr std::string_view key_shop_not_available = "KEY_SHOP_NOT_AVAILABLE";
inline constexpr std::string_view sound_cash_out = "ui/SFX_Cash_Out.wav";
inline constexpr std::string_view sound_runner_start = "ui/SFX_Runner_Start.wav";
inline constexpr std::string_view sound_error = "ui/UI_Error.wav";
inline constexpr std::string_view unexpected_response = "Unexpected response: result=";
// The tutorial stage at which a started deal moves the HEAT tutorial on (counted from 1).
inline constexpr std::string_view heat_tutorial = "HEAT";
inline constexpr std::size_t heat_tutorial_deal_stage = 4;
}  // namespace deal_assets

inline constexpr double card_phase_time = 0.3;

class main_view_deal_flow {
public:
    using card = velmora2::native::commodities_card;
    using shop_row = velmora2::shop_row;

    explicit main_view_deal_flow(main_view& screen) : screen_(screen) {}
    main_view_deal_flow(const main_view_deal_flow&) = delete;
    main_view_deal_flow& operator=(const main_view_deal_flow&) = delete;

    // --- the card area ---
    // The offset of the open deal editor the area stands at; 0 without one.
    double editor_offset() const { return editor_offset_; }
    anim::tween_ptr build_show_offer_editor_animation(card& c, std::shared_ptr<velmora2::native::deal_editor> editor,
                                                      std::function<void()> on_hidden, std::function<void()> on_end);
    anim::tween_ptr build_show_order_editor_animation(card& c, std::shared_ptr<velmora2::native::deal_editor> editor,
                                                      std::function<void()> on_hidden, std::function<void()> on_end);
    anim::tween_ptr build_close_card_editor_animation(card& c, std::function<void()> on_end = {});
    anim::tween_ptr build_cancel_card_editor_animation(card& c);
    anim::tween_ptr build_show_commodities_animation(std::function<void()> on_end = {});
    // Pushes the show-commodities animation; `routine` runs when the area is back.
    void bring_cards_back(std::function<void()> routine = {});

    // --- the deal editor ---
    void open_deal_editor(card& c, const velmora2::ShopIndex& index, bool buying);
    // The heat points the open deal editor previews on the police pane; 0 without one.
    double heat_preview() const { return heat_preview_; }

    // --- the deal ---
    // The hand-over of a deal editor ended with OK: a purchase gets the editor's end routine.
    void purchase_items(card& c, int commodity_id, const shop_row& shop, std::int64_t amount, std::function<void()> handler);
    void sell_items(card& c, int commodity_id, const shop_row& shop, std::int64_t amount);
    void process_buy_items(const shop_row& shop, int commodity_id, std::int64_t amount);
    void process_sell_items(const shop_row& shop, int commodity_id, std::int64_t amount);

private:
    anim::tween_ptr card_phase(double from, double to, std::function<void()> at_end);
    void set_heat_delta(double points);
    void heat_drop_rule();
    std::function<void()> editor_end_routine();
    void send_deal(bool purchase, const shop_row& shop, int commodity_id, std::int64_t amount);
    void on_deal_reply(const velmora2::xml_node& reply, bool purchase, const shop_row& shop, int commodity_id,
                       std::int64_t amount, double price, int courier_tag, const std::shared_ptr<levelup_check>& levelup);
    void process_buy_response(const velmora2::xml_node& response, const shop_row& shop, int commodity_id, double price,
                              std::int64_t amount, int courier_tag, std::shared_ptr<levelup_check> levelup);
    void process_sell_response(const velmora2::xml_node& response, const shop_row& shop, int commodity_id,
                               std::int64_t amount, int courier_tag, std::shared_ptr<levelup_check> levelup);
    void chase_and_bust(const velmora2::xml_node& reply, const shop_row& shop, int commodity_id, std::int64_t amount,
                        double unit_price, int courier_tag, bool purchase, std::shared_ptr<levelup_check> levelup);
    void after_any_escape(const velmora2::xml_node& reply, int commodity_id, std::int64_t amount, int courier_tag,
                          std::function<void()> then);
    void finalize_with_error(std::string text);
    void deal_started(const shop_row& shop);
    // A callback that runs `f(flow, args...)` while the screen lives.
    template <class F>
    auto bound(F f);

    main_view& screen_;
    double editor_offset_ = 0;
    double heat_preview_ = 0;
};

struct deal_validation {
    bool valid = false;
    std::string message;  // when not valid
};
// Whether the reply's "dealResult" is one of `acceptable_results`.
deal_validation validate_deal_response(const velmora2::xml_node& response, const std::vector<std::string_view>& acceptable_results);

// The unit price of a purchase from the row (see above).
double purchase_unit_price(const velmora2::shop_row& shop, int commodity_id);

}  // namespace ui
