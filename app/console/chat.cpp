/*
 * Decides once, at construction, whether the game's chat connections go to a configured XMPP
 * server or to a chat simulated in process, and installs the matching connection maker on the
 * engine's chat. An address handed in wins over the settings; a setting that cannot be used is
 * logged and leads to the in-process chat. With a server, a frame callback holds the game to the
 * wall clock and spends the time left before each frame on the chat's sockets. Without one, no
 * callback is connected and frames are not slowed.
 */
#include "app/console/chat.hpp"

#include <cstdint>
#include <thread>

#include "engine/chat/chat_connection.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/application_settings.hpp"
#include "native/db/databases.hpp"
#include "native/server/simulated_chat.hpp"

namespace velmora_app {

namespace {

// Lag up to this much is caught up by frames that do not wait; beyond it the schedule restarts.
// 0.4 s behind is made good, 3 s behind is dropped.
constexpr auto most_behind = std::chrono::seconds(1);

bool plain_host(std::string_view host) {
    if (host.empty()) return false;
    for (char ch : host) {
        // Where char is signed, a byte above 0x7F would compare as negative and be refused as a
        // control character; the cast lets such bytes pass.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::optional<int> port_number(std::string_view text) {
    // Five digits at most keep the sum at 99999 or less, so it cannot overflow before the range
    // check. Leading zeros count: "00080" is 80, "000080" is refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// The setting's text; none when absent; `bad` when it is there but no text.
std::optional<std::string> text_setting(std::string_view key, bool& bad) {
    const auto v = velmora2::settings().get(key);
    if (v.is_nil()) return std::nullopt;
    if (!v.is_text()) {
        engine::logs().error("chat: the setting \"" + std::string(key) + "\" is not a text");
        bad = true;
        return std::nullopt;
    }
    return v.as_text();
}

}  // namespace

std::optional<chat_address> parse_chat_address(std::string_view text) {
    std::string_view host, port;
    if (!text.empty() && text.front() == '[') {
        // In "[::1]:5222" the bracket closes at 4, so the host is the 3 characters from 1 and the
        // port starts at 6.
        const auto close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) return std::nullopt;  // an IPv6 address wants brackets
    }
    const auto number = port_number(port);
    if (!plain_host(host) || !number) return std::nullopt;
    return chat_address{std::string(host), *number};
}

std::optional<engine::strophe_chat_config> configured_chat(const std::optional<chat_address>& address,
                                                           const std::optional<std::string>& ca_file) {
    bool bad = false;
    std::optional<chat_address> where = address;
    if (!where) {
        auto host = text_setting(chat_host_setting, bad);
        if (bad || !host) return std::nullopt;
        const auto port = velmora2::settings().get(chat_port_setting, std::int64_t{default_chat_port});
        if (!port.is_integer() || port.as_integer() < 1 || port.as_integer() > 65535 || !plain_host(*host)) {
            engine::logs().error("chat: the settings \"chat.host\" and \"chat.port\" name no server (a host and a port "
                                 "from 1 to 65535); the in-process chat runs");
            return std::nullopt;
        }
        where = chat_address{*host, static_cast<int>(port.as_integer())};
    }
    engine::strophe_chat_config c;
    c.server = {engine::default_chat_server().domain, where->host, where->port};
    if (auto domain = text_setting(chat_domain_setting, bad)) c.server.domain = *domain;
    // A file handed in means the setting is not even read, so a wrong kind there goes unreported.
    if (ca_file) {
        c.ca_file = *ca_file;
    } else if (auto ca = text_setting(chat_ca_setting, bad)) {
        c.ca_file = *ca;
    }
    const auto debug = velmora2::settings().get(chat_debug_setting, false);
    if (!debug.is_bool()) {
        engine::logs().error("chat: the setting \"chat.debug\" is not true or false");
        bad = true;
    }
    // Tested after the last setting is read, so that one run logs each wrong one among the domain,
    // authorities and debug settings.
    if (bad) {
        engine::logs().error("chat: the chat settings are not usable; the in-process chat runs");
        return std::nullopt;
    }
    c.debug_log = debug.as_bool();
    return c;
}

app_chat::app_chat(const std::optional<chat_address>& address, const std::optional<std::string>& ca_file) {
    if (auto config = configured_chat(address, ca_file)) {
        engine::logs().info("chat: the chat server is " + engine::log_safe(config->server.host) + ":" +
                            std::to_string(config->server.port) + ", domain " +
                            engine::log_safe(config->server.domain));
        server_ = engine::strophe_chat::create(std::move(*config));
        engine::chat().set_maker([chat = server_] { return chat->open_connection(); });
        // The callback holds this object's address. frame_ is declared last and so destroyed
        // first, before the due_ and server_ that pace uses.
        frame_ = engine::frames().connect_scoped([this](double dt) { pace(dt); });
        return;
    }
    // The world's chat, in process: the game's chat logins connect to it.
    auto world = velmora2::native::simulated_chat::create(velmora2::native::default_data_dir(),
                                                          std::string(velmora2::chat_password_default));
    engine::chat().set_maker([world] { return world->open_connection(); });
    in_process_ = world;
}

app_chat::~app_chat() { engine::chat().set_maker(nullptr); }

void app_chat::pace(double frame_seconds) {
    using clock = std::chrono::steady_clock;
    auto now = clock::now();
    // The due time grows from its own last value, not from now, so a late wake-up does not add up
    // over the frames.
    if (!due_ || *due_ + most_behind < now) due_ = now;
    *due_ += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frame_seconds));
    while ((now = clock::now()) < *due_) {
        // Without a connection there is nothing to pump, so the rest of the wait is one sleep.
        if (server_->live_connections() == 0) {
            std::this_thread::sleep_until(*due_);
            break;
        }
        // Rounded up, since 0.3 ms cut down to 0 would make the loop spin; the clock is read again
        // after each pump.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - now);
        server_->pump(static_cast<unsigned long>(left.count()));
    }
}

}  // namespace velmora_app
