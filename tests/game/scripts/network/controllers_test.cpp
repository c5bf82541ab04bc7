/*
 * Sends one buy request through the online controller facade and checks the path it takes:
 * overlay, native queue, scripted server, then the sender's callbacks or the native core's. The
 * facade hands each request to whichever default controller is installed at that moment, so most
 * tests install the game controller first. The overlay is counted, and the tests read its count
 * after the send, inside the handlers and at the end. Nothing is answered until run_network() is
 * called, which is what makes the state in between visible.
 */
#include "game/scripts/network/game_online_controller.hpp"

#include <gtest/gtest.h>

#include "game/scripts/lib/records.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using network::online_request;
using network::request_error;
using network::xml_node;
using ui::event_view;

const std::string buy_path = "/api/buy.do";

// The dialog fixture's engine (catalogues, busy overlay) with the session's native core.
class controllers_test : public velmora_test::dialog_fixture, protected velmora_test::native_session {
protected:
    // The dialog fixture's engine comes up before the session that runs on it. The login leaves
    // one request in the server's record, so the tests below count from 1 and find their own
    // request at index 1.
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        log_in();
    }

    // Either callback can be left empty to test a sender that does not listen. The handles flag is
    // what the error handler returns: true keeps the error with the sender, false passes it on to
    // the native core.
    online_request request(bool with_completion, bool with_error_handler, bool handles = true) {
        online_request r;
        r.url = buy_path;
        r.body = xml_node::element("request", {xml_node::leaf("commodity", 2)});
        if (with_completion)
            r.on_completed = [this](const xml_node& reply) {
                // The count is taken inside the callback because a later look could not tell
                // whether the overlay closed before or after the handler ran.
                counts_in_handlers.push_back(event_view::count());
                replies.push_back(reply);
            };
        if (with_error_handler)
            r.on_server_error = [this, handles](const request_error& e) {
                counts_in_handlers.push_back(event_view::count());
                errors.push_back(e);
                return handles;
            };
        return r;
    }

    std::vector<std::size_t> counts_in_handlers;
    std::vector<xml_node> replies;
    std::vector<request_error> errors;
};

TEST_F(controllers_test, a_send_before_the_controller_is_installed_reports_and_queues_nothing) {
    network::online_controller().send_sync(request(true, true));
    run_network(3);
    EXPECT_EQ(server->paths().size(), 1u) << "only the login";
    auto errs = log_texts(engine::log_level::error);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("Default online controller implementation was not set up."), std::string::npos);
    EXPECT_EQ(event_view::count(), 0u);
}

// Each case: how the request goes, how the server answers, the overlay count right after the
// send and inside the sender's handler, and what reaches the native core's callbacks.
struct send_case {
    const char* name;
    bool async;
    bool completion;
    bool error_handler;
    bool handles;
    bool server_error;
    std::size_t count_after_send;
    // Holds one entry for each handler that ran, so an empty list also proves that none was
    // called.
    std::vector<std::size_t> counts_in_handlers;
    std::vector<std::string> core_callbacks;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const send_case& c, std::ostream* os) { *os << c.name; }

class controller_sends : public controllers_test, public ::testing::WithParamInterface<send_case> {};

TEST_P(controller_sends, show_the_overlay_around_waiting_requests_and_close_it_before_the_handlers) {
    const auto& c = GetParam();
    network::online_controller().set_default(network::game_online_controller::create());
    if (c.server_error) server->error(buy_path, 30, "price changed");
    else server->reply(buy_path, {xml_node::leaf("dealResult", "1")});
    network::online_controller().send(request(c.completion, c.error_handler, c.handles), c.async);
    EXPECT_EQ(event_view::count(), c.count_after_send);
    run_network();
    EXPECT_EQ(counts_in_handlers, c.counts_in_handlers);
    EXPECT_EQ(event_view::count(), 0u);
    EXPECT_EQ(callbacks->calls, c.core_callbacks);
    ASSERT_EQ(server->requests().size(), 2u);
    EXPECT_EQ(server->requests()[1].body.child("commodity")->integer(), 2) << "url and body unchanged";
}

