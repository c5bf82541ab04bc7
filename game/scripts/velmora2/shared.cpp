/*
 * Writes the support mail and hands it to network::mailto, and opens the fan page through the
 * device service. send_feedback collects the device, build and player values and lets
 * feedback_body lay them out; feedback_body itself reads no global state, so the same values give
 * the same text. Mailbox and link come from the bundle's configuration.
 */
#include "game/scripts/velmora2/shared.hpp"

#include "engine/core/build_info.hpp"
#include "engine/device/device_service.hpp"
#include "engine/l10n/messages.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/network/mailto.hpp"
#include "native/core/player.hpp"

namespace velmora2 {

namespace {
constexpr std::string_view rule = "----------------------------------";  // 34 hyphens
constexpr std::string_view help_line =
    "Tell us how we can help you here. You can also add screenshots or other attachments to the message.";
}  // namespace

std::string feedback_body(std::string_view device_id, std::string_view os_version, std::int64_t build,
                          std::string_view player_tag, std::optional<std::string_view> error) {
    std::string body;
    // Appends both parts and the line break; the empty default for the second part serves lines
    // without a value, such as the rule.
    auto line = [&body](std::string_view a, std::string_view b = {}) {
        body += a;
        body += b;
        body += '\n';
    };
    line("Please do not remove this system information:");
    line(rule);
    line("Device-Type: ", device_id);
    line("Device-OS: ", os_version);
    line("Build: ", std::to_string(build));
    line("Player ID: ", player_tag);
    // The optional decides, not the text: an empty error still adds its line, and only nullopt
    // leaves it out.
    if (error) line("Error: ", *error);
    line(rule);
    line("");
    line(help_line);
    return body;
}

std::optional<std::string> player_id() {
    if (auto p = Player_GetInstance()) return p->id();
    return std::nullopt;
}

// Keeps the mail's player line filled even before a player object exists.
std::string player_tag() { return player_id().value_or("unknown"); }

void send_feedback(std::optional<std::string> title) {
    const auto& device = engine::device();
    network::mail_request mail;
    mail.to = network::mail_recipients(bundle().configuration.support_mailbox);
    // Only a missing title brings in the default subject; an empty one that was passed is used as
    // it is.
    mail.subject = title ? std::move(*title) : engine::messages().lookup("KEY_FB_SHARING_APP_NAME") + " Feedback";
    mail.body = feedback_body(device.device_id(), device.os_version(), engine::build().build_number, player_tag());
    network::mailto(mail);
}

const std::string& fan_page_link() { return bundle().configuration.fan_page_link; }

void show_fb_page() { engine::device().open_url(fan_page_link()); }

}  // namespace velmora2
