// One frame of the status panel with every bar running: the respect and cash bars each in the
// middle of a value run while a boost runs (one bonus lookup each), the police pane refreshing
// the heat, its cooldown and the shield, and the inbox badge checked. The overview's budget
// for a whole frame of the running game is 0.1 ms; this is one of its parts.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/bench_setup.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/widgets.hpp"

namespace {

class main_window : public ui::core::window {
public:
    static constexpr ui::core::view_type kind_name = "bench.main_view";
    engine::widget_ptr build_ui() { return std::make_shared<engine::widget>(); }
    std::string title() const override { return ""; }
};

void status_panel_frame_with_all_bars_running(benchmark::State& state) {
    bench_setup::load_game_catalogues();
    constexpr double now = 1'700'000'000;
    velmora2::native::clock().set(now);

    auto& frame = velmora2::window_frame();
    auto main = ui::core::view::builder<main_window>().build();
    frame.main_view = main;
    frame.stack = ui::core::stacked_window::builder(main).build();
    auto panel = ui::core::view::builder<ui::status_panel>().build();
    frame.status_panel = panel;

    velmora2::player_state s;
    s.id = "p1";
    s.level = 3;
    s.respect_points = 450;
    s.money = 4000;
    s.skill_levels = {{1, 2}, {2, 1}, {3, 2}};
    s.max_money = 5000;
    s.couriers = {{1, velmora2::CourierStatePurchasing, now + 60}, {2, velmora2::CourierStateNotOccupied, 0}};
    s.bonuses = {{"CashBoostBonus", {{"a", 0.5, now - 10, now + 1e6}}, 0, 0},
                 {"RespectBoostBonus", {{"b", 1.0, now - 10, now + 1e6}}, 0, 0},
                 {"PoliceProtectionBonus", {}, now - 10, now + 1e6}};
    s.police_exposure = {60, 100, 0.01, now};
    velmora2::native::receive_player_state(s);
    velmora2::inbox::init();
    panel->init();
    // Past the first boost highlights, so that the frames below are value runs under running boosts.
    for (int i = 0; i < 240; ++i) panel->update(1.0 / 60);

    std::int64_t cash = 1000;
    for (auto _ : state) {
        if (panel->cash_bar_controller->anim_queue.empty()) {
            cash = cash == 1000 ? 4000 : 1000;
            panel->cash_bar_controller->on_progress_changed(static_cast<double>(cash), 5000);
            panel->rp_bar_controller->on_progress_changed(cash / 5000.0, 1);
        }
        panel->update(1.0 / 60);
    }
    panel->finalize();
    velmora2::reset_process_records();
    engine::reset_services();
}
BENCHMARK(status_panel_frame_with_all_bars_running)->Unit(benchmark::kMicrosecond);

}  // namespace
