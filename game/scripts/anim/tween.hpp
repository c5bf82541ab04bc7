#pragma once
// The common face of every tween: `update` with the frame's elapsed seconds until the tween
// finishes, `reset` to run it again, and the finish routines called when it finishes.
//
// Finishing always goes: the kind's last effect, then `update` turns inert, then the
// `on_finished` routines run in list order, each with the tween. A routine may reset the tween
// (it then runs again), start other tweens, or drop the last owner of the tween: a tween held by
// a std::shared_ptr stays alive until its routines have run.
//
// Time is never carried over between tweens: a step that ends partway through a frame drops the
// rest of that frame's elapsed time, which is what the screens' transitions are timed on.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/value.hpp"

namespace anim {

class tween;

using tween_ptr = std::shared_ptr<tween>;
using finish_routine = std::function<void(tween&)>;
using finish_routines = std::vector<finish_routine>;

class tween : public std::enable_shared_from_this<tween> {
public:
    tween(const tween&) = delete;
    tween& operator=(const tween&) = delete;
    virtual ~tween() = default;

    // Advances the tween by `dt` seconds; does nothing once it has finished, until `reset`.
    void update(double dt) {
        if (!finished_) advance(dt);
    }

    // Back to the start and live again. Leaves the animated property alone and keeps the
    // finish routines.
    void reset() {
        finished_ = false;
        rewind();
    }

    bool finished() const { return finished_; }

    // Appends a routine; the ones already there (the tween's own) keep running first. Every
    // container or queue that takes the tween attaches one, so a tween is placed only once.
    void add_on_finished(finish_routine routine) { on_finished.push_back(std::move(routine)); }

    finish_routines on_finished;
    // The caller's own identifier; the library keeps it and never reads it.
    util::value id;

protected:
    tween(finish_routines routines, util::value identifier)
        : on_finished(std::move(routines)), id(std::move(identifier)) {}

    virtual void advance(double dt) = 0;
    virtual void rewind() = 0;

    // Turns `update` inert, then runs the finish routines. The kind has made its last effect.
    void finish();

private:
    bool finished_ = false;
};

}  // namespace anim
