// The chase scene's timeline, stepped in binary-exact frames of 1/1024 s: the values at its key
// times, the curves through their keys, the one result sound of each ending and the finish.

#include "game/scripts/ui/animations/chase_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace anims = ui::animations;
namespace prop = ui::animations::chase_property;

constexpr double dt = 1.0 / 1024;
// Each step of a sequence may last one frame longer, and a parallel ends one frame after its
// last child: over the deepest chain of steps that is a few frames at most.
constexpr double slack = 12 * dt;

struct change {
    double time;  // seconds of the timeline when it was set
    std::string name;
    double value;
};

class chase_screen_test : public velmora_test::headless {
protected:
    // Plays a whole timeline, recording each change with its time, the sounds with theirs and
    // the finish.
    void play(bool busted, double seconds = 7.0) {
        double now = 0;
        auto update = anims::chase_screen(
            [&](std::string_view name, double value) { changes.push_back({now, std::string(name), value}); },
            [&] {
                ++finished;
                finished_at = now;
            },
            busted);
        update(0);
        std::size_t heard = 0;
        while (now < seconds) {
            now += dt;
            update(dt);
            const auto played = engine::sounds().heard();
            for (; heard < played.size(); ++heard) sounds.push_back({now, played[heard], 0});
        }
    }

    // The value of a property at a time: the last one set at or before it.
    std::optional<double> at(std::string_view name, double time) const {
        std::optional<double> v;
        for (const auto& c : changes) {
            if (c.time > time) break;
            if (c.name == name) v = c.value;
        }
        return v;
    }
    // The first time a property reached a value (within a hair).
    std::optional<double> reached(std::string_view name, double value, double after = -1) const {
        for (const auto& c : changes)
            if (c.name == name && c.time > after && std::abs(c.value - value) < 1e-9) return c.time;
        return std::nullopt;
    }

    std::vector<change> changes;
    std::vector<change> sounds;
    int finished = 0;
    double finished_at = -1;
};

TEST_F(chase_screen_test, the_build_update_sets_the_start_of_the_interface_in) {
    play(false, 0);
    EXPECT_EQ(at(prop::camera_rect_scale, 0), 0.8);
    EXPECT_EQ(at(prop::camera_zoom, 0), anims::chase_zoom_start);
    EXPECT_EQ(at(prop::text_position, 0), 0.0);
    EXPECT_EQ(at(prop::global_alpha, 0), 0.5);
    EXPECT_FALSE(at(prop::time, 0)) << "the chase starts after the interface-in";
}

struct key_time {
    const char* what;
    std::string_view name;
    double value;
    double time;  // when the timeline reaches it, frame steps left out
};

