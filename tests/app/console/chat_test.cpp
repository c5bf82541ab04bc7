/*
 * Checks how the app finds its chat server, from the text of an address up to a message that
 * arrives in the game. The first tests cover parsing and the order of sources, where an option
 * wins over a setting and a setting over the default. The later ones open the chat, once in
 * process and once against a Prosody server that the test starts itself. That last test needs
 * Prosody installed and is skipped without it.
 */
#include "app/console/chat.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/console/console.hpp"
#include "engine/chat/chat_connection.hpp"
#include "game/scripts/application_settings.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/prosody.hpp"
#include "tests/support/strophe.hpp"

namespace {

using velmora_app::chat_address;
using velmora_app::parse_chat_address;

TEST(chat_address, host_and_port_are_read_and_anything_else_is_refused) {
    struct address_case {
        const char* text;
        std::optional<chat_address> read;
    };
    // The ports 1 and 65535 are the outermost ones taken, with 0 and 65536 refused just beyond
    // them. An IPv6 host needs its brackets, because its own colons would hide where the port
    // begins, and the brackets are not part of the host that is read. A sign, a space or a control
    // character is refused too.
    const std::vector<address_case> cases = {
        {"127.0.0.1:5222", chat_address{"127.0.0.1", 5222}},
        {"chat.example.com:1", chat_address{"chat.example.com", 1}},
        {"[::1]:65535", chat_address{"::1", 65535}},
        {"localhost:5223", chat_address{"localhost", 5223}},
        {"127.0.0.1", std::nullopt},
        {":5222", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:0", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:52x2", std::nullopt},
        {"127.0.0.1:+5222", std::nullopt},
        {"::1:5222", std::nullopt},
        {"[::1]5222", std::nullopt},
        {"bad host:5222", std::nullopt},
        {"bad\x1b[2Jhost:5222", std::nullopt},
    };
    for (const auto& k : cases) EXPECT_EQ(parse_chat_address(k.text), k.read) << k.text;
}

class app_chat_test : public velmora_test::headless {};

TEST_F(app_chat_test, the_settings_name_a_chat_server_and_a_bad_setting_leaves_the_in_process_chat) {
    EXPECT_FALSE(velmora_app::configured_chat(std::nullopt, std::nullopt)) << "nothing configured";

    auto& s = velmora2::settings();
    // With the host alone set, the checks below pin the defaults of the other settings.
    s.set("chat.host", std::string("chat.example.com"));
    auto c = velmora_app::configured_chat(std::nullopt, std::nullopt);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->server.host, "chat.example.com");
    EXPECT_EQ(c->server.port, 5222);
    EXPECT_EQ(c->server.domain, "chat.velmora");
    EXPECT_TRUE(c->ca_file.empty());
    EXPECT_TRUE(c->check_certificate);
    EXPECT_FALSE(c->debug_log);

    s.set("chat.port", std::int64_t{5223});
    s.set("chat.domain", std::string("play.example.com"));
    s.set("chat.ca", std::string("/etc/velmora/chat-ca.pem"));
    s.set("chat.debug", true);
    c = velmora_app::configured_chat(std::nullopt, std::nullopt);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->server.port, 5223);
    EXPECT_EQ(c->server.domain, "play.example.com");
    EXPECT_EQ(c->ca_file, "/etc/velmora/chat-ca.pem");
    EXPECT_TRUE(c->debug_log);

    // The options come first.
    c = velmora_app::configured_chat(chat_address{"127.0.0.1", 25222}, std::string("ca.pem"));
    // The settings still name chat.example.com and port 5223 here, so these values can only come
    // from the options.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->server.host, "127.0.0.1");
    EXPECT_EQ(c->server.port, 25222);
    EXPECT_EQ(c->ca_file, "ca.pem");

    struct bad_case {
        const char* key;
        util::value value;
    };
    // Both the type and the range count: the port as a string is refused although its digits are a
    // good port, and so is "yes" for a switch.
    const std::vector<bad_case> bad = {
        {"chat.port", std::int64_t{0}},        {"chat.port", std::int64_t{70000}}, {"chat.port", std::string("5222")},
        {"chat.host", std::int64_t{1}},        {"chat.host", std::string("a b")},  {"chat.domain", true},
        {"chat.ca", std::int64_t{3}},          {"chat.debug", std::string("yes")},
    };
    for (const auto& k : bad) {
        SCOPED_TRACE(k.key);
        // The good value is put back after each round, so that just one setting is bad at a time
        // and a refusal is due to that one.
        const auto kept = s.get(k.key);
        s.set(k.key, k.value);
        // Errors from earlier rounds would otherwise satisfy the check of the log below.
        engine::logs().clear_entries();
        EXPECT_FALSE(velmora_app::configured_chat(std::nullopt, std::nullopt));
        EXPECT_FALSE(log_texts(engine::log_level::error).empty());
        s.set(k.key, kept);
    }
}

