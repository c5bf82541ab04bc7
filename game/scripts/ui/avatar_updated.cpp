/*
 * Builds and shows a notice whose column holds a centred text line and, below it, the avatar of
 * the local player. `show` creates the view through the builder and hands it to the dialog layer;
 * `build_ui` fills the `ui` record and returns the frame's root. The close button and `back` end
 * it with the same result, so a caller cannot tell them apart.
 */
#include "game/scripts/ui/avatar_updated.hpp"

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"

namespace ui {

std::shared_ptr<avatar_updated> avatar_updated::show() { return core::show_dialog(create()); }

std::shared_ptr<avatar_updated> avatar_updated::create() { return core::view::builder<avatar_updated>().build(); }

engine::widget_ptr avatar_updated::build_ui() {
    auto& messages = engine::messages();
    ui.frame = build_avatar_frame(messages.lookup("KEY_AVATAR_HAS_BEEN_UPDATED"));
    ui.label = parts::label("your_new_avatar", "small_hl", messages.lookup("KEY_YOUR_NEW_AVATAR"));
    ui.label->set_text_alignment(engine::align::hcenter | engine::align::vcenter);
    ui.label->set_hsize_policy(engine::size_policy::expanding);
    ui.frame.column->add_widget(ui.label);
    ui.avatar = std::make_shared<velmora2::native::avatar_widget>();
    ui.avatar->set_id("avatar");
    ui.avatar->setAvatarSize(velmora2::Avatar_SizeLarge);
    // The player's own profile: the player object is the profile the core keeps of the player.
    ui.avatar->setProfile(velmora2::ProfilePtr(velmora2::Player_GetInstance()));
    // The spacers on both sides share the free width, which keeps the avatar in the middle.
    auto row = std::make_shared<engine::horizontal_layout>();
    row->add_widget(parts::hspacer());
    row->add_widget(ui.avatar);
    row->add_widget(parts::hspacer());
    ui.frame.column->add_layout(row);
    ui.frame.place();

    // The dialog owns the button through `ui`, so a strong pointer in the handler would make the
    // dialog keep itself alive. `shared_from_this` needs a shared owner to exist before `build_ui`
    // runs.
    std::weak_ptr<avatar_updated> weak = std::static_pointer_cast<avatar_updated>(shared_from_this());
    keep(ui.frame.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](avatar_updated& self, engine::button&) { self.done(RESULT_CANCEL); })));
    return ui.frame.root;
}

void avatar_updated::back() { done(RESULT_CANCEL); }

}  // namespace ui
