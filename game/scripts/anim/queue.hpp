#pragma once
// anim::queue: tweens that run one after another, only the first one being updated. `push`
// attaches to the tween a finish routine that removes the queue's head, so the head leaves in
// the update in which it finishes, after its own finish routines (during them the queue is not
// yet empty); the next tween first runs at the next update. Screens refuse a new transition
// while the queue is not `empty`.

#include <cstddef>
#include <deque>
#include <memory>
#include <utility>

#include "game/scripts/anim/tween.hpp"

namespace anim {

class queue {
public:
    queue() = default;
    queue(const queue&) = delete;
    queue& operator=(const queue&) = delete;
    // A queue moved from is left empty.
    queue(queue&& other) : items_(std::exchange(other.items_, std::make_shared<items>())) {}
    queue& operator=(queue&& other) {
        if (this != &other) items_ = std::exchange(other.items_, std::make_shared<items>());
        return *this;
    }

    void push(tween_ptr t);
    // Updates the head tween, if there is one.
    void update(double dt);
    bool empty() const { return items_->empty(); }
    std::size_t size() const { return items_->size(); }
    // Removes the head; a pop on an empty queue is a programmer error.
    void pop();
    // The head tween, or null.
    tween_ptr front() const { return items_->empty() ? nullptr : items_->front(); }

private:
    using items = std::deque<tween_ptr>;
    // Shared with the routines attached to the queued tweens, which may outlive the queue.
    std::shared_ptr<items> items_ = std::make_shared<items>();
};

}  // namespace anim
