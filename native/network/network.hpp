#pragma once
// `velmora2::native::network`: the native client core's request queue.
//
// Requests run one at a time, in the order they were queued; the login goes ahead of every
// queued request, and no other request is sent before a login has given a session. Each runs
// on the core's frame (engine frame loop): the request is sent to the `server` in place, and
// its answer is taken in on a frame, never inside the call that queued it. An answer:
//
// - a reply without <error>: the player's state, the server's clock, news and notifications
//   it carries are taken in (news and notifications through the callbacks), then the request's
//   callback runs with the reply tree;
// - a reply with <error>: session expired, user not allowed and Facebook token expired go to
//   their callbacks; any other code goes to the request's `on_server_error`, and an error that
//   no sender handled ends in `critical_server_error` with its description (the game then
//   starts over; an unhandled refusal must not leave a waiting player behind a busy overlay);
// - a reply that lacks a field the core reads (the login's player) is a server error with the
//   code `protocol::error_incomplete_reply`, handled like any other;
// - no answer the core can read (failed connection, an HTTP status other than 200, a body that
//   is not a <response> document): `network_state_error`, `http_connection_error(status)` or
//   `server_not_recognized`; the request waits until `repeat_last_request()` sends it again,
//   and nothing behind it is sent meanwhile. With silent retry on, a failed connection is sent
//   again on the next frame instead;
// - the shops (<shops>) and dealers' profiles (<profiles>) a reply carries go to
//   `ShopsNetwork()` and `ProfileDatabase()` (native/core/world.hpp): the profiles before the
//   player's state, the shops after it;
// - silence: the request stays running, and nothing behind it is sent, until the time-out
//   (`set_request_timeout`, 30 s of the server's clock unless the game sets its own) has passed
//   since it was sent: then it ends as a failed connection would (`network_state_error`, or a
//   silent retry), and an answer that comes after that does nothing;
//
// Every request, the login too, gets an id of its own when it is queued, written on its body's
// root as `protocol::request_id` each time it is sent: the same id when it goes again (a
// repeat, a silent retry, a renewed session), so that a server that took it the first time
// answers as it did then instead of doing it twice. Ids begin with a prefix drawn at random
// for each run, so they never repeat across runs.
//
// `reset_queue()` drops every queued and running request (their callbacks never run, and an
// answer that comes later does nothing); `reset_session()` forgets the session, so that
// requests wait for the next login.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/location/location_provider.hpp"
#include "native/network/callbacks.hpp"
#include "native/network/request.hpp"
#include "native/server/server.hpp"

namespace velmora2 {

// The device's location as the engine's location provider gives it (the login and the position
// update send it as received).
using geo_location = engine::location;

// One entry of the identity list the login sends (the social identities of the player).
struct social_identity {
    std::string network;
    std::string id;
    std::string avatar_url;
    std::string token;
};

namespace native::network {

// --- what the game calls ---
void push_back(online_request request);
// Logs in with the location and the identities of the identity source; `callback` runs when
// the login has been answered (the player exists from then on unless the server refused).
void login(const geo_location& location, std::function<void()> callback);
// Tells the server where the player is ("/api/updateGeoPosition.do", the location as received,
// valid or not). The reply's player (its tile and place) and the shops of its tile are taken
// in like those of any reply; then `callback` runs, without arguments. A refusal is the core's
// own to handle: it is logged and changes nothing, and `callback` runs all the same, so a busy
// overlay the caller opened always ends.
void update_geo_position(const geo_location& location, std::function<void()> callback);
// The state poll: while a session exists and the queue has been idle for `seconds` of frame
// time, the core asks the server for the player's state ("/api/getState.do"), so that what the
// server changes on its own (runners on their way) reaches the player object. 0 (the default)
// turns it off.
void set_state_poll_interval(double seconds);
// Asks the server for the player's state now ("/api/getState.do", queued like any request), for
// when the client's state is known to differ from the server's: the reply's player is taken in
// like that of any reply (kept aside while updates are held). A refusal is logged and changes
// nothing. `callback` runs once, after the answer or the refusal.
void request_state(std::function<void()> callback = {});
// `velmora2.network.ping()`: the state request above without a callback, for when the server
// has changed the player on its own (the gold of a watched video or a completed offer).
void ping();
// A request has been sent and not answered, or failed and waits to be sent again.
bool has_running_request();
// Sends the request that failed without an answer again; nothing when none waits.
void repeat_last_request();
void reset_session();
void reset_queue();
void set_silent_retry(bool on);
bool silent_retry();
// How long a sent request waits for its answer, in seconds of the server's clock
// (native/core/server_time.hpp). A value that is not a finite number above 0 is logged and
// the default is kept.
inline constexpr double default_request_timeout = 30;
void set_request_timeout(double seconds);
double request_timeout();

// --- what the shell and the app install ---
void install_callbacks(std::shared_ptr<client_callbacks> callbacks);
void set_server(std::shared_ptr<native::server> server);
std::shared_ptr<native::server> current_server();
// Where the login reads the identity list from (the game's social identity module).
void set_identity_source(std::function<std::vector<social_identity>()> source);
void set_device_id(std::string id);

// --- state, for the shell and tests ---
const std::string& session();
std::size_t queued_count();
// Runs one step of the queue now (the frame loop does it every frame).
void run_frame();

}  // namespace native::network
}  // namespace velmora2
