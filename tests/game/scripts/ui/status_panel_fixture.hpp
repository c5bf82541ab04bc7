#pragma once
// The status panel's fixture: the dialog fixture's engine with the session's native core and
// a window frame as the game start builds it (a main screen with a footer that counts its
// marks, the window stack, the side-menu window, the panel over the stack) before the login.
// `log_in_player` logs a scripted player in and runs `init`; `set_player` then changes the
// player's state as a server answer does.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/views/view_controller.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/player.hpp"
#include "native/widgets/widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace velmora_test {

class footer_window : public ui::core::window, public velmora2::main_view_footer {
public:
    static constexpr ui::core::view_type kind_name = "test.main_view";
    engine::widget_ptr build_ui(std::string name) {
        name_ = std::move(name);
        auto root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        return root;
    }
    std::string title() const override { return name_; }
    std::optional<std::string> icon() const override {
        return name_.empty() ? std::nullopt : std::optional<std::string>("ui/ico_cash:filtered");
    }
    void set_crew_new_items_count(int count) override { crew_count = count; }
    void set_equipment_new_items_count(int count) override { equipment_count = count; }

    std::string name_;
    int crew_count = -1;
    int equipment_count = -1;
};

class status_panel_fixture : public dialog_fixture, protected native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        velmora2::native::register_widget_kinds();
        ui::load_text_styles();
        auto& frame = velmora2::window_frame();
        main = ui::core::view::builder<footer_window>().build(std::string());
        frame.main_view = main;
        frame.stack = ui::core::stacked_window::builder(main).build();
        ui::core::view_delegate d;
        d.on_window_pushed = [](ui::core::stacked_window& s) {
            if (auto& p = velmora2::window_frame().status_panel) p->on_window_stack_changed(s);
        };
        d.on_window_poped = d.on_window_pushed;
        ui::core::delegate_builder(std::move(d)).build(frame.stack);
        frame.window = ui::core::side_menu::builder(frame.stack).build();
        panel = ui::core::view::builder<ui::status_panel>().build();
        frame.status_panel = panel;
        frame.stack->add_subview(panel);
        engine::views().set_root_view(frame.window->pdata());
        panel->on_window_stack_changed(*frame.stack);
    }

    // A player with these figures and the crew levels (skill id -> level id).
    static velmora2::player_state player(int level = 1, std::int64_t rp = 0, std::int64_t money = 500,
                                         std::int64_t gold = 10, int wallet = 1, int runners = 2, int busy = 0) {
        velmora2::player_state s;
        s.id = "p1";
        s.nickname = "Rook";
        s.level = level;
        s.respect_points = rp;
        s.money = money;
        s.gold = gold;
        s.skill_levels = {{1, 1}, {2, 1}, {3, wallet}};
        auto w = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkill("WALLET")->getLevel(wallet);
        s.max_money = w ? static_cast<std::int64_t>(w->getValue()) : 0;
        for (int i = 0; i < runners; ++i)
            s.couriers.push_back({i + 1, i < busy ? velmora2::CourierStatePurchasing : velmora2::CourierStateNotOccupied,
                                  i < busy ? start_time + 60 : 0});
        return s;
    }

    void log_in_player(velmora2::player_state s = player()) {
        velmora2::native::receive_player_state(std::move(s));
        panel->init();
    }
    static void set_player(velmora2::player_state s) { velmora2::native::receive_player_state(std::move(s)); }
    static velmora2::player_state state() { return velmora2::Player_GetInstance()->state(); }

    // Frames of 1/8 s: binary exact, so runs end on a frame.
    void frames(int n) { tick(0.125, n); }

    std::shared_ptr<footer_window> main;
    std::shared_ptr<ui::status_panel> panel;
};

}  // namespace velmora_test
