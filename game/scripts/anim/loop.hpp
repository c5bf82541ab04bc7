#pragma once
// anim::loop: runs its children one after another, for ever. The update after the last child
// finished resets every child and already advances the first one, so the loop wraps around
// without an idle update. It never finishes: its finish routines are kept and never called.
// A loop without children does nothing.

#include <memory>

#include "game/scripts/anim/container.hpp"

namespace anim {

class loop final : public container {
public:
    using params = container_params;

    static std::shared_ptr<loop> create(params p) { return std::make_shared<loop>(std::move(p)); }
    explicit loop(params p) : container(std::move(p)) {}

protected:
    void advance(double dt) override;
};

}  // namespace anim
