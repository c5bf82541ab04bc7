#pragma once
// util::recursive_lock: a counter for overlapping holders on the game thread. The lock routine
// runs on the first `lock`, the unlock routine when the last holder releases.

#include <functional>

namespace util {

class recursive_lock {
public:
    using routine = std::function<void()>;

    static recursive_lock create(routine lock_routine, routine unlock_routine) {
        return recursive_lock(std::move(lock_routine), std::move(unlock_routine));
    }

    recursive_lock(routine lock_routine, routine unlock_routine)
        : lock_routine_(std::move(lock_routine)), unlock_routine_(std::move(unlock_routine)) {}

    void lock();
    // Releasing a lock that nobody holds is a programmer error.
    void release();

    int locks() const { return locks_; }
    bool locked() const { return locks_ > 0; }

private:
    routine lock_routine_;
    routine unlock_routine_;
    int locks_ = 0;
};

}  // namespace util
