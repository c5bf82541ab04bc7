#pragma once
// `ui.not_enough_gold`: asks whether the player wants more gold and leads to the store on its
// gold packs. Its opener has already checked the gold and played "ui/SFX_Cash_Out.wav".
//
// The prompt answers RESULT_STORE (the Bank button) or RESULT_CANCEL (the close button, Back) and
// opens nothing itself. `show(gold_missing, restore_callback)` builds it (the missing amount is
// accepted but not shown), shows it as a dialog and plays "ui/SFX_Notice.wav". When it ends it
// is closed, and then:
//   - RESULT_STORE (the Bank button): the game start's navigator (`velmora2::window_frame()`)
//     pushes a store window made with the restore callback; the store calls the callback once
//     when it is popped;
//   - RESULT_CANCEL (the close button or Back): the callback runs at once, so the screen that
//     lacked gold comes back;
//   - no result, or dismissed by the full reset: nothing runs at all, so nothing reopens over a
//     player that is being destroyed.
// So the callback runs at most once through this prompt.

#include <functional>
#include <memory>
#include <optional>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/prompt_frame.hpp"

namespace ui {

enum class not_enough_gold_result { RESULT_CANCEL = 0, RESULT_STORE = 1 };

class not_enough_gold : public core::dialog<not_enough_gold_result> {
public:
    static constexpr core::view_type kind_name = "ui.not_enough_gold";

    using result_code = not_enough_gold_result;
    using enum result_code;

    static std::shared_ptr<not_enough_gold> show(double gold_missing, std::function<void()> restore_callback = nullptr);

    engine::widget_ptr build_ui(double gold_missing);

    void back() override;

    struct ui_record {
        prompt_frame prompt;
        std::shared_ptr<engine::text_label> body;
    } ui;

    double gold_missing = 0;
};

}  // namespace ui
