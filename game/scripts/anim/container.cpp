#include "game/scripts/anim/container.hpp"

namespace anim {

container::container(container_params p) : tween(std::move(p.on_finished), std::move(p.id)) {
    for (auto& child : p.children) {
        if (!child) break;  // a builder that gives no child cuts the list there
        children_.push_back(std::move(child));
    }
    for (auto& child : children_) {
        child->add_on_finished([position = position_](tween&) { ++*position; });
    }
}

void container::rewind() {
    *position_ = 0;
    for (auto& child : children_) child->reset();
}

}  // namespace anim
