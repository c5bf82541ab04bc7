#pragma once
// The Facebook service: availability on the device, the login-state callback, login and
// logout, and graph requests. Headless: the device's availability is a setting; a login shows
// no dialog but is recorded and waits for the test (or the app's simulation) to report the
// login state, as the real service reports it later through the callback; graph requests and
// dialogs are recorded with their path (name) and parameters and wait for an answer in the
// same way.
//
// Reports and answers run the game's handlers at once, on the caller's turn: a test drives
// them between frames, as the platform would.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {

struct graph_reply {
    bool ok = true;
    std::string error_message;  // when not ok
    util::value data;           // the decoded JSON answer, when ok
};

// A purchase logged with Facebook's app events.
struct facebook_purchase {
    double price = 0;
    std::string currency;
    std::string provider;
    std::string category;
    std::string item_id;
    friend bool operator==(const facebook_purchase&, const facebook_purchase&) = default;
};

struct graph_request {
    std::string path;
    util::value parameters;  // a table of name = text
    std::string method = "GET";
    bool answered = false;
    std::function<void(const graph_reply&)> on_reply;
    // The permissions the request needs ("publish_actions" for a feed post); the service asks
    // the player for any not yet granted before it sends the request.
    std::vector<std::string> permissions;
};

// A Facebook dialog the game opened ("apprequests": the request dialog that invites friends),
// with its parameters; it waits for the player, as the real dialog does, until the test (or
// the app's simulation) answers it.
struct facebook_dialog {
    std::string name;
    util::value parameters;  // a table of name = text
    bool answered = false;
    // Called once with whether the player sent it (false: closed without sending).
    std::function<void(bool completed)> on_done;
};

class facebook_service {
public:
    // logged_in (0 = logged out), access token, error text (none when there is no error).
    using login_state_handler = std::function<void(int logged_in, const std::string& token,
                                                   const std::optional<std::string>& error)>;

    // --- what the game calls ---
    bool available() const { return available_; }
    // Starts the service with the login-state callback (a later start replaces it).
    void start(login_state_handler handler);
    void login();
    void logout();
    // Returns the request's index in `graph_requests()`.
    std::size_t request_graph(std::string path, util::value parameters, std::function<void(const graph_reply&)> on_reply,
                              std::string method = "GET", std::vector<std::string> permissions = {});

    // Opens a dialog; returns its index in `dialogs()`.
    std::size_t show_dialog(std::string name, util::value parameters, std::function<void(bool completed)> on_done = {});

    // Logs a purchase with Facebook's app events (recorded in `purchases()`).
    void log_purchase(facebook_purchase purchase) { purchases_.push_back(std::move(purchase)); }

    // --- what tests and the app drive ---
    void set_available(bool on) { available_ = on; }
    bool started() const { return static_cast<bool>(handler_); }
    // Calls the login-state callback (nothing when the service was not started).
    void report_login_state(int logged_in, const std::string& token, const std::optional<std::string>& error);
    // Answers a recorded graph request once; a second answer is ignored.
    void answer_graph(std::size_t index, graph_reply reply);
    // Answers a recorded dialog once; a second answer is ignored.
    void answer_dialog(std::size_t index, bool completed);
    bool logged_in() const { return logged_in_; }

    std::size_t login_count() const { return logins_; }
    std::size_t logout_count() const { return logouts_; }
    const std::vector<graph_request>& graph_requests() const { return requests_; }
    const std::vector<facebook_purchase>& purchases() const { return purchases_; }
    const std::vector<facebook_dialog>& dialogs() const { return dialogs_; }

private:
    bool available_ = true;
    bool logged_in_ = false;
    login_state_handler handler_;
    std::size_t logins_ = 0;
    std::size_t logouts_ = 0;
    std::vector<graph_request> requests_;
    std::vector<facebook_purchase> purchases_;
    std::vector<facebook_dialog> dialogs_;
};

facebook_service& facebook();

}  // namespace engine
