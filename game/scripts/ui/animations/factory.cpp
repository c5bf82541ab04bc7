#include "game/scripts/ui/animations/factory.hpp"

#include <utility>

#include "engine/core/assertion.hpp"

namespace ui::animations {

std::size_t factory::slot_for(std::string_view key) {
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    slots_.push_back(slot{std::string(key), 0, nullptr});
    index_.emplace(std::string(key), slots_.size() - 1);
    return slots_.size() - 1;
}

void factory::bind(std::string_view key, record_ptr r) {
    util::ensure(r != nullptr, "ui.animations.factory: bind needs a record");
    std::size_t index = slot_for(key);
    slots_[index].bound = std::move(r);
    slots_[index].idle = 0;
}

void factory::cancel_slot(std::size_t index) {
    if (!slots_[index].bound) return;
    record_ptr r = std::exchange(slots_[index].bound, nullptr);
    slots_[index].idle = 0;
    if (r->stop) r->stop(*r);
}

void factory::cancel(std::string_view key) {
    auto it = index_.find(key);
    if (it != index_.end()) cancel_slot(it->second);
}

void factory::reset() {
    for (auto& s : slots_) s.bound = nullptr;
}

record_ptr factory::animation(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : slots_[it->second].bound;
}

std::optional<int> factory::idle(std::string_view key) const {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    return slots_[it->second].idle;
}

std::size_t factory::size() const {
    std::size_t n = 0;
    for (const auto& s : slots_)
        if (s.bound) ++n;
    return n;
}

void factory::update(double dt, bool force) {
    // Idle pass. Slots are read by index throughout: a `stop` may bind new keys, which grows
    // the list; keys added now wait for the next update.
    const std::size_t keys = slots_.size();
    for (std::size_t i = 0; i < keys; ++i) {
        const int c = slots_[i].idle;
        if (c > 1) {
            cancel_slot(i);
            if (slots_[i].bound) continue;  // its `stop` bound the next record under this key
        }
        if (c > 0) slots_[i].idle = c + 1;
    }

    // Active pass over the records active now, `stop` routines' new ones included.
    auto pass = std::move(pass_);
    pass.clear();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].bound && slots_[i].idle == 0) pass.emplace_back(i, slots_[i].bound);
    }
    for (const auto& [index, r] : pass) {
        // A routine run earlier in this pass may have cancelled, replaced or reset it.
        if (slots_[index].bound != r || slots_[index].idle != 0) continue;
        step(index, r, dt, force);
    }
    pass.clear();
    pass_ = std::move(pass);
}

void factory::step(std::size_t index, const record_ptr& held, double dt, bool force) {
    record& r = *held;
    if (r.delay > 0 && !force) {
        r.delay -= dt;
        return;
    }
    if (!(r.duration > 0) && r.value < 1) r.value = 1;
    // A progress that is no number counts as the end of the pass.
    const double p = r.value < 0 ? 0 : (r.value < 1 ? r.value : 1);
    if (r.step) {
        const double eased = r.subfunction ? r.subfunction(p) : p;
        r.step(r, r.from + eased * (r.to - r.from));
        if (slots_[index].bound != held) return;  // the step cancelled or replaced its own record
    }
    if (!(r.value < 1)) {
        if (r.iteration < r.times || r.times < 0) {
            ++r.iteration;
            r.value = 0;
            if (r.oscillate) std::swap(r.from, r.to);
        } else {
            slots_[index].idle = 1;
        }
    } else {
        r.value += dt / r.duration;
    }
}

}  // namespace ui::animations
