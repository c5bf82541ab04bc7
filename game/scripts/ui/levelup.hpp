#pragma once
// `ui.levelup`: the modal that announces a new rank: the rank's number on a badge and its name,
// a line of advice from the mentor (a game string drawn from 594 to 636), and a Facebook share
// button that earns the present level's sharing reward, or, built without sharing (the initial
// tutorial's rank 2), a plain OK button.
//
// Building it marks the equipment slots that open at this rank as newly unlocked
// (`unlock_slots_for_level`), so the equipment screen animates them when it is next built; every
// build marks them.
//
// How it ends:
//   - Back: RESULT_CANCEL at once, at any rank, never the rate-us prompt;
//   - the close button: RESULT_CANCEL; from rank 6 on while the rate-us prompt is `available()`
//     (tested at the click) the prompt opens over it first with "ui/SFX_Notice.wav", and the
//     level-up ends once the prompt has closed, whichever way it did;
//   - OK: ends at once without a result;
//   - Share: the level-up stays open while `facebook_sharing::levelup` posts and asks for the
//     reward (nothing happens without a player, and a second tap while a share runs is ignored);
//     when the share ends, from rank 6 on while the prompt is available the prompt opens first;
//     then the level-up ends without a result and, after a successful share only, the reward
//     sound "ui/SFX_Premium_Purchase.wav" plays. A failed share still ends it.
// The rate-us prompt always closes before the level-up ends. RESULT_UPGRADE is declared for
// openers that would push the crew window; the level-up never sets it.
//
// A rank beyond the levels table shows the last rank's name.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/util/random_source.hpp"

namespace ui {

class rateus;

enum class levelup_result { RESULT_UPGRADE = 0, RESULT_CANCEL = 1 };

class levelup : public core::dialog<levelup_result> {
public:
    static constexpr core::view_type kind_name = "ui.levelup";

    using result_code = levelup_result;
    using enum result_code;

    static constexpr std::string_view levelup_sound = "ui/SFX_LevelUp.wav";
    static constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";
    static constexpr std::string_view reward_sound = "ui/SFX_Premium_Purchase.wav";
    static constexpr std::string_view icon_texture = "ui/levelup/ico_newrank:filtered";
    static constexpr std::string_view backlight_texture = "ui/levelup/backlight_newrank:filtered";
    static constexpr std::string_view badge_texture = "ui/ico_level_large:filtered";
    // The mentor's advice: one of the game strings from 594 to 636.
    static constexpr int first_advice = 594;
    static constexpr int last_advice = 636;
    // The rate-us prompt follows from this rank on.
    static constexpr int rateus_rank = 6;

    // The advice's source (tests set their own).
    static void set_random_source(util::random_source source);

    engine::widget_ptr build_ui(int level_id, bool fb_share_available = true);
    void back() override { done(RESULT_CANCEL); }

    int level_id = 0;
    bool fb_share_available = true;
    int advice_id = 0;
    // A share that has not ended yet.
    bool sharing() const { return sharing_; }

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::count_badge> badge;
        std::shared_ptr<engine::text_label> rank_name;
        std::shared_ptr<engine::container_button> share;  // with sharing
        std::shared_ptr<engine::container_button> ok;     // without
        std::weak_ptr<rateus> rateus_prompt;              // while one is open over it
    } ui;

private:
    bool offers_rateus() const;
    // Shows the prompt over the level-up; `then` runs once it has closed.
    void show_rateus(std::function<void(levelup&)> then);
    void close_clicked();
    void share_clicked();
    void share_ended(bool success);

    bool sharing_ = false;
};

// The level-up of the main screen, the activity report and the runners list: "ui/SFX_LevelUp.wav",
// then the level-up for `level_id` with sharing, shown as a dialog.
std::shared_ptr<levelup> show_levelup_screen(int level_id);

}  // namespace ui
