#pragma once
// Addresses that come from the game server (news links, news pictures, update links): only
// "http:" and "https:" addresses are opened in the device's browser or downloaded; anything
// else is logged by its length (never its text: it is outside input) and ignored.

#include <string_view>

#include "native/remote_picture/remote_picture.hpp"

namespace ui::widgets {

// Hands the URL to the device; answers whether it was handed over. `what` names it in the log.
bool open_server_url(std::string_view url, std::string_view what);

// Starts the picture's download of the URL; answers false, having started nothing, for an
// address that is not http or https (logged) or when the download service refused it.
bool download_server_picture(velmora2::RemotePicture& picture, std::string_view url, std::string_view what);

}  // namespace ui::widgets
