#pragma once
// The ten callbacks of the native client core into the game layer. The shell installs one
// object that implements them (`velmora2::native::network::install_callbacks`); the core calls them
// on its frame, never inside a call of the game. With no object installed the core writes
// each call to the error log, so that nothing disappears unseen.

#include <cstdint>
#include <string>
#include <vector>

#include "native/core/news_archive.hpp"
#include "native/core/player.hpp"

namespace velmora2 {

struct server_notification {
    std::string type;  // "APP_UPDATE_AVAILABLE", "FORCE_APP_UPDATE_AVAILABLE", "FAME_DROP", ...
    std::string body;
    std::string external_url;
    std::string image_url;
    std::int64_t fame = 0;
    std::int64_t time_passed = 0;  // seconds
    friend bool operator==(const server_notification&, const server_notification&) = default;
};

// The terms of a passive deal: "SELL" (a dealer took the player's offer: the player sold
// `count` units of `item_id` for `price` each) or "BUYING" (a dealer filled the player's order:
// the player bought them); the server may send other types, which the report leaves out.
struct passive_deal_terms {
    std::string deal_type;
    int item_id = 0;
    std::int64_t count = 0;
    std::int64_t price = 0;
    friend bool operator==(const passive_deal_terms&, const passive_deal_terms&) = default;
};

// A deal a dealer made with the player's own offers or orders while the player was away.
// `dealer` holds the other party's profile (also stored in the profile database).
struct passive_deal {
    std::int64_t id = 0;
    ProfilePtr dealer;
    passive_deal_terms deal;
    friend bool operator==(const passive_deal&, const passive_deal&) = default;
};

class client_callbacks {
public:
    virtual ~client_callbacks() = default;
    virtual void show_latest_news(const std::vector<news_item>& news) = 0;
    virtual void notifications_received(const std::vector<server_notification>& list) = 0;
    virtual void show_activity_log(const std::vector<passive_deal>& deals, std::int64_t rp_earned,
                                   std::int64_t fame_earned) = 0;
    virtual void network_state_error() = 0;
    virtual void facebook_token_expired() = 0;
    virtual void session_expired(bool try_silent) = 0;
    virtual void critical_server_error(const std::string& text) = 0;
    virtual void http_connection_error(int code) = 0;
    virtual void server_not_recognized() = 0;
    virtual void user_not_allowed() = 0;
};

}  // namespace velmora2
