#pragma once
// anim::delay: a pause. Each update adds dt to the elapsed time; once it reaches `time` the
// delay finishes. A delay of time 0 finishes at its first update, whatever dt.

#include <memory>
#include <optional>

#include "game/scripts/anim/tween.hpp"

namespace anim {

class delay final : public tween {
public:
    struct params {
        std::optional<double> time{};
        finish_routines on_finished{};
        util::value id{};
    };

    static std::shared_ptr<delay> create(params p) { return std::make_shared<delay>(std::move(p)); }
    explicit delay(params p);

    double time() const { return time_; }
    double elapsed() const { return elapsed_; }

protected:
    void advance(double dt) override;
    void rewind() override { elapsed_ = 0; }

private:
    double time_ = 0;
    double elapsed_ = 0;
};

}  // namespace anim
