#include "game/scripts/ui/heat_modal.hpp"

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"

namespace ui {

namespace {
constexpr std::string_view alarm_sound = "ui/SFX_Busted_Loop.wav";
}

std::shared_ptr<heat_modal> heat_modal::show(bool silent) {
    if (!silent) engine::sounds().play(alarm_sound);
    auto v = core::view::builder<heat_modal>().build();
    show_closing_modal(v);
    record_opened(std::string(kind_name) + (silent ? " silent" : ""));
    return v;
}

engine::widget_ptr heat_modal::build_ui() {
    return titled_view::build_ui(engine::messages().lookup("KEY_HEAT_HEAT"));
}

}  // namespace ui
