#pragma once
// The script of the initial tutorial (scripts/tutorial/initial_stages): the 37 stages of
// `tutorials().list["INITIAL"]`, run by the machine over the real main screen, the equipment
// screens and the tutorial request controller, in the world of tutorial/initial.hpp. Their
// numbers (1 to 37) and names (`stage_names`) make the step ids the analytics log and the
// server get; the main screen moves stages 4, 7, 9, 20, 22 and 24 on itself by its hooks.
//
// Step patterns:
//   speech          a brief view of the advisor (A, "KEY_ADVISOR") or of the runner Brick (B,
//                   "KEY_BRICK") with the stage's text; its dismissal closes it, runs the
//                   stage's extra actions and moves on;
//   delayed speech  the widget disabled at once; 0.5 s later enabled again and the speech;
//   footer tap      touches limited to the footer button, a finger (angle pi) on its centre;
//                   the click limits touches to nothing, takes a trade gesture lock, takes the
//                   finger off and moves on `delay` seconds later; the main screen's own click
//                   handler runs too (the market opens, the equipment screen is pushed);
//   row tap         touches limited to nothing; 0.2 s later to the first shop row's button,
//                   a finger (angle 0) on it; the row's handler replaced for the stage.
//
// The stages, as the main screen, the equipment screens and the player meet them:
//    1 message1            the world set up, then speech A 01
//    2 open_trading_menu   card 2 selected; footer tap on Market (0.5 s)
//    3 message2            delayed speech A 03 on the pager
//    4 swipe_card          the swipe over card 2 (cards disabled); moves on when the pager
//                          reaches card 1; then cards enabled, page moves locked
//    5 message3            delayed speech A 05 on the pager
//    6 message4            speech A 06
//    7 select_offer        touches limited to card 1's first offer row, a finger on it; moves
//                          on when its purchase editor is open
//    8 select_purchase_amount  card 1's guided amount gesture (it moves on itself)
//    9 confirm_purchase    the editor's end closes it and moves on; nothing is bought
//   10 message5            delayed speech A 10 on the pager
//   11 message5_1          speech A 11
//   12 message6            speech B 12; its dismissal starts the fake purchase; on 1 s later
//   13 message7            speech A 13 (map disabled); moves on at the purchase's end time
//   14 message8            speech B 14 (map disabled, enabled at its dismissal)
//   15 collect_items       the player collects the deal on the map; on 2 s after the first
//                          courier-state signal or answered collection, whichever comes first
//   16 message9            speech A 16
//   17 enter_name          the name dialog with the player's nickname; on when it closes
//   18 message10           speech A 18
//   19 open_trading_menu2  card 1 selected, a trade gesture lock released; footer tap on Market
//   20 switch_to_selling   touches limited to card 1's selling switch, a finger on it; moves on
//                          when a card changes its mode; then touches limited to nothing
//   21 message11           map disabled; 0.5 s later touches free, map enabled, speech A 21
//   22 select_order        as 7 for the first order row and the sale editor
//   23 select_selling_amount  card 1's guided amount gesture
//   24 confirm_sale        the editor's end closes it and moves on; nothing is sold
//   25 message12           map disabled; 0.5 s later enabled and speech B 25
//   26 message13           speech B 26; its dismissal starts the fake sale and moves on
//   27 boost_deal          map enabled; moves on at the controller's first answer (the boost)
//   28 collect_money       as 15, for the sale's cash
//   29 show_levelup        "ui/SFX_LevelUp.wav", the level-up for rank 2 without sharing
//   30 message14           speech A 30 (map enabled); its dismissal unlocks the page moves
//   31 show_equipment      a trade gesture lock released; footer tap on Equipment (1.5 s)
//   32 message15           speech A 33 (map enabled)
//   33 show_equipment_shop touches limited to the equipment screen's slot 1, a finger on it;
//                          on 0.5 s after its click (the screen opens the shop)
//   34 buy_safehouse       row tap on the first row's Buy: the tutorial purchase
//   35 boost_item_delivery row tap on its Now button: the delivery ends (or 1 s before its
//                          end, at the earliest 0.2 s after the stage began)
//   36 equip_item          row tap on its Equip: the tutorial equip
//   37 finished            the world's end (tutorial/initial.hpp), then speech A 39; its
//                          dismissal gives the controller back and completes the tutorial
//
// The item of stages 34 to 36 stays on the client (nothing of it is sent): bought with cash,
// put in delivery (the items delivery time of its level, 7 gold at its start), delivered and
// equipped; the row gets the shop's own handlers back at the end.
//
// Guards (where the script would otherwise wait for good or run on the wrong screen):
// - every handler, timed event and signal slot moves on only while its own stage runs, so a
//   late one of an abandoned run does nothing;
// - stages 15 and 28 move on when the collection was answered even if it left goods or cash
//   on the runner (no courier-state signal then); the runner is then freed, so that the next
//   deal finds it;
// - the sale's stages 22 to 24 need goods of commodity 1 and a free runner: without them the
//   dismissal of stage 21 skips to stage 25;
// - the equipment stages 31 to 36 need the equipment unlocked (the footer's button and slot 1
//   at the player's level): otherwise the dismissal of stage 30 skips to stage 37; stages 33
//   and 34 check the type of the window on top of the stack before they read it, and skip to
//   stage 37 (on the next frame) when it is not the screen they drive;
// - a skip writes the step ids of the stages it passes over to the analytics log, as if they
//   had run;
// - every path out of a stage that limited touches ends with the limit lifted (the machine
//   lifts it at each move and at a reset; the clean-ups take fingers, timers and slots away).

#include <array>
#include <string_view>

#include "game/scripts/velmora2/tutorial.hpp"

namespace velmora2::initial_tutorial {

inline constexpr std::array<std::string_view, 37> stage_names{
    "message1",          "open_trading_menu",   "message2",         "swipe_card",          "message3",
    "message4",          "select_offer",        "select_purchase_amount", "confirm_purchase", "message5",
    "message5_1",        "message6",            "message7",         "message8",            "collect_items",
    "message9",          "enter_name",          "message10",        "open_trading_menu2",  "switch_to_selling",
    "message11",         "select_order",        "select_selling_amount", "confirm_sale",   "message12",
    "message13",         "boost_deal",          "collect_money",    "show_levelup",        "message14",
    "show_equipment",    "message15",           "show_equipment_shop", "buy_safehouse",    "boost_item_delivery",
    "equip_item",        "finished"};

// The speakers.
inline constexpr std::string_view advisor_name_key = "KEY_ADVISOR";
inline constexpr std::string_view advisor_picture = "ui/characters/ch_advisor_modal:filtered";
inline constexpr std::string_view brick_name_key = "KEY_BRICK";
inline constexpr std::string_view brick_picture = "ui/characters/ch_runner_modal_1:filtered";

// The rank the level-up of stage 29 announces, and the gold a tutorial delivery costs at once.
inline constexpr int levelup_rank = 2;
inline constexpr std::int64_t item_delivery_gold = 7;

// The 37 stages in order (each made with `stage()` of tutorial/initial.hpp).
stage_list stages();

// Whether the equipment stages can run now: the footer's equipment button and slot 1 unlocked
// at the player's level.
bool equipment_reachable();

}  // namespace velmora2::initial_tutorial
