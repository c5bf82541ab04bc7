#pragma once
// The main screen's harness with the chase, runaway and bust screens made deterministic: the
// chase scene is a plain widget whose end the test sends (`completed.notify()`), every scene
// asked for is kept in `chases` and the random picks take their lowest value.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connections.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/modal/chase_runaway_view.hpp"
#include "game/scripts/ui/modal/chase_view.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace velmora_test {

class main_view_chase_fixture : public main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        ui::chase_view::set_scene_factory([this](const ui::chase_view::scene_args& a) {
            chases.push_back(a);
            ui::chase_view::scene s;
            s.widget = std::make_shared<engine::widget>();
            s.connect_completed = [this](std::function<void()> h) { return completed.connect_scoped([h = std::move(h)] { h(); }); };
            s.set_property = [](std::string_view, double) {};
            return s;
        });
        ui::chase_runaway_view::set_random_source([](int low, int) { return low; });
        ui::busted_modal::set_random_source([](int low, int) { return low; });
    }
    void TearDown() override {
        ui::chase_view::set_scene_factory(nullptr);
        ui::chase_runaway_view::set_random_source(nullptr);
        ui::busted_modal::set_random_source(nullptr);
        main_view_fixture::TearDown();
    }

    engine::native_signal<> completed;
    std::vector<ui::chase_view::scene_args> chases;
};

}  // namespace velmora_test