TEST_F(chase_screen_test, both_endings_reach_the_shared_key_values_on_time) {
    const key_time keys[] = {
        {"interface in: rect", prop::camera_rect_scale, 1.0, 0.35},
        {"interface in: zoom", prop::camera_zoom, anims::chase_zoom_chase_start, 0.35},
        {"interface in: text", prop::text_position, 1.0, 0.35},
        {"interface in: alpha", prop::global_alpha, 1.0, 0.35},
        {"countdown ends", prop::time, 0.0, 3.35},
        {"zoom ends", prop::camera_zoom, anims::chase_zoom_chase_end, 4.35},
        {"avatar in", prop::avatar_opacity, 1.0, 1.05},
        {"avatar position", prop::avatar_position, 1.0, 1.05},
        {"commodity in", prop::commodity_opacity, 1.0, 1.15},
        {"commodity position", prop::commodity_position, 1.0, 1.15},
        {"fade ends", prop::fade_opacity, 0.9, -1},  // per ending below
    };
    for (bool busted : {true, false}) {
        changes.clear();
        sounds.clear();
        engine::sounds().clear_record();
        play(busted);
        for (const auto& k : keys) {
            auto t = reached(k.name, k.value);
            ASSERT_TRUE(t) << k.what << " busted " << busted;
            const double expected = k.time >= 0 ? k.time : (busted ? 5.2 : 5.4);
            EXPECT_GE(*t, expected - dt) << k.what << " busted " << busted;
            EXPECT_LE(*t, expected + slack) << k.what << " busted " << busted;
        }
        // Both overlays hidden at once at 2.95 s.
        auto hidden = reached(prop::avatar_opacity, 0.0, 1.2);
        ASSERT_TRUE(hidden);
        EXPECT_NEAR(*hidden, 2.95, slack);
        EXPECT_EQ(reached(prop::commodity_opacity, 0.0, 1.2), hidden);
        // Half-way through the countdown.
        EXPECT_NEAR(*at(prop::time, 0.35 + 1.5), 1.5, slack);
        // Interface-out ends on the zoom and alpha of the start.
        auto out = reached(prop::camera_zoom, anims::chase_zoom_end, 4.4);
        ASSERT_TRUE(out);
        EXPECT_NEAR(*out, (busted ? 4.7 : 4.9) + 0.35, slack);
        EXPECT_EQ(at(prop::camera_rect_scale, 7.0), 1.4);
        EXPECT_EQ(at(prop::text_position, 7.0), 0.0);
        EXPECT_EQ(at(prop::global_alpha, 7.0), 0.5);
    }
}

TEST_F(chase_screen_test, each_ending_plays_its_one_result_sound_at_its_moment) {
    for (bool busted : {true, false}) {
        sounds.clear();
        engine::sounds().clear_record();
        play(busted);
        ASSERT_EQ(sounds.size(), 1u) << busted;
        EXPECT_EQ(sounds[0].name, busted ? anims::chase_fail_sound : anims::chase_getaway_sound);
        EXPECT_NEAR(sounds[0].time, 4.15, slack) << "about 3.8 s after the chase began";
    }
}

TEST_F(chase_screen_test, the_caught_ending_desaturates_and_pops_its_overlay_faster) {
    play(true);
    auto grey = reached(prop::saturation, 0.0);
    ASSERT_TRUE(grey);
    EXPECT_NEAR(*grey, 4.45, slack);
    auto overlay = reached(prop::overlay_opacity, 1.0);
    ASSERT_TRUE(overlay);
    EXPECT_NEAR(*overlay, 4.4, slack);
    EXPECT_EQ(reached(prop::overlay_scale, 1.0), overlay);
    EXPECT_EQ(at(prop::overlay_scale, 4.2), std::nullopt) << "no overlay before 4.3 s";
}

TEST_F(chase_screen_test, the_escaped_ending_has_no_desaturation_and_a_slower_overlay) {
    play(false);
    EXPECT_FALSE(at(prop::saturation, 7.0));
    auto overlay = reached(prop::overlay_opacity, 1.0);
    ASSERT_TRUE(overlay);
    EXPECT_NEAR(*overlay, 4.6, slack);
}

TEST_F(chase_screen_test, the_car_values_follow_the_curves_of_the_scene_clock_and_end_exactly) {
    for (bool busted : {true, false}) {
        changes.clear();
        play(busted);
        const auto& curves = anims::chase_keyframes(busted);
        // Every update sets the gains from the positions it set.
        std::optional<double> courier, police;
        int checked = 0;
        for (const auto& c : changes) {
            if (c.name == prop::courier_car_position) courier = c.value;
            if (c.name == prop::police_car_position) police = c.value;
            if (c.name == prop::courier_engine_gain) {
                ASSERT_TRUE(courier);
                EXPECT_DOUBLE_EQ(c.value, std::clamp(1 - std::abs(0.25 * *courier), 0.0, 1.0));
                ++checked;
            }
            if (c.name == prop::police_siren_gain) {
                ASSERT_TRUE(police);
                EXPECT_DOUBLE_EQ(c.value, std::clamp(1 - std::abs(0.5 * *police), 0.0, 1.0));
            }
        }
        EXPECT_GT(checked, 6000);
        // The last values are those of the curves at exactly 6.0.
        EXPECT_EQ(at(prop::courier_car_position, 7.0), curves.courier_car_position(6.0));
        EXPECT_EQ(at(prop::police_car_position, 7.0), curves.police_car_position(6.0));
        EXPECT_EQ(at(prop::courier_engine_pitch, 7.0), busted ? 0.8 : 1.35);
        EXPECT_EQ(at(prop::camera_speed, 7.0), busted ? 3.0 : 10.0);
        // Half-way, the clock runs with the frames: t = timeline time - 0.35.
        const double mid = 0.35 + 2.0;
        EXPECT_NEAR(*at(prop::courier_car_position, mid), curves.courier_car_position(2.0), 0.01);
    }
}

