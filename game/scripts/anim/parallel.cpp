#include "game/scripts/anim/parallel.hpp"

namespace anim {

void parallel::advance(double dt) {
    if (*position_ >= children_.size()) {
        finish();
        return;
    }
    // A child's finish routine may drop this parallel's last owner while the children are
    // still being walked.
    auto keep = weak_from_this().lock();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->update(dt);
}

}  // namespace anim
