#include "game/scripts/anim/sequence.hpp"

namespace anim {

void sequence::advance(double dt) {
    std::size_t index = *position_;
    if (index < children_.size()) {
        // The child's finish routine moves the position on; nothing of the sequence is
        // touched after this call, which may have dropped it.
        children_[index]->update(dt);
        return;
    }
    finish();
}

}  // namespace anim
