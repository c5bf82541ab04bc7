#pragma once
// The session fixture: a fresh headless engine (tests/support/headless.hpp) with the native
// client core talking to a scripted server, the server's clock set to a fixed time, the game
// databases loaded from native/data, and the ten callbacks going to a recorder. Suites that
// need the game's own records reset them in their own SetUp.
//
//     class my_test : public velmora_test::session {};
//     TEST_F(my_test, ...) {
//         server->reply("/api/login.do", login_reply());
//         velmora2::native::network::login({}, [&] { ... });
//         run_network();  // frames until the queue is idle or nothing moves
//     }
//
// Header only: it needs the native libraries, which a suite links through its folder (or its
// test_deps.cmake).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_loop.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"
#include "native/server/scripted_server.hpp"
#include "tests/support/headless.hpp"

namespace velmora_test {

// A request or reply body in one line, for comparing whole bodies in a test:
// name[type]=text(children...).
inline std::string body_line(const velmora2::xml_node& n) {
    std::string s = n.name;
    if (n.type) s += "[" + *n.type + "]";
    if (!n.text.is_nil()) s += "=" + n.text_form();
    if (!n.children.empty()) {
        s += "(";
        for (std::size_t i = 0; i < n.children.size(); ++i) s += (i ? "," : "") + body_line(n.children[i]);
        s += ")";
    }
    return s;
}

// Records the ten callbacks as "name(arguments)" texts, in order.
class callback_recorder : public velmora2::client_callbacks {
public:
    std::vector<std::string> calls;

    std::vector<velmora2::news_item> last_news;
    std::vector<velmora2::server_notification> last_notifications;

    void show_latest_news(const std::vector<velmora2::news_item>& news) override {
        last_news = news;
        calls.push_back("show_latest_news(" + std::to_string(news.size()) + ")");
    }
    void notifications_received(const std::vector<velmora2::server_notification>& list) override {
        last_notifications = list;
        calls.push_back("notifications_received(" + std::to_string(list.size()) + ")");
    }
    void show_activity_log(const std::vector<velmora2::passive_deal>& deals, std::int64_t rp,
                           std::int64_t fame) override {
        calls.push_back("show_activity_log(" + std::to_string(deals.size()) + "," + std::to_string(rp) + "," +
                        std::to_string(fame) + ")");
    }
    void network_state_error() override { calls.push_back("network_state_error()"); }
    void facebook_token_expired() override { calls.push_back("facebook_token_expired()"); }
    void session_expired(bool try_silent) override {
        calls.push_back(std::string("session_expired(") + (try_silent ? "true" : "false") + ")");
    }
    void critical_server_error(const std::string& text) override { calls.push_back("critical_server_error(" + text + ")"); }
    void http_connection_error(int code) override { calls.push_back("http_connection_error(" + std::to_string(code) + ")"); }
    void server_not_recognized() override { calls.push_back("server_not_recognized()"); }
    void user_not_allowed() override { calls.push_back("user_not_allowed()"); }
};

// The native half of the session, for fixtures that build their engine another way (call
// `start_session()` once the engine is fresh).
class native_session {
public:
    static constexpr double start_time = 1'700'000'000;

    void start_session() {
        velmora2::native::clock().set(start_time);
        velmora2::native::load_databases();
        server = std::make_shared<velmora2::native::scripted_server>();
        velmora2::native::network::set_server(server);
        callbacks = std::make_shared<callback_recorder>();
        velmora2::native::network::install_callbacks(callbacks);
    }

    // Steps frames until no request is queued or running, at most `limit` frames; answers how
    // many ran. A request the server keeps silent about stays running, so this stops at the
    // limit then.
    int run_network(int limit = 20) {
        int frames = 0;
        while (frames < limit) {
            engine::frames().tick(1.0 / 60);
            ++frames;
            if (velmora2::native::network::queued_count() == 0 && !velmora2::native::network::has_running_request()) break;
        }
        return frames;
    }

    // The children of a login reply for a player with these stats.
    static std::vector<velmora2::xml_node> login_reply(std::string id = "p1", std::string nickname = "Rook",
                                                       int level = 1, std::int64_t rp = 0, std::int64_t money = 500,
                                                       std::int64_t gold = 10, std::string session_token = "s-1") {
        using velmora2::xml_node;
        namespace p = velmora2::native::protocol;
        return {xml_node::leaf(std::string(p::session), session_token),
                xml_node::leaf(std::string(p::server_time), start_time),
                player_node(id, nickname, level, rp, money, gold)};
    }

    static velmora2::xml_node player_node(std::string id, std::string nickname, int level, std::int64_t rp,
                                          std::int64_t money, std::int64_t gold) {
        using velmora2::xml_node;
        namespace p = velmora2::native::protocol;
        return xml_node::element(std::string(p::player),
                                 {xml_node::leaf(std::string(p::id), id),
                                  xml_node::leaf(std::string(p::nickname), nickname),
                                  xml_node::leaf(std::string(p::level), level),
                                  xml_node::leaf(std::string(p::respect_points), rp),
                                  xml_node::leaf(std::string(p::money), money),
                                  xml_node::leaf(std::string(p::max_money), 2000),
                                  xml_node::leaf(std::string(p::gold), gold)});
    }

    // Logs in against the scripted server and runs the answer in.
    void log_in(std::vector<velmora2::xml_node> reply = login_reply()) {
        server->reply(std::string(velmora2::native::protocol::login_path), std::move(reply));
        velmora2::native::network::login({}, [] {});
        run_network();
    }

    std::shared_ptr<velmora2::native::scripted_server> server;
    std::shared_ptr<callback_recorder> callbacks;
};

class session : public headless, public native_session {
protected:
    void SetUp() override {
        headless::SetUp();
        start_session();
    }
};

}  // namespace velmora_test
