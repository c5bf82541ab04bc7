#pragma once
// Signals of native objects. A native object offers its signals through accessors
// (`getStatsChangedSignalProxy()`) that answer a `signal_proxy`: handlers attach through the
// engine's connection service and answer a connection id; `disconnect(id)` detaches one and
// `clear()` drops every handler (the full reset clears the shops' signals this way).
//
// `native::connect_scoped` answers a `native::connection` instead (the engine's scoped handle):
// it disconnects when it goes, and does nothing if the signal went first. Screens hold one as a
// member so that nothing disconnects by hand in a clean-up.
//
// Order and re-entrancy are the engine's (engine/core/connections.hpp): handlers run in
// connection order; disconnecting during a notification skips the removed handler.

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/connections.hpp"

namespace velmora2 {

template <class... Args>
class native_signal_source;

template <class... Args>
class signal_proxy {
public:
    using handler = typename engine::native_signal<Args...>::handler;

    engine::connection_id connect(handler h) const { return signal_->connect(std::move(h)); }
    bool disconnect(engine::connection_id id) const { return signal_->disconnect(id); }
    bool connected(engine::connection_id id) const { return signal_->connected(id); }
    void clear() const { signal_->disconnect_all(); }
    std::size_t size() const { return signal_->size(); }

    // Shared with the source: a proxy kept after the object went still works (it is no longer
    // notified).
    const std::shared_ptr<engine::native_signal<Args...>>& signal() const { return signal_; }

private:
    friend class native_signal_source<Args...>;
    explicit signal_proxy(std::shared_ptr<engine::native_signal<Args...>> s) : signal_(std::move(s)) {}
    std::shared_ptr<engine::native_signal<Args...>> signal_;
};

// What a native object owns and notifies; it hands out proxies.
template <class... Args>
class native_signal_source {
public:
    native_signal_source() : signal_(std::make_shared<engine::native_signal<Args...>>()) {}
    signal_proxy<Args...> proxy() const { return signal_proxy<Args...>(signal_); }
    void notify(Args... args) const { signal_->notify(args...); }

private:
    std::shared_ptr<engine::native_signal<Args...>> signal_;
};

namespace native {

// A handler's connection ended when the handle goes: the engine's scoped handle, which does
// nothing once the signal itself is gone.
using connection = engine::scoped_connection;

template <class... Args>
connection connect_scoped(const signal_proxy<Args...>& proxy, typename signal_proxy<Args...>::handler h) {
    return proxy.signal()->connect_scoped(std::move(h));
}

}  // namespace native
}  // namespace velmora2
