#pragma once
// `ui.sound_check_view` ("Sound Check"): a developer window of buttons and scroll reels that
// play the game's click and scroll sounds. No control opens it; the side menu keeps an opener
// (`show_sound_check`). Its texts are fixed English texts.
//
// Sounds: building loads "ui/SFX_Scroll_01.wav" to "ui/SFX_Scroll_07.wav" and
// "ui/UI_Click_01.wav", "ui/UI_Click_02.wav", "ui/UI_Click_04.wav"; `destroy` unloads the same
// ten. "ui/UI_Click_03.wav" and "ui/SFX_Scroll_08.wav" are played without being loaded here
// (the pool loads them on demand).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class sound_check_view : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.sound_check_view";
    static constexpr std::array<std::string_view, 10> preloaded_sounds{
        "ui/SFX_Scroll_01.wav", "ui/SFX_Scroll_02.wav", "ui/SFX_Scroll_03.wav", "ui/SFX_Scroll_04.wav",
        "ui/SFX_Scroll_05.wav", "ui/SFX_Scroll_06.wav", "ui/SFX_Scroll_07.wav", "ui/UI_Click_01.wav",
        "ui/UI_Click_02.wav",   "ui/UI_Click_04.wav"};

    engine::widget_ptr build_ui();
    // Unloads the preloaded sounds, then the base release.
    void destroy() override;
    std::string title() const override { return "Sound Check"; }
    std::optional<std::string> icon() const override { return std::nullopt; }

    struct ui_record {
        std::vector<std::shared_ptr<engine::text_button>> buttons;  // UI_Click_01 .. 04
        std::vector<std::shared_ptr<engine::scroll_reel>> reels;    // SFX_Scroll_01 .. 08
    } ui;

private:
    bool loaded_ = false;
};

}  // namespace ui
