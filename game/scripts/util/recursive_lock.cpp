/*
 * Counts holders, running the lock routine before the first is counted and the unlock routine
 * after the last leaves.
 */
#include "game/scripts/util/recursive_lock.hpp"

#include "engine/core/assertion.hpp"

namespace util {

void recursive_lock::lock() {
    if (locks_ == 0 && lock_routine_) lock_routine_();
    ++locks_;
}

void recursive_lock::release() {
    ensure(locks_ > 0, "recursive_lock: release without lock");
    --locks_;
    if (locks_ == 0 && unlock_routine_) unlock_routine_();
}

}  // namespace util
