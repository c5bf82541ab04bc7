#pragma once
// `tutorial.bust`: the BUSTING tutorial (7 stages), which stands in for the bust screen when a
// runner is busted while the player's trigger is "BUSTING" (the main screen's bust flow leaves
// the bust in `velmora2::tutorials().bust_params` and shows no bust screen). One runner tells
// the player what happened, the detective explains busts, the real bust screen shows with a
// tutorial line and only its Bribe usable, and the pay-off goes to the server.
//
//  #  name               shows                                        moves on
//  1  message1           the speaker's speech 01 with the busted      dismissed
//                        runner's name (the speaker chosen, below)
//  2  message2           the speaker's speech 02                      dismissed
//  3  message3, 4 message4  the detective's police speeches 03, 04   dismissed
//  5  show_busted_modal  the gold of the bribe credited locally; the   1.0 s later: the screen
//                        bust screen (line 05, no share) in a window   takes input, touches free
//                        over everything, its input off
//  6  bribe              finger and touches on Bribe                  the bust screen ends, with
//                                                                     any result ("ui/SFX_
//                                                                     Premium_Purchase.wav")
//  7  message5           the busy overlay and the pay-off ("/api/     dismissed: the last step
//                        payOff.do", type "gold", the bribe as cost);
//                        once answered, the busted runner's speech 07
//
// Speakers: stage 1 keeps the busted runner's tag; when the speaker remembered from the run
// before is the runner busted now, the runner busted before speaks instead. Both tags live for
// the process (first run: runner 2 speaks, or runner 1 when runner 2 is the busted one).
//
// The local credit of stage 5 only lets the player see the bribe covered: nothing is taken
// locally at stage 7, and the player's gold afterwards is the server's (the simulated server
// has the tutorial's bribe on the house). The pay-off carries its own server-error routine: a
// refusal closes the busy overlay, asks the server for the player's state again (so that the
// local credit goes) and goes on to the last speech, instead of the general handling's
// critical error. Stage 1 preloads the finger's, both speakers' and the frames' pictures;
// the end of the run takes them off, as does the clean-up of any stage when the machine
// abandons the run, which also closes a bust screen the tutorial opened.

#include <string_view>

#include "game/scripts/velmora2/bust_details.hpp"
#include "game/scripts/velmora2/tutorial.hpp"

namespace ui::bust_tutorial {

inline constexpr std::string_view name = "BUSTING";
inline constexpr std::string_view cop_picture = "ui/characters/ch_cop_modal:filtered";

// The bust the run stands on when the main screen handed none over.
velmora2::bust_details default_bust_params();
// The tags of the speaker and of the busted runner as the runs so far left them.
int speaker_tag();
int busted_tag();

// The 7 stages (a new list, with stages of its own, at each call).
velmora2::stage_list stages();

}  // namespace ui::bust_tutorial
