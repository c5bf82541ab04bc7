#pragma once
// `ui.heat_modal`: the police heat screen. Under a detective with blinking police lights it
// shows the heat level word in the level's colour, the heat bar, the cool-down time and a
// Drop Heat price button; while a bust protection runs it shows only the protection and its
// countdown.
//
// `show(silent)` plays the heat alarm "ui/SFX_Busted_Loop.wav" unless `silent`, builds the
// screen, shows it as a dialog and returns it. Callers
// that attach it to a button's click pass the tapped button, which counts as silent (the
// status panel's police pane opens it so, and the gold prompt's return reopens it silently).
// The heat tutorial builds it with the view builder and shows it with its own result handler.
//
// The police lights blink as the bust screen's (ui/modal/police_lights.hpp), one on each side
// of the detective, behind him.
//
// Every frame (`update`, and once at the end of building) it reads the player's police
// exposure at the server time: without a player object it ends with RESULT_CANCEL.
// The protection is the "PoliceProtectionBonus" that runs at build time, strictly between its
// start and end; a protection that starts later shows only when the screen is opened again.
// While its time left is above 0 the speech is "KEY_HEAT_PROTECTION_ACTIVE" and the heat part
// is hidden; at 0 the same screen switches to the heat view.
//
// Drop Heat (the price read again at a click):
//   - price 0: "ui/UI_Click_05.wav" only;
//   - price within the gold: "ui/SFX_Heat_Drop.wav", `reset_heat(price)` sent, and at once the
//     price taken from the player's gold and the heat reset; the speech becomes text 576 for as
//     long as the screen stays open. Should the server refuse, the gold and the heat are put
//     back as they were, the speech returns to the level's text (574 or 575) and the
//     synchronisation error shows ("KEY_NETWORK_STATE_ERROR_SYNC", "ui/UI_Error.wav");
//   - price above the gold: the screen ends without a result, "ui/SFX_Cash_Out.wav"
//     plays and the not-enough-gold prompt opens for the missing gold; its return opens this
//     screen again, silently.
// Dismissed by the full reset, nothing follows.
// Each opening through `show` is recorded (`record_opened`, ui/titled_view.hpp).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/button.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/animations/factory.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/police_lights.hpp"
#include "native/widgets/price_button.hpp"

namespace ui {

enum class heat_modal_result { RESULT_RESET = 0, RESULT_CANCEL = 1 };

class heat_modal : public core::dialog<heat_modal_result> {
public:
    static constexpr core::view_type kind_name = "ui.heat_modal";

    using result_code = heat_modal_result;
    using enum result_code;

    static constexpr const char* alarm_sound = "ui/SFX_Busted_Loop.wav";
    static constexpr const char* drop_sound = "ui/SFX_Heat_Drop.wav";
    static constexpr const char* free_click_sound = "ui/UI_Click_05.wav";
    static constexpr const char* cash_out_sound = "ui/SFX_Cash_Out.wav";
    static constexpr std::string_view lights_key = "police_lights";
    // The numbered game texts of the detective: level 1, levels 2 to 4, after a paid drop.
    static constexpr int safe_text = 574;
    static constexpr int wary_text = 575;
    static constexpr int dropped_text = 576;

    static std::shared_ptr<heat_modal> show(bool silent = false);
    // A clicked button as the silent flag.
    static std::shared_ptr<heat_modal> show(engine::button&) { return show(true); }

    engine::widget_ptr build_ui();

    void update(double dt) override;
    void back() override;

    // Word, colour and speech of a heat level 1 to 4.
    void set_heat_hint(int level);

    // One running bonus of the protection box.
    struct attribute {
        std::string text;
        double timestamp = 0;  // its end (server seconds)
    };
    std::map<std::string, attribute> attributes;  // "bust_protection" while one runs

    struct attribute_row {
        std::shared_ptr<engine::text_label> name_label;
        std::shared_ptr<engine::text_label> time_label;
        std::shared_ptr<engine::horizontal_layout> widget;
        std::shared_ptr<engine::widget> holder;  // hidden with the row
    };

    struct ui_record {
        advisor_dialog dialog;
        std::map<std::string, attribute_row> attributes;
        std::shared_ptr<engine::frame> container;  // the protection box
        std::shared_ptr<engine::text_label> text_label;
        std::shared_ptr<engine::widget> bottom_panel;
        std::shared_ptr<engine::text_label> heat_level;
        std::shared_ptr<engine::progress_bar> heat_bar;
        std::shared_ptr<engine::text_label> cooldown_time;
        std::shared_ptr<velmora2::native::price_button> payoff;
        std::shared_ptr<engine::frame> frame;
        police_lights lights;
        bool dropped_heat = false;
    } ui;

    // Whether the protection view shows (as against the heat view).
    bool protection_shown() const { return protection_view_.value_or(false); }
    // The police lights' runner.
    const animations::factory& lights() const { return lights_; }

private:
    void refresh(double dt);
    void drop_heat();
    void place();

    animations::factory lights_;
    std::optional<bool> protection_view_;  // none until the first frame chose a view
};

}  // namespace ui
