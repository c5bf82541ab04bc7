#include "engine/device/device_service.hpp"

#include <string>

#include "engine/core/assertion.hpp"
#include "engine/core/build_info.hpp"
#include "engine/core/log.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The scheme's length (up to the colon), or 0 when the text does not start with one.
std::size_t scheme_length(std::string_view url) {
    if (url.empty() || !is_alpha(url[0])) return 0;
    for (std::size_t i = 1; i < url.size(); ++i) {
        char c = url[i];
        if (c == ':') return i;
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

bool equals_lower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

std::string describe(const device_opening& opening) {
    switch (opening.what) {
        case device_opening::kind::url:
            return "url " + opening.url;
        case device_opening::kind::network_settings:
            return "network settings";
        case device_opening::kind::location_settings:
            return "location settings";
    }
    return "?";
}

bool openable_url(std::string_view url) {
    const std::size_t scheme = scheme_length(url);
    if (scheme == 0 || scheme + 1 >= url.size()) return false;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool is_web_url(std::string_view url) {
    if (!openable_url(url)) return false;
    const std::string_view scheme = url.substr(0, scheme_length(url));
    return equals_lower(scheme, "http") || equals_lower(scheme, "https");
}

void device_service::set_screen(screen_metrics metrics) {
    util::ensure(metrics.width > 0 && metrics.height > 0,
                 "screen size must be positive, got " + std::to_string(metrics.width) + " x " +
                     std::to_string(metrics.height));
    util::ensure(metrics.dpi > 0 && metrics.scale > 0, "screen density and scale must be positive");
    screen_ = metrics;
}

void device_service::set_screen_size(int width, int height) {
    auto metrics = screen_;
    metrics.width = width;
    metrics.height = height;
    set_screen(metrics);
}

bool device_service::debug() const { return build().debug; }

bool device_service::open_url(std::string_view url) {
    if (!openable_url(url)) {
        // The text may come from outside: its length only, never its bytes.
        logs().error("device: refused to open a URL that is not one (" + std::to_string(url.size()) + " bytes)");
        return false;
    }
    if (recording()) opened_.push_back({device_opening::kind::url, std::string(url)});
    return true;
}

void device_service::open_network_settings() {
    if (recording()) opened_.push_back({device_opening::kind::network_settings, {}});
}

void device_service::open_location_settings() {
    if (recording()) opened_.push_back({device_opening::kind::location_settings, {}});
}

device_service& device() { return service<device_service>(); }

}  // namespace engine
