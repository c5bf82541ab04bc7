#pragma once
// The ten callbacks of the native client core into the game (part of the game module) and the
// silent renewal of the server session.
//
// `game_client_callbacks` is what the game module installs (`velmora2::native::network::install_callbacks`)
// when it loads; each operation does what the player sees and what follows its closing:
//
// | callback                 | shows                                                   | on close                      |
// |--------------------------|---------------------------------------------------------|-------------------------------|
// | show_latest_news         | news modal for the first item, as a "NEWS" event        | pending news -1, news 1 read  |
// | notifications_received   | update notice ("GAME_UPDATE") / fame drop ("FAME_DROP") | event finalized (not forced)  |
// | show_activity_log        | activity report, as an "ACTIVITY_REPORT" event          | deals collected, points added |
// | network_state_error      | box "KEY_NETWORK_STATE_ERROR", Try again                | last request repeated         |
// | facebook_token_expired   | box "KEY_FACEBOOK_TOKEN_EXPIRED", Relogin               | logout, login screen, reset   |
// | session_expired(silent)  | nothing (silent renewal) or "KEY_FORCE_RELOGIN"         | login screen, reset           |
// | critical_server_error    | server error modal, critical form                       | login screen, reset           |
// | http_connection_error    | server error modal, connection form                     | last request repeated         |
// | server_not_recognized    | custom error view, Browser and Try again                | last request repeated         |
// | user_not_allowed         | error modal without buttons that Back does not close    | never                         |
//
// Blocking messages (network state, manual re-login, both server error modals, not
// recognised) hold one lock of the location updates while they show and release it when they
// close, also when the full reset closes them. The busy overlay is forced closed before the
// expired-token message and the critical error modal.
//
// Update notices: an optional notice never replaces a forced one that still waits (the forced
// event stays; the optional one is dropped), so the player cannot skip a forced update by a
// later optional notification.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "native/network/callbacks.hpp"

namespace velmora2 {

// Status codes for which the connection form says the server is dead.
inline constexpr int server_dead_codes[] = {404, 502, 504};

class game_client_callbacks final : public client_callbacks {
public:
    void show_latest_news(const std::vector<news_item>& news) override;
    void notifications_received(const std::vector<server_notification>& list) override;
    void show_activity_log(const std::vector<passive_deal>& deals, std::int64_t rp_earned,
                           std::int64_t fame_earned) override;
    void network_state_error() override;
    void facebook_token_expired() override;
    void session_expired(bool try_silent) override;
    void critical_server_error(const std::string& text) override;
    void http_connection_error(int code) override;
    void server_not_recognized() override;
    void user_not_allowed() override;
};

// Installs a `game_client_callbacks` with the native core (the game module does so once).
void install_game_callbacks();

// Busy overlay, `reset_session`, native login with a copy of the provider's current location;
// the overlay closes in the login's callback. Rebuilds nothing of the game.
void renew_session_silently();

}  // namespace velmora2
