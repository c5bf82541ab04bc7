/*
 * Ties the end of a view to closing its modal view and then telling its opener.
 */
#include "game/scripts/ui/core/dialog.hpp"

#include "game/scripts/ui/core/view_controller.hpp"

namespace ui::core::detail {

void show_closing(const view_ptr& v, bool blur, std::function<void(view&)> then) {
    if (!v) return;
    view_delegate d;
    d.finished = [then = std::move(then)](view& w) {
        // Asked before the close, so the answer cannot depend on what close_modal_view changes.
        const bool dismissed = view_controller().dismissing(w);
        view_controller().close_modal_view(w);
        if (!dismissed && then) then(w);
    };
    delegate_builder(std::move(d)).build(v);
    view_controller().show_modal_view(v, blur);
}

}  // namespace ui::core::detail
