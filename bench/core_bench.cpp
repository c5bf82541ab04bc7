// Table, table dump and signal costs.

#include <benchmark/benchmark.h>

#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/util/signal.hpp"

namespace {

// Builds the same table each time, with 250 entries of each of four kinds. For example, i = 5
// stores 2.5 under "key.5", and i = 6 stores a string holding quotes and a line break. The default
// case uses bare integer keys (3, 7, up to 999) with a small nested table as the value, so a dump
// has to deal with both key types and with nesting.
util::value thousand_entries() {
    util::table t;
    for (int i = 0; i < 1000; ++i) {
        switch (i % 4) {
        case 0: t.set("key." + std::to_string(i), i); break;
        case 1: t.set("key." + std::to_string(i), i * 0.5); break;
        case 2: t.set("key." + std::to_string(i), "text with \"quotes\"\n" + std::to_string(i)); break;
        default: t.set(i, util::table{{"on", true}, {"n", i}}); break;
        }
    }
    return util::value(std::move(t));
}

void write_table_dump_1000(benchmark::State& state) {
    auto v = thousand_entries();
    // Building the table stays outside the loop, so only the writing is timed.
    for (auto _ : state) benchmark::DoNotOptimize(engine::write_table_dump(v));
}
BENCHMARK(write_table_dump_1000);

void read_table_dump_1000(benchmark::State& state) {
    auto text = engine::write_table_dump(thousand_entries()).text;
    for (auto _ : state) benchmark::DoNotOptimize(engine::read_table_dump(text));
    // Each pass reads the whole text once, so passes times text size gives a rate in bytes per
    // second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(read_table_dump_1000);

// Both should grow linearly with the entry count: compare the 10,000 and 100,000 figures.
void table_append(benchmark::State& state) {
    auto n = state.range(0);
    for (auto _ : state) {
        util::table t;
        for (std::int64_t i = 0; i < n; ++i) t.push_back(i);
        // The table is created and destroyed inside the timed loop, so freeing it counts towards
        // the figure as well.
        benchmark::DoNotOptimize(t.sequence_size());
    }
    state.SetComplexityN(n);
}
BENCHMARK(table_append)->Arg(10'000)->Arg(100'000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void table_erase_every_second(benchmark::State& state) {
    auto n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        util::table t;
        for (std::int64_t i = 0; i < n; ++i) t.push_back(i);
        state.ResumeTiming();
        // Walks the even keys upwards, n included: 5,000 erase calls for n = 10,000.
        for (std::int64_t i = 2; i <= n; i += 2) t.erase(i);
        benchmark::DoNotOptimize(t.size());
        state.PauseTiming();  // freeing the rest is no part of the erasing
        t.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(table_erase_every_second)->Arg(10'000)->Arg(100'000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void notify_signal_100_slots(benchmark::State& state) {
    util::signal<int> s;
    long sum = 0;
    // With v = 1, slot i adds 1 + i, so one notify adds 100 + 4,950 = 5,050 to the sum.
    for (int i = 0; i < 100; ++i) s.connect([&sum, i](int v) { sum += v + i; });
    for (auto _ : state) s.notify(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(notify_signal_100_slots);

}  // namespace
