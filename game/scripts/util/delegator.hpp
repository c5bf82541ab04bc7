#pragma once
// util::delegator: sends a named operation to every registered delegate. A delegate is a record
// of optional handlers (std::function members); a delegate without the notified handler is
// skipped with the error-log entry "responder not found". Delegates removed during a pass are
// not called after their removal.
//
// `add_delegate` answers a `delegate_registration`: a move-only handle that removes the
// delegate when it goes, so a delegate holds its registration as a member and never removes
// itself by hand. The handle reaches the delegator through a weak token: one that outlives its
// delegator does nothing.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"

namespace util {

class [[nodiscard]] delegate_registration {
public:
    delegate_registration() = default;
    explicit delegate_registration(std::weak_ptr<std::function<void()>> remove) : remove_(std::move(remove)) {}
    delegate_registration(delegate_registration&&) noexcept = default;
    delegate_registration& operator=(delegate_registration&& other) noexcept {
        if (this != &other) {
            release();
            remove_ = std::move(other.remove_);
        }
        return *this;
    }
    delegate_registration(const delegate_registration&) = delete;
    delegate_registration& operator=(const delegate_registration&) = delete;
    ~delegate_registration() { release(); }

    // Removes the delegate now; later calls do nothing.
    void release() noexcept {
        if (auto r = remove_.lock()) (*r)();
        remove_.reset();
    }
    // False once released, once the delegate was removed otherwise, and once the delegator is gone.
    bool active() const { return !remove_.expired(); }

private:
    std::weak_ptr<std::function<void()>> remove_;
};

template <class Delegate>
class delegator {
public:
    delegator() = default;
    // Registrations point to this delegator: it is neither copied nor moved.
    delegator(const delegator&) = delete;
    delegator& operator=(const delegator&) = delete;

    delegate_registration add_delegate(Delegate* d) {
        ensure(d != nullptr, "delegator: no delegate given");
        ensure(!has_delegate(d), "delegator: delegate already registered");
        auto remove = std::make_shared<std::function<void()>>([this, d] { remove_delegate(d); });
        delegates_.push_back({d, remove});
        return delegate_registration(remove);
    }

    // Removing a delegate that is not registered does nothing.
    void remove_delegate(Delegate* d) {
        auto it = find(d);
        if (it != delegates_.end()) delegates_.erase(it);
    }

    void clear_delegates() { delegates_.clear(); }

    bool has_delegate(const Delegate* d) const {
        return std::any_of(delegates_.begin(), delegates_.end(), [d](const entry& e) { return e.delegate == d; });
    }
    std::size_t delegate_count() const { return delegates_.size(); }

    template <class Signature, class... Args>
    void notify(std::function<Signature> Delegate::*operation, Args&&... args) {
        std::vector<Delegate*> pass;
        pass.reserve(delegates_.size());
        for (const auto& e : delegates_) pass.push_back(e.delegate);
        for (Delegate* d : pass) {
            if (!has_delegate(d)) continue;
            auto& handler = d->*operation;
            if (handler) handler(args...);
            else engine::logs().error("responder not found");
        }
    }

private:
    struct entry {
        Delegate* delegate;
        // The one strong reference to what the registration calls: removing the entry ends it.
        std::shared_ptr<std::function<void()>> remove;
    };

    auto find(const Delegate* d) {
        return std::find_if(delegates_.begin(), delegates_.end(), [d](const entry& e) { return e.delegate == d; });
    }

    std::vector<entry> delegates_;
};

}  // namespace util
