// One frame of the running game: the main screen in market mode as the first window of the
// window stack (its update sets the heat-drop price from the player's exposure), both event
// queues (timed events waiting in five queues, game events waiting behind an open modal
// view), and N running tweens stepped by the frame. Budget: 0.1 ms with 50 tweens; the cost
// should grow linearly with N (the 500 figure).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_setup.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/shell_navigator.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"

namespace {

constexpr double frame_dt = 1.0 / 60;
constexpr double now = 1'700'000'000;

using bench_setup::blocker;

// Sets up the whole game in the constructor and takes it down in the destructor. The tweens hold
// raw pointers into `values` and the frame handler captures `this`, so an object must stay where
// it was built, and `values` must not be resized once the tweens exist.
struct running_game {
    std::shared_ptr<ui::main_view> main;
    std::shared_ptr<ui::core::stacked_window> stack;
    ui::core::view_ptr modal;
    std::vector<anim::tween_ptr> tweens;
    std::vector<double> values;
    // Declared last, so it would be the first member destroyed, before the tweens its handler
    // walks through.
    engine::scoped_connection tween_frame;

    explicit running_game(int tween_count) : values(static_cast<std::size_t>(tween_count)) {
        // Clears what an earlier benchmark in the same process may have left in the records and
        // services; the set-up below then starts from a known state.
        velmora2::reset_process_records();
        engine::reset_services();
        // Swallows log lines, so that writing them does not end up in the frame time.
        engine::logs().install([](engine::log_level, std::string_view) {});
        util::bootstrap();
        const auto game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";
        // The bundle has to be loaded before the catalogues are registered, because the next step
        // takes the theme from it.
        load_bundle(game_dir / bundle_file);
        l10n::register_catalogues(game_dir, bundle().theme);
        velmora2::native::load_databases();
        velmora2::native::clock().set(now);
        velmora2::player_state s;
        s.id = "p1";
        s.level = 5;
        s.gold = 100;
        s.couriers = {{1, velmora2::CourierStateNotOccupied}, {4, velmora2::CourierStatePurchasing}};
        // The exposure is above zero so that the frame update has a price to work out;
        // main_screen_frame checks afterwards that one was set.
        s.police_exposure = {40, 100, 0.01, now, 0.2};
        velmora2::native::receive_player_state(s);

        main = ui::core::view::builder<ui::main_view>().build(std::make_shared<velmora2::shell_navigator>());
        stack = ui::core::stacked_window::builder(main).build();
        ui::core::view_controller().set_root_view(*stack);
        main->init({});
        main->moved_to_foreground();

        auto& timed = velmora2::timed_events();
        timed.create_queue("upgrade_delivery");
        timed.create_queue("item_delivery");
        timed.create_queue("bonus_expired");
        // The condition holds, as the clock was set to a positive time above, so this queue costs
        // a filter call without being held back by it.
        timed.create_queue("quests", [] { return velmora2::server_time() > 0; });
        const char* names[] = {"default", "upgrade_delivery", "item_delivery", "bonus_expired", "quests"};
        // Spreads 20 events over each of the five queues, due from now + 3600 to now + 3699, so
        // none is due at the time the clock was set to.
        for (int i = 0; i < 100; ++i) timed.queue(names[i % 5], now + 3600 + i, [] {});
        modal = ui::core::view::builder<blocker>().build();
        ui::core::view_controller().show_modal_view(modal);
        for (int i = 0; i < 10; ++i)
            velmora2::game_events().queue(velmora2::bonus_expired_event.create([](const velmora2::game_event_ptr&) { return true; }));

        for (int i = 0; i < tween_count; ++i) {
            // Stable because the vector got its full size in the constructor's initialiser and
            // does not grow.
            double* v = &values[static_cast<std::size_t>(i)];
            // At 1/60 per frame a tween of length 1e9 needs about 6e10 frames to end, so all N
            // keep running however many passes are made.
            tweens.push_back(anim::lerp<double>::create(
                {.time = 1e9, .from = 0.0, .to = 1.0, .property = [v](double x) { *v = x; }}));
        }
        tween_frame = engine::frames().connect_scoped([this](double dt) {
            for (auto& t : tweens) t->update(dt);
        });
    }
    ~running_game() {
        // The frame handler goes first, as it uses `this`. The views are let go next, and the
        // records and services are reset after them, in the same order as at the start.
        tween_frame.disconnect();
        main.reset();
        stack.reset();
        modal.reset();
        velmora2::reset_process_records();
        engine::reset_services();
    }
};

void main_screen_frame(benchmark::State& state) {
    running_game game(static_cast<int>(state.range(0)));
    // An error raised before the loop keeps the loop from running any pass, so no figure is
    // reported for the wrong screen.
    if (!game.main->commodities_shown()) state.SkipWithError("the main screen is not in market mode");
    for (auto _ : state) engine::frames().tick(frame_dt);
    // strtoll gives 0 for text that does not start with a number, so an empty price fails here
    // just like a price of zero.
    if (std::strtoll(game.main->ui.payoff->price().c_str(), nullptr, 10) <= 0)
        state.SkipWithError("the heat-drop price was not set");
}
BENCHMARK(main_screen_frame)->Arg(50)->Arg(500);

}  // namespace
