#pragma once
// The dialog base: a modal view that ends with a result, and the one way to show it.
//
// A dialog kind derives from `dialog<Result>` with its own `enum class` of results (the game's
// numbers where it has them), ends itself with `done(result)` and never closes its own modal
// view. Its opener shows it with `show_dialog(view, on_result)`:
//
//     core::show_dialog(confirm_window::create(title, text),
//                       [](std::optional<confirm_window::result_code> result) {
//                           if (result == confirm_window::RESULT_CONFIRM) ...
//                       });
//
// How a dialog can end, and what its opener hears:
//   - `done(r)`: the result is r, set once; on_result(r) runs after the modal view is closed;
//   - finalized without `done` (Back or a button that chooses nothing, a self-close, its
//     opener): `result()` stays empty; on_result(nothing) runs after the modal view is closed;
//   - dismissed by the full reset (`view_controller().dismiss_modal_view`): the modal view is
//     closed and on_result does not run at all, so no restore callback, request or busy
//     overlay follows a game that is being torn down.
// In every case the handler is dropped with the dialog's delegate when the dialog goes, so
// whatever it holds (a lock of the location updates) is released then, the reset included.
//
// A view that is no dialog (a screen shown as a modal, such as the runners list) is shown
// with the same `show_dialog`; its handler takes no argument.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "game/scripts/ui/core/view.hpp"

namespace ui::core {

// What every dialog shares whatever its result type: it tells dialogs from the other views.
class dialog_base : public view {};

template <class Result>
class dialog : public dialog_base {
public:
    using result_type = Result;

    // The result the dialog ended with; empty until then, and empty when it ended without one.
    const std::optional<Result>& result() const { return result_; }

    // Ends the dialog with `r`: stores it and finalizes. Once only: a dialog that has a result,
    // has been finalized or released ignores any later call.
    void done(Result r) {
        if (!valid() || finalized() || result_) return;
        result_ = r;
        finalize();
    }

private:
    std::optional<Result> result_;
};

template <class V>
inline constexpr bool is_dialog = std::is_base_of_v<dialog_base, V>;

// The one shape of a dialog's result handler.
template <class D>
using result_handler = std::function<void(std::optional<typename D::result_type>)>;

namespace detail {
// Installs on `v` the delegate whose `finished` closes its modal view and then, unless the full
// reset is dismissing it, runs `then` with it; then shows `v` as a modal view.
void show_closing(const view_ptr& v, bool blur, std::function<void(view&)> then);
}  // namespace detail

// Shows the dialog as a modal view, over a blurred background unless `blur` is false. When it
// ends, its modal view is closed first and then `on_result` gets its result (see above). A null
// dialog shows nothing. Answers the dialog.
template <class D>
    requires is_dialog<D>
std::shared_ptr<D> show_dialog(std::shared_ptr<D> d, result_handler<D> on_result = {}, bool blur = true) {
    std::function<void(view&)> then;
    if (on_result) {
        then = [on_result = std::move(on_result)](view& v) { on_result(static_cast<const D&>(v).result()); };
    }
    detail::show_closing(d, blur, std::move(then));
    return d;
}

// The same for a view that is no dialog: `on_closed` runs after its modal view is closed.
template <class V>
    requires(std::is_base_of_v<view, V> && !is_dialog<V>)
std::shared_ptr<V> show_dialog(std::shared_ptr<V> v, std::function<void()> on_closed = {}, bool blur = true) {
    std::function<void(view&)> then;
    if (on_closed) then = [on_closed = std::move(on_closed)](view&) { on_closed(); };
    detail::show_closing(v, blur, std::move(then));
    return v;
}

}  // namespace ui::core
