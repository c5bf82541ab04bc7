#pragma once
// The common base of anim::sequence, anim::parallel and anim::loop: the children, in order up
// to the first absent entry, and a position (the current child's index, or the count of
// finished children) that each child advances through a finish routine attached when the
// container is built. The position lives in a block of its own, so a child that outlives its
// container advances nothing that is gone.

#include <cstddef>
#include <memory>
#include <vector>

#include "game/scripts/anim/tween.hpp"

namespace anim {

struct container_params {
    std::vector<tween_ptr> children{};
    finish_routines on_finished{};
    util::value id{};
};

class container : public tween {
public:
    const std::vector<tween_ptr>& children() const { return children_; }
    std::size_t position() const { return *position_; }

protected:
    explicit container(container_params p);

    // Position back to the start, then every child reset.
    void rewind() override;

    std::vector<tween_ptr> children_;
    std::shared_ptr<std::size_t> position_ = std::make_shared<std::size_t>(0);
};

}  // namespace anim
