// velmora_chat_server: a Prosody chat server on loopback for playing with a real chat by hand,
// the tests' own (tests/support/prosody.hpp: configuration, throwaway certificate authority,
// accounts, the room "global" and its nickname rule), with the other players at its console.
//
//     velmora_chat_server [--port <n>] [--domain <domain>] [--password <password>] <account>...
//
// The accounts share the password (the game's build default unless given). The server runs
// until "quit" or the end of the input; its folder goes with it. Console commands:
//     say <from> <to> <text>   the account <from> logs in (once) and writes <text> to <to>, with
//                              the profile element the game sends (nickname "Player <from>")
//     quit

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "game/scripts/application_settings.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/prosody.hpp"
#include "tests/support/strophe.hpp"

namespace {

void usage() {
    std::fprintf(stderr, "usage: velmora_chat_server [--port <n>] [--domain <domain>] [--password <password>] "
                         "<account>...\n");
}

}  // namespace

int main(int argc, char** argv) {
    velmora_test::prosody_options o;
    o.domain = engine::default_chat_server().domain;
    o.port = 5222;
    std::string password(velmora2::chat_password_default);
    std::vector<std::string> accounts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            o.port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--domain") == 0 && i + 1 < argc) {
            o.domain = argv[++i];
        } else if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            password = argv[++i];
        } else if (argv[i][0] == '-') {
            usage();
            return 2;
        } else {
            accounts.emplace_back(argv[i]);
        }
    }
    if (accounts.empty() || o.port < 1 || o.port > 65535) {
        usage();
        return 2;
    }
    if (!velmora_test::prosody_server::installed()) {
        std::fprintf(stderr, "velmora_chat_server: prosody, prosodyctl and openssl are needed (./dev installs them)\n");
        return 1;
    }
    for (const auto& a : accounts) o.accounts.push_back({a, password});
    engine::logs().install_stderr();
    try {
        velmora_test::prosody_server server(o);
        std::cout << "chat server on 127.0.0.1:" << server.port() << ", domain " << server.domain() << ", accounts";
        for (const auto& a : accounts) std::cout << " " << a;
        std::cout << "\nits certificate authority: " << server.ca_file().string() << "\nplay with:\n"
                  << "  ./build/app/velmora --interactive --chat 127.0.0.1:" << server.port() << " --chat-ca "
                  << server.ca_file().string() << "\ncommands: say <from> <to> <text>, quit\n"
                  << std::flush;
        auto chat = engine::strophe_chat::create(
            {{server.domain(), "127.0.0.1", server.port()}, server.ca_file().string()});
        std::map<std::string, std::unique_ptr<velmora_test::chat_client>> peers;
        for (std::string line; std::getline(std::cin, line);) {
            std::istringstream words(line);
            std::string command, from, to;
            words >> command;
            if (command.empty() || command[0] == '#') continue;
            if (command == "quit") break;
            if (command != "say" || !(words >> from >> to)) {
                std::cout << "error: say <from> <to> <text>, or quit\n" << std::flush;
                continue;
            }
            std::string text;
            std::getline(words >> std::ws, text);
            auto& peer = peers[from];
            if (!peer || peer->ended()) {
                peer = velmora_test::open_client(*chat, server.jid(from), password);
                velmora_test::pump_until(*chat, [&] { return peer->logged_in() || peer->ended(); });
            }
            if (!peer->logged_in()) {
                std::cout << "error: " << from << " cannot log in (is it one of the accounts?)\n" << std::flush;
                continue;
            }
            velmora_test::peer_profile profile;
            profile.nickname = "Player " + from;
            profile.level = "1";
            profile.avatar_url = std::nullopt;
            const std::string jid = to.find('@') == std::string::npos ? server.jid(to) : to;
            peer->connection->send(
                velmora_test::chat_message(jid, text, {velmora_test::profile_of(profile)}));
            if (velmora_test::server_has_handled(*chat, *peer, server.domain()))
                std::cout << "sent to " << jid << "\n" << std::flush;
            else
                std::cout << "error: the server did not answer\n" << std::flush;
        }
        peers.clear();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora_chat_server: %s\n", e.what());
        return 1;
    }
    return 0;
}
