#pragma once
// `ui.fame_drop_view`: the advisor's notice that the player lost fame for being away ("Stay
// sharp!"): how long the player was away (the two-unit time-span text of the catalogue), how
// much fame went ("-" and the amount) and one button back to trading ("Lets hustle!"). There
// is no close button.
//
// The button and Back end it with RESULT_OK, its only result; `show` shows it as a dialog over
// a blurred background, so it is closed first and then the handler hears it, once (not after
// the full reset). Nothing is sent or stored.

#include <cstdint>
#include <functional>
#include <memory>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class fame_drop_view_result { RESULT_OK = 0 };

class fame_drop_view : public core::dialog<fame_drop_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.fame_drop_view";

    using result_code = fame_drop_view_result;
    using enum result_code;

    static constexpr std::string_view icon_texture = "ui/icons/ico_fame_hustler_header:filtered";
    static constexpr std::string_view backlight_texture = "ui/backlight_busted:filtered";
    static constexpr std::string_view fame_icon = "ui/icons/ico_fame_56:filtered";
    static constexpr std::string_view button_texture = "ui/btn_lower_normal:filtered";

    static std::shared_ptr<fame_drop_view> show(std::int64_t fame, std::int64_t time_passed,
                                                core::result_handler<fame_drop_view> handler = {});

    engine::widget_ptr build_ui(std::int64_t fame, std::int64_t time_passed);
    void back() override { done(RESULT_OK); }

    std::int64_t fame = 0;
    std::int64_t time_passed = 0;

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::frame> loss_box;
        std::shared_ptr<engine::text_label> time;  // the time away
        std::shared_ptr<engine::text_label> loss;  // "-" and the fame lost
        std::shared_ptr<engine::text_button> ok;
    } ui;
};

}  // namespace ui
