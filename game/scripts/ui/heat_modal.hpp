#pragma once
// `ui.heat_modal`: the police heat modal. `show(silent)` plays the heat alarm unless `silent`
// is set, builds the modal, shows it as a modal view and closes it when it finishes. Callers
// that attach it to a button's click pass the tapped button, which counts as silent: the modal
// then opens without its sound.
//
// This form shows the heat title and closes; the heat details and Drop Heat come with the
// police screens.

#include <memory>

#include "engine/widgets/button.hpp"
#include "game/scripts/ui/titled_view.hpp"

namespace ui {

class heat_modal : public titled_view {
public:
    static constexpr core::view_type kind_name = "ui.heat_modal";

    static std::shared_ptr<heat_modal> show(bool silent = false);
    // A clicked button as the silent flag.
    static std::shared_ptr<heat_modal> show(engine::button&) { return show(true); }

    engine::widget_ptr build_ui();
};

}  // namespace ui