// In sync_error_refused_by_sender the count is 1 after the send, the handler sees 0 and returns
// false, and the core then gets critical_server_error(price changed). With true, as in
// sync_error_handled, the core hears nothing. An async send shows no overlay, so its count is 0
// from the start.
INSTANTIATE_TEST_SUITE_P(
    cases, controller_sends,
    ::testing::Values(
        send_case{"sync_reply", false, true, true, true, false, 1, {0}, {}},
        send_case{"sync_error_handled", false, true, true, true, true, 1, {0}, {}},
        send_case{"sync_error_refused_by_sender", false, true, true, false, true, 1, {0},
                  {"critical_server_error(price changed)"}},
        send_case{"sync_error_without_handler", false, true, false, false, true, 1, {}, {"critical_server_error(price changed)"}},
        send_case{"async_without_callbacks", true, false, false, false, false, 0, {}, {}},
        send_case{"async_reply", true, true, false, false, false, 0, {0}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(controllers_test, a_sender_with_its_own_overlay_keeps_one_overlay_until_both_closed) {
    network::online_controller().set_default(network::game_online_controller::create());
    server->reply(buy_path);
    auto own = event_view::show();
    auto r = request(false, false);
    // The handler captures locals by reference, so the reply has to arrive in the run_network()
    // call below, while they are still in scope.
    r.on_completed = [&](const xml_node&) {
        counts_in_handlers.push_back(event_view::count());
        event_view::close(own);
    };
    network::online_controller().send(std::move(r));
    EXPECT_EQ(event_view::count(), 2u);
    EXPECT_EQ(modal_views().size(), 1u) << "one overlay";
    run_network();
    // The count goes from 2 to 1 when the controller closes its own hold before the handler, and
    // to 0 when the handler closes the sender's. Only then is the shared overlay gone.
    EXPECT_EQ(counts_in_handlers, std::vector<std::size_t>{1});
    EXPECT_EQ(event_view::shared(), nullptr);
}

TEST_F(controllers_test, a_silent_server_keeps_the_overlay_until_a_force_close_and_the_late_reply_is_dropped) {
    network::online_controller().set_default(network::game_online_controller::create());
    server->silence(buy_path);
    network::online_controller().send_sync(request(true, true));
    run_network(5);
    EXPECT_EQ(event_view::count(), 1u);
    event_view::force_close();
    // Closing the overlay does not take the unanswered request out of the native queue; this does.
    velmora2::native::network::reset_queue();
    // A new overlay stands in for later work. If the old request still closed its hold, the count
    // below would fall to 0.
    auto again = event_view::show("later");
    run_network(3);
    EXPECT_EQ(event_view::count(), 1u);
    EXPECT_TRUE(replies.empty());
    event_view::close(again);
}

TEST_F(controllers_test, a_reply_after_the_controller_was_swapped_still_reaches_its_callbacks) {
    struct recording_controller : network::request_controller {
        std::vector<std::string> urls;
        using request_controller::send;
        // Declaring this overload hides the base class's other send overloads, which the using
        // declaration brings back. It only records the url and never calls back, so a reply seen
        // by the test must belong to the first request.
        void send(online_request r, bool) override { urls.push_back(r.url); }
    };
    auto game = network::game_online_controller::create();
    network::online_controller().set_default(game);
    server->reply(buy_path);
    network::online_controller().send_async(request(true, false));
    auto tutorial = std::make_shared<recording_controller>();
    network::online_controller().set_default(tutorial);
    network::online_controller().send_sync(request(true, false));
    run_network();
    // Two requests were sent but one reply arrives: the first stayed with the game controller that
    // took it, while the second went to the recording controller.
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(tutorial->urls, std::vector<std::string>{buy_path});
    EXPECT_EQ(network::request_controller::child_for_name(replies[0], "x"), nullptr);
}

}  // namespace
