#pragma once
// `ui.wore_off_bust_protection`, `ui.wore_off_cash_boost`, `ui.wore_off_rp_boost`: the notices
// that a bonus bought in the store has run out. Each is a speech dialog
// (ui/modal/character_dialog.hpp): the bonus's icon on "ui/backlight_busted:filtered", the words
// `KEY_EFFECT_WORE_OFF` (style `modal_window_title_small`) over the bonus's title (style
// `modal_window_title_med`), a close button, and a speaker with a short speech. They offer
// nothing to buy.
//
//                 bust protection              cash boost                     respect boost
//   character     the detective                the accountant of the          the advisor
//                                              player's WALLET level
//   icon          ico_premium_police_disabled  ico_premium_cash_disabled      ico_premium_respect_disabled
//   title         KEY_BUST_PROTECTION          KEY_CASH_BOOST_TITLE           KEY_RP_BOOST_TITLE
//   speaker       KEY_DETECTIVE                KEY_CREW_ACCOUNTANT, ", " and  KEY_ADVISOR
//                                              that level's title
//   speech        KEY_EFFECT_WORE_OFF_*_HINT of each (what `show` passes; `create` takes any)
//
// The accountant: the WALLET level id n the player owns (the crew skill "WALLET" of the group
// "SMUGGLERSHIP") picks the n-th of "ui/characters/ch_accountant_modal_1:filtered" to
// "..._9:filtered". A level outside 1 to 9 (none owned, a broken database) shows no picture,
// and a level the skill does not list gives the speaker line without a title.
//
// The bust protection's notice has two police lights behind the detective and the frame
// (ui/modal/police_lights.hpp), each 0.9 of the screen wide and 0.5 high: with (x, y) the
// detective's origin, the left light at (x - 0.27, y), the right one at (x + 0.15, y + 0.04).
// Its blink is the keyed record "blink" of its runner, stepped once while it is built (left red
// and opaque, right transparent) and then once a frame from `update`.
//
// Result: RESULT_CANCEL (1), by the close button and by Back alike; nothing reads it. `show`
// builds the notice with its own speech and shows it over a blurred background; once it is
// closed its modal view is closed and then `handler` runs (not after the full reset). `create`
// builds one with the given speech and does not show it.

#include <memory>
#include <string>

#include "game/scripts/ui/animations/factory.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/character_dialog.hpp"
#include "game/scripts/ui/modal/police_lights.hpp"

namespace ui {

enum class wore_off_result { RESULT_CANCEL = 1 };

class wore_off_notice : public core::dialog<wore_off_result> {
public:
    using result_code = wore_off_result;
    using enum result_code;

    void back() override;

    struct ui_record {
        speech_dialog dialog;
    } ui;

protected:
    // Builds the common screen with the notice's own look; answers its root.
    engine::widget_ptr build_notice(speech_dialog_look look);
};

class wore_off_bust_protection : public wore_off_notice {
public:
    static constexpr core::view_type kind_name = "ui.wore_off_bust_protection";
    static constexpr std::string_view bonus = "PoliceProtectionBonus";
    static constexpr std::string_view blink_key = "blink";
    static constexpr double light_width = 0.9;
    static constexpr double light_height = 0.5;

    static std::shared_ptr<wore_off_bust_protection> show(core::result_handler<wore_off_bust_protection> handler = {});
    static std::shared_ptr<wore_off_bust_protection> create(std::string text);

    engine::widget_ptr build_ui(std::string text);
    void update(double dt) override;

    police_lights lights;
    const animations::factory& animations() const { return animations_; }

private:
    animations::factory animations_;
};

class wore_off_cash_boost : public wore_off_notice {
public:
    static constexpr core::view_type kind_name = "ui.wore_off_cash_boost";
    static constexpr std::string_view bonus = "CashBoostBonus";
    static constexpr std::string_view accountant_head = "ui/characters/ch_accountant_modal_";

    static std::shared_ptr<wore_off_cash_boost> show(core::result_handler<wore_off_cash_boost> handler = {});
    static std::shared_ptr<wore_off_cash_boost> create(std::string text);

    engine::widget_ptr build_ui(std::string text);
};

class wore_off_rp_boost : public wore_off_notice {
public:
    static constexpr core::view_type kind_name = "ui.wore_off_rp_boost";
    static constexpr std::string_view bonus = "RespectBoostBonus";

    static std::shared_ptr<wore_off_rp_boost> show(core::result_handler<wore_off_rp_boost> handler = {});
    static std::shared_ptr<wore_off_rp_boost> create(std::string text);

    engine::widget_ptr build_ui(std::string text);
};

// The WALLET level id the player owns (0 without a player or the skill), the accountant's
// speaker line of it ("Accountant, <the level's title>", or the first word alone for a level
// the skill does not list) and its picture under `head` (none outside 1 to 9). The duplicate
// notices read the same.
struct wallet_accountant {
    int level_id = 0;
    std::string speaker;
    std::optional<std::string> picture;
};
wallet_accountant player_wallet_accountant(std::string_view head);

}  // namespace ui
