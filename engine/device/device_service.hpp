#pragma once
// The device service: what the game may ask of the phone it runs on. Headless: the values are
// those of the device being simulated, settable by the app's options and by tests.
//
// Screen metrics: the size of the screen in pixels (portrait: width below height), its density
// in dots per inch, and the scale from device-independent units to pixels.

#include "engine/core/vec2.hpp"

namespace engine {

struct screen_metrics {
    int width = 640;   // pixels
    int height = 960;  // pixels
    double dpi = 326;  // dots per inch
    double scale = 2;  // pixels per device-independent unit

    friend bool operator==(const screen_metrics&, const screen_metrics&) = default;
};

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

private:
    screen_metrics screen_;
};

device_service& device();

}  // namespace engine