TEST_F(app_chat_test, without_a_chat_server_the_logins_go_to_the_in_process_chat) {
    velmora_app::app_chat chat(std::nullopt, std::nullopt);
    EXPECT_EQ(chat.server(), nullptr);
    auto c = engine::chat().open();
    EXPECT_EQ(c->server().host, "in-process");
}

// The app against a real chat server, as the README plays it by hand: a player writes to the
// game's player while the game is not running (the server keeps the message), then the game
// starts with --chat, logs in and the inbox badge counts the message.
TEST_F(app_chat_test, a_message_a_real_chat_server_kept_for_the_player_shows_on_the_inbox_badge) {
    if (!velmora_test::prosody_server::installed()) GTEST_SKIP() << "prosody is not installed (./dev installs it)";
    const std::string password(velmora2::chat_password_default);
    velmora_test::prosody_options po;
    // The run below is given only an address and a CA file, so the domain has to be the default
    // that the settings test shows.
    po.domain = "chat.velmora";
    po.accounts = {{"p1", password}, {"41", password}};  // p1: the first player of a new world
    velmora_test::prosody_server server(po);
    {
        auto peers = engine::strophe_chat::create({{server.domain(), "127.0.0.1", server.port()}, server.ca_file().string()});
        auto peer = velmora_test::open_client(*peers, server.jid("41"), password);
        // The peer's connection advances only while it is pumped, so the login has to be waited
        // for before anything is sent.
        ASSERT_TRUE(velmora_test::pump_until(*peers, [&] { return peer->logged_in(); })) << server.output();
        velmora_test::peer_profile profile;
        profile.nickname = "Player 41";
        peer->connection->send(velmora_test::chat_message(server.jid("p1"), "are you there?",
                                                          {velmora_test::profile_of(profile)}));
        // Waits until the server has dealt with the message before the peer goes out of scope;
        // otherwise the game could log in before the message is stored.
        ASSERT_TRUE(velmora_test::server_has_handled(*peers, *peer, server.domain()));
    }

    // An empty data folder makes a new world, whose first player is the p1 that has an account on
    // the server.
    velmora_test::temp_dir dir;
    velmora_app::options o;
    o.data_dir = dir.path() / "var";
    o.game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";
    o.interactive = true;
    o.chat = chat_address{"127.0.0.1", server.port()};
    o.chat_ca = server.ca_file().string();
    std::istringstream in("tap Skip and Play as Guest\nwait 3\nscreen\nquit\n");
    std::ostringstream out, err;
    ASSERT_EQ(velmora_app::run(o, in, out, err), 0) << err.str();
    const std::string text = out.str();
    const auto badge = text.find("#conversations");
    ASSERT_NE(badge, std::string::npos) << text;
    // Cuts the dump to the one line of the inbox button, so that a badge on another widget cannot
    // pass the check. If no line end follows, the count is still large enough to take the rest of
    // the text.
    const std::string line = text.substr(badge, text.find('\n', badge) - badge);
    EXPECT_NE(line.find("badge 1"), std::string::npos) << line << "\nthe server said:\n" << server.output();
    // The server's own output has to name the player, which a login to the in-process chat would
    // not bring about.
    EXPECT_NE(server.output().find("p1@chat.velmora"), std::string::npos) << "the game logged in as the player";
}

}  // namespace
