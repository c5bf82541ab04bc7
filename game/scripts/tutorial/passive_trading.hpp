#pragma once
// `tutorial.passive_trading`: the PASSIVE_TRADING tutorial (18 stages). It teaches the
// activity report and the player's own buying and selling prices: two reports made up on the
// client, whose figures are credited to the client's copy of the player at once and never sent,
// and the player led to set commodity 1's own buying price to 13 and its selling price to 17 with
// the card's own price editors, guided by the card; what the player confirms there goes to the
// server through the main screen's price update. It keeps the game's request controller. The
// advisor speaks every line.
//
//  #  name                        shows                                       moves on
//  1  activity_report_purchase    the first report (20 units of commodity 1  1.0 s later
//                                 bought at 13, 50 respect) in a window over
//                                 everything, its input off
//  2  message1 / 3 message2       speeches (02; 03 with commodity 1's name)   dismissed
//  4  action_collect              the report takes taps: only its Collect     the report ends
//  5  experience_animation        the ribbon of 50 respect                    it ends
//  6  open_trade_menu             touches and a finger on the footer's        0.5 s after the tap
//                                 market button (the card shows 1 and 1)
//  7  message3                    speech 07 0.5 s on; the pager off           dismissed
//  8  open_order_editor           a finger and the touches on the card's own  the editor opened
//                                 buying price; the pager on                  (the card's hook)
//  9  message4                    touches free; speech 09 0.5 s on            dismissed
// 10  edit_order                  the card guides the buying price 1 -> 13    the card, at 13 + OK
// 11  message5                    speech 11                                   dismissed
// 12  switch_to_offers            finger and touches on the own selling price the editor opened
// 13  message6                    touches free, pager off; speech 13 0.5 s on dismissed
// 14  edit_offer                  the card guides the selling price 1 -> 17   the card, at 17 + OK
// 15  message7 / 16 message8      speeches 15, 16                             dismissed
// 17  activity_report_sale        the second report (the storage of           it ends
//                                 commodity 1 sold at the own selling price,
//                                 50 respect) as a modal view
// 18  finished                    the ribbon of 50 respect                    it ends: the last step
//
// Stage 1 disables the status panel, puts the main screen in map mode at once (buying mode,
// the first card, the map not interactive), locks the pager's page moves and preloads the
// advisor's, the finger's and the wide frame's pictures; stage 6's tap locks the trade
// gesture. All of it is given back once the machine has completed the tutorial (status panel,
// pictures, trade gesture, page moves), and also when the machine abandons the run (a reset),
// by the clean-up of the stage that runs then. The reports name the made-up dealer -2.

#include <string_view>

#include "game/scripts/velmora2/tutorial.hpp"

namespace ui::passive_trading_tutorial {

inline constexpr std::string_view name = "PASSIVE_TRADING";
// The own prices the player is led to (commodity 1), from the price the card shows first.
inline constexpr int commodity_id = 1;
inline constexpr std::int64_t guided_from = 1;
inline constexpr std::int64_t buying_price = 13;
inline constexpr std::int64_t selling_price = 17;
inline constexpr std::int64_t report_respect = 50;
inline constexpr std::string_view dealer_id = "-2";
// The avatar host setting and its value when unset.
inline constexpr std::string_view avatar_host_key = "tutorial.avatar_host";
inline constexpr std::string_view avatar_host_default = "https://static.velmora.game/avatars";

// The 18 stages (a new list, with stages of its own, at each call).
velmora2::stage_list stages();

}  // namespace ui::passive_trading_tutorial
