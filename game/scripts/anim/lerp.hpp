#pragma once
// anim::lerp<T>: runs a value from `from` to `to` over `time` seconds and hands every new value
// to a setter. T is a number or an engine::vec2 (anything with subtraction, scaling by a number
// and addition).
//
// One update adds dt / time to the progress t; once t reaches 1 the setter gets `to` exactly
// (not through the easing) and the tween finishes, otherwise it gets from + (to - from) * map(t).
// The start value is never assigned by the tween itself: the first update already shows the
// value at dt / time. A time that is not a positive number (0 included) finishes at the first
// update with `to`, whatever that update's dt, so no value is ever computed from 0 / 0.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/assertion.hpp"
#include "game/scripts/anim/bezier.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/lib/math.hpp"

namespace anim {

template <class T>
class lerp final : public tween {
public:
    using setter = std::function<void(const T&)>;

    struct params {
        std::optional<double> time{};
        std::optional<double> duration{};  // another name for `time`; `time` wins when both are given
        std::optional<T> from{};
        std::optional<T> to{};
        setter property{};
        std::function<double(double)> map{};  // progress 0..1 to eased progress; wins over `easing`
        easing_curve easing{};              // called with the progress and the tween's time
        finish_routines on_finished{};
        util::value id{};
    };

    static std::shared_ptr<lerp> create(params p) { return std::make_shared<lerp>(std::move(p)); }

    explicit lerp(params p) : tween(std::move(p.on_finished), std::move(p.id)) {
        util::ensure(p.time.has_value() || p.duration.has_value(), "anim.lerp: time or duration is required");
        util::ensure(p.from.has_value() && p.to.has_value(), "anim.lerp: from and to are required");
        util::ensure(static_cast<bool>(p.property), "anim.lerp: property is required");
        time_ = p.time ? *p.time : *p.duration;
        from_ = std::move(*p.from);
        to_ = std::move(*p.to);
        property_ = std::move(p.property);
        if (p.map) {
            map_ = std::move(p.map);
        } else if (p.easing) {
            map_ = [curve = std::move(p.easing), time = time_](double x) { return curve(x, time); };
        }
    }

    double time() const { return time_; }
    double progress() const { return t_; }
    const T& from() const { return from_; }
    const T& to() const { return to_; }

protected:
    void advance(double dt) override {
        if (time_ > 0) {
            t_ += dt / time_;
        } else {
            t_ = 1;
        }
        if (!(t_ < 1)) {  // also ends a progress that a non-number dt spoiled
            property_(to_);
            finish();
            return;
        }
        property_(math::lerp(from_, to_, map_ ? map_(t_) : t_));
    }

    void rewind() override { t_ = 0; }

private:
    double time_ = 0;
    double t_ = 0;
    T from_{};
    T to_{};
    setter property_;
    std::function<double(double)> map_;  // empty: the identity
};

}  // namespace anim
