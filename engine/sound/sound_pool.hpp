#pragma once
// The sound-effect pool and the music player. Headless: nothing is heard, but while the
// engine's record switch is on every call is recorded in order, so tests can ask which sound
// played, and whether the pool was muted.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class sound_pool {
public:
    struct play_record {
        std::string id;
        bool loaded;  // false: the sound was played without being loaded first
        bool muted;   // true: the pool was muted, so nothing was heard
        friend bool operator==(const play_record&, const play_record&) = default;
    };

    void load(std::string_view id);
    // Releases a loaded sound; unloading one that is not loaded changes nothing (still
    // recorded, so tests see the call).
    void unload(std::string_view id);
    bool loaded(std::string_view id) const { return loaded_.count(std::string(id)) != 0; }
    // Every load and unload in order ("load ui/UI_Click_01.wav", "unload ...") while the record
    // switch is on.
    const std::vector<std::string>& loads() const { return loads_; }
    // Playing a sound that was never loaded is allowed: the real pool loads it on demand.
    void play(std::string_view id);
    void mute() { muted_ = true; }
    void unmute() { muted_ = false; }
    bool muted() const { return muted_; }

    const std::vector<play_record>& played() const { return played_; }
    // The ids that were played and heard (not muted), in order.
    std::vector<std::string> heard() const;
    void clear_record() { played_.clear(); }

private:
    std::set<std::string, std::less<>> loaded_;
    std::vector<play_record> played_;
    std::vector<std::string> loads_;
    bool muted_ = false;
};

class music_player {
public:
    enum class state { stopped, playing, paused };

    void set_loop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }
    void set_gain(double gain) { gain_ = gain; }
    double gain() const { return gain_; }
    void queue(std::string_view track) { queue_.emplace_back(track); }
    const std::vector<std::string>& queued() const { return queue_; }
    void play();
    void pause();
    void resume();
    void stop();
    state current_state() const { return state_; }
    // The track that plays now (the first queued one), or empty.
    std::string current_track() const { return queue_.empty() ? std::string() : queue_.front(); }
    // Every call in order ("play", "pause", "resume", "stop") while the record switch is on,
    // for tests.
    const std::vector<std::string>& calls() const { return calls_; }

private:
    bool loop_ = false;
    double gain_ = 1;
    std::vector<std::string> queue_;
    state state_ = state::stopped;
    std::vector<std::string> calls_;
};

sound_pool& sounds();
music_player& music();

}  // namespace engine
