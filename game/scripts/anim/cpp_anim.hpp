#pragma once
// anim::cpp_anim: a tween that drives one of the engine's own animation objects. Its first
// update starts the engine animation; every update then finishes the tween once the engine
// animation says it has finished, and otherwise hands dt on to it. `reset` makes the next
// update start the engine animation again.

#include <memory>

#include "game/scripts/anim/tween.hpp"

namespace anim {

// What the wrapper needs of an engine animation object.
class engine_animation {
public:
    virtual ~engine_animation() = default;
    virtual void start() = 0;
    virtual bool finished() const = 0;
    virtual void update(double dt) = 0;
};

class cpp_anim final : public tween {
public:
    struct params {
        std::shared_ptr<engine_animation> animation{};
        finish_routines on_finished{};
        util::value id{};
    };

    static std::shared_ptr<cpp_anim> create(params p) { return std::make_shared<cpp_anim>(std::move(p)); }
    explicit cpp_anim(params p);

    const std::shared_ptr<engine_animation>& animation() const { return animation_; }

protected:
    void advance(double dt) override;
    void rewind() override { started_ = false; }

private:
    std::shared_ptr<engine_animation> animation_;
    bool started_ = false;
};

}  // namespace anim
