#pragma once
// `velmora2.social_ids` (module scripts/social_ids): the player's social identity. It knows
// which networks the device offers (only "FACEBOOK", supported when the Facebook service is
// available), keeps the stored identity under "social.FACEBOOK" of the settings store (its
// token in the credential store, see application_settings.hpp), turns the Facebook service's
// login-state reports into the stored identity, refuses a different Facebook user than the
// stored one, and keeps the identity list that the native core's login sends to the server.
//
// Loading (the first `social_ids()` of the process): reads the supported flags, appends the
// stored identity of each supported network to the list, hands `session_update` to the
// Facebook service as its login-state callback and the list to the native core as its
// identity source. It is a process record: never reset by a full reset.
//
// `login(network, handler)`: the handler gets (successful, error text) exactly once. With a
// stored identity every pending handler is answered at once with success and no busy overlay
// shows; otherwise the busy overlay opens with "KEY_LOGIN_PROCESSING", its close is queued
// behind the handler and the Facebook login runs; the next login-state report answers every
// pending handler in order. Each report is written to the debug log with its state and error
// text; the token never reaches a log.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora2 {

inline constexpr std::string_view facebook_network = "FACEBOOK";

struct social_id_entry {
    std::string id;
    std::string avatar_url;
    std::string token;
    std::string network;
    friend bool operator==(const social_id_entry&, const social_id_entry&) = default;
};

class social_ids_module {
public:
    // (successful, error text: none for a stored identity, empty on a reported success)
    using login_handler = std::function<void(bool successful, const std::optional<std::string>& error)>;

    social_ids_module();

    bool supported() const;
    bool logged_in() const;
    bool login(std::string_view network, login_handler handler);
    void logout(std::string_view network);
    // The login-state handler of "FACEBOOK" (the Facebook service calls it).
    void session_update(int logged_in, const std::string& token, const std::optional<std::string>& error);

    // The identity list, in the order the entries were added.
    const std::vector<social_id_entry>& list() const;
    std::size_t pending_callbacks(std::string_view network) const;

    struct state;

private:
    std::shared_ptr<state> state_;
};

social_ids_module& social_ids();

}  // namespace velmora2
