#pragma once
// The device's native text prompt: the platform's own text entry over the app, with a prompt
// text and a prefilled text; it answers the entered text, or nothing when the player cancels.
// Headless: the open prompt waits for the test (or the app's player) to `answer` or `cancel`.
// Opening a prompt while one is open cancels the first (the platform shows one at a time).
//
// Also here, the device's system facts and services the game reaches beside the screen: the
// OS name ("Android" or "iOS"), the network type (0 = no network), opening the OS's location
// settings (recorded), and the Google Play services sign-in status listener (one listener; a
// reported status runs it at once, on the caller's turn).

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class text_prompt_service {
public:
    using handler = std::function<void(const std::optional<std::string>& text)>;

    void open(std::string prompt, std::string prefilled, handler on_done);
    bool is_open() const { return static_cast<bool>(pending_); }
    const std::string& prompt() const { return prompt_; }
    const std::string& prefilled() const { return prefilled_; }

    // --- the player's side ---
    void answer(const std::string& text);
    void cancel();
    std::size_t opened_count() const { return opened_; }

private:
    void finish(const std::optional<std::string>& text);

    handler pending_;
    std::string prompt_;
    std::string prefilled_;
    std::size_t opened_ = 0;
};

text_prompt_service& text_prompt();

enum class sign_in_status { connected, disconnected, failed };

class system_service {
public:
    using sign_in_listener = std::function<void(sign_in_status)>;

    int network_type() const { return network_type_; }
    void set_network_type(int type) { network_type_ = type; }
    void set_sign_in_listener(sign_in_listener listener) { sign_in_listener_ = std::move(listener); }
    bool has_sign_in_listener() const { return static_cast<bool>(sign_in_listener_); }
    void report_sign_in_status(sign_in_status status) {
        if (auto l = sign_in_listener_) l(status);
    }

    const std::string& os_name() const { return os_name_; }
    void set_os_name(std::string name) { os_name_ = std::move(name); }
    void open_location_settings() { ++location_settings_opened_; }
    std::size_t location_settings_opened() const { return location_settings_opened_; }

private:
    std::string os_name_ = "Android";
    int network_type_ = 1;
    sign_in_listener sign_in_listener_;
    std::size_t location_settings_opened_ = 0;
};

system_service& system_info();

}  // namespace engine
