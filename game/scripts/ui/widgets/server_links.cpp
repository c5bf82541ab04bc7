/*
 * Puts one address check in front of both opening and downloading, so a refused address is logged
 * and goes no further.
 */
#include "game/scripts/ui/widgets/server_links.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/device/device_service.hpp"

namespace ui::widgets {

namespace {

bool web_url_or_logged(std::string_view url, std::string_view what) {
    if (engine::is_web_url(url)) return true;
    engine::logs().error(std::string(what) + ": not an http or https URL (" + std::to_string(url.size()) +
                         " bytes); ignored");
    return false;
}

}  // namespace

bool open_server_url(std::string_view url, std::string_view what) {
    // The && stops at a failed check, so the device sees only web addresses; false means refused
    // here or not opened by the device.
    return web_url_or_logged(url, what) && engine::device().open_url(url);
}

bool download_server_picture(velmora2::RemotePicture& picture, std::string_view url, std::string_view what) {
    return web_url_or_logged(url, what) && picture.download(url);
}

}  // namespace ui::widgets
