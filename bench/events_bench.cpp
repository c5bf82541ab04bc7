// One frame step of both event queues in a busy game: 1,000 timed events waiting (none due yet)
// over 5 queues, two of them with a condition filter, and 50 game events waiting behind an open
// modal view, so that every frame asks every game event and looks at every timed event.
// A second figure: the same frame when one timed routine falls due on it (rescheduled each time).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_setup.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/server_time.hpp"

namespace {

constexpr double frame_dt = 1.0 / 60;
constexpr double now = 100000;

using bench_setup::blocker;

struct busy_game {
    ui::core::view_ptr modal;
    long ran = 0;

    busy_game() {
        velmora2::reset_process_records();
        engine::reset_services();
        engine::logs().install([](engine::log_level, std::string_view) {});
        util::bootstrap();
        velmora2::native::clock().set(now);

        auto& timed = velmora2::timed_events();
        timed.create_queue("upgrade_delivery");
        timed.create_queue("item_delivery", [] { return velmora2::server_time() >= now; });
        timed.create_queue("bonus_expired");
        timed.create_queue("quests", [] { return velmora2::server_time() > 0; });
        const char* names[] = {"default", "upgrade_delivery", "item_delivery", "bonus_expired", "quests"};
        for (int i = 0; i < 1000; ++i) timed.queue(names[i % 5], now + 3600 + i, [this] { ++ran; });

        modal = ui::core::view::builder<blocker>().build();
        ui::core::view_controller().show_modal_view(modal);
        for (int i = 0; i < 50; ++i) {
            auto show = [](const velmora2::game_event_ptr&) { return true; };
            velmora2::game_events().queue(velmora2::bonus_expired_event.create(show));
        }
    }
    ~busy_game() {
        velmora2::reset_process_records();
        engine::reset_services();
    }
};

void event_queues_frame_1000_timed_50_game(benchmark::State& state) {
    busy_game game;
    for (auto _ : state) engine::frames().tick(frame_dt);
    if (game.ran != 0 || velmora2::game_events().events().size() != 50) state.SkipWithError("an event ran");
}
BENCHMARK(event_queues_frame_1000_timed_50_game);

void event_queues_frame_with_one_due_routine(benchmark::State& state) {
    busy_game game;
    auto& timed = velmora2::timed_events();
    std::function<void()> again;
    again = [&] {
        ++game.ran;
        timed.queue("quests", 0, again);
    };
    timed.queue("quests", 0, again);
    for (auto _ : state) engine::frames().tick(frame_dt);
    if (game.ran == 0) state.SkipWithError("nothing ran");
}
BENCHMARK(event_queues_frame_with_one_due_routine);

}  // namespace
