/*
 * Takes a photo from the gallery through cropping and upload to the player's confirmation, then
 * passes on the id that came back. `pick` makes a new picker for each photo and gives the crop
 * view two routines, one that picks again and one that uploads. The upload routine shows this view
 * if it has to and sets `uploading`, which blocks Yes and Choose Another until `generated` stores
 * the id and clears it. Each running upload has an entry in `connections_` that holds its picker
 * and signal handler, and the entries go when the id comes or the view ends.
 */
#include "game/scripts/ui/confirm_avatar.hpp"

#include <utility>
#include <vector>

#include "engine/device/image_picker.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {

constexpr std::string_view tip_texture = "ui/Stretcher_Frame/frame_white_tip:filtered";
// The blank strips above and below the avatar's row, of the screen's height.
constexpr double strip_height = 0.05;

std::string text(std::string_view key) { return engine::messages().lookup(key); }

}  // namespace

std::shared_ptr<confirm_avatar> confirm_avatar::show(generated_callback cb, bool from_native_gallery) {
    auto v = create();
    // Weak, so that neither the show routine nor the result handler keeps the view alive by
    // itself.
    std::weak_ptr<confirm_avatar> weak = v;
    // Shows the view once, with the handler that hands the kept id on after it closed.
    show_routine open = [weak, cb = std::move(cb)] {
        auto self = weak.lock();
        // Done can run this routine for a view that has ended or is already on screen; both cases
        // are left alone, so the dialog is not opened twice.
        if (!self || !self->valid() || core::view_controller().is_modal(*self)) return;
        core::show_dialog(self, [weak, cb](std::optional<result_code> result) {
            auto closed = weak.lock();
            // An id is needed as well as the confirmation: Yes pressed before any upload closes
            // the view without calling back.
            if (result != RESULT_CONFIRM || !cb || !closed || !closed->generated_id) return;
            // The callback gets a reference to this copy, so a change to the view's own id during
            // the call can't reach it.
            const std::string id = *closed->generated_id;
            cb(id);
        });
    };
    // In the gallery case the view stays alive after `show` through the crop view's routines; if
    // no crop view opens, only the returned pointer holds it.
    if (from_native_gallery) v->pick(std::move(open));
    else open();
    return v;
}

std::shared_ptr<confirm_avatar> confirm_avatar::create() { return core::view::builder<confirm_avatar>().build(); }

engine::widget_ptr confirm_avatar::build_ui() {
    const auto& cfg = config();
    ui.frame = build_avatar_frame(text("KEY_AVATAR_CONFIRM_YOUR_NEW_AVATAR"));

    ui.avatar = std::make_shared<velmora2::native::avatar_widget>();
    ui.avatar->set_id("avatar");
    ui.avatar->setUrl("");
    ui.avatar->setAvatarSize(velmora2::Avatar_SizeLarge);
    ui.spinner = std::make_shared<engine::busy_spinner>();
    ui.spinner->set_id("spinner");
    ui.spinner->set_self_anchor({0.5, 0.5});
    ui.spinner->set_parent_anchor({0.5, 0.5});
    // Hidden until an upload starts; `generated` hides it again.
    ui.spinner->hide();
    ui.avatar->add_child(ui.spinner);
    ui.tip = parts::icon("tip", std::string(tip_texture));
    ui.message = parts::label("message", "small_hl", text("KEY_AVATAR_CONFIRM_WAITING_TEXT"), true);
    auto box = parts::text_box("message_box");
    box->layout()->add_widget(ui.message);
    box->set_hsize_policy(engine::size_policy::expanding);

    auto row = std::make_shared<engine::horizontal_layout>();
    row->add_widget(ui.avatar);
    row->add_widget(ui.tip);
    row->add_widget(box);
    ui.frame.column->add_widget(parts::vspacer(strip_height));
    ui.frame.column->add_layout(row);
    ui.frame.column->add_widget(parts::vspacer(strip_height));

    ui.choose_another = avatar_button("choose_another", avatar_choose_another_button, "KEY_AVATAR_CHOOSE_ANOTHER");
    ui.yes = avatar_button("yes", avatar_green_button, "KEY_AVATAR_CONFIRM_NEW_AVATAR_AGAIN");
    ui.frame.add_button_row();
    ui.frame.button_row->set_spacing(cfg.hspacing);
    ui.frame.button_row->add_widget(ui.choose_another);
    ui.frame.button_row->add_widget(ui.yes);
    ui.frame.place();

    std::weak_ptr<confirm_avatar> weak = std::static_pointer_cast<confirm_avatar>(shared_from_this());
    keep(ui.choose_another->clicked.connect_scoped(
        util::bind_weak(weak, [](confirm_avatar& self, engine::button&) { self.choose_another(); })));
    keep(ui.yes->clicked.connect_scoped(util::bind_weak(weak, [](confirm_avatar& self, engine::button&) { self.confirm(); })));
    keep(ui.frame.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](confirm_avatar& self, engine::button&) { self.done(RESULT_CANCEL); })));
    return ui.frame.root;
}

