#pragma once
// The chat of the app's game. Without a chat server configured: the simulated world's chat in
// process (native/server/simulated_chat.hpp), so `./dev run` needs nothing more. With one: a real
// XMPP server over libstrophe (engine/chat/strophe_chat.hpp, TLS required).
//
// Configuration: `--chat <host>:<port>`, else the settings "chat.host" (text) and "chat.port" (a
// whole number from 1 to 65535; 5222 when absent); "chat.domain" the accounts' domain (default
// "chat.velmora", the simulated world's); `--chat-ca <file>`, else the setting "chat.ca", the PEM
// file of the authorities for the server's certificate (default: the system's); the setting
// "chat.debug" true turns the library's debug log on (authentication cut out). A setting of the
// wrong kind, or a port out of range, is logged and the in-process chat runs instead.
//
// With a real server the frames follow the wall clock, 60 a second: before each frame the app
// waits on the chat's sockets until that frame is due, so `wait <seconds>` at the console takes
// that long and the server's answers arrive meanwhile. Far behind (more than a second), it does
// not race to catch up. The simulated world's virtual clock runs as fast as it can otherwise.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/chat/strophe_chat.hpp"
#include "engine/core/connections.hpp"

namespace velmora_app {

inline constexpr std::string_view chat_host_setting = "chat.host";
inline constexpr std::string_view chat_port_setting = "chat.port";
inline constexpr std::string_view chat_domain_setting = "chat.domain";
inline constexpr std::string_view chat_ca_setting = "chat.ca";
inline constexpr std::string_view chat_debug_setting = "chat.debug";
inline constexpr int default_chat_port = 5222;

struct chat_address {
    std::string host;
    int port = default_chat_port;
    friend bool operator==(const chat_address&, const chat_address&) = default;
};

// "<host>:<port>", or "[<IPv6 address>]:<port>"; none when the host is empty or holds a blank or
// a control character, or the port is not a decimal number from 1 to 65535.
std::optional<chat_address> parse_chat_address(std::string_view text);

// The chat server the options and settings configure, or none (the in-process chat).
std::optional<engine::strophe_chat_config> configured_chat(const std::optional<chat_address>& address,
                                                           const std::optional<std::string>& ca_file);

class app_chat {
public:
    // Installs the platform's chat maker: the configured server's, else the world's chat.
    app_chat(const std::optional<chat_address>& address, const std::optional<std::string>& ca_file);
    // Uninstalls it (the game's records must have let go of their connections first).
    ~app_chat();
    app_chat(const app_chat&) = delete;
    app_chat& operator=(const app_chat&) = delete;

    // The real server's chat, or null for the in-process one.
    const std::shared_ptr<engine::strophe_chat>& server() const { return server_; }

private:
    void pace(double frame_seconds);

    std::shared_ptr<engine::strophe_chat> server_;
    std::shared_ptr<void> in_process_;
    std::optional<std::chrono::steady_clock::time_point> due_;
    engine::scoped_connection frame_;
};

}  // namespace velmora_app
