#pragma once
// `ui.rateus`: the prompt that asks the player to rate the game in the platform store or to
// write to support ("KEY_RATEUS" "Rate Velmora", the runner "KEY_RATEUS_GUY" saying
// "KEY_RATEUS_TEXT"). The level-up modal offers it from rank 6 on while `available()`.
//
// Contact Us and Rate Us both set the settings key "rated" to true and write the settings file
// at once (so the prompt is never offered again, also after a restart), then open the support
// mail with its default subject (`velmora2::send_feedback`) or the store page of the device's
// OS (`store_page`: Google Play for "android", the App Store for "iOS", none for another OS:
// nothing opens, the key is still set), and end the prompt. The close button and Back end it
// and leave "rated" as it was.
//
// The prompt ends with how it ended (`done`); what opened it acts on its end alike whichever
// way it went. `create()` builds it without showing it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class rateus_ending { contact_us, rate_us, closed };

class rateus : public core::dialog<rateus_ending> {
public:
    static constexpr core::view_type kind_name = "ui.rateus";

    using ending = rateus_ending;
    using enum ending;

    static constexpr std::string_view rated_key = "rated";
    static constexpr std::string_view character_texture = "ui/characters/ch_runner_modal_1:filtered";
    static constexpr std::string_view icon_texture = "ui/ico_news:filtered";
    static constexpr std::string_view backlight_texture = "ui/backlight_storagefull:filtered";
    static constexpr std::string_view contact_texture = "ui/btn_share:filtered";
    static constexpr std::string_view rate_texture = "ui/btn_lower_normal:filtered";

    // True while the settings key "rated" is not true.
    static bool available();
    // The prompt, built and not shown.
    static std::shared_ptr<rateus> create();
    // The store page for an OS name of the device services; none for an OS without one.
    static std::optional<std::string> store_page(std::string_view os_name);

    engine::widget_ptr build_ui();
    void back() override { done(closed); }

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::text_button> contact;
        std::shared_ptr<engine::text_button> rate;
    } ui;

private:
    void choose(ending how);
};

}  // namespace ui
