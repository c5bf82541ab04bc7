#pragma once
// `ui.bust_protection_duplicate`, `ui.cash_boost_duplicate`, `ui.rp_boost_duplicate`: before the
// store buys a bonus of a kind that still runs, one of these tells the player that buying again
// lengthens the running bonus rather than raising it. Each shows the time the running bonus has
// left beside the duration the purchase buys, and lets the player buy anyway or close it.
//
// A speech dialog (ui/modal/character_dialog.hpp) with the icon "ui/ico_dropheat:filtered" on
// "ui/backlight_busted:filtered", the title in `modal_window_title_big` and a close button; then
// the speech box, a timer box of two rows (a label in `modal_param` taking the free width, the
// timer icon, the value in `modal_param_value`), the free height, and a green Buy button
// centred in the last row:
//
//                 bust protection                  cash boost                   RP boost
//   character     "ui/characters/ch_cop_modal"     the accountant of the        "ui/characters/Modal/
//                                                  player's WALLET level        ch_advisor_modal"
//   speaker       KEY_DETECTIVE                    KEY_ACCOUNTANT               KEY_ADVISOR
//   title         KEY_MORE_PROTECTION_TIME         KEY_MORE_BOOST_TIME          KEY_MORE_BOOST_TIME
//   hint          KEY_EFFECT_DUPLICATE_<kind>_HINT
//   timer rows    KEY_CURRENTLY_ACTIVE_<kind> / KEY_NEW_<kind>
//   buy button    KEY_BUY_<kind>
//   timers        filled when built              on the first frame           on the first frame
//
// The accountant's picture is the n-th of "ui/characters/Modal/ch_accountant_modal_1:filtered"
// to "..._9:filtered" for the WALLET level id n; a level outside 1 to 9 shows none.
//
// Every frame (`update`) the first value shows the short duration (`format::duration_string`)
// of max(0, `effect_endtime` - server time) and the second that of `effect_duration`: the time
// left counts down and stays at 0; the notice never closes itself and never adds the two.
//
// Results: RESULT_CANCEL (1) by the close button and Back, RESULT_BUY (2) by the buy button;
// exactly one, the first. `show` builds the notice and shows it over a blurred background; once
// it is closed its modal view is closed and then `on_finished` gets the result, when given (not
// after the full reset).

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/character_dialog.hpp"

namespace ui {

enum class boost_duplicate_result { RESULT_CANCEL = 1, RESULT_BUY = 2 };

class boost_duplicate : public core::dialog<boost_duplicate_result> {
public:
    using result_code = boost_duplicate_result;
    using enum result_code;

    void update(double dt) override;
    void back() override;

    double effect_endtime = 0;
    double effect_duration = 0;

    struct ui_record {
        speech_dialog dialog;
        std::shared_ptr<engine::text_label> time_left;
        std::shared_ptr<engine::text_label> new_duration;
        std::shared_ptr<engine::text_button> buy;
    } ui;

protected:
    // What one notice of the family shows.
    struct family {
        std::optional<std::string> character;
        std::string speaker;  // a finished text
        std::string_view title_key, hint_key, active_key, new_key, buy_key;
        bool timers_when_built = false;
    };
    engine::widget_ptr build_notice(const family& f, double endtime, double duration);

private:
    void fill_timers();
};

class bust_protection_duplicate : public boost_duplicate {
public:
    static constexpr core::view_type kind_name = "ui.bust_protection_duplicate";
    static std::shared_ptr<bust_protection_duplicate> show(double effect_endtime, double effect_duration,
                                                           core::result_handler<bust_protection_duplicate> on_finished = {});
    engine::widget_ptr build_ui(double effect_endtime, double effect_duration);
};

class cash_boost_duplicate : public boost_duplicate {
public:
    static constexpr core::view_type kind_name = "ui.cash_boost_duplicate";
    static constexpr std::string_view accountant_head = "ui/characters/Modal/ch_accountant_modal_";
    static std::shared_ptr<cash_boost_duplicate> show(double effect_endtime, double effect_duration,
                                                      core::result_handler<cash_boost_duplicate> on_finished = {});
    engine::widget_ptr build_ui(double effect_endtime, double effect_duration);
};

class rp_boost_duplicate : public boost_duplicate {
public:
    static constexpr core::view_type kind_name = "ui.rp_boost_duplicate";
    static std::shared_ptr<rp_boost_duplicate> show(double effect_endtime, double effect_duration,
                                                    core::result_handler<rp_boost_duplicate> on_finished = {});
    engine::widget_ptr build_ui(double effect_endtime, double effect_duration);
};

}  // namespace ui
