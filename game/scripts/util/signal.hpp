#pragma once
// util::signal: a set of slots called on `notify`. A slot is a function (a plain function, or
// a lambda without captures, is held once however often it is connected; any other callable
// is a slot of its own) or an object with one of its methods, const or not (each method held
// once per object). Every
// `connect` answers a connection handle; held as an `engine::scoped_connection` it disconnects
// when its owner goes. A notification pass calls the slots connected when it began; a slot disconnected
// before its turn is skipped. Slots connected during a pass wait for the next one.

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/connections.hpp"
#include "game/scripts/lib/bootstrap.hpp"

namespace util {

// A handle of one slot: copyable, and it does not disconnect when it goes. Hold it as an
// `engine::scoped_connection` (it converts) to disconnect when its owner goes; the game and
// the engine share that one handle type.
class connection {
public:
    connection() = default;
    connection(std::weak_ptr<engine::detail::signal_token> token, engine::connection_id id)
        : token_(std::move(token)), id_(id) {}

    // False once the slot is disconnected, and once the signal is gone.
    bool active() const {
        auto t = token_.lock();
        return id_ != 0 && t && t->cut && t->has && t->has(id_);
    }
    void disconnect() {
        if (auto t = token_.lock(); t && t->cut && id_ != 0) t->cut(id_);
        token_.reset();
        id_ = 0;
    }
    operator engine::scoped_connection() const { return engine::scoped_connection(token_, id_); }

private:
    std::weak_ptr<engine::detail::signal_token> token_;
    engine::connection_id id_ = 0;
};

template <class... Args>
class signal {
public:
    using function = std::function<void(Args...)>;
    using plain_function = void (*)(Args...);

    signal() : token_(std::make_shared<engine::detail::signal_token>()) {
        token_->cut = [this](engine::connection_id id) {
            if (!has(id)) return false;
            remove_if([id](const slot& s) { return s.cid == id; });
            return true;
        };
        token_->has = [this](engine::connection_id id) { return has(id); };
    }
    signal(const signal&) = delete;
    signal& operator=(const signal&) = delete;
    ~signal() {
        disconnect_all();
        token_->cut = token_->has = nullptr;
    }

    connection connect(function fn) {
        if (!fn) return invalid("connect");
        return add(slot{std::move(fn), nullptr, {}, {}});
    }

    connection connect(plain_function fn) {
        if (!fn) return invalid("connect");
        identity id{};
        std::memcpy(id.bytes, &fn, sizeof fn);
        if (auto* s = find(nullptr, id)) return handle(*s);
        return add(slot{function(fn), nullptr, id, {}});
    }

    template <class T>
    connection connect(T* object, void (T::*method)(Args...)) {
        if (!object || !method) return invalid("connect");
        identity id = method_identity(method);
        if (auto* s = find(object, id)) return handle(*s);
        return add(slot{[object, method](Args... args) { (object->*method)(args...); }, object, id, {}});
    }

    template <class T>
    connection connect(T* object, void (T::*method)(Args...) const) {
        if (!object || !method) return invalid("connect");
        identity id = method_identity(method);
        if (auto* s = find(object, id)) return handle(*s);
        return add(slot{[object, method](Args... args) { (object->*method)(args...); }, object, id, {}});
    }

    // Any other callable. One without captures is a plain function and held once like one;
    // the others are slots of their own.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, function> && !std::is_convertible_v<F, plain_function> &&
                 std::is_invocable_v<F&, Args...>)
    connection connect(F&& fn) {
        return connect(function(std::forward<F>(fn)));
    }

    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, plain_function> && std::is_convertible_v<F, plain_function>)
    connection connect(F&& fn) {
        return connect(static_cast<plain_function>(fn));
    }

    void disconnect(const connection& c) {
        connection copy = c;  // the caller's handle may be const; a copy cuts the same slot
        copy.disconnect();
    }

    void disconnect(plain_function fn) {
        if (!fn) {
            invalid("disconnect");
            return;
        }
        identity id{};
        std::memcpy(id.bytes, &fn, sizeof fn);
        remove_if([&](const slot& s) { return s.object == nullptr && s.id == id; });
    }

    template <class T>
    void disconnect(T* object, void (T::*method)(Args...)) {
        if (!object || !method) {
            invalid("disconnect");
            return;
        }
        identity id = method_identity(method);
        remove_if([&](const slot& s) { return s.object == object && s.id == id; });
    }

    template <class T>
    void disconnect(T* object, void (T::*method)(Args...) const) {
        if (!object || !method) {
            invalid("disconnect");
            return;
        }
        identity id = method_identity(method);
        remove_if([&](const slot& s) { return s.object == object && s.id == id; });
    }

    // Every method slot of the object.
    void disconnect(const void* object) {
        if (!object) {
            invalid("disconnect");
            return;
        }
        remove_if([&](const slot& s) { return s.object == object; });
    }

    void disconnect_all() {
        remove_if([](const slot&) { return true; });
    }

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    void notify(Args... args) const {
        auto pass = slots_;
        for (const auto& s : pass)
            if (*s->alive) s->fn(args...);
    }

private:
    struct identity {
        unsigned char bytes[2 * sizeof(void*)] = {};
        friend bool operator==(const identity& a, const identity& b) {
            return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
        }
    };
    struct slot {
        function fn;
        const void* object;
        identity id;
        std::shared_ptr<bool> alive;
        engine::connection_id cid = 0;
    };

    template <class M>
    static identity method_identity(M method) {
        static_assert(sizeof(M) <= sizeof(identity::bytes));
        identity id{};
        std::memcpy(id.bytes, &method, sizeof method);
        return id;
    }

    static connection invalid(const char* operation) {
        error(std::string("invalid argument type passed to signal_interface.") + operation +
              ", function or table expected.");
        return {};
    }

    slot* find(const void* object, const identity& id) {
        for (auto& s : slots_)
            if (s->object == object && s->id == id && (object != nullptr || !is_zero(s->id))) return s.get();
        return nullptr;
    }

    static bool is_zero(const identity& id) { return id == identity{}; }

    bool has(engine::connection_id id) const {
        for (const auto& s : slots_)
            if (s->cid == id) return true;
        return false;
    }

    connection handle(const slot& s) const { return connection(token_, s.cid); }

    connection add(slot s) {
        s.alive = std::make_shared<bool>(true);
        s.cid = ++last_id_;
        slots_.push_back(std::make_shared<slot>(std::move(s)));
        return handle(*slots_.back());
    }

    template <class Pred>
    void remove_if(Pred pred) {
        for (auto it = slots_.begin(); it != slots_.end();) {
            if (pred(**it)) {
                *(*it)->alive = false;
                it = slots_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<std::shared_ptr<slot>> slots_;
    engine::connection_id last_id_ = 0;
    // What handles reach the signal through; the signal holds the only strong reference.
    std::shared_ptr<engine::detail::signal_token> token_;
};

}  // namespace util
