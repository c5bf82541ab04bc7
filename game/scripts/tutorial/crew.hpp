#pragma once
// `tutorial.crew`: the CREW tutorial (10 stages). It leads the player from the main screen into
// the crew screen, to the suppliers (skill "ITEM" of "SMUGGLERSHIP"), to hiring the second
// supplier, to finishing that delivery at once with gold and to adding the new member. Every
// change of the game is made by the crew screen's own handlers and their requests; the
// tutorial speaks (the advisor), points, limits touches and locks.
//
//  #  name                 shows                                   moves on
//  1  message1             speech 01 (or skips, below)             dismissed
//  2  message2, 3 message3 speeches 02, 03                         dismissed
//  4  open_crew_view       finger and touches on the crew button  1.5 s after its tap (touches
//                          (unlocked for the run: below)           blocked meanwhile)
//  5  message4             speech 06 with commodity 3's name       dismissed
//  6  switch_to_suppliers  finger and touches on the suppliers     0.5 s after its tap (the crew
//                          tile                                    screen off meanwhile)
//  7  hire                 finger on row 2's Hire; tiles and       the crew screen's hook: the
//                          scrolling off                           hire went through, 0.5 s on
//  8  boost                finger and touches on row 2's Now       its tap, or the delivery's end
//  9  add_to_crew          the add-to-crew confirmation (below)    the crew screen's hook: the
//                                                                  member joined
// 10  finished             speech 11                               dismissed: the last step
//
// Stage 1 skips to stage 10 when the player holds suppliers level 2 already, to stage 9 when a
// supplier is on its way; those runs report the stage skipped to under its default name, and
// lock nothing. Otherwise stage 1 disables the status panel, puts the main screen in map mode at
// once and locks its map, and preloads the advisor's, the finger's and the wide frame's
// pictures. Stage 10 gives all of it back (and the crew screen's tiles and scrolling), and so
// does the clean-up of whichever stage runs when the machine abandons the run.
//
// The game is never left locked:
// - the crew opens whatever the player's level while the tutorial runs (ui/crew_locked.hpp),
//   and stage 4 refreshes the footer so that the crew button shows unlocked before its finger;
// - a hire that does not start in stage 7 (the row not for hire, too little cash, a refused
//   request: the crew screen's `hire_not_started`) gives the touches back and puts the finger
//   and its tap handler back on Hire, so the player can close the prompt and try again;
// - stage 9 does not wait for the boost alone: while it runs it looks twice a second, and once
//   the supplier's delivery has ended (by itself in stage 8, or before the run when it skipped
//   to 9) and no modal view is open, it opens the add-to-crew confirmation itself; a refused
//   add opens it again. A supplier neither on its way nor hired moves on to stage 10.

#include <string_view>

#include "game/scripts/velmora2/tutorial.hpp"

namespace ui::crew_tutorial {

inline constexpr std::string_view name = "CREW";
inline constexpr std::string_view suppliers_kind = "ITEM";
inline constexpr int hired_level = 2;
// How often stage 9 looks at the supplier's delivery.
inline constexpr double delivery_check_period = 0.5;

// The 10 stages (a new list, with stages of its own, at each call).
velmora2::stage_list stages();

}  // namespace ui::crew_tutorial
