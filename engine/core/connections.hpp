#pragma once
// The engine's connection service: a native signal answers a connection id for each handler
// and disconnects by id. Handlers run in connection order. Disconnecting (any handler, itself
// included) while a notification runs is safe: a handler removed before its turn is skipped;
// a handler connected during a notification first runs at the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using connection_id = std::uint64_t;

template <class... Args>
class native_signal {
public:
    using handler = std::function<void(Args...)>;

    connection_id connect(handler h) {
        auto slot = std::make_shared<entry>(entry{++last_id_, std::move(h), true});
        slots_.push_back(slot);
        return slot->id;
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
};

}  // namespace engine
