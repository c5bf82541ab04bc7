#pragma once
// The fixture of the UI kit's dialog tests: a fresh headless engine with the build record, the
// real message catalogues, button click sounds going to the engine's sound pool, and busy
// views drawing their tip from a scripted source.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/frame_loop.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "tests/support/headless.hpp"

namespace velmora_test {

inline const std::filesystem::path game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

class dialog_fixture : public headless {
protected:
    void SetUp() override {
        headless::SetUp();
        ASSERT_TRUE(load_bundle(game_dir / bundle_file));
        l10n::register_catalogues(game_dir, bundle().theme);
        engine::widget_toolkit().set_sound_player([](std::string_view sound) { engine::sounds().play(sound); });
        install_tip_source();
    }

    // What a restart of the app does to the game's records: they are dropped, and the build
    // record and the scripted tip source come back; the platform (files, catalogues) stays.
    void restart_game_records() {
        velmora2::reset_process_records();
        ASSERT_TRUE(load_bundle(game_dir / bundle_file));
        install_tip_source();
    }

    void install_tip_source() {
        ui::event_view::set_random_source([this](int low, int high) {
            draws.emplace_back(low, high);
            if (tips.empty()) return low;
            int n = tips.front();
            tips.pop_front();
            return n;
        });
    }

    // The recorded modal views of the game's view controller.
    static std::vector<ui::core::view_ptr> modal_views() { return ui::core::view_controller().modal_views(); }
    static bool has_modal_views() { return ui::core::view_controller().has_modal_views(); }
    // What is on screen, as text.
    static std::string screen() { return engine::views().screen_dump(); }
    static std::string text(std::string_view key) { return engine::messages().lookup(key); }

    // Taps the middle of a widget on screen, through the engine's touch handling.
    static bool tap(const engine::widget& w) { return engine::views().tap(w.screen_rect().center()); }

    // Installs a hand-made delegate whose `finished` closes the view, as `show_dialog` does
    // for the game's callers, and counts the calls.
    void install_closing_delegate(const ui::core::view_ptr& v) {
        ui::core::view_delegate d;
        d.finished = [this](ui::core::view& view) {
            ++finished_calls;
            ui::core::view_controller().close_modal_view(view);
        };
        ui::core::delegate_builder(std::move(d)).build(v);
    }

    std::deque<int> tips;  // the numbers the scripted source gives, then its lower bound
    std::vector<std::pair<int, int>> draws;
    int finished_calls = 0;
};

// The lines of a text, for order checks.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace velmora_test
