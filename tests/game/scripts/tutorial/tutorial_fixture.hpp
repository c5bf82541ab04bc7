#pragma once
// The scripted tutorials in the whole game: the shell's start-up over a simulated game server
// whose world is the game's own with the test's changes (new player, tutorial rules, trades),
// the server's clock driven by the frames, and helpers to play a tutorial through taps as a
// player would and to check what it leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/analytics/analytics.hpp"
#include "engine/textures/texture_service.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/game/scripts/shell_fixture.hpp"
#include "tests/support/custom_world.hpp"

namespace velmora_test {

class tutorial_fixture : public shell_fixture {
protected:
    static constexpr double frame = 1.0 / 60;

    void SetUp() override {
        shell_fixture::SetUp();
        engine::facebook().set_available(false);
    }
    void TearDown() override {
        driver.reset();
        shell_fixture::TearDown();
    }

    // The game started and logged in on a simulated server over the game's world changed by
    // `edit`; half a second of frames lets a due tutorial start.
    void start_world(const std::function<void(nlohmann::json&)>& edit) {
        auto dir = custom_world(data_dir() / "rules", edit);
        sim = std::make_shared<velmora2::native::simulated_server>(dir);
        velmora2::native::network::set_server(sim);
        driver = std::make_unique<velmora2::native::clock_driver>();
        report_location();
        velmora2::run_entry();
        run(0.5);
        ASSERT_TRUE(velmora2::Player_IsCreated());
    }
    // A new player with these figures (level, cash, gold) and only these tutorial rules: past
    // the initial tutorial, which would otherwise go first.
    static std::function<void(nlohmann::json&)> world(int level, std::int64_t money, std::int64_t gold, nlohmann::json tutorials) {
        return [=](nlohmann::json& w) {
            w["new_player"]["active_trigger"] = "";
            w["new_player"]["level"] = level;
            w["new_player"]["money"] = money;
            w["new_player"]["gold"] = gold;
            w["new_player"]["max_money"] = std::max<std::int64_t>(money, 2000);
            w["tutorials"] = tutorials;
            w.erase("quests");  // no quest pins in the way
        };
    }

    static void run(double seconds) {
        for (double t = 0; t < seconds; t += frame) engine::frames().tick(frame);
    }
    static std::vector<ui::core::view_ptr> modals() { return ui::core::view_controller().modal_views(); }
    template <class V>
    static std::shared_ptr<V> modal() {
        for (const auto& v : modals())
            if (auto t = std::dynamic_pointer_cast<V>(v)) return t;
        return nullptr;
    }
    // A tap where a finger would be, then a few frames; whether a view took it.
    static bool tap_on(const engine::widget& w) {
        bool taken = engine::views().tap(w.screen_rect().center());
        run(0.1);
        return taken;
    }
    // Waits for the speech on top (a brief once it takes taps, a police brief at once) and taps it.
    static void dismiss_speech() {
        for (int i = 0; i < 600; ++i) {
            auto top = ui::core::view_controller().modal_views();
            auto brief = top.empty() ? nullptr : std::dynamic_pointer_cast<ui::brief_view>(top.back());
            auto police = top.empty() ? nullptr : std::dynamic_pointer_cast<ui::brief_police_view>(top.back());
            if ((brief && brief->taking_taps()) || police) {
                engine::views().tap({0.5, 0.5});
                run(0.1);
                return;
            }
            engine::frames().tick(frame);
        }
        ADD_FAILURE() << "no speech came";
    }
    static bool speech_shown() {
        for (const auto& v : modals())
            if (std::dynamic_pointer_cast<ui::brief_view>(v) || std::dynamic_pointer_cast<ui::brief_police_view>(v)) return true;
        return false;
    }

    // The step ids written to the analytics log for a tutorial, in order.
    static std::vector<std::string> step_ids(std::string_view tutorial) {
        std::vector<std::string> out;
        for (const auto& e : engine::analytics().events())
            if (e.kind == "event" && e.record.get("type").text_or("") == "tutorial" &&
                e.record.get("tutorialCode").text_or("") == tutorial)
                out.push_back(e.record.get("stepId").text_or(""));
        return out;
    }
    // Runs the clock on in coarse steps (a long wait, such as a delivery).
    static void wait(double seconds) {
        for (double t = 0; t < seconds; t += 0.25) engine::frames().tick(0.25);
    }

    static velmora2::tutorial_machine& machine() { return velmora2::tutorial(); }
    static bool at(std::string_view name, std::size_t stage) { return machine().at_stage(name, stage); }
    static velmora2::player& me() { return *velmora2::Player_GetInstance(); }
    static std::shared_ptr<ui::main_view> main() { return velmora2::main_screen(); }
    static ui::status_panel& panel() { return *velmora2::window_frame().status_panel; }
    const velmora2::native::server_world::account& stored() const { return sim->world().accounts.front().second; }

    // The tap views shown: on the root window and on any window shown as a modal view.
    static std::size_t fingers() {
        std::size_t n = 0;
        std::function<void(const engine::native_view&)> count = [&](const engine::native_view& v) {
            for (const auto& s : v.subviews()) {
                if (s->name() == ui::tap_view::kind_name) ++n;
                count(*s);
            }
        };
        if (auto w = velmora2::window_frame().window) count(*w->pdata());
        for (const auto& m : modals())
            if (m->pdata()) count(*m->pdata());
        return n;
    }

    // What every tutorial leaves when it has ended, however: the machine idle, touches free,
    // no overlay or modal view, the status panel taking input and the finger's picture off
    // the preload list.
    // While an advisor's tutorial runs: its pictures are preloaded, once each.
    static void expect_advisor_textures_preloaded() {
        const auto& pre = engine::textures().preloaded();
        for (std::string t : {std::string(ui::advisor_character), std::string(ui::tutorial_overlay_assets::finger),
                              std::string("ui/modal_wide_window:filtered")})
            EXPECT_EQ(std::count(pre.begin(), pre.end(), t), 1) << t;
    }

    void expect_game_given_back() const {
        EXPECT_FALSE(machine().current_stage());
        EXPECT_FALSE(engine::views().touch_filter());
        EXPECT_TRUE(engine::views().touch_filter_enabled());
        EXPECT_EQ(modals().size(), 0u);
        EXPECT_EQ(fingers(), 0u);
        EXPECT_TRUE(panel().ui.root_widget->enabled()) << "the status panel takes input";
        const auto& pre = engine::textures().preloaded();
        EXPECT_EQ(std::count(pre.begin(), pre.end(), std::string(ui::tutorial_overlay_assets::finger)), 0);
    }

    std::shared_ptr<velmora2::native::simulated_server> sim;
    std::unique_ptr<velmora2::native::clock_driver> driver;
};

}  // namespace velmora_test
