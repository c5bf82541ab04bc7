#pragma once
// util::delegator: sends a named operation to every registered delegate. A delegate is a record
// of optional handlers (std::function members); a delegate without the notified handler is
// skipped with the error-log entry "responder not found". Delegates removed during a pass are
// not called after their removal.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"

namespace util {

template <class Delegate>
class delegator {
public:
    void add_delegate(Delegate* d) {
        ensure(d != nullptr, "delegator: no delegate given");
        ensure(std::find(delegates_.begin(), delegates_.end(), d) == delegates_.end(),
               "delegator: delegate already registered");
        delegates_.push_back(d);
    }

    void remove_delegate(Delegate* d) {
        auto it = std::find(delegates_.begin(), delegates_.end(), d);
        if (it != delegates_.end()) delegates_.erase(it);
    }

    void clear_delegates() { delegates_.clear(); }

    bool has_delegate(const Delegate* d) const {
        return std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end();
    }
    std::size_t delegate_count() const { return delegates_.size(); }

    template <class Signature, class... Args>
    void notify(std::function<Signature> Delegate::*operation, Args&&... args) {
        auto pass = delegates_;
        for (Delegate* d : pass) {
            if (!has_delegate(d)) continue;
            auto& handler = d->*operation;
            if (handler) handler(args...);
            else engine::logs().error("responder not found");
        }
    }

private:
    std::vector<Delegate*> delegates_;
};

}  // namespace util
