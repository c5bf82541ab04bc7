#pragma once
// `ui.busted_modal` (module scripts/ui/modal/busted_modal): the bust screen. A detective stands under
// two blinking police lights, says one of his bust lines and shows what is to be confiscated:
// the goods of a purchase or the cash of a sale. The player ditches the load (after the ditch
// confirmation), bribes the police with gold, or, when sharing is allowed, escapes by sharing
// the story on Facebook. The screen only reports the choice; its opener checks the gold, pays,
// and carries on with the deal.
//
// Results, stored before the screen finalizes:
//   RESULT_PAYOFF (0)  Bribe pressed (the screen does not look at the player's gold)
//   RESULT_CANCEL (1)  the ditch confirmed, or Back
//   RESULT_SHARE  (2)  the Facebook story was posted
// A declined ditch and a failed or cancelled post leave the screen open with every choice. A
// screen finalized from outside (the full reset) has no result, and an answer that comes for it
// later (a confirmation, a post) does nothing.
//
// It enters as every character dialog does (character_dialog.hpp): no input, and no Ditch,
// Bribe or share button, until the entry has played; Back works from the start. The police
// lights are one endless oscillating record of 0.5 s per sweep from 255 to 0: the left light
// takes alpha v, the right one 255 - v; in sweep k (from 1) the left light is blue when k mod 4
// is 2 or 3, else red, and the right light red when (k + 1) mod 4 is 2 or 3, else blue, so a
// light changes colour only at the end of a sweep in which it faded out. `update` advances the
// lights, then the entry.
//
// The speech is the text given to `create`, or else a detective's bust line: game string 569 to
// 573, the number drawn once at build time from the module's random source.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/ui/animations/factory.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/character_dialog.hpp"
#include "game/scripts/ui/modal/police_lights.hpp"
#include "game/scripts/velmora2/bust_details.hpp"
#include "native/widgets/price_button.hpp"

namespace ui {

enum class busted_modal_result { RESULT_PAYOFF = 0, RESULT_CANCEL = 1, RESULT_SHARE = 2 };

class busted_modal : public core::dialog<busted_modal_result> {
public:
    static constexpr core::view_type kind_name = "ui.busted_modal";

    using result_code = busted_modal_result;
    using enum result_code;

    // The detective's bust lines in the game strings.
    static constexpr int first_bust_line = 569;
    static constexpr int last_bust_line = 573;
    static constexpr std::string_view lights_key = "police_lights";
    static constexpr std::string_view detective_picture = "ui/characters/ch_cop_modal:filtered";
    static constexpr double sweep_time = police_lights::pass_time;
    // The lights' tints.
    static constexpr engine::color red = police_lights::red;
    static constexpr engine::color blue = police_lights::blue;

    // Gives a whole number from `low` to `high`, both included.
    using random_source = std::function<int(int low, int high)>;
    // Null restores the default, a generator seeded from the device's entropy.
    static void set_random_source(random_source source);

    // Builds the screen without showing it. `allow_fb` adds the share line and the share button;
    // `text` (a mark-up text), when given, replaces the detective's random bust line. The opener
    // shows it as a dialog and acts on its result.
    static std::shared_ptr<busted_modal> create(velmora2::bust_details details, bool allow_fb,
                                                std::optional<std::string> text = std::nullopt);

    engine::widget_ptr build_ui(velmora2::bust_details details, bool allow_fb, std::optional<std::string> text);
    void update(double dt) override;
    // Stores RESULT_CANCEL and finalizes.
    void back() override;

    // The lights' colours in sweep k (from 1).
    static engine::color left_light_color(int sweep);
    static engine::color right_light_color(int sweep);

    velmora2::bust_details details;

    struct ui_record {
        character_dialog dialog;
        std::shared_ptr<engine::picture> left_light;
        std::shared_ptr<engine::picture> right_light;
        std::shared_ptr<engine::text_label> speaker;
        std::shared_ptr<engine::rich_text_label> speech;
        std::shared_ptr<engine::text_label> loss_label;
        std::shared_ptr<engine::picture> loss_icon;
        std::shared_ptr<engine::text_label> loss_text;
        std::shared_ptr<velmora2::native::price_button> ditch_button;
        std::shared_ptr<velmora2::native::price_button> bribe_button;
        std::shared_ptr<engine::text_label> share_line;           // null without sharing
        std::shared_ptr<engine::container_button> share_button;  // null without sharing
    } ui;

    // The police lights' runner.
    const animations::factory& lights() const { return lights_; }

private:
    void ask_ditch();
    void share();

    animations::factory lights_;
    anim::tween_ptr entry_;
    bool sharing_ = false;  // a post is under way
};

}  // namespace ui
