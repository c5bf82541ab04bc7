#include "game/scripts/anim/queue.hpp"

#include "engine/core/assertion.hpp"

namespace anim {

namespace {

void pop_head(std::deque<tween_ptr>& items) {
    util::ensure(!items.empty(), "anim.queue: pop on an empty queue");
    items.pop_front();
}

}  // namespace

void queue::push(tween_ptr t) {
    util::ensure(t != nullptr, "anim.queue: push needs a tween");
    t->add_on_finished([held = std::weak_ptr<items>(items_)](tween&) {
        if (auto queued = held.lock()) pop_head(*queued);
    });
    items_->push_back(std::move(t));
}

void queue::update(double dt) {
    if (items_->empty()) return;
    // Held here: the head's finish routine takes it off the queue while it runs.
    tween_ptr head = items_->front();
    head->update(dt);
}

void queue::pop() { pop_head(*items_); }

}  // namespace anim
