#pragma once
// `ui.choose_avatar`: the explainer that opens the avatar change, the paid premium feature with
// which the player replaces the avatar other players see by a photo of the device's gallery.
//
// The opener: the store's avatar feature calls `ui::choose_avatar::show(cb)` (after its own
// level and gold checks) and gets, at most once, the id the game server made for the uploaded
// avatar, which it then buys with "/api/buyPremiumItem.do". The flow:
//   explainer -> "Choose an Image" -> the gallery (ui/confirm_avatar.hpp) -> the crop view
//   (ui/image_customization_view.hpp) -> Done: the upload, shown in the confirmation view ->
//   the server's id -> "Yes, This One Is Good" -> the confirmation view closes -> cb(id).
// `cb` runs only after every view of the flow has closed, with the id of the last finished
// upload; never when the player closes or backs out of any view, when the gallery gives no
// usable photo, or when no id arrives. There is no failure callback.
//
// The explainer: three steps (choose an image, preview, confirm) with arrows between them, the
// explanation in a light box, and one green button "Choose an Image" (RESULT_CONFIRM, which
// goes on to the gallery); the close button and Back end it with RESULT_CANCEL and the flow.

#include <functional>
#include <memory>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/avatar_frame.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui {

enum class choose_avatar_result { RESULT_CANCEL = 0, RESULT_CONFIRM = 1 };

class choose_avatar : public core::dialog<choose_avatar_result> {
public:
    static constexpr core::view_type kind_name = "ui.choose_avatar";

    using result_code = choose_avatar_result;
    using enum result_code;
    // Gets the generated avatar id, exactly as the server answered it.
    using generated_callback = std::function<void(const std::string& generated_id)>;

    // Shows the explainer and returns at once (the view, for tests).
    static std::shared_ptr<choose_avatar> show(generated_callback cb);
    static std::shared_ptr<choose_avatar> create();

    engine::widget_ptr build_ui();
    void back() override;

    struct ui_record {
        avatar_frame frame;
        std::shared_ptr<engine::text_label> step_labels[3];
        std::shared_ptr<engine::picture> upload_picture;
        std::shared_ptr<velmora2::native::avatar_widget> preview;
        std::shared_ptr<velmora2::native::avatar_widget> confirmed;
        std::shared_ptr<engine::picture> tick;
        std::shared_ptr<engine::text_label> explanation;
        std::shared_ptr<engine::text_button> choose;
    } ui;
};

}  // namespace ui
