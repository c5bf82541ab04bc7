// One frame of running tweens: 1,000 (and the 50 of a busy screen) of mixed kinds, each frame
// at 60 Hz. The tweens are rebuilt, untimed, every 4 seconds of animation, so every one of them
// is still running in every timed frame; sequences, loops and queues hand over inside that
// window. Also one frame of a keyed runner with as many endless records.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/vec2.hpp"
#include "game/scripts/anim/anim.hpp"
#include "game/scripts/anim/queue.hpp"
#include "game/scripts/ui/animations/factory.hpp"

namespace {

// Measures one update step of two animation runners, each with 1,000 and with 50 entries. A scene
// owns both its tweens and the numbers and points they write to; the first benchmark steps it,
// replaces it once its frames are used up and reads the results back at the end. The second binds
// its records once and steps the same runner throughout. In both, the callbacks write through raw
// pointers, so the target vectors must keep their size while anything runs.
constexpr double frame_dt = 1.0 / 60;
// 240 frames of 1/60 s make 4 s; a tween added below has to last longer, or the late frames would
// time finished work.
constexpr int frames_per_scene = 240;

class scene {
public:
    // Both vectors get their full size before the first add, since the tweens keep addresses of
    // their elements. For 1,000 tweens there are 2,000 numbers, the last pair being slots 1998 and
    // 1999.
    explicit scene(int count) : numbers_(static_cast<std::size_t>(count) * 2), points_(static_cast<std::size_t>(count)) {
        for (int i = 0; i < count; ++i) add(i);
    }

    void update(double dt) {
        for (auto& t : tweens_) t->update(dt);
        for (auto& q : queues_) q.update(dt);
    }

    // Reads every target, so the writes made by the tweens have a visible use.
    double checksum() const {
        double sum = 0;
        for (double v : numbers_) sum += v;
        for (auto p : points_) sum += p.x + p.y;
        return sum;
    }

private:
    anim::tween_ptr number(std::size_t slot, double time, bool eased) {
        double* target = &numbers_[slot];
        anim::lerp<double>::params p{.time = time, .from = 0.0, .to = 100.0, .property = [target](double v) { *target = v; }};
        if (eased) p.easing = anim::easing::ease_in_out;
        return anim::lerp<double>::create(std::move(p));
    }

    anim::tween_ptr point(std::size_t slot, double time) {
        engine::vec2* target = &points_[slot];
        return anim::lerp<engine::vec2>::create({.time = time,
                                                 .from = engine::vec2{0, 0},
                                                 .to = engine::vec2{1, 2},
                                                 .property = [target](const engine::vec2& v) { *target = v; },
                                                 .easing = anim::easing::ease});
    }

    void add(int i) {
        const auto a = static_cast<std::size_t>(i) * 2;
        const auto b = a + 1;
        const auto v = static_cast<std::size_t>(i);
        // The index picks the kind, which keeps the mix the same on every run: 1,000 gives 125 of
        // each, 50 gives seven of cases 0 and 1 and six of the others.
        switch (i % 8) {
            case 0: tweens_.push_back(number(a, 6, false)); break;
            case 1: tweens_.push_back(number(a, 6, true)); break;
            case 2: tweens_.push_back(point(v, 6)); break;
            case 3: tweens_.push_back(anim::delay::create({.time = 6})); break;
            case 4:
                // The delay ends after 90 frames, and the 6 s tween then outlasts the scene.
                tweens_.push_back(anim::sequence::create({.children = {anim::delay::create({.time = 1.5}), number(a, 6, true)}}));
                break;
            case 5: tweens_.push_back(anim::parallel::create({.children = {number(a, 6, false), point(v, 6)}})); break;
            case 6:
                // One pass takes 0.75 s, so 4 s holds five full passes and part of a sixth.
                tweens_.push_back(anim::loop::create({.children = {number(a, 0.5, true), anim::delay::create({.time = 0.25})}}));
                break;
            case 7: {
                anim::queue q;
                // Six tweens of 1 s outlast the 4 s. Those of one kind can share a slot because
                // they run in turn.
                for (int k = 0; k < 6; ++k) q.push(k % 2 ? number(b, 1, true) : point(v, 1));
                queues_.push_back(std::move(q));
                break;
            }
        }
    }

    std::vector<double> numbers_;
    std::vector<engine::vec2> points_;
    std::vector<anim::tween_ptr> tweens_;
    std::vector<anim::queue> queues_;
};

void tweens_one_frame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto s = std::make_unique<scene>(count);
    int frame = 0;
    for (auto _ : state) {
        // Tested before the update, so each scene gets exactly 240 steps.
        if (frame == frames_per_scene) {
            state.PauseTiming();
            s = std::make_unique<scene>(count);
            frame = 0;
            state.ResumeTiming();
        }
        s->update(frame_dt);
        ++frame;
    }
    benchmark::DoNotOptimize(s->checksum());
    // Counts top-level entries: a sequence or a queue is one item, whatever it holds.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(tweens_one_frame)->Arg(1000)->Arg(50);

void keyed_records_one_frame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ui::animations::factory runner;
    std::vector<double> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        double* target = &values[static_cast<std::size_t>(i)];
        // Each record needs its own key. Durations run from 0.5 to 0.9 s, so the records do not
        // all turn round on the same frame.
        runner.bind("row_" + std::to_string(i),
                    ui::animations::build({.duration = 0.5 + (i % 5) * 0.1,
                                           .from = 255,
                                           .to = 0,
                                           .times = -1,
                                           .step = [target](ui::animations::record&, double v) { *target = v; },
                                           .oscillate = true}));
    }
    for (auto _ : state) runner.update(frame_dt);
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(keyed_records_one_frame)->Arg(1000)->Arg(50);

}  // namespace
