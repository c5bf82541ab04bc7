/*
 * Puts a notice on the shared news frame and gives it one row of text buttons driven by
 * descriptors. The arguments of create pass through the view builder to build_ui, which has
 * news_modal make the frame, turns each descriptor into a button and places the frame last. A
 * click runs the descriptor's own function on the view, so what a button does is data and the tag
 * decides nothing here.
 */
#include "game/scripts/ui/modal/game_update.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

const game_update::button_descriptor game_update::BTN_UPDATE_NOW{
    "ui/btn_lower_normal:filtered", "KEY_APP_UPDATE_UPDATE_NOW", game_update::RESULT_CONFIRMED,
    [](game_update& v) { open_server_url(v.external_url, "update link"); }};

const game_update::button_descriptor game_update::BTN_LATER{
    "ui/btn_ditch:filtered", "KEY_APP_UPDATE_POSTPONE", game_update::RESULT_POSTPONED,
    [](game_update& v) { v.finalize(); }};

std::shared_ptr<game_update> game_update::create(std::string body, std::string external_url,
                                                 std::vector<button_descriptor> buttons,
                                                 std::optional<std::string> img_url) {
    return core::view::builder<game_update>().build(std::move(body), std::move(external_url), std::move(buttons),
                                                    std::move(img_url));
}

engine::widget_ptr game_update::build_ui(std::string body, std::string link, std::vector<button_descriptor> buttons,
                                         std::optional<std::string> img_url) {
    external_url = std::move(link);
    ui.frame = news_modal::build_abstract_view(*this, engine::messages().lookup("KEY_APP_UPDATE_TITLE"),
                                               std::move(body), std::move(img_url), true);

    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    const auto& style = text_styles().get("button_regular");
    std::weak_ptr<game_update> weak = std::static_pointer_cast<game_update>(shared_from_this());
    for (auto& d : buttons) {
        auto b = std::make_shared<engine::text_button>();
        b->set_id(d.text_key);
        b->set_texture(d.texture);
        b->set_text_style(style.build());
        b->set_text(engine::messages().lookup(d.text_key));
        b->set_tag(static_cast<int>(d.tag));
        // The view keeps this subscription, so a strong pointer in the lambda would keep the view
        // alive through itself. An empty click function makes the button do nothing.
        keep(b->clicked.connect_scoped([weak, click = std::move(d.click)](engine::button&) {
            auto self = weak.lock();
            if (self && self->valid() && click) click(*self);
        }));
        row->add_widget(b);
        ui.buttons.push_back(std::move(b));
    }
    ui.frame.layout->add_layout(row);
    // Must follow the button row: the frame is centred by its preferred height, which would
    // otherwise leave the row out.
    ui.frame.resize();
    return ui.frame.root;
}

}  // namespace ui
