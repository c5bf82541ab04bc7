#pragma once
// `velmora2.network.record_tutorial_step`: tells the game server that the player went through
// a step of a tutorial; with `finalize` true, that the tutorial is over, so that the server
// records it as finished for the player and does not name it as the player's trigger again.
//
// Body: <request><tutorial_name/><tutorial_step_name/><finalize>true|false</finalize>
// </request> on "/api/recordTutorialStep.do". There is no callback: the game does not wait for
// it. A refusal is logged and handled here (the tutorial is over on the client whatever the
// server says; the trigger that the server keeps brings the tutorial back at a later login). A
// request that gets no readable answer waits in the queue like any other and is sent again by
// `repeat_last_request` (or at once, with silent retry on); a queue reset drops it.

#include <string>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view record_tutorial_step_path = native::protocol::record_tutorial_step_path;

struct tutorial_step_record {
    std::string tutorial_name;       // the trigger name ("INITIAL", "CREW", ...)
    std::string tutorial_step_name;  // the step id, "%d_%s" of the stage number and name
    bool finalize = false;
};

// The request record `record_tutorial_step` queues (for tests and the server's side).
online_request record_tutorial_step_request(const tutorial_step_record& record);

void record_tutorial_step(const tutorial_step_record& record);

}  // namespace velmora2::native::network
