/*
 * Builds the message box and the click handling of its standard and custom buttons. The module
 * step fills one process-wide table of standard looks, and button_config makes sure that step has
 * run before it hands the table out. A box is built by create, which leads to build_ui and then
 * set_buttons, where each list entry goes through make_list_button. A click on a standard button
 * returns through a weak pointer to done with the button's id. The two show functions at the end
 * add sounds and open the box as a dialog.
 */
#include "game/scripts/ui/information_view.hpp"

#include <utility>

#include "engine/core/assertion.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {

constexpr std::string_view box_texture = "ui/window_modal_large:filtered";
constexpr std::string_view standard_button_texture = "ui/btn_lower_normal:filtered";

struct information_view_state {
    std::map<message_box_button, standard_button_look> looks;
};

// load_step writes this record and button_config reads it, so both have to go through this
// accessor.
information_view_state& state() { return velmora2::process_record<information_view_state>(); }

// Fills a local map first and moves it into the record as the last step, so the record changes in
// one go. The two user tags are left out of the table, which is what makes them fail the lookup in
// make_list_button.
void load_step() {
    std::map<message_box_button, standard_button_look> looks;
    const core::text_style_builder& style = text_styles().get("button_regular");
    const std::pair<message_box_button, std::string_view> texts[] = {
        {information_view::BUTTON_OK, "KEY_BTN_OK"},
        {information_view::BUTTON_YES, "KEY_BTN_YES"},
        {information_view::BUTTON_CANCEL, "KEY_BTN_CANCEL"},
        {information_view::BUTTON_NO, "KEY_BTN_NO"},
        {information_view::BUTTON_CONTINUE, "KEY_BTN_CONTINUE"},
        {information_view::BUTTON_TRY_AGAIN, "KEY_BTN_TRY_AGAIN"},
        {information_view::BUTTON_RELOGIN, "KEY_BTN_RELOGIN"},
    };
    for (const auto& [id, key] : texts)
        looks.emplace(id, standard_button_look{style, std::string(standard_button_texture),
                                               engine::messages().lookup(key)});
    state().looks = std::move(looks);
}

}  // namespace

constexpr util::module_definition information_view_module{"ui/information_view", &load_step};

void load_information_view() { util::require(information_view_module); }

const std::map<message_box_button, standard_button_look>& information_view::button_config() {
    // Without this call a caller that comes before any box was built would get an empty map.
    load_information_view();
    return state().looks;
}

// The variant decides the branch: an id is looked up in the shared table, a record brings its own
// look. Both branches set the tag, so a button can be told apart by its id later.
std::shared_ptr<engine::text_button> make_list_button(const button_entry& entry, core::view& owner,
                                                      std::function<void(message_box_button)> on_standard) {
    auto b = std::make_shared<engine::text_button>();
    if (const auto* id = std::get_if<message_box_button>(&entry)) {
        const auto& looks = information_view::button_config();
        auto it = looks.find(*id);
        // BUTTON_USER0 given as a bare id, for example, has no look and stops here with "button 7
        // is no standard button".
        util::ensure(it != looks.end(), "button " + std::to_string(static_cast<int>(*id)) +
                                            " is no standard button; give a custom button record");
        b->set_text_style(it->second.text_style.build());
        b->set_text(it->second.text);
        b->set_texture(it->second.texture);
        b->set_tag(static_cast<int>(*id));
        // With an empty on_standard the button gets its look and tag but no subscription, so a
        // click has no effect from here.
        if (on_standard) {
            // The id is captured by value because entry is only a reference into the caller's
            // list, which may be gone by the time of the click.
            owner.keep(b->clicked.connect_scoped(
                [id = *id, on_standard = std::move(on_standard)](engine::button&) { on_standard(id); }));
        }
        return b;
    }
    const auto& custom = std::get<custom_button>(entry);
    b->set_text_style(custom.text_style.build());
    b->set_text(custom.text);
    b->set_texture(custom.texture);
    b->set_tag(static_cast<int>(custom.tag));
    if (custom.handler) owner.keep(b->clicked.connect_scoped(custom.handler));
    return b;
}

std::shared_ptr<information_view> information_view::create(std::string text, std::vector<button_entry> buttons) {
    return core::view::builder<information_view>().build(std::move(text), std::move(buttons));
}

engine::widget_ptr information_view::build_ui(std::string text, std::vector<button_entry> buttons) {
    // The button texts must be in the table before set_buttons asks for them at the end of this
    // method.
    load_information_view();
    const auto& cfg = config();

    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("information_view");
    ui.frame->set_texture(std::string(box_texture));
    // With the size below, the frame leaves 0.1 free on the left and right and 0.3 above and
    // below, so it sits in the centre.
    ui.frame->set_origin(0.1, 0.3);
    ui.frame->set_size(0.8, 0.4);

    ui.vlayout = std::make_shared<engine::vertical_layout>();
    ui.vlayout->set_spacing(cfg.vspacing);
    ui.frame->set_layout(ui.vlayout);

    // Plain text (no mark-up); it takes the height the buttons leave over.
    ui.info_label = std::make_shared<engine::text_label>();
    ui.info_label->set_id("info_label");
    ui.info_label->set_text_style(text_styles().get("small").build());
    ui.info_label->set_text_alignment(engine::align::center);
    ui.info_label->set_word_wrap(true);
    ui.info_label->set_vsize_policy(engine::size_policy::maximum);
    ui.info_label->set_text(std::move(text));
    ui.vlayout->add_widget(ui.info_label);

    // Comes after the label has been added, since the layout takes its parts in order and the
    // buttons belong under the text.
    set_buttons(buttons);
    return ui.frame;
}

// Needs ui.vlayout, so it can only run once build_ui has created it. A second call adds another
// row below the first and does not replace it.
void information_view::set_buttons(const std::vector<button_entry>& buttons) {
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    // The box keeps the click subscriptions itself, so a shared pointer inside them would make the
    // box own itself and never be freed.
    std::weak_ptr<information_view> weak = std::static_pointer_cast<information_view>(shared_from_this());
    for (const auto& entry : buttons) {
        row->add_widget(make_list_button(entry, *this, util::bind_weak(weak, [](information_view& self, message_box_button id) {
            self.done(id);
        })));
    }
    ui.vlayout->add_layout(row);
}

std::shared_ptr<information_view> show_message_box(std::string text, std::function<void()> handler) {
    engine::sounds().play(message_box_sound);
    auto box = information_view::create(std::move(text), {information_view::BUTTON_OK});
    // The result is ignored: the handler runs for whatever ending the dialog reports, and an empty
    // handler is skipped.
    core::show_dialog(box, core::result_handler<information_view>([handler = std::move(handler)](auto) {
                          if (handler) handler();
                      }));
    return box;
}

std::shared_ptr<information_view> show_sync_error_box(sync_error_sounds sounds) {
    constexpr std::string_view error_sound = "ui/UI_Error.wav";
    std::string text = engine::messages().lookup("KEY_NETWORK_STATE_ERROR_SYNC");
    // The order of the two sounds depends on the branch. Here show_message_box plays the notice
    // first and the error sound follows.
    if (sounds == sync_error_sounds::notice_and_error) {
        auto box = show_message_box(std::move(text));
        engine::sounds().play(error_sound);
        return box;
    }
    engine::sounds().play(error_sound);
    if (sounds == sync_error_sounds::error_and_notice) return show_message_box(std::move(text));
    // Reached only for the plain error value: no notice sound is played, and the box gets the
    // default OK button and no handler.
    auto box = information_view::create(std::move(text));
    core::show_dialog(box);
    return box;
}

}  // namespace ui
