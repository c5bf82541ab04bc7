#pragma once
// util::signal: a set of slots called on `notify`. A slot is a function (a plain function, or
// a lambda without captures, is held once however often it is connected; any other callable
// is a slot of its own) or an object with one of its methods, const or not (each method held
// once per object). Every
// `connect` answers a connection handle; `util::scoped_connection` disconnects when its owner
// goes. A notification pass calls the slots connected when it began; a slot disconnected
// before its turn is skipped. Slots connected during a pass wait for the next one.

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "game/scripts/lib/bootstrap.hpp"

namespace util {

class connection {
public:
    connection() = default;
    explicit connection(std::weak_ptr<bool> alive, std::function<void()> cut)
        : alive_(std::move(alive)), cut_(std::move(cut)) {}

    bool connected() const {
        auto a = alive_.lock();
        return a && *a;
    }
    void disconnect() {
        if (connected() && cut_) cut_();
        cut_ = nullptr;
    }

private:
    std::weak_ptr<bool> alive_;
    std::function<void()> cut_;
};

class scoped_connection {
public:
    scoped_connection() = default;
    scoped_connection(connection c) : c_(std::move(c)) {}
    scoped_connection(scoped_connection&&) = default;
    scoped_connection& operator=(scoped_connection&& other) {
        if (this != &other) {
            c_.disconnect();
            c_ = std::move(other.c_);
        }
        return *this;
    }
    scoped_connection(const scoped_connection&) = delete;
    scoped_connection& operator=(const scoped_connection&) = delete;
    ~scoped_connection() { c_.disconnect(); }

    bool connected() const { return c_.connected(); }
    void disconnect() { c_.disconnect(); }

private:
    connection c_;
};

template <class... Args>
class signal {
public:
    using function = std::function<void(Args...)>;
    using plain_function = void (*)(Args...);

    signal() = default;
    signal(const signal&) = delete;
    signal& operator=(const signal&) = delete;
    ~signal() { disconnect_all(); }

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

    connection handle(slot& s) {
        std::weak_ptr<bool> alive = s.alive;
        slot* target = &s;
        return connection(alive, [this, target] { remove_if([target](const slot& x) { return &x == target; }); });
    }

    connection add(slot s) {
        s.alive = std::make_shared<bool>(true);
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
};

}  // namespace util
