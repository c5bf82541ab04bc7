#pragma once
// The main screen's deal outcome (module `ui.main_view`): what plays when the reply to a
// purchase or a sale says that the police went after the runner, before the card area comes
// back. Each operation takes the main screen first; asynchronous steps hold it weakly and drop
// themselves when it is gone.
//
// - `show_chase_busted(view, details, fb_share, handler)`: the chase scene with the caught
//   ending (the bust's place as the city; "NY" when the reply named none), then `show_busted`.
// - `show_chase_runaway(view, location, courier_tag, commodity_id, amount, rp_reward, handler)`:
//   the chase scene with the escape, then the runaway screen with the respect points, which
//   calls `handler()` when it closes. Nothing is credited here: the respect comes with the
//   player's state.
// - `show_busted(view, details, fb_share, handler)`: plays "ui/SFX_Heat_Drop.wav" and
//   "ui/SFX_Busted.wav"; when the player's trigger is "BUSTING" and no tutorial runs (the
//   screen's reactions (`check_tutorial_trigger`) have queued it), calls `handler(false)` and leaves the
//   details in `velmora2::tutorials().bust_params` for the tutorial to show later. Otherwise a
//   new bust screen (`ui.busted_modal`, sharing offered when `fb_share`) whose choice is acted
//   on with p = the bust's pay-off price:
//     RESULT_PAYOFF: p not above the gold: "ui/SFX_Premium_Purchase.wav" and the gold pay-off,
//       then `handler(true)`; short of gold: "ui/SFX_Cash_Out.wav" and the not-enough-gold
//       prompt for p - gold, whose end (declined, or back from the store) opens a new bust
//       screen for the same details;
//     RESULT_SHARE: "ui/UI_Click_05.wav" and the "fb_share" pay-off, then `handler(true)`;
//     RESULT_CANCEL (ditched, or Back): `handler(false)`.
//   A bust screen closed by the full reset has no result: nothing follows it.
// - The pay-off ("/api/payOff.do": root type "gold" or "fb_share", one child "cost" with the
//   bust's pay-off price for both types) runs under its own hold on the busy overlay, beside
//   the request controller's. The player's gold is not lowered here: the server's answer
//   carries it. A server error on it is left to the general handling and releases the hold;
//   the handler does not run then, but the card area slides back (the show-commodities
//   animation is queued before the general handling runs), so the screen keeps its cards.
//
// `handler(bribed)`: true when a bribe or a share settled the bust (the runner goes), false
// when the load is lost or the tutorial took the bust over.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/scripts/velmora2/bust_details.hpp"

namespace ui {

class main_view;

namespace deal_outcome_assets {
inline constexpr std::string_view sound_heat_drop = "ui/SFX_Heat_Drop.wav";
inline constexpr std::string_view sound_busted = "ui/SFX_Busted.wav";
inline constexpr std::string_view sound_premium_purchase = "ui/SFX_Premium_Purchase.wav";
inline constexpr std::string_view sound_cash_out = "ui/SFX_Cash_Out.wav";
inline constexpr std::string_view sound_click = "ui/UI_Click_05.wav";
inline constexpr std::string_view busting_trigger = "BUSTING";
}  // namespace deal_outcome_assets

using bust_handler = std::function<void(bool bribed)>;

void show_chase_busted(main_view& view, const velmora2::bust_details& details, bool fb_share, bust_handler handler);
void show_chase_runaway(main_view& view, const std::string& location, int courier_tag, int commodity_id, std::int64_t amount,
                        double rp_reward, std::function<void()> handler);
void show_busted(main_view& view, const velmora2::bust_details& details, bool fb_share, bust_handler handler);

// The pay-off context: the price in gold, the type ("gold" or "fb_share"), what runs when
// the server has answered, and what runs when it refused (before the general handling).
struct payoff_context {
    double price = 0;
    std::string type;
    std::function<void()> on_completed;
    std::function<void()> on_failed;
};
// Sends the pay-off (see above). Module-private in spirit; open for the busting tutorial.
void do_payoff(payoff_context context);

}  // namespace ui
