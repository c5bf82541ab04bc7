#pragma once
// `ui.chase_runaway_view` (module scripts/ui/modal/chase_runaway_view): the runaway screen after an
// escaped chase. The runner's large picture stands on the frame; the frame holds the title
// "KEY_CHASE_RUNAWAY_MODAL_TITLE", the speaker line ("KEY_CREW_COURIER", a comma, a blank and
// the runner's name), one of the runner's escape lines, the reward ("KEY_CHASE_RUNAWAY_MODAL_REWARD",
// the RP icon and the whole part of the respect points, "%d RP") and the Collect button. It
// only shows the reward: nothing is credited.
//
// It enters as every character dialog does (character_dialog.hpp): no input and no Collect
// button until the entry has played; Back works throughout. Collect and Back end it; `show`
// shows it as a dialog, so it is closed and then the handler (when one was given) hears how it
// ended. Dismissed by the full reset it has no result and calls no handler.
//
// The escape line is drawn once, at build time, from the module's random source: a whole number
// from 1 to the number of the runner's lines. A tag outside 1 to 8 (it comes from the native
// core) is logged and shows no picture, no name and an empty line.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/character_dialog.hpp"

namespace ui {

// How the runaway screen ended.
enum class chase_runaway_ending { collected, back_key };

class chase_runaway_view : public core::dialog<chase_runaway_ending> {
public:
    static constexpr core::view_type kind_name = "ui.chase_runaway_view";

    using ending = chase_runaway_ending;
    using enum ending;

    // Gives a whole number from `low` to `high`, both included.
    using random_source = std::function<int(int low, int high)>;
    // Null restores the default, a generator seeded from the device's entropy.
    static void set_random_source(random_source source);

    // Builds the screen for runner `courier_tag` with the reward `rp` and shows it as a dialog.
    static std::shared_ptr<chase_runaway_view> show(int courier_tag, double rp,
                                                    core::result_handler<chase_runaway_view> handler = {});

    engine::widget_ptr build_ui(int courier_tag, double rp);
    void update(double dt) override;
    void back() override;

    struct ui_record {
        character_dialog dialog;
        std::shared_ptr<engine::text_label> speaker;
        std::shared_ptr<engine::text_label> text;
        std::shared_ptr<engine::text_label> reward_label;
        std::shared_ptr<engine::picture> reward_icon;
        std::shared_ptr<engine::text_label> reward;
        std::shared_ptr<engine::text_button> btn_ok;
    } ui;

    // "%d RP" of the whole part of the reward (toward 0). The deal flow bounds the reward, so one
    // without a 64-bit whole part is a fault on the way: 0 when it is not finite, the nearest
    // whole number when it lies beyond them.
    static std::string reward_text(double rp);

private:
    anim::tween_ptr entry_;
};

}  // namespace ui
