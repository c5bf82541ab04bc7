#include "game/scripts/ui/core/view_controller.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/assertion.hpp"
#include "game/scripts/lib/records.hpp"

namespace ui::core {

engine::view_controller& view_controller_state::instance() const { return engine::views(); }

void view_controller_state::show_modal_view(const view_ptr& v, bool blur) {
    util::ensure(v && v->valid(), "show_modal_view: the view has no native view");
    instance().show_modal_view(v->pdata(), blur);
    auto it = std::find_if(records_.begin(), records_.end(), [&](const record& r) { return r.view == v; });
    if (it == records_.end()) records_.push_back({v, v->pdata()});
    else it->native = v->pdata();
}

void view_controller_state::close_modal_view(const view& v) {
    auto it = std::find_if(records_.begin(), records_.end(), [&](const record& r) { return r.view.get() == &v; });
    if (it == records_.end()) return;
    record gone = *it;
    records_.erase(it);
    if (gone.native) instance().close_modal_view(*gone.native);
}

void view_controller_state::dismiss_modal_view(const view_ptr& v) {
    if (!v) return;
    close_modal_view(*v);
    dismissing_.push_back(v.get());
    struct done {
        std::vector<const view*>& list;
        ~done() { list.pop_back(); }
    } pop{dismissing_};
    v->finalize();
}

bool view_controller_state::dismissing(const view& v) const {
    return std::find(dismissing_.begin(), dismissing_.end(), &v) != dismissing_.end();
}

bool view_controller_state::is_modal(const view& v) const {
    return std::any_of(records_.begin(), records_.end(), [&](const record& r) { return r.view.get() == &v; });
}

std::vector<view_ptr> view_controller_state::modal_views() const {
    std::vector<view_ptr> out;
    out.reserve(records_.size());
    for (const auto& r : records_) out.push_back(r.view);
    return out;
}

void view_controller_state::set_root_view(const view& v) {
    util::ensure(v.valid(), "set_root_view: the view has no native view");
    instance().set_root_view(v.pdata());
}

void view_controller_state::update(double dt) { instance().update(dt); }

// A process record: the controller lives for the whole run of the game layer and is never
// rebuilt. The full reset empties the registry through it, closing each view's native modal
// view; dropping the registry with the session instead would leave modal views on screen that
// nothing could close any more.
view_controller_state& view_controller() { return velmora2::process_record<view_controller_state>(); }

}  // namespace ui::core
