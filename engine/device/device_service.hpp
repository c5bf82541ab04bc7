#pragma once
// The device service: what the game may ask of the phone it runs on. Headless: the values are
// those of the device being simulated, settable by the app's options and by tests.
//
// Screen metrics: the size of the screen in pixels (portrait: width below height), its density
// in dots per inch, and the scale from device-independent units to pixels.
//
// Device facts: the network type (0 = no network), the device identifier ("iPhone8,1"), the OS
// name and version, and the device's unique id, as texts the game writes into support mails.
// The debug flag is the engine's (`engine::build().debug`), answered here as well.
//
// Opening: a URL in the system's handler for its scheme (browser, mail program, store), the
// network settings page or the location settings page of the OS. The URL is handed to the
// system as one argument (on a phone: an intent or `openURL`), never through a shell or a
// command line. Headless: nothing opens; while the engine's record switch is on each opening
// is recorded in call order, so a test can ask what was opened and in which order. A URL that
// no system would take (empty, without a scheme, or with control characters or blanks) is
// refused: logged as an error, not recorded, and the answer is false.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.hpp"

namespace engine {

struct screen_metrics {
    int width = 640;   // pixels
    int height = 960;  // pixels
    double dpi = 326;  // dots per inch
    double scale = 2;  // pixels per device-independent unit

    friend bool operator==(const screen_metrics&, const screen_metrics&) = default;
};

// Network types as the platform reports them.
inline constexpr int network_none = 0;
inline constexpr int network_wifi = 1;
inline constexpr int network_mobile = 2;

struct device_facts {
    int network_type = network_wifi;
    std::string device_id = "HeadlessPhone1,1";
    std::string os_name = "android";
    std::string os_version = "13";
    std::string unique_id = "00000000-0000-4000-8000-000000000000";

    friend bool operator==(const device_facts&, const device_facts&) = default;
};

// One thing the device was asked to open.
struct device_opening {
    enum class kind { url, network_settings, location_settings };
    kind what = kind::url;
    std::string url;  // for `kind::url`

    friend bool operator==(const device_opening&, const device_opening&) = default;
};

// "url https://...", "network settings", "location settings": for test output.
std::string describe(const device_opening& opening);

// True for a URL the system could be asked to open: a scheme (a letter, then letters, digits,
// "+", "-" or "."), a colon, something after it, and no control character or blank anywhere.
bool openable_url(std::string_view url);
// True for an "http:" or "https:" URL (the scheme in any case) with something after the
// scheme that `openable_url` accepts.
bool is_web_url(std::string_view url);

enum class sign_in_status { connected, disconnected, failed };

class device_service {
public:
    const screen_metrics& screen() const { return screen_; }
    int screen_width() const { return screen_.width; }
    int screen_height() const { return screen_.height; }
    vec2 screen_size() const { return {double(screen_.width), double(screen_.height)}; }
    double dpi() const { return screen_.dpi; }
    double scale() const { return screen_.scale; }

    // A size or density that is not positive is a programmer error (util::assertion_error):
    // every screen has some pixels.
    void set_screen(screen_metrics metrics);
    void set_screen_size(int width, int height);

    // --- device facts ---
    int network_type() const { return facts_.network_type; }
    const std::string& device_id() const { return facts_.device_id; }
    const std::string& os_name() const { return facts_.os_name; }
    const std::string& os_version() const { return facts_.os_version; }
    const std::string& unique_id() const { return facts_.unique_id; }
    bool debug() const;
    const device_facts& facts() const { return facts_; }
    void set_facts(device_facts facts) { facts_ = std::move(facts); }
    void set_network_type(int type) { facts_.network_type = type; }

    // --- opening ---
    // False (and logged) for a URL that `openable_url` refuses.
    bool open_url(std::string_view url);
    void open_network_settings();
    void open_location_settings();
    const std::vector<device_opening>& opened() const { return opened_; }
    void clear_opened() { opened_.clear(); }

    // --- the Google Play services sign-in status listener ---
    // One listener; a reported status runs it at once, on the caller's turn.
    using sign_in_listener = std::function<void(sign_in_status)>;
    void set_sign_in_listener(sign_in_listener listener) { sign_in_listener_ = std::move(listener); }
    bool has_sign_in_listener() const { return static_cast<bool>(sign_in_listener_); }
    void report_sign_in_status(sign_in_status status) {
        if (auto l = sign_in_listener_) l(status);
    }

private:
    screen_metrics screen_;
    device_facts facts_;
    std::vector<device_opening> opened_;
    sign_in_listener sign_in_listener_;
};

device_service& device();

}  // namespace engine
