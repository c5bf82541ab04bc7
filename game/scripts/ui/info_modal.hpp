#pragma once
// `ui.info_modal`: the information modal: a character standing on a wide frame that holds the
// backlit info icon, a title, the close button, a separator and a light box with the speaker's
// name over a rich text. The equipment screen explains its stats with it.
//
// `show(text, title, c_img, c_name)` builds it and shows it as a dialog over the blurred
// background. Title, picture and name are
// optional (the message "KEY_NOTICE_WINDOW_TITLE", the advisor's picture, "KEY_ADVISOR_FULL").
// Back and the close button end it with RESULT_CANCEL (0); a modal finalized any other way ends
// with no result.

#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class info_modal_result { RESULT_CANCEL = 0 };

class info_modal : public core::dialog<info_modal_result> {
public:
    static constexpr core::view_type kind_name = "ui.info_modal";
    static constexpr const char* default_character = "ui/characters/ch_advisor_modal:filtered";
    static constexpr const char* frame_texture = "ui/modal_wide_window:filtered";
    static constexpr const char* icon_texture = "ui/icons/ico_info:filtered";
    static constexpr const char* backlight_texture = "ui/backlight_storagefull:filtered";
    static constexpr const char* close_texture = "ui/btn_close:filtered";
    static constexpr const char* close_sound = "ui/UI_Back.wav";
    static constexpr const char* separator_texture = "ui/gold_line_large:filtered";
    static constexpr const char* text_frame_texture = "ui/frame_modal_light:filtered";

    using result_code = info_modal_result;
    using enum result_code;

    static std::shared_ptr<info_modal> show(std::string text, std::optional<std::string> title = std::nullopt,
                                            std::optional<std::string> c_img = std::nullopt,
                                            std::optional<std::string> c_name = std::nullopt,
                                            core::result_handler<info_modal> on_result = {});

    engine::widget_ptr build_ui(std::string text, std::optional<std::string> title = std::nullopt,
                                std::optional<std::string> c_img = std::nullopt,
                                std::optional<std::string> c_name = std::nullopt);
    void back() override;

    struct ui_record {
        std::shared_ptr<engine::picture> character;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> title, name;
        std::shared_ptr<engine::rich_text_label> text;
        std::shared_ptr<engine::button> close_button;
    } ui;
};

}  // namespace ui
