/*
 * Tracks which sounds are loaded and moves the music between stopped, playing and paused. State
 * changes on every call, while the histories grow only when recording() is true.
 */
#include "engine/sound/sound_pool.hpp"

#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

void sound_pool::load(std::string_view id) {
    if (recording()) loads_.push_back("load " + std::string(id));
    loaded_.emplace(id);
}

void sound_pool::unload(std::string_view id) {
    if (recording()) loads_.push_back("unload " + std::string(id));
    // The set's std::less<> comparator lets find take the view directly, without building a
    // string.
    auto it = loaded_.find(id);
    if (it != loaded_.end()) loaded_.erase(it);
}

void sound_pool::play(std::string_view id) {
    // Both flags are captured now, so a later load or unmute does not alter this record.
    if (recording()) played_.push_back({std::string(id), loaded(id), muted_});
}

std::vector<std::string> sound_pool::heard() const {
    std::vector<std::string> out;
    for (const auto& p : played_)
        if (!p.muted) out.push_back(p.id);
    return out;
}

void music_player::play() {
    if (recording()) calls_.emplace_back("play");
    // With an empty queue the state stays as it was; a paused player starts playing again.
    if (!queue_.empty()) state_ = state::playing;
}

void music_player::pause() {
    if (recording()) calls_.emplace_back("pause");
    if (state_ == state::playing) state_ = state::paused;
}

void music_player::resume() {
    if (recording()) calls_.emplace_back("resume");
    if (state_ == state::paused) state_ = state::playing;
}

void music_player::stop() {
    if (recording()) calls_.emplace_back("stop");
    state_ = state::stopped;
}

sound_pool& sounds() { return service<sound_pool>(); }
music_player& music() { return service<music_player>(); }

}  // namespace engine
