// Private messages per second, client to client through a Prosody server on loopback (the
// tests' own, tests/support/prosody.hpp; TLS on both streams): one player writes 1,000 chat
// messages (the profile element and a body, as the game sends them) and the other receives them
// all. Two ways with the same server and the same two accounts:
// - `chat_raw_libstrophe`: two connections of libstrophe alone, the stanzas built and read with
//   the library's own calls;
// - `chat_through_the_layer`: two chat layers of the game (social::jabber_layer) over the
//   engine's libstrophe connections: stanza records, their conversion, the delegates.
// The ratio of the two is the cost of the layer. Skipped when prosody is not installed.

#include <benchmark/benchmark.h>
#include <strophe.h>

#include <memory>
#include <string>

#include "engine/chat/strophe_chat.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/social/jabber.hpp"
#include "tests/support/prosody.hpp"
#include "tests/support/strophe.hpp"

namespace {

// Messages per timed pass. Both benchmarks also use it to turn passes into messages per second.
constexpr int batch = 1000;
constexpr const char* password = "bench-password";
// The most rounds of the event loop a batch may take before the run counts as failed.
constexpr int round_limit = 200'000;

// Returns null after marking the run as skipped when prosody is missing, so a caller must check
// the result and return. The caller owns the server and has to keep it for as long as its clients
// are connected.
std::unique_ptr<velmora_test::prosody_server> start_server(benchmark::State& state) {
    if (!velmora_test::prosody_server::installed()) {
        state.SkipWithError("prosody is not installed (./dev installs it)");
        return nullptr;
    }
    velmora_test::prosody_options o;
    o.accounts = {{"1", password}, {"2", password}};
    return std::make_unique<velmora_test::prosody_server>(o);
}

// Both benchmarks take their text from here, which keeps the message sizes the same and the two
// figures comparable.
std::string body(int n) { return "message number " + std::to_string(n) + " about a deal"; }

// --- libstrophe alone ------------------------------------------------------------------------

struct raw_client {
    xmpp_conn_t* conn = nullptr;
    bool up = false;
    bool down = false;
    int received = 0;
};

// libstrophe calls this when the state of a connection changes; `userdata` is the raw_client given
// to xmpp_connect_client. It sets the flags that the login wait in chat_raw_libstrophe looks at.
void raw_event(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t*, void* userdata) {
    auto* c = static_cast<raw_client*>(userdata);
    if (event == XMPP_CONN_CONNECT) {
        c->up = true;
        // A bare presence announces the client as available, which is what lets the server deliver
        // chat messages to it.
        xmpp_stanza_t* presence = xmpp_presence_new(xmpp_conn_get_context(c->conn));
        xmpp_send(c->conn, presence);
        // Sending does not take over the caller's reference, so it is released here.
        xmpp_stanza_release(presence);
    } else {
        // Any event other than a finished connect counts as a failure, which ends the login wait
        // early instead of running to the round limit.
        c->down = true;
    }
}

int raw_message(xmpp_conn_t*, xmpp_stanza_t* s, void* userdata) {
    auto* c = static_cast<raw_client*>(userdata);
    xmpp_stanza_t* b = xmpp_stanza_get_child_by_name(s, "body");
    // Only messages with a body text are counted, since other message stanzas may arrive too and
    // would make a batch look complete too soon.
    if (b) {
        char* text = xmpp_stanza_get_text(b);
        if (text) {
            ++c->received;
            // The text is a copy allocated by the library and must go back through xmpp_free with
            // the same context.
            xmpp_free(xmpp_stanza_get_context(s), text);
        }
    }
    // A non-zero result keeps the handler installed; with 0 it would be removed after the first
    // message.
    return 1;
}

// The caller owns the returned stanza and must release it after sending.
xmpp_stanza_t* raw_chat_message(xmpp_ctx_t* ctx, const std::string& to, int n) {
    xmpp_stanza_t* m = xmpp_message_new(ctx, "chat", to.c_str(), nullptr);
    xmpp_stanza_t* profile = xmpp_stanza_new(ctx);
    xmpp_stanza_set_name(profile, "profile");
    xmpp_stanza_set_ns(profile, "vq2:profile_data");
    xmpp_stanza_set_attribute(profile, "nickname", "Player1");
    xmpp_stanza_set_attribute(profile, "level", "3");
    xmpp_stanza_set_attribute(profile, "avatarUrl", "https://files.example.com/a.png");
    xmpp_stanza_add_child(m, profile);
    // The parent took its own reference when the child was added, so this only gives up ours.
    xmpp_stanza_release(profile);
    xmpp_message_set_body(m, body(n).c_str());
    return m;
}

void chat_raw_libstrophe(benchmark::State& state) {
    auto server = start_server(state);
    if (!server) return;
    xmpp_initialize();
    xmpp_ctx_t* ctx = xmpp_ctx_new(nullptr, nullptr);
    raw_client from, to;
    for (auto [c, local] : {std::pair{&from, "1"}, std::pair{&to, "2"}}) {
        c->conn = xmpp_conn_new(ctx);
        // TLS is required here to match the set-up described at the top, and stream management is
        // turned off, so its acknowledgements add no traffic.
        xmpp_conn_set_flags(c->conn, XMPP_CONN_FLAG_MANDATORY_TLS | XMPP_CONN_FLAG_DISABLE_SM);
        xmpp_conn_set_jid(c->conn, server->jid(local).c_str());
        xmpp_conn_set_pass(c->conn, password);
        // Lets libstrophe check the server's certificate against the test server's own authority.
        xmpp_conn_set_cafile(c->conn, server->ca_file().c_str());
        // Added before connecting, so no message can slip past it. The name filter admits only
        // message stanzas, while the two null filters leave namespace and type open.
        xmpp_handler_add(c->conn, raw_message, nullptr, "message", nullptr, c);
        xmpp_connect_client(c->conn, "127.0.0.1", static_cast<unsigned short>(server->port()), raw_event, c);
    }
    // One loop serves both connections, as they share the context. It stops when both are up, when
    // either is down, or at the round limit; each round waits at most 25 ms.
    for (int i = 0; i < round_limit && !(from.up && to.up) && !from.down && !to.down; ++i) xmpp_run_once(ctx, 25);
    if (!from.up || !to.up) {
        state.SkipWithError("the raw clients did not log in");
    } else {
        const std::string target = server->jid("2");
        // Runs on across passes, as `received` does, so the two are compared as totals: after the
        // second pass both should stand at 2,000.
        int sent = 0;
        for (auto _ : state) {
            for (int i = 0; i < batch; ++i) {
                xmpp_stanza_t* m = raw_chat_message(ctx, target, sent++);
                xmpp_send(from.conn, m);
                xmpp_stanza_release(m);
            }
            // Starts again for each batch, so the limit applies to one batch and not to the whole
            // run.
            int rounds = 0;
            while (to.received < sent && rounds++ < round_limit) xmpp_run_once(ctx, 5);
            if (to.received < sent) {
                state.SkipWithError("not every message arrived");
                // SkipWithError does not leave the loop by itself, so the break is needed.
                break;
            }
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * batch);
    }
    // The connections belong to the context and have to be released before it is freed.
    xmpp_conn_release(from.conn);
    xmpp_conn_release(to.conn);
    xmpp_ctx_free(ctx);
}

// --- through the game's chat layer -----------------------------------------------------------------

void chat_through_the_layer(benchmark::State& state) {
    auto server = start_server(state);
    if (!server) return;
    engine::logs().install([](engine::log_level, std::string_view) {});
    // The maker below captures a copy of this shared pointer, so the chat object stays alive until
    // the maker is cleared at the end.
    auto chat = engine::strophe_chat::create({{server->domain(), "127.0.0.1", server->port()}, server->ca_file().string()});
    // Must be set before the layers connect, since it supplies the connections they run on.
    engine::chat().set_maker([chat] { return chat->open_connection(); });
    {
        // The inner block makes the layers go away before the maker is cleared. Within it, members
        // of the set-up are destroyed in reverse order: r1 and r2 go before the delegates they
        // were made with, and the delegates before the layers.
        social::jabber_layer sender, receiver;
        int received = 0;
        bool online_sender = false, online_receiver = false;
        social::jabber_delegate to_delegate, from_delegate;
        // Counts by the same rule as raw_message: a stanza without a body text is ignored.
        to_delegate.stanza_received = [&received](const engine::stanza& s) {
            if (social::jabber_layer::body_text(s)) ++received;
        };
        to_delegate.stanza_sent = [](const engine::stanza&) {};
        to_delegate.auth_state_changed = [&online_receiver](bool on) { online_receiver = on; };
        from_delegate.stanza_received = [](const engine::stanza&) {};
        from_delegate.stanza_sent = [](const engine::stanza&) {};
        from_delegate.auth_state_changed = [&online_sender](bool on) { online_sender = on; };
        auto r1 = receiver.add_delegate(&to_delegate);
        auto r2 = sender.add_delegate(&from_delegate);
        sender.connect("Player1", "1", password);
        receiver.connect("Player2", "2", password);
        velmora_test::pump_only_until(*chat, [&] { return online_sender && online_receiver; });
        if (!online_sender || !online_receiver) {
            state.SkipWithError("the layers did not log in");
        } else {
            const std::string target = server->jid("2");
            // Built once and passed along with every message, whereas the raw benchmark builds its
            // profile element anew each time. The attributes are the same in both, so change them
            // together.
            const engine::stanza profile = engine::stanza::element("profile", {{"xmlns", "vq2:profile_data"},
                                                                               {"nickname", "Player1"},
                                                                               {"level", "3"},
                                                                               {"avatarUrl", "https://files.example.com/a.png"}});
            int sent = 0;
            for (auto _ : state) {
                for (int i = 0; i < batch; ++i) sender.send_message(target, body(sent++), {profile});
                int rounds = 0;
                while (received < sent && rounds++ < round_limit) chat->pump(5);
                if (received < sent) {
                    state.SkipWithError("not every message arrived");
                    break;
                }
            }
            state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * batch);
        }
    }
    engine::chat().set_maker(nullptr);
}

// Most of the waiting is for the server, which spends its time in another process, so wall time is
// used for the rate and not this process's CPU time.
BENCHMARK(chat_raw_libstrophe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chat_through_the_layer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
