/*
 * Lets the player enter, confirm and submit a new name through one loaded layout, whose panes are
 * hidden and shown as the state advances. `build_ui` has to run first, because it fills `ui`,
 * `routine_`, `name` and `default_name`, which the other operations use. An accepted prompt answer
 * goes into `name`, `confirm` hands the view to the stored routine, and the routine reports back
 * through `set_completed` or `set_failed`. Clicks and request answers hold the view weakly and
 * check `valid()`, so an answer that comes after the dialog has ended does not touch its widgets.
 */
#include "game/scripts/ui/enter_name_view.hpp"

#include <utility>

#include "engine/device/text_prompt.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/velmora2/name_rules.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/network/account.hpp"
#include "native/network/network.hpp"

namespace ui {

namespace {
constexpr std::string_view confirm_title = "Confirm Your New Name";
constexpr std::string_view confirm_hint = "Your new name is:";
constexpr std::string_view updated_title = "Name Has Been Updated";
constexpr std::string_view unknown_error = "unknown error";
constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";
}  // namespace

std::shared_ptr<enter_name_view> enter_name_view::create(std::optional<std::string> default_name,
                                                         change_routine routine) {
    return core::view::builder<enter_name_view>().build(std::move(default_name), std::move(routine));
}

std::shared_ptr<enter_name_view> enter_name_view::show(std::optional<std::string> default_name, change_routine routine,
                                                       core::result_handler<enter_name_view> on_result) {
    return core::show_dialog(create(std::move(default_name), std::move(routine)), std::move(on_result));
}

std::optional<std::string_view> enter_name_view::name_problem(std::string_view n) { return velmora2::nickname_problem(n); }

void enter_name_view::change_profile(enter_name_view& view) {
    auto busy = event_view::show();
    // The queued request outlives this call, so it gets a weak reference; the overlay handle is
    // captured separately and can be closed even when the view is gone.
    std::weak_ptr<enter_name_view> weak = std::static_pointer_cast<enter_name_view>(view.shared_from_this());
    velmora2::online_request request = velmora2::native::network::change_profile_request(view.name);
    request.on_completed = [weak, busy](const velmora2::xml_node&) {
        // The result is put on the modal before the overlay closes, so the player does not see the
        // confirmation pane again in between.
        if (auto self = weak.lock(); self && self->valid()) self->set_completed();
        event_view::close(busy);
    };
    request.on_server_error = [weak, busy](const velmora2::request_error& e) {
        event_view::close(busy);
        if (auto self = weak.lock(); self && self->valid()) self->set_failed(e.description);
        return true;
    };
    velmora2::native::network::push_back(std::move(request));
}

engine::widget_ptr enter_name_view::build_ui(std::optional<std::string> default_value, change_routine routine) {
    // An empty `std::function` tests false, so leaving the routine out selects the built-in one
    // and `routine_` is callable from here on.
    routine_ = routine ? std::move(routine) : change_routine(&enter_name_view::change_profile);
    auto root = engine::load_ui(layout_file);
    const std::string source(layout_file);
    ui.root = root;
    ui.title = engine::part<engine::text_label>(*root, "title", source);
    ui.hint = engine::part<engine::text_label>(*root, "hint", source);
    ui.text = engine::part<engine::text_label>(*root, "text", source);
    ui.error = engine::part<engine::text_label>(*root, "error", source);
    ui.new_name_pane = engine::part<engine::widget>(*root, "new_name_pane", source);
    ui.confirm_name_pane = engine::part<engine::widget>(*root, "confirm_name_pane", source);
    ui.separator = engine::part<engine::widget>(*root, "separator", source);
    ui.new_button = engine::part<engine::button>(*root, "new", source);
    ui.change = engine::part<engine::button>(*root, "change", source);
    ui.confirm = engine::part<engine::button>(*root, "confirm", source);
    ui.cancel = engine::part<engine::button>(*root, "cancel", source);

    default_name = std::move(default_value);
    name = default_name.value_or("");

    const auto& c = config();
    engine::edges m;
    m.left = m.right = 3 * c.hspacing;
    m.top = m.bottom = 2 * c.vspacing;
    root->set_margins(m);
    ui.confirm_name_pane->hide();
    ui.text->set_text(name);

    std::weak_ptr<enter_name_view> weak = std::static_pointer_cast<enter_name_view>(shared_from_this());
    // `this` is used only while `build_ui` runs, to call `keep`; the stored click handler captures
    // just the weak pointer, so the view's own buttons do not keep it alive.
    auto on = [this, weak](const std::shared_ptr<engine::button>& b, void (enter_name_view::*op)()) {
        keep(b->clicked.connect_scoped([weak, op](engine::button&) {
            if (auto self = weak.lock(); self && self->valid()) ((*self).*op)();
        }));
    };
    on(ui.new_button, &enter_name_view::ask_new_name);
    on(ui.change, &enter_name_view::ask_changed_name);
    on(ui.confirm, &enter_name_view::confirm);
    on(ui.cancel, &enter_name_view::cancel);
    // Measured last, once the margins, the text and the hidden pane are settled.
    place();
    return root;
}

// Fits the root to its content and centres it vertically on a screen of height 1: a preferred
// height of 0.4 gives an origin of (1 - 0.4) / 2 = 0.3. The old height is cleared before
// measuring, so that a height fixed by an earlier call does not stand in for the content's own.
void enter_name_view::place() {
    ui.root->set_width(1);
    ui.root->clear_height();
    double h = ui.root->preferred_size().y;
    ui.root->set_height(h);
    ui.root->set_origin(0, (1 - h) / 2);
}

void enter_name_view::ask_new_name() { ask_name(true); }
void enter_name_view::ask_changed_name() { ask_name(false); }

// Shared by New and Change. Both replace `name` with an accepted text, but only New, and only in
// the entry state, swaps the panes; Change therefore corrects the name while the confirmation
// stays up.
void enter_name_view::ask_name(bool from_new) {
    std::weak_ptr<enter_name_view> weak = std::static_pointer_cast<enter_name_view>(shared_from_this());
    engine::text_prompt().show("", name, util::bind_weak(weak, [from_new](enter_name_view& self,
                                                                          const std::optional<std::string>& text) {
        if (!text) return;
        if (auto problem = name_problem(*text)) {
            self.ui.error->set_text(engine::messages().lookup(*problem));
            return;
        }
        self.name = *text;
        self.ui.error->set_text("");
        self.ui.text->set_text(self.name);
        if (from_new && self.state_ == state::entry) {
            self.state_ = state::confirmation;
            self.ui.title->set_text(std::string(confirm_title));
            self.ui.hint->set_text(std::string(confirm_hint));
            self.ui.new_name_pane->hide();
            self.ui.confirm_name_pane->show();
        }
    }));
}

void enter_name_view::confirm() {
    if (routine_) {
        // The call runs on a local copy, so the callable and its captures last until it returns
        // even if the routine replaces `routine_` or ends the dialog.
        auto routine = routine_;
        routine(*this);
    }
}

void enter_name_view::cancel() {
    // Restored before `done`, so a result handler that reads `name` gets the old one. After a
    // completed change `default_name` already equals the new name, and cancelling keeps it.
    name = default_name.value_or("");
    done(RESULT_CANCEL);
}

void enter_name_view::set_completed() {
    // The built-in routine leaves the root visible; this brings the modal back for a routine that
    // hid it while working.
    ui.root->show();
    default_name = name;
    state_ = state::updated;
    ui.title->set_text(std::string(updated_title));
    ui.new_name_pane->hide();
    ui.confirm_name_pane->hide();
    ui.separator->hide();
    // The panes and the separator have just gone, so the height and the centring are worked out
    // again.
    place();
    engine::sounds().play(notice_sound);
}

// Touches neither `state_` nor `name`, so Confirm can be pressed again with the same name. Without
// a message a fixed fallback text is shown.
void enter_name_view::set_failed(std::optional<std::string> message) {
    ui.root->show();
    ui.error->set_text(message ? std::move(*message) : std::string(unknown_error));
}

void enter_name_view::back() { done(RESULT_CANCEL); }

}  // namespace ui
