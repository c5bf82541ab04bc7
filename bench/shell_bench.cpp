// The shell core: a settings flush of a 200-key tree (budget 1 ms) and 1,000 requests through
// the native queue and the scripted server, with their replies parsed.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"
#include "native/server/scripted_server.hpp"

namespace {

// mkdtemp replaces the six X characters in the buffer it is given and creates the folder, so the
// pattern must be a writable string and holds the real path afterwards. Each call gives a folder
// of its own, which the caller has to remove.
std::filesystem::path fresh_data_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void settings_flush_200_keys(benchmark::State& state) {
    engine::reset_services();
    velmora2::reset_process_records();
    auto dir = fresh_data_dir();
    // Set before settings() is first asked for in this run, so that its files go to the temporary
    // folder.
    engine::files().set_root(dir);
    engine::logs().install([](engine::log_level, std::string_view) {});
    auto& s = velmora2::settings();
    for (int i = 0; i < 200; ++i) {
        // Ten groups of 20 keys. The number at the end of the key keeps it unique within its
        // group: i = 5 sets group5.count5 to 185, and i = 12 sets group2.flag12 to false, as 12 %
        // 8 is 4. Even groups get only flags and ratios, odd groups only counts and names.
        std::string group = "group" + std::to_string(i % 10);
        switch (i % 4) {
        case 0: s.set(group + ".flag" + std::to_string(i), i % 8 == 0); break;
        case 1: s.set(group + ".count" + std::to_string(i), i * 37); break;
        case 2: s.set(group + ".ratio" + std::to_string(i), i / 7.0); break;
        default: s.set(group + ".name" + std::to_string(i), "value \"" + std::to_string(i) + "\""); break;
        }
    }
    for (auto _ : state) s.flush();
    velmora2::reset_process_records();
    engine::reset_services();
    // The folder is removed last, once the records and services that used it have been reset.
    std::filesystem::remove_all(dir);
}
BENCHMARK(settings_flush_200_keys)->Unit(benchmark::kMicrosecond);

// Times the queueing of 1,000 requests and the frames needed to answer them. Everything a pass
// needs beforehand, from fresh services to the login, is rebuilt with the timing paused.
void requests_through_the_scripted_server(benchmark::State& state) {
    namespace proto = velmora2::native::protocol;
    using velmora2::xml_node;
    engine::reset_services();
    engine::logs().install([](engine::log_level, std::string_view) {});
    std::int64_t total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::reset_services();
        engine::logs().install([](engine::log_level, std::string_view) {});
        auto server = std::make_shared<velmora2::native::scripted_server>();
        velmora2::native::network::set_server(server);
        server->reply(std::string(proto::login_path),
                      {xml_node::leaf("session", "s"), xml_node::element("player", {xml_node::leaf("id", "p"),
                                                                                   xml_node::leaf("nickname", "n"),
                                                                                   xml_node::leaf("level", 1),
                                                                                   xml_node::leaf("respect_points", 0),
                                                                                   xml_node::leaf("money", 0),
                                                                                   xml_node::leaf("max_money", 0),
                                                                                   xml_node::leaf("gold", 0)})});
        // Scripts one reply for each request to come. Their dealResult values 0 to 999 add up to
        // 499,500. The count here and in the sending loop below must stay equal.
        for (int i = 0; i < 1000; ++i)
            server->reply("/api/buy.do", {xml_node::leaf("dealResult", i), xml_node::leaf("location", "12.5")});
        // The login and its frame are done before timing resumes, so they are not part of the
        // measured requests.
        velmora2::native::network::login({}, [] {});
        engine::frames().tick(1.0 / 60);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            velmora2::online_request r;
            r.url = "/api/buy.do";
            // The commodity number cycles through 1 to 8.
            r.body = xml_node::element("request", {xml_node::leaf("commodity", i % 8 + 1), xml_node::leaf("price", 40)});
            // Captures `total` by reference, which is sound because it is declared outside the
            // loop and outlives every pass. The child is used without a null check, so each
            // scripted reply must carry a dealResult; a value that is not an integer counts as 0.
            r.on_completed = [&total](const xml_node& reply) {
                total += reply.child("dealResult")->integer().value_or(0);
            };
            velmora2::native::network::push_back(std::move(r));
        }
        // Both conditions are needed: the queue can already be empty while the last request taken
        // from it is still running.
        while (velmora2::native::network::queued_count() > 0 || velmora2::native::network::has_running_request())
            engine::frames().tick(1.0 / 60);
    }
    benchmark::DoNotOptimize(total);
    // Counts requests, not passes, so the report shows requests per second; the 1,000 must match
    // the loops above.
    state.SetItemsProcessed(state.iterations() * 1000);
    engine::reset_services();
}
BENCHMARK(requests_through_the_scripted_server)->Unit(benchmark::kMillisecond);

}  // namespace
