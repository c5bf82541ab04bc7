#pragma once
// `tutorial.heat`: the HEAT tutorial (10 stages). It explains police heat while the player
// trades as usual: it waits until the player opens a deal editor, then until a deal has
// started, then points at the status panel's heat-drop button, opens the heat modal itself and
// points at its Drop Heat button. It changes no game value: the heat modal's own button lowers
// the heat. The advisor speaks every line.
//
//  #  name             shows                                        moves on
//  1  message1 .. 2    speeches 01, 02 (1 preloads the pictures)   dismissed
//  3  message3         speech 03; dismissing only closes it         the main screen's hook: a
//                                                                   deal editor finished opening
//  4  message4         speech 04 over the editor; only closes       the hook: a deal started
//  5  message5 .. 6    speeches 05, 06                              dismissed
//  7  tap_lower_hit    finger and touches on the heat-drop button,  its tap (touches blocked)
//                      whose own click is taken away
//  8  show_heat_modal  the heat modal in a window over everything,  0.5 s later
//                      with the alarm; touches blocked
//  9  bribe_cops       finger and touches on Drop Heat; its tap     the heat modal ends, however
//                      gives the touches back                      (its handler moves on)
// 10  message7         the heat-drop click given back; speech 10   dismissed: the last step
//
// Nothing is locked in stages 1 to 6. The heat-drop button's click (the status panel's
// `heat_drop_conn_id`) is taken away in stage 7 and connected again in stage 10 exactly as the
// status panel connects it; when the machine abandons the run (a reset), the clean-up of the
// stage that runs gives it back too, closes a heat modal the tutorial opened and takes the
// pictures off. A heat modal that ends during stage 8 moves straight on to stage 10.

#include <string_view>

#include "game/scripts/velmora2/tutorial.hpp"

namespace ui::heat_tutorial {

inline constexpr std::string_view name = "HEAT";

// The 10 stages (a new list, with stages of its own, at each call).
velmora2::stage_list stages();

}  // namespace ui::heat_tutorial
