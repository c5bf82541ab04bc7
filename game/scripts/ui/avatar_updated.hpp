#pragma once
// `ui.avatar_updated`: the notice the store shows once the avatar change was bought: "Avatar Has
// Been Updated!", "Your New Avatar" above the player's own avatar (the player's profile, as it
// holds it now). The close button and Back end it with RESULT_CANCEL; closing only closes it.

#include <memory>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/avatar_frame.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui {

enum class avatar_updated_result { RESULT_CANCEL = 0 };

class avatar_updated : public core::dialog<avatar_updated_result> {
public:
    static constexpr core::view_type kind_name = "ui.avatar_updated";

    using result_code = avatar_updated_result;
    using enum result_code;

    static std::shared_ptr<avatar_updated> show();
    static std::shared_ptr<avatar_updated> create();

    engine::widget_ptr build_ui();
    void back() override;

    struct ui_record {
        avatar_frame frame;
        std::shared_ptr<engine::text_label> label;
        std::shared_ptr<velmora2::native::avatar_widget> avatar;
    } ui;
};

}  // namespace ui
