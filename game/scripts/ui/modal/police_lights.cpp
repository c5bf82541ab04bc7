/*
 * Creates a pair of tinted pictures, blinks them in opposite phase and sets them beside a
 * character. The colours are computed from the pass number on every step, so no state is kept
 * between frames.
 */
#include "game/scripts/ui/modal/police_lights.hpp"

namespace ui {

namespace {

std::shared_ptr<engine::picture> light(std::string id) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::string(police_lights::texture));
    p->set_color(police_lights::red);
    return p;
}

}  // namespace

// Passes 1, 2, 3, 4 give red, blue, blue, red (4 mod 4 is 0). The change after pass 1 falls where
// v is 0, and so does the one after pass 3.
engine::color police_lights::left_color(int pass) {
    const int m = pass % 4;
    return m == 2 || m == 3 ? blue : red;
}

// Passes 1, 2, 3, 4 give red, red, blue, blue. The change after pass 2 falls where v is 255, so
// this light's alpha is 0.
engine::color police_lights::right_color(int pass) {
    const int m = pass % 4;
    return m == 1 || m == 2 ? red : blue;
}

police_lights police_lights::create() { return {light("light_left"), light("light_right")}; }

animations::record_ptr police_lights::blink() const {
    std::weak_ptr<engine::picture> weak_left = left, weak_right = right;
    animations::record r;
    r.duration = pass_time;
    r.from = 255;
    r.to = 0;
    r.times = -1;
    r.oscillate = true;
    r.step = [weak_left, weak_right](animations::record& rec, double v) {
        auto l = weak_left.lock();
        auto rt = weak_right.lock();
        if (!l || !rt) return;
        engine::color lc = left_color(rec.iteration), rc = right_color(rec.iteration);
        // Alpha runs from 0 to 1: v = 51 gives 0.2 on the left and 0.8 on the right, and the two
        // sum to 1. The colours are copies, so the shared constants keep their alpha.
        lc.a = v / 255;
        rc.a = (255 - v) / 255;
        l->set_color(lc);
        rt->set_color(rc);
    };
    return animations::build(std::move(r));
}

void police_lights::place_beside(const engine::rect& c) const {
    const engine::vec2 lp = left->preferred_size();
    const engine::vec2 rp = right->preferred_size();
    // Half the light lies outside the edge: with c.origin.x 0.3, width 0.4 and lights 0.2 wide,
    // the left one starts at 0.2 and the right one at 0.6.
    left->set_origin(c.origin.x - lp.x / 2, c.origin.y + c.size.y / 2 - lp.y / 2);
    left->set_size(lp);
    right->set_origin(c.origin.x + c.size.x - rp.x / 2, c.origin.y + c.size.y / 2 - rp.y / 2);
    right->set_size(rp);
}

}  // namespace ui
