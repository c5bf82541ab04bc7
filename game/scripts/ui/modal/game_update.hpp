#pragma once
// `ui.game_update` (module scripts/ui/modal/game_update): the notice that a newer version of
// the app is available, in the news frame without a close button. Its buttons come from
// descriptors: Update now (`BTN_UPDATE_NOW`) opens the update link and leaves the notice open;
// Later (`BTN_LATER`) finalizes it without a result. Back does nothing, so the forced form (Update
// now only) cannot be left; only the full reset takes it down. No result is stored: the
// constants are the buttons' tags.
//
// The update link comes from the server: only an "http:" or "https:" link is opened; anything
// else is logged and ignored (the notice stays, as after any Update now).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/news_modal.hpp"

namespace ui {

enum class game_update_result { RESULT_CONFIRMED = 0, RESULT_POSTPONED = 1 };

class game_update : public core::dialog<game_update_result> {
public:
    static constexpr core::view_type kind_name = "ui.game_update";

    // The buttons' tags.
    using result_code = game_update_result;
    using enum result_code;

    struct button_descriptor {
        std::string texture;
        std::string text_key;
        result_code tag = RESULT_CONFIRMED;
        std::function<void(game_update&)> click;
    };
    static const button_descriptor BTN_UPDATE_NOW;
    static const button_descriptor BTN_LATER;

    // `body` is mark-up; `buttons` in display order; `img_url` a picture URL or none. Not shown.
    static std::shared_ptr<game_update> create(std::string body, std::string external_url,
                                               std::vector<button_descriptor> buttons,
                                               std::optional<std::string> img_url = std::nullopt);

    engine::widget_ptr build_ui(std::string body, std::string external_url, std::vector<button_descriptor> buttons,
                                std::optional<std::string> img_url);

    // Ignored: the notice has no way out by Back.
    void back() override {}

    struct ui_record {
        news_frame frame;
        std::vector<std::shared_ptr<engine::text_button>> buttons;  // in display order
    } ui;

    // The update link.
    std::string external_url;
};

}  // namespace ui
