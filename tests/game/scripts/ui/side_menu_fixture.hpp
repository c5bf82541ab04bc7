#pragma once
// The fixture of the side menu's tests: the dialog fixture's game (bundle, catalogues, click
// sounds to the sound pool) with the native session logged in, and a window frame like the
// game start's: a main window, the window stack over it, the side-menu window over the stack
// as the root view, and the side-menu gesture run by the frame loop as the status panel runs
// it. Back on the side-menu window closes an open menu, as the game's Back chain does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/frame_loop.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/profile_bar.hpp"
#include "game/scripts/ui/side_menu_gesture.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace velmora_test {

class test_main_window : public ui::core::window {
public:
    static constexpr ui::core::view_type kind_name = "test.main_window";
    engine::widget_ptr build_ui() {
        auto root = std::make_shared<engine::widget>();
        root->set_id("main");
        root->set_origin(0, 0);
        root->set_size(1, 1);
        return root;
    }
    std::string title() const override { return ""; }
};

class side_menu_fixture : public dialog_fixture, public native_session {
protected:
    // 1/32 s: binary-exact frame times.
    static constexpr double dt = 1.0 / 32;

    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
    }

    // Logs a player in and builds the frame.
    void start(int level = 1, std::int64_t rp = 0) {
        log_in(login_reply("p7", "Rook", level, rp));
        build_frame();
    }

    void build_frame() {
        main = ui::core::view::builder<test_main_window>().build();
        stack = ui::core::stacked_window::builder(main).build();
        window = ui::core::side_menu::builder(stack).build();
        engine::views().set_root_view(window->pdata());
        gesture = ui::side_menu_gesture::create(window, [] { return ui::profile_bar::create(); });
        frame_conn = engine::frames().connect_scoped([g = std::weak_ptr<ui::side_menu_gesture>(gesture)](double t) {
            if (auto s = g.lock()) s->update(t);
        });
        auto& frame = ui::side_menu_frame_record();
        frame.push_window = [s = std::weak_ptr<ui::core::stacked_window>(stack)](std::shared_ptr<ui::core::window> w) {
            if (auto st = s.lock()) st->push_window(std::move(w));
        };
        frame.close_menu = [g = std::weak_ptr<ui::side_menu_gesture>(gesture)] {
            if (auto s = g.lock()) s->hide_profile_info();
        };
        ui::core::view_delegate back;
        back.on_back = [this](ui::core::view&) {
            if (window->is_open()) gesture->hide_profile_info();
        };
        ui::core::delegate_builder(std::move(back)).build(window);
    }

    // Opens the menu and runs the open slide to its end.
    void open_menu() {
        gesture->show_profile_info();
        tick(dt, 5);
    }

    std::shared_ptr<ui::profile_bar> menu() const {
        return std::dynamic_pointer_cast<ui::profile_bar>(gesture->profile_bar());
    }
    double offset() const { return window->window_offset().x; }
    int sounds_heard(const std::string& id) const {
        int n = 0;
        for (const auto& s : engine::sounds().heard()) n += s == id;
        return n;
    }

    // Loads the databases from a copy of the data folder whose balance values are `values`
    // (a JSON object text).
    void load_balance_values(const std::string& values) {
        auto dir = data_dir() / "db";
        std::filesystem::create_directories(dir);
        for (const auto& f : std::filesystem::directory_iterator(velmora2::native::default_data_dir()))
            std::filesystem::copy_file(f.path(), dir / f.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::ofstream(dir / "balance_values.json") << "{\"about\": \"test\", \"values\": " << values << "}";
        ASSERT_TRUE(velmora2::native::load_databases(dir).ok());
    }

    std::shared_ptr<test_main_window> main;
    std::shared_ptr<ui::core::stacked_window> stack;
    std::shared_ptr<ui::core::side_menu> window;
    std::shared_ptr<ui::side_menu_gesture> gesture;
    engine::scoped_connection frame_conn;
};

}  // namespace velmora_test
