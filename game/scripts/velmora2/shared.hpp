#pragma once
// `velmora2.shared` (module scripts/velmora2/shared): the player's ways to the game's makers
// outside the game: the support mail with the device's system information, and the game's fan
// page on Facebook. The support mailbox and the fan page link are configuration values of the
// build record; nothing from outside ever becomes a recipient.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora2 {

// The system information block of a support mail, each of its nine lines ended by a line
// break: the device identifier, the OS version, the build number and the player tag; with an
// error text, a tenth line "Error: ..." follows the player tag (the server error report).
std::string feedback_body(std::string_view device_id, std::string_view os_version, std::int64_t build,
                          std::string_view player_tag, std::optional<std::string_view> error = std::nullopt);

// The player object's id, or none when there is no player object.
std::optional<std::string> player_id();
// The player object's id, or "unknown" when there is no player object.
std::string player_tag();

// Opens the support mail to the support mailbox with the subject `title` (or the text of
// "KEY_FB_SHARING_APP_NAME" followed by " Feedback") and the system information of this
// device, build and player.
void send_feedback(std::optional<std::string> title = std::nullopt);

// The game's page on Facebook, from the build record.
const std::string& fan_page_link();
// Asks the device services to open the fan page.
void show_fb_page();

}  // namespace velmora2