void confirm_avatar::pick(show_routine cb, std::shared_ptr<image_customization_view> crop) {
    // The crop view's routines can call in after this view has ended, and no gallery should open
    // then.
    if (!valid()) return;
    // A picker for each pick keeps a photo together with its own upload, so a second choice
    // doesn't disturb a picker whose upload is still running.
    auto picker = velmora2::AvatarPicker();
    const int result = engine::image_picker().show(*picker);
    if (result == engine::image_picked) {
        auto self = std::static_pointer_cast<confirm_avatar>(shared_from_this());
        if (!crop) {
            // The crop view holds this view (not shown yet in the explainer's way) through its
            // routines until it ends.
            image_customization_view::show(
                picker->getImage(),
                [self, cb](image_customization_view& view) {
                    // Passing the crop view back in makes the next pick take the other branch,
                    // which changes the photo in the open view where a null pointer would open a
                    // second one. The show routine goes along, because this view may still be
                    // waiting to be shown.
                    self->pick(cb, std::static_pointer_cast<image_customization_view>(view.shared_from_this()));
                },
                upload_routine(picker, cb));
        } else {
            crop->set_image(picker->getImage());
            // The old routine is tied to the previous picker; left in place, Done would crop and
            // upload the photo the player has just replaced.
            crop->cb_done = upload_routine(picker, cb);
        }
    } else if (result == engine::image_too_large) {
        ui.message->set_text(text("KEY_AVATAR_OVERSIZED"));
    }
}

image_customization_view::done_routine confirm_avatar::upload_routine(std::shared_ptr<velmora2::avatar_picker> picker,
                                                                      show_routine cb) {
    // A strong pointer on purpose: before this view is first shown, the crop view's routines are
    // what keeps it alive.
    auto self = std::static_pointer_cast<confirm_avatar>(shared_from_this());
    return [self, picker, cb](engine::rect area, double scale) {
        if (!self->valid()) return;
        // The crop is applied before the upload is started, so that the upload works on the chosen
        // area.
        picker->update(scale, area);
        // Empty when the pick came from Choose Another, as the view is then already open.
        if (cb) cb();
        self->ui.spinner->show();
        // From here Yes does nothing, so an id left from an earlier upload can't be confirmed
        // while a newer photo is on its way.
        self->uploading = true;
        self->ui.message->set_text(text("KEY_AVATAR_CONFIRM_WAITING_TEXT"));
        picker->upload();
        // The handler holds weak pointers and so keeps neither object alive; the entry added below
        // owns the picker while the upload runs.
        std::weak_ptr<confirm_avatar> weak = self;
        std::weak_ptr<velmora2::avatar_picker> weak_picker = picker;
        auto handler = velmora2::native::connect_scoped(picker->getFallbackProxy(), [weak, weak_picker](const std::string& generated_id) {
            auto view = weak.lock();
            // This lock keeps the picker alive during `generated`, which removes the entry that
            // owned it.
            auto from = weak_picker.lock();
            if (view && view->valid() && from) view->generated(*from, generated_id);
        });
        self->connections_.push_back({picker, std::move(handler)});
    };
}

void confirm_avatar::generated(const velmora2::avatar_picker& picker, const std::string& id) {
    ui.message->set_text(text("KEY_AVATAR_CONFIRM_TEXT"));
    ui.spinner->hide();
    ui.avatar->setImage(picker.getImage());
    // Replaces the id of an earlier upload, so Yes hands on the one that arrived last.
    generated_id = id;
    uploading = false;
    // An upload's id comes once: its handler and its picker (with the photo) are let go now.
    std::erase_if(connections_, [&](const picker_connection& c) { return c.picker.get() == &picker; });
}

void confirm_avatar::confirm() {
    // Without this check the dialog could close with no id yet, or with that of the photo before.
    if (uploading) return;
    done(RESULT_CONFIRM);
}

void confirm_avatar::choose_another() {
    if (uploading) return;
    // No show routine and no crop view: this view is already open, and the new photo gets a new
    // crop view.
    pick();
}

void confirm_avatar::back() { done(RESULT_CANCEL); }

// Dropping the entries disconnects the remaining handlers and releases their pickers, also when
// the player cancels during an upload.
void confirm_avatar::on_destroy() { connections_.clear(); }

}  // namespace ui
