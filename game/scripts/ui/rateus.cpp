/*
 * Asks for a store rating in an advisor dialog with two added buttons. `build_ui` routes both
 * buttons and the close button into `choose`, which stores the answer, opens the mail or the store
 * page and ends the dialog through `done`. Back skips `choose` and calls `done(closed)` directly.
 * The only state that outlives the prompt is the settings key that `available` reads and `choose`
 * writes.
 */
#include "game/scripts/ui/rateus.hpp"

#include <utility>

#include "engine/device/device_service.hpp"
#include "engine/l10n/messages.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/shared.hpp"

namespace ui {

namespace {

std::shared_ptr<engine::text_button> prompt_button(std::string id, std::string_view texture, std::string_view key) {
    auto b = std::make_shared<engine::text_button>();
    b->set_id(std::move(id));
    b->set_texture(std::string(texture));
    b->set_text_style(text_styles().get("button_regular").build());
    b->set_text(engine::messages().lookup(key));
    return b;
}

}  // namespace

// A settings file without the key counts as not rated, so a new player can be offered the prompt.
bool rateus::available() { return !velmora2::settings().get(rated_key, false).bool_or(false); }

std::shared_ptr<rateus> rateus::create() { return core::view::builder<rateus>().build(); }

// The comparison is exact, including case: "iOS" finds a page, "ios" gives none. The links come
// from the bundle's configuration.
std::optional<std::string> rateus::store_page(std::string_view os_name) {
    const auto& config = bundle().configuration;
    if (os_name == "android") return config.google_play_link;
    if (os_name == "iOS") return config.app_store_link;
    return std::nullopt;
}

engine::widget_ptr rateus::build_ui() {
    const auto& msg = engine::messages();
    advisor_dialog_look look;
    look.character = std::string(character_texture);
    look.icon = std::string(icon_texture);
    look.backlight = std::string(backlight_texture);
    look.title = msg.lookup("KEY_RATEUS");
    look.close_button = true;
    look.speaker = msg.lookup("KEY_RATEUS_GUY");
    look.text = msg.lookup("KEY_RATEUS_TEXT");
    look.text_rows = 4;
    look.buttons = true;
    ui.dialog = build_advisor_dialog(look);

    ui.contact = prompt_button("contact", contact_texture, "KEY_RATEUS_CONTACT");
    ui.rate = prompt_button("rate", rate_texture, "KEY_RATEUS_RATE");
    ui.dialog.button_row->add_widget(ui.contact);
    ui.dialog.button_row->add_widget(ui.rate);
    ui.dialog.place();

    // The buttons belong to this view and their signals hold the handlers, so a strong pointer in
    // a handler would form a cycle and the view would never be released.
    std::weak_ptr<rateus> weak = std::static_pointer_cast<rateus>(shared_from_this());
    auto on = [weak](ending how) {
        return util::bind_weak(weak, [how](rateus& self, engine::button&) { self.choose(how); });
    };
    keep(ui.contact->clicked.connect_scoped(on(contact_us)));
    keep(ui.rate->clicked.connect_scoped(on(rate_us)));
    keep(ui.dialog.close_button->clicked.connect_scoped(on(closed)));
    return ui.dialog.root;
}

void rateus::choose(ending how) {
    if (how != closed) {
        // Stored at once: the prompt is never offered again, whatever happens next.
        auto& settings = velmora2::settings();
        settings.set(rated_key, true);
        // Written out before the mail or the store opens, because the platform may end the game
        // while another app is in front.
        settings.flush();
        if (how == contact_us) {
            velmora2::send_feedback();
        } else if (auto page = store_page(engine::device().os_name())) {
            engine::device().open_url(*page);
        }
    }
    // Reached on every path, also when the OS has no store page, so a press always ends the
    // prompt.
    done(how);
}

}  // namespace ui
