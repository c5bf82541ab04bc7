// The leaderboards: drawing a board of 100 rows on the Top Hustlers screen (the podium, 97
// leaderboard rows with the line after the tenth, the Facebook row, laid out and the player's
// row centred), and the simulated game server answering the leaderboards request for a world
// of N players (three boards ranked, the first 100 rows and the player's own written as XML
// with their profiles). The server's cost must grow no faster than n log n: the second figure
// is measured from 1 000 to 100 000 players, with the fitted complexity.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_setup.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/json.hpp"
#include "game/scripts/ui/top_hustlers.hpp"
#include "native/core/player.hpp"
#include "native/core/world.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_server.hpp"
#include "native/server/xml.hpp"

namespace {

namespace proto = velmora2::native::protocol;

void draw_a_board_of_100_rows(benchmark::State& state) {
    bench_setup::load_game_catalogues();
    velmora2::player_state s;
    s.id = "p1";
    s.nickname = "Rook";
    s.level = 3;
    velmora2::native::receive_player_state(s);
    velmora2::leaderboard board{"Fame", {}};
    for (int i = 1; i <= 100; ++i) {
        const std::string id = i == 60 ? "p1" : "q" + std::to_string(i);
        if (i != 60) velmora2::ProfileDatabase().add({id, "Hustler " + std::to_string(i), 1 + i % 12, "", true});
        auto player = i == 60 ? velmora2::ProfilePtr(velmora2::Player_GetInstance()) : velmora2::ProfileDatabase().get(id);
        board.rows.push_back({player, i, (101 - i) * 12'345});
    }
    auto view = ui::core::view::builder<ui::top_hustlers>().build(std::shared_ptr<ui::navigator>());
    view->leaderboards = {board};
    for (auto _ : state) {
        view->set_leaderboard(1);
        benchmark::DoNotOptimize(view->ui.own_row.get());
    }
    view->finalize();
}
BENCHMARK(draw_a_board_of_100_rows)->Unit(benchmark::kMillisecond);

// A data folder whose world.json is the game's with a crowd of `players`.
std::filesystem::path world_of(std::int64_t players) {
    const auto source = velmora2::native::default_data_dir();
    auto dir = std::filesystem::temp_directory_path() / ("velmora-bench-rankings-" + std::to_string(players));
    std::filesystem::create_directories(dir);
    for (const char* name : {"world.json", "passive_trading.json", "chat.json"})
        std::filesystem::copy_file(source / name, dir / name, std::filesystem::copy_options::overwrite_existing);
    auto rules = velmora2::native::read_data_file(dir / "world.json");
    if (!rules.ok()) std::abort();
    rules.value["players"]["crowd"] = players;
    auto text = engine::write_json(rules.value, false);
    if (!text.ok()) std::abort();
    std::ofstream(dir / "world.json") << text.text;
    return dir;
}

void server_ranks_n_players(benchmark::State& state) {
    const std::int64_t players = state.range(0);
    bench_setup::load_game_catalogues();
    const auto dir = world_of(players);
    engine::files().set_root(dir / "var");
    velmora2::native::simulated_server server(dir);
    std::string session;
    auto submit = [&](std::string path, const velmora2::xml_node& body) {
        std::string answer;
        server.submit({1, std::move(path), session, velmora2::write_xml(body)},
                      [&answer](velmora2::native::wire_reply r) { answer = std::move(r.body); });
        return answer;
    };
    using velmora2::xml_node;
    auto login = velmora2::read_xml(submit(std::string(proto::login_path),
                                           xml_node::element("request", {xml_node::leaf("device", "bench")})));
    if (!login.ok() || !login.node->child(proto::session)) std::abort();
    session = login.node->child(proto::session)->text_form();
    const auto body = xml_node::element(std::string(proto::request_root));
    for (auto _ : state) {
        auto reply = submit(std::string(proto::leaderboards_path), body);
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetComplexityN(players);
    std::filesystem::remove_all(dir);
}
BENCHMARK(server_ranks_n_players)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
