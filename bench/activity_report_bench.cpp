// The activity report: building it from 200 passive deals (sorting into groups, every row
// built once), and one frame tick while all of its groups slide open together. The overview's
// budget for a whole frame of the running game is 0.1 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/bench_setup.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/activity_log_view.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/db/databases.hpp"
#include "native/db/trade.hpp"
#include "native/widgets/widgets.hpp"

namespace {

std::vector<velmora2::passive_deal> set_up(int count) {
    bench_setup::load_game_catalogues();
    for (int i = 0; i < 10; ++i) velmora2::ProfileDatabase().add({std::to_string(100 + i), "Dealer" + std::to_string(i), 2, "", true});
    std::vector<velmora2::passive_deal> deals;
    for (int i = 0; i < count; ++i)
        deals.push_back({i, velmora2::ProfileDatabase().get(std::to_string(100 + i % 10)),
                         {i % 2 ? "BUYING" : "SELL", 1 + i % 8, 1 + (i * 7) % 30, 10 + (i * 13) % 50}});
    return deals;
}

void build_report_of_200_deals(benchmark::State& state) {
    auto deals = set_up(200);
    for (auto _ : state) {
        auto v = ui::activity_log_view::create(deals, 40, 5, 7200);
        benchmark::DoNotOptimize(v.get());
        v->finalize();
    }
}
BENCHMARK(build_report_of_200_deals)->Unit(benchmark::kMillisecond);

void frame_with_every_group_sliding(benchmark::State& state) {
    auto deals = set_up(200);
    auto v = ui::activity_log_view::create(deals, 40, 5, 7200);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& g : v->groups) {
            g->value = 0;
            g->animation_dir = 0;
            g->click();
        }
        state.ResumeTiming();
        engine::frames().tick(1.0 / 60);
    }
}
BENCHMARK(frame_with_every_group_sliding)->Unit(benchmark::kMicrosecond);

}  // namespace