struct curve_key {
    bool busted;
    double t;
    double courier, police, pitch, speed;
};

TEST(chase_keyframes, pass_through_their_keys) {
    const curve_key keys[] = {
        {false, 0.0, -1.5, -1.5 /* before its first key: the first piece continues */, 1.0, 10.0},
        {false, 0.8, 0.0, NAN, 1.0, 10.0},
        {false, 1.1, 0.05, NAN, 1.0, 10.0},
        {false, 1.3, 0.0, NAN, 1.0, 10.0},
        {false, 2.6, NAN, 0.05, NAN, 10.0},
        {false, 2.8, NAN, 0.0, 0.96, 10.0},
        {false, 4.1, NAN, NAN, 0.96, 10.0},
        {false, 5.0, 2.0, -0.2, NAN, 10.0},
        {false, 6.0, NAN, -0.4, 1.35, 10.0},
        {true, 1.1, 0.05, NAN, 1.0, 10.0},
        {true, 2.8, -0.05, 0.0, 0.9, 10.0},
        {true, 4.0, -0.2, NAN, NAN, NAN},
        {true, 5.0, NAN, 0.2, NAN, NAN},
        {true, 6.0, NAN, 0.15, 0.8, 3.0},
    };
    for (const auto& k : keys) {
        const auto& c = ui::animations::chase_keyframes(k.busted);
        if (!std::isnan(k.courier)) {
            EXPECT_NEAR(c.courier_car_position(k.t), k.courier, 1e-9) << k.t << k.busted;
        }
        if (!std::isnan(k.police) && k.t >= 1.0) {
            EXPECT_NEAR(c.police_car_position(k.t), k.police, 1e-9) << k.t;
        }
        if (!std::isnan(k.pitch)) {
            EXPECT_NEAR(c.courier_engine_pitch(k.t), k.pitch, 1e-9) << k.t << k.busted;
        }
        if (!std::isnan(k.speed)) {
            EXPECT_NEAR(c.camera_speed(k.t), k.speed, 1e-9) << k.t << k.busted;
        }
    }
    // The caught camera slows linearly after 2.8 s.
    EXPECT_NEAR(ui::animations::chase_keyframes(true).camera_speed(4.4), 6.5, 1e-9);
}

TEST_F(chase_screen_test, finishes_once_on_the_update_after_the_car_curves_and_then_changes_nothing) {
    play(false, 8.0);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(finished_at, 6.35, slack);
    for (const auto& c : changes) EXPECT_LT(c.time, finished_at) << c.name << " set after the finish";
    // The car curves end strictly before the finish: the sequence ends one update later.
    auto last_car = reached(prop::courier_car_position, ui::animations::chase_keyframes(false).courier_car_position(6.0));
    ASSERT_TRUE(last_car);
    EXPECT_LT(*last_car, finished_at);
}

TEST(chase_screen, refuses_missing_routines) {
    EXPECT_THROW(ui::animations::chase_screen(nullptr, [] {}, false), std::logic_error);
    EXPECT_THROW(ui::animations::chase_screen([](std::string_view, double) {}, nullptr, true), std::logic_error);
}

}  // namespace
