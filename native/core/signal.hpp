#pragma once
// Signals of native objects. A native object offers its signals through accessors
// (`getStatsChangedSignalProxy()`) that answer a `signal_proxy`: handlers attach through the
// engine's connection service and answer a connection id; `disconnect(id)` detaches one and
// `clear()` drops every handler (the full reset clears the shops' signals this way).
//
// `connect_scoped` answers a `native::connection` instead: a move-only handle that
// disconnects when it goes, and does nothing if the signal went first. Screens hold one as a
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

// One handler's connection, ended when the handle goes (or by `reset`).
class connection {
public:
    connection() = default;
    template <class... Args>
    connection(const signal_proxy<Args...>& proxy, engine::connection_id id)
        : id_(id), disconnect_([weak = std::weak_ptr<engine::native_signal<Args...>>(proxy.signal())](
                                   engine::connection_id cid) {
              if (auto s = weak.lock()) s->disconnect(cid);
          }) {}
    connection(connection&& other) noexcept { *this = std::move(other); }
    connection& operator=(connection&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
            disconnect_ = std::exchange(other.disconnect_, nullptr);
        }
        return *this;
    }
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;
    ~connection() { reset(); }

    void reset() {
        if (disconnect_) disconnect_(id_);
        disconnect_ = nullptr;
        id_ = 0;
    }
    engine::connection_id id() const { return id_; }
    bool active() const { return static_cast<bool>(disconnect_); }

private:
    engine::connection_id id_ = 0;
    std::function<void(engine::connection_id)> disconnect_;
};

template <class... Args>
connection connect_scoped(const signal_proxy<Args...>& proxy, typename signal_proxy<Args...>::handler h) {
    auto id = proxy.connect(std::move(h));
    return connection(proxy, id);
}

}  // namespace native
}  // namespace velmora2
