#pragma once
// `ui.confirm_avatar`: the avatar change's gallery pick, hand-over to the crop view, upload,
// wait for the generated id and the player's confirmation (the flow: ui/choose_avatar.hpp).
//
// `show(cb, from_native_gallery)` builds the view. With `from_native_gallery` (the explainer's
// way) it is not shown yet: `pick` runs with a routine that shows it, so that it first shows
// when the player is done cropping, already uploading. Without, it is shown at once (the player
// starts with Choose Another). When it ends its modal view is closed first; then, for
// RESULT_CONFIRM with an id kept, `cb(generated_id)` runs. A view never shown (the flow ended
// at the gallery or in the crop view) is dropped without its handler.
//
// `pick(show, crop)`: a new avatar picker (`velmora2::AvatarPicker()`) is shown the device's
// gallery; then, by its result:
//   picked (10), no crop view given: the crop view opens with the photo; its Choose Another
//     runs `pick` again with the same show routine and that crop view, its Done is the upload
//     of this picker's photo;
//   picked, a crop view given: the new photo goes into it (fit, zoom and position afresh) and
//     its Done now uploads this picker's photo; it stays open;
//   too large (3): the message becomes KEY_AVATAR_OVERSIZED ("...exceed 4 MB..."), nothing else
//     changes (an open crop view stays as it was; the show routine is not called), so at the
//     very first pick the player sees nothing and the flow ends;
//   any other result: nothing changes (at the first pick the flow ends, no view open).
// Done in the crop view: the picker crops by the crop view's scale and rectangle, the show
// routine (if any) shows this view, the spinner shows, `uploading` becomes true, the message
// the waiting text, the picker uploads, and a handler is connected to its id signal. The id:
// the confirm text, the spinner hidden, the cropped photo in the avatar, `generated_id` kept
// (a later upload's replaces it), `uploading` false.
//
// Buttons: Yes ("Yes, This One Is Good") ends with RESULT_CONFIRM; Choose Another runs `pick()`
// (a new crop view, whose Done uploads into this same view); both do nothing while uploading.
// The close button and Back end with RESULT_CANCEL, also while uploading. A handler on a
// picker's id signal is disconnected once its id came (with the picker let go), and when the
// view ends every one still connected is: an id that comes later does nothing to the game.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/image_customization_view.hpp"
#include "game/scripts/ui/modal/avatar_frame.hpp"
#include "native/avatar_picker/avatar_picker.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui {

enum class confirm_avatar_result { RESULT_CANCEL = 0, RESULT_CONFIRM = 1 };

class confirm_avatar : public core::dialog<confirm_avatar_result> {
public:
    static constexpr core::view_type kind_name = "ui.confirm_avatar";

    using result_code = confirm_avatar_result;
    using enum result_code;
    using generated_callback = std::function<void(const std::string& generated_id)>;
    using show_routine = std::function<void()>;

    static std::shared_ptr<confirm_avatar> show(generated_callback cb, bool from_native_gallery = false);
    static std::shared_ptr<confirm_avatar> create();

    engine::widget_ptr build_ui();
    void pick(show_routine cb = {}, std::shared_ptr<image_customization_view> image_customization_view = nullptr);
    void back() override;
    void on_destroy() override;

    // The buttons' actions.
    void confirm();
    void choose_another();

    bool uploading = false;
    std::optional<std::string> generated_id;
    // Handlers connected to pickers' id signals and not yet disconnected (for tests).
    std::size_t picker_connections() const { return connections_.size(); }

    struct ui_record {
        avatar_frame frame;
        std::shared_ptr<velmora2::native::avatar_widget> avatar;
        std::shared_ptr<engine::busy_spinner> spinner;
        std::shared_ptr<engine::picture> tip;
        std::shared_ptr<engine::text_label> message;
        std::shared_ptr<engine::text_button> choose_another;
        std::shared_ptr<engine::text_button> yes;
    } ui;

private:
    // What Done in a crop view does with the photo of `picker`.
    image_customization_view::done_routine upload_routine(std::shared_ptr<velmora2::avatar_picker> picker, show_routine cb);
    void generated(const velmora2::avatar_picker& picker, const std::string& id);

    // A picker whose upload runs, and the handler on its id signal (which ends with the entry).
    struct picker_connection {
        std::shared_ptr<velmora2::avatar_picker> picker;
        velmora2::native::connection handler;
    };
    std::vector<picker_connection> connections_;
};

}  // namespace ui
