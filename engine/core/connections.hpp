#pragma once
// The engine's connection service: a native signal answers a connection id for each handler
// and disconnects by id. Handlers run in connection order. Disconnecting (any handler, itself
// included) while a notification runs is safe: a handler removed before its turn is skipped;
// a handler connected during a notification first runs at the next one.
//
// `connect_scoped` answers a `scoped_connection` instead: a move-only handle that disconnects
// its handler when it goes (or is assigned over). It holds the signal only through a weak
// token, so a handle that outlives its signal does nothing at all. Members that subscribe hold
// such handles, so that nothing disconnects by hand in a clean-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using connection_id = std::uint64_t;

namespace detail {
// What a scoped handle reaches its signal through. The signal owns the only strong reference
// and clears `cut` when it goes.
struct signal_token {
    std::function<bool(connection_id)> cut;
    // Whether the handler of an id is still connected; empty: every id the handle holds is.
    std::function<bool(connection_id)> has;
};
}  // namespace detail

class [[nodiscard]] scoped_connection {
public:
    scoped_connection() = default;
    scoped_connection(std::weak_ptr<detail::signal_token> token, connection_id id)
        : token_(std::move(token)), id_(id) {}
    scoped_connection(scoped_connection&& other) noexcept
        : token_(std::move(other.token_)), id_(std::exchange(other.id_, 0)) {}
    scoped_connection& operator=(scoped_connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            token_ = std::move(other.token_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    scoped_connection(const scoped_connection&) = delete;
    scoped_connection& operator=(const scoped_connection&) = delete;
    ~scoped_connection() { disconnect(); }

    // Disconnects now; later calls, and the destructor, do nothing.
    void disconnect() noexcept {
        if (auto t = token_.lock(); t && t->cut && id_ != 0) t->cut(id_);
        token_.reset();
        id_ = 0;
    }
    // False once disconnected (through this handle or any other way), and once the signal is
    // gone.
    bool active() const {
        if (id_ == 0) return false;
        auto t = token_.lock();
        return t && t->cut && (!t->has || t->has(id_));
    }
    connection_id id() const { return id_; }

private:
    std::weak_ptr<detail::signal_token> token_;
    connection_id id_ = 0;
};

template <class... Args>
class native_signal {
public:
    using handler = std::function<void(Args...)>;

    native_signal() = default;
    // A signal is a place handlers and handles point to: it is neither copied nor moved.
    native_signal(const native_signal&) = delete;
    native_signal& operator=(const native_signal&) = delete;
    ~native_signal() {
        if (token_) token_->cut = token_->has = nullptr;
    }

    connection_id connect(handler h) {
        auto slot = std::make_shared<entry>(entry{++last_id_, std::move(h), true});
        slots_.push_back(slot);
        return slot->id;
    }

    // The same, answering a handle that disconnects when it goes.
    scoped_connection connect_scoped(handler h) {
        connection_id id = connect(std::move(h));
        if (!token_) {
            token_ = std::make_shared<detail::signal_token>();
            token_->cut = [this](connection_id c) { return disconnect(c); };
            token_->has = [this](connection_id c) { return connected(c); };
        }
        return scoped_connection(token_, id);
    }

    bool disconnect(connection_id id) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                slots_.erase(it);
                return true;
            }
        }
        return false;
    }

    void disconnect_all() {
        for (auto& s : slots_) s->alive = false;
        slots_.clear();
    }

    bool connected(connection_id id) const {
        for (const auto& s : slots_)
            if (s->id == id) return true;
        return false;
    }

    std::size_t size() const { return slots_.size(); }

    void notify(Args... args) const {
        auto pass = slots_;  // handlers connected from here on wait for the next pass
        for (const auto& s : pass) {
            if (s->alive && s->fn) s->fn(args...);  // an empty handler is no handler
        }
    }

private:
    struct entry {
        connection_id id;
        handler fn;
        bool alive;
    };
    std::vector<std::shared_ptr<entry>> slots_;
    connection_id last_id_ = 0;
    std::shared_ptr<detail::signal_token> token_;  // made by the first scoped connection
};

}  // namespace engine
