#pragma once
// The main screen's buy and sell deal flow (module `ui.main_view`): from a deal editor ended
// with OK to the server's reply and back to the card area. Each operation takes the main
// screen first; everything asynchronous holds it weakly and drops itself when it is gone.
//
// Purchase (`purchase_items`, which `on_card_purchase_items` hands over to): the checks run in order and the first that fails stops
// the flow with the editor left open (page move locked, heat preview and heat-drop offer as
// they were): no free runner -> the message "KEY_DEAL_NO_COURIES"; cash below amount x unit
// price -> "ui/SFX_Cash_Out.wav" and the not-enough-cash prompt for the difference; free
// storage room below the amount -> the deal alert (with the dealer's delivery time written
// short), whose RESULT_BUY goes on and any other end stops. Confirmed: the editor's end routine
// runs, the close movement slides the card area out (0.3 s), and at its end the editor is taken
// out and `process_buy_items` sends "/api/buy.do". A sale (`sell_items`) has no checks.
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
//                     none); no level-up check;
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

#include "native/core/shops.hpp"
#include "native/server/xml.hpp"

namespace velmora2::native {
class commodities_card;
}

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

struct deal_validation {
    bool valid = false;
    std::string message;  // when not valid
};
// Whether the reply's "dealResult" is one of `acceptable_results`.
deal_validation validate_deal_response(const velmora2::xml_node& response, const std::vector<std::string_view>& acceptable_results);

// The unit price of a purchase from the row (see above).
double purchase_unit_price(const velmora2::shop_row& shop, int commodity_id);

void purchase_items(main_view& view, velmora2::native::commodities_card& card, int commodity_id, const velmora2::shop_row& shop,
                    std::int64_t amount, std::function<void()> handler);
void sell_items(main_view& view, velmora2::native::commodities_card& card, int commodity_id, const velmora2::shop_row& shop,
                std::int64_t amount);
void process_buy_items(main_view& view, const velmora2::shop_row& shop, int commodity_id, std::int64_t amount);
void process_sell_items(main_view& view, const velmora2::shop_row& shop, int commodity_id, std::int64_t amount);
void process_buy_response(main_view& view, const velmora2::xml_node& response, const velmora2::shop_row& shop, int commodity_id,
                          double price, std::int64_t amount, int courier_tag, std::shared_ptr<levelup_check> levelup);
void process_sell_response(main_view& view, const velmora2::xml_node& response, const velmora2::shop_row& shop, int commodity_id,
                           std::int64_t amount, int courier_tag, std::shared_ptr<levelup_check> levelup);

}  // namespace ui
