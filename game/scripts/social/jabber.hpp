#pragma once
// `social.jabber` (module scripts/social/jabber): the chat layer as the shell uses it. This is
// the chat layer's outline until the engine's XMPP connection is built: it loads extensions by
// name, keeps the one connection's identity (address, nickname, uid) and its state, and
// records what it was asked, so the game start and the full reset can be followed.
//
// - `load_ext(name)`: registers the extension under its name; loading a name twice does
//   nothing more.
// - `connect(nickname, uid, password)`: when no connection is installed, installs one with
//   the address "<uid>@<server domain>", the nickname and the password, and starts connecting
//   (state "connecting"); while one is installed a second call does nothing.
// - `disconnect()`: forgets the connection and everything of it; nothing without one.
//
// The password is a secret: it is kept only for the connection and never written to a log or
// a file. A process record: the extensions stay loaded through full resets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace social {

inline constexpr std::string_view chat_server_domain = "chat.velmora";

class jabber_layer {
public:
    struct connection {
        std::string address;
        std::string nickname;
        std::string uid;
        std::string domain;
        std::string password;
        std::string state = "connecting";
    };

    void load_ext(std::string_view name);
    bool has_ext(std::string_view name) const;
    const std::vector<std::string>& extensions() const { return extensions_; }

    void connect(const std::string& nickname, const std::string& uid, const std::string& password);
    void disconnect();
    const std::optional<connection>& current() const { return connection_; }
    std::size_t connect_count() const { return connects_; }

private:
    std::vector<std::string> extensions_;
    std::optional<connection> connection_;
    std::size_t connects_ = 0;
};

jabber_layer& jabber();

}  // namespace social
