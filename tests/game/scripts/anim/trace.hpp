#pragma once
// A trace of what tweens did, read update by update: setters write "name=value", finish
// routines "name done", in the order they ran.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/vec2.hpp"
#include "game/scripts/anim/anim.hpp"

namespace anim_test {

inline std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

class trace {
public:
    anim::lerp<double>::setter set(std::string name) {
        return [this, name](double v) { events_.push_back(name + "=" + number(v)); };
    }
    anim::lerp<engine::vec2>::setter set_vec2(std::string name) {
        return [this, name](const engine::vec2& v) {
            events_.push_back(name + "=(" + number(v.x) + "," + number(v.y) + ")");
        };
    }
    anim::finish_routine done(std::string name) {
        return [this, name](anim::tween&) { events_.push_back(name + " done"); };
    }
    void note(std::string text) { events_.push_back(std::move(text)); }

    // What happened since the last call, joined by ", ".
    std::string take() {
        std::string out;
        for (const auto& e : events_) out += (out.empty() ? "" : ", ") + e;
        events_.clear();
        return out;
    }

    // Shorthands for the cases.
    anim::tween_ptr lerp(std::string name, double time, double from = 0, double to = 1) {
        return anim::lerp<double>::create(
            {.time = time, .from = from, .to = to, .property = set(name), .on_finished = {done(name)}});
    }
    anim::tween_ptr delay(std::string name, double time) {
        return anim::delay::create({.time = time, .on_finished = {done(name)}});
    }

private:
    std::vector<std::string> events_;
};

// Updates a tween (or runs a frame routine) once per expected entry with `dt`, checking what
// each update did.
template <class Target>
void expect_updates(trace& tr, Target&& target, double dt, const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if constexpr (std::is_base_of_v<anim::tween, std::remove_cvref_t<Target>>) {
            target.update(dt);
        } else {
            target(dt);
        }
        EXPECT_EQ(tr.take(), expected[i]) << "update " << i + 1;
    }
}

}  // namespace anim_test
