#pragma once
// anim::sequence: runs its children one after another. Each update goes, with the whole dt, to
// the current child only; a child that finishes hands over at the next update (the rest of its
// frame is dropped). With no child left, the next update finishes the sequence and does nothing
// else, so a sequence ends one update after its last child (an empty one at its first update).

#include <memory>

#include "game/scripts/anim/container.hpp"

namespace anim {

class sequence final : public container {
public:
    using params = container_params;

    static std::shared_ptr<sequence> create(params p) { return std::make_shared<sequence>(std::move(p)); }
    explicit sequence(params p) : container(std::move(p)) {}

protected:
    void advance(double dt) override;
};

}  // namespace anim
