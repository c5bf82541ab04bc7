#pragma once
// util::bind_weak: a callback bound to an owner that may be gone by the time it runs (a reply to
// a view, a timer of a screen, the end of an animation of a widget). It holds the owner weakly;
// each call locks it and runs `f(owner, arguments...)`, or does nothing when the owner is gone.
// An owner with `valid()` (a view) counts as gone once that answers false: a finalized or
// destroyed view drops its replies too.
//
//     request.on_completed = util::bind_weak(this, &main_view::on_deal_reply);
//     timer = util::bind_weak(card, [price](commodities_card& c) { c.setOffer(price); });
//
// `f` is a member function pointer of the owner's type or any callable taking the owner first.
// A callback whose `f` answers a value answers a value-initialised one (false, 0, null) when the
// owner is gone. The owner is held locked for the whole call, so it lives through whatever its
// handler drops.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace util {

namespace detail {
struct nothing {
    void operator()() const {}
};
}  // namespace detail

// `gone` (no arguments) runs instead of `f` when the owner is gone: what must happen whatever
// became of it, as releasing a hold.
template <class T, class F, class Gone = detail::nothing>
auto bind_weak(std::weak_ptr<T> owner, F f, Gone gone = {}) {
    return [owner = std::move(owner), f = std::move(f), gone = std::move(gone)](auto&&... args) {
        using result = std::invoke_result_t<const F&, T&, decltype(args)...>;
        auto self = owner.lock();
        bool alive = self != nullptr;
        if constexpr (requires { self->valid(); }) alive = alive && self->valid();
        if (!alive) {
            gone();
            if constexpr (std::is_void_v<result>) return;
            else return result{};
        }
        return std::invoke(f, *self, std::forward<decltype(args)>(args)...);
    };
}

template <class T, class F, class Gone = detail::nothing>
auto bind_weak(const std::shared_ptr<T>& owner, F f, Gone gone = {}) {
    return bind_weak(std::weak_ptr<T>(owner), std::move(f), std::move(gone));
}

// The object itself, held in a shared pointer of a base (`enable_shared_from_this` of a view
// kind's base): `bind_weak(this, &main_view::on_reply)`.
template <class T>
std::weak_ptr<T> weak_from(T& self) {
    return std::static_pointer_cast<T>(self.shared_from_this());
}

template <class T, class F, class Gone = detail::nothing>
auto bind_weak(T* self, F f, Gone gone = {}) {
    return bind_weak(weak_from(*self), std::move(f), std::move(gone));
}

}  // namespace util
