// 10,000 incoming private messages through the chat layer: each reaches the archive (cached,
// then written to its conversation file) and the inbox store (the contact, the unread total, a
// first-time sender's profile), with the stores written at the frame after each batch, as the
// running game writes them. Senders: 100 players of the chat, 100 messages each in a row.
// The argument is the number of messages a frame: 0 puts all of them into one frame (the
// layer's own cost, one write of each file at the end), 10 and 100 a flood of 600 and 6,000
// messages a second. Every write of a stored file is atomic and synced to disk, so the figures
// with frames are mostly the disk's. Reported: the whole run and, as "per_message", the cost of
// one message.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/chat/chat_connection.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "engine/notifications/local_notifications.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "native/db/databases.hpp"

namespace {

constexpr int messages = 10'000;
constexpr int senders = 100;

engine::stanza message_from(int sender, int n) {
    using engine::stanza;
    return stanza::element(
        "message", {{"from", std::to_string(1000 + sender) + "@chat.velmora/phone"}, {"type", "chat"}},
        {stanza::element("profile", {{"xmlns", "vq2:profile_data"},
                                     {"nickname", "Player" + std::to_string(sender)},
                                     {"level", "3"},
                                     {"avatarUrl", "https://files.example.com/a.png"}}),
         stanza::element("body", {}, {stanza::text_node("message number " + std::to_string(n) + " about a deal")})});
}

// Messages per frame: 1 (every message on its own frame: every one written at once) or more.
void chat_incoming_private_messages(benchmark::State& state) {
    const int per_frame = static_cast<int>(state.range(0));
    std::vector<engine::stanza> incoming;
    incoming.reserve(messages);
    for (int i = 0; i < messages; ++i) incoming.push_back(message_from(i / (messages / senders), i));
    for (auto _ : state) {
        state.PauseTiming();
        velmora2::reset_process_records();
        engine::reset_services();
        engine::logs().install([](engine::log_level, std::string_view) {});
        std::string dir = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        engine::files().set_root(dir);
        engine::device_clock().set(1'700'000'000);
        velmora2::native::load_databases();
        auto& chat = social::jabber();
        for (auto name : {"xep_0082", "xep_0045", "archive"}) chat.load_ext(name);
        chat.connect("Rook", "17", "pw");
        auto& server = *engine::chat().latest_recording();
        server.start();
        server.log_in();
        velmora2::inbox::init();
        state.ResumeTiming();

        for (int i = 0; i < messages; ++i) {
            server.receive(incoming[static_cast<std::size_t>(i)]);
            if (per_frame > 0 && (i + 1) % per_frame == 0) engine::frames().tick(1.0 / 60);
        }
        engine::frames().tick(1.0 / 60);
        if (velmora2::inbox::new_conversations() != messages) std::abort();

        state.PauseTiming();
        velmora2::reset_process_records();
        engine::reset_services();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        state.ResumeTiming();
    }
    state.counters["per_message"] =
        benchmark::Counter(static_cast<double>(messages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(chat_incoming_private_messages)->Arg(0)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
