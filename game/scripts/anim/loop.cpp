/*
 * Updates only the current child, rewinding first when none is left.
 */
#include "game/scripts/anim/loop.hpp"

namespace anim {

void loop::advance(double dt) {
    if (children_.empty()) return;
    if (*position_ >= children_.size()) rewind();
    children_[*position_]->update(dt);
}

}  // namespace anim
