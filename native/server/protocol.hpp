#pragma once
// The wire protocol the native core and the game server share: request paths, element names
// of the login and of the common parts of every reply, and the error codes the core itself
// acts on. Every name is written here once.
//
// A reply is <response> with any of:
//   <error><code>n</code><description>text</description></error>   the server refused it
//   <session>token</session>                                         (login) the new session
//   <server_time>seconds</server_time>                               the server's clock
//   <player>...player_fields...</player>                            the player's state
//   <news><item><title/><description/><image_url/><url/></item>...</news>
//   <notifications><notification><type/><body/><external_url/><image_url/><fame/>
//       <time_passed/></notification>...</notifications>
// and the fields the request's own sender reads.

#include <string_view>

namespace velmora2::native::protocol {

inline constexpr std::string_view login_path = "/api/login.do";
inline constexpr std::string_view change_profile_path = "/api/changeprofile.do";
inline constexpr std::string_view reset_heat_path = "/api/resetHeat.do";

inline constexpr std::string_view request_root = "request";
inline constexpr std::string_view response_root = "response";

// Login body: <request><device>id</device><location><valid/><latitude/><longitude/></location>
//   <identities><identity><network/><id/><token/></identity>...</identities></request>
inline constexpr std::string_view device = "device";
inline constexpr std::string_view location = "location";
inline constexpr std::string_view location_valid = "valid";
inline constexpr std::string_view latitude = "latitude";
inline constexpr std::string_view longitude = "longitude";
inline constexpr std::string_view identities = "identities";
inline constexpr std::string_view identity = "identity";
inline constexpr std::string_view network = "network";
inline constexpr std::string_view id = "id";
inline constexpr std::string_view token = "token";

// Change profile body: <request><nickname>name</nickname></request>.
inline constexpr std::string_view nickname = "nickname";

inline constexpr std::string_view error = "error";
inline constexpr std::string_view error_code = "code";
inline constexpr std::string_view error_description = "description";
inline constexpr std::string_view session = "session";
inline constexpr std::string_view server_time = "server_time";
inline constexpr std::string_view player = "player";

// The player's fields: id, nickname (above) and these.
inline constexpr std::string_view avatar_url = "avatar_url";
inline constexpr std::string_view level = "level";
inline constexpr std::string_view respect_points = "respect_points";
inline constexpr std::string_view money = "money";
inline constexpr std::string_view max_money = "max_money";
inline constexpr std::string_view gold = "gold";
inline constexpr std::string_view active_trigger = "active_trigger";
inline constexpr std::string_view tile_index = "tile_index";
// Optional parts of the player: <couriers><courier><tag/><state/></courier>...</couriers> and
// <police><points/><max_points/><updated_at/><cooldown/><price_per_point/></police>. A part that
// is absent leaves no runners and no heat; a malformed one is an incomplete reply.
inline constexpr std::string_view couriers = "couriers";
inline constexpr std::string_view courier = "courier";
inline constexpr std::string_view courier_tag = "tag";
inline constexpr std::string_view courier_state = "state";
inline constexpr std::string_view police = "police";
inline constexpr std::string_view police_points = "points";
inline constexpr std::string_view police_max_points = "max_points";
inline constexpr std::string_view police_updated_at = "updated_at";
inline constexpr std::string_view police_cooldown = "cooldown";
inline constexpr std::string_view police_price_per_point = "price_per_point";

// Reset heat body: <request><price>gold</price></request>, the price the player agreed to.
// The answer carries the player with the heat dropped and the gold taken.
inline constexpr std::string_view price = "price";

inline constexpr std::string_view news = "news";
inline constexpr std::string_view notifications = "notifications";

// Error codes the core handles itself instead of the sender.
inline constexpr int error_session_expired = 1;     // renew the session, then send again
inline constexpr int error_user_not_allowed = 2;    // this player may not play
inline constexpr int error_facebook_token_expired = 3;
// Given by the core, never by a server: a reply that lacks a field the core reads.
inline constexpr int error_incomplete_reply = -1;
// Refusals of the simulated game server that a sender may handle.
inline constexpr int error_bad_request = 10;        // a field is missing or of the wrong kind
inline constexpr int error_invalid_nickname = 11;   // a nickname the name rules refuse
inline constexpr int error_price_mismatch = 12;     // the agreed price is not the server's
inline constexpr int error_not_enough_gold = 13;

}  // namespace velmora2::native::protocol
