#pragma once
// anim::parallel: updates all its children, in list order, each with the whole dt (finished
// ones do nothing). Once every child has finished, the next update finishes the parallel and
// does nothing else; an empty one finishes at its first update. A parallel that holds a loop
// never finishes.

#include <memory>

#include "game/scripts/anim/container.hpp"

namespace anim {

class parallel final : public container {
public:
    using params = container_params;

    static std::shared_ptr<parallel> create(params p) { return std::make_shared<parallel>(std::move(p)); }
    explicit parallel(params p) : container(std::move(p)) {}

    std::size_t finished_count() const { return *position_; }

protected:
    void advance(double dt) override;
};

}  // namespace anim
