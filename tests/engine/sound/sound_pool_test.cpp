/*
 * Checks sound and music through the records the two services keep, with no audio needed. The pool
 * notes each play together with whether the sound was loaded and whether the pool was muted at
 * that moment, and it logs loads and unloads separately. The music player is followed through its
 * states: it needs a queued track before play has an effect.
 */
#include "engine/sound/sound_pool.hpp"

#include <gtest/gtest.h>

#include "tests/support/headless.hpp"

namespace {

class sound : public velmora_test::headless {};

TEST_F(sound, pool_records_plays_loaded_or_not_and_muted) {
    auto& pool = engine::sounds();
    pool.load("ui/UI_Click_05.wav");
    pool.play("ui/UI_Click_05.wav");
    pool.play("ui/SFX_Notice.wav");
    pool.mute();
    pool.play("ui/UI_Click_05.wav");
    pool.unmute();
    using r = engine::sound_pool::play_record;
    // Each record holds the path, then loaded, then muted, as they stood at the time of the play.
    EXPECT_EQ(pool.played(), (std::vector<r>{{"ui/UI_Click_05.wav", true, false},
                                             {"ui/SFX_Notice.wav", false, false},
                                             {"ui/UI_Click_05.wav", true, true}}));
    // Muting keeps a play out of this list, but a missing load does not.
    EXPECT_EQ(pool.heard(), (std::vector<std::string>{"ui/UI_Click_05.wav", "ui/SFX_Notice.wav"}));
}

TEST_F(sound, music_player_states) {
    auto& m = engine::music();
    m.play();
    EXPECT_EQ(m.current_state(), engine::music_player::state::stopped);  // nothing queued
    m.queue("music/theme.mp3");
    m.set_loop(true);
    m.play();
    m.pause();
    EXPECT_EQ(m.current_state(), engine::music_player::state::paused);
    m.resume();
    EXPECT_EQ(m.current_state(), engine::music_player::state::playing);
    EXPECT_EQ(m.current_track(), "music/theme.mp3");
    m.stop();
    // The first play is listed too, although it left the player stopped.
    EXPECT_EQ(m.calls(), (std::vector<std::string>{"play", "play", "pause", "resume", "stop"}));
}

}  // namespace

namespace {

class sound_loads : public velmora_test::headless {};

TEST_F(sound_loads, unload_releases_a_loaded_sound_and_every_call_is_recorded) {
    auto& pool = engine::sounds();
    pool.load("ui/UI_Click_01.wav");
    pool.unload("ui/UI_Click_01.wav");
    pool.unload("ui/never_loaded.wav");
    EXPECT_FALSE(pool.loaded("ui/UI_Click_01.wav"));
    pool.play("ui/UI_Click_01.wav");
    EXPECT_FALSE(pool.played().back().loaded);
    // Unloading something that was never loaded is still recorded.
    EXPECT_EQ(pool.loads(), (std::vector<std::string>{"load ui/UI_Click_01.wav", "unload ui/UI_Click_01.wav",
                                                      "unload ui/never_loaded.wav"}));
}

}  // namespace
