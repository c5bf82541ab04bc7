#include "game/scripts/anim/tween.hpp"

namespace anim {

void tween::finish() {
    finished_ = true;
    // A routine may drop the tween's last owner (a screen replacing its running tween) or
    // append routines (a tween pushed again into a queue): hold the tween, and call a copy of
    // each routine so the list may grow while it runs.
    auto keep = weak_from_this().lock();
    for (std::size_t i = 0; i < on_finished.size(); ++i) {
        finish_routine routine = on_finished[i];
        if (routine) routine(*this);
    }
}

}  // namespace anim
