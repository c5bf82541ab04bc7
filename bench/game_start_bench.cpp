// Entry to main window, headless: the entry runs with a stored identity (no login screen), a
// valid location and the scripted server answering the login at once; the run ends when the
// set-up of the logged-in game has run. The platform and the game's start-up before the entry
// (catalogues, art tables) are rebuilt outside the timing for every run.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/location/location_provider.hpp"
#include "game/boot/boot.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/init.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"
#include "native/server/scripted_server.hpp"

namespace {

namespace p = velmora2::native::protocol;
using velmora2::xml_node;

void BM_entry_to_main_window(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "velmora-game-start-bench";
    const auto game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";
    for (auto _ : state) {
        state.PauseTiming();
        velmora2::reset_process_records();
        engine::reset_services();
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::logs().install([](engine::log_level, std::string_view) {});
        engine::files().set_root(data);
        velmora2::boot(game_dir);
        velmora2::native::load_databases();
        velmora2::native::clock().set(1'700'000'000);
        engine::facebook().set_available(false);
        auto server = std::make_shared<velmora2::native::scripted_server>();
        server->reply(std::string(p::login_path),
                      {xml_node::leaf(std::string(p::session), "s-1"), xml_node::leaf(std::string(p::server_time), 1'700'000'000),
                       xml_node::element(std::string(p::player),
                                         {xml_node::leaf(std::string(p::id), "p1"), xml_node::leaf(std::string(p::nickname), "Rook"),
                                          xml_node::leaf(std::string(p::level), 1), xml_node::leaf(std::string(p::respect_points), 0),
                                          xml_node::leaf(std::string(p::money), 500), xml_node::leaf(std::string(p::max_money), 2000),
                                          xml_node::leaf(std::string(p::gold), 10)})});
        velmora2::native::network::set_server(server);
        engine::locations().report_location({52.52, 13.405, true});
        state.ResumeTiming();

        velmora2::run_entry();
        int frames = 0;
        while (!velmora2::game_set_up() && frames < 100) {
            engine::frames().tick(1.0 / 60);
            ++frames;
        }
        if (!velmora2::game_set_up()) state.SkipWithError("the game did not reach its set-up");
    }
    velmora2::reset_process_records();
    engine::reset_services();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_entry_to_main_window)->Unit(benchmark::kMillisecond);

}  // namespace
