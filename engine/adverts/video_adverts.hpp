#pragma once
// The video-advert service: rewarded videos that pay the player gold. The game adds listeners
// (an ad-unavailable report with the network's reason, and a video-viewed report saying
// whether the player watched to the end), asks whether an advert is available and plays one.
// The gold is the advert network's to grant, on the game server: the game only hears that a
// video was viewed.
//
// Headless: whether an advert is available is a setting (none at first, as on a device whose
// network has not delivered one yet); a video played is recorded and runs until the test (or
// the app's simulation) ends it, watched or skipped; playing while none is available reports
// the advert unavailable at once. Reports run the listeners at once, on the caller's turn, in
// the order they were added; a listener stays until it is removed.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct video_advert_listener {
    std::function<void(const std::string& reason)> ad_unavailable;
    std::function<void(bool completed)> video_viewed;
};

class video_advert_service {
public:
    using listener_id = std::uint64_t;

    // --- what the game calls ---
    listener_id add_listener(video_advert_listener listener);
    void remove_listener(listener_id id);
    bool is_available() const { return available_; }
    // Starts a rewarded video (recorded); with none available, reports that at once.
    void play_rewarded_video();

    // --- what tests and the app drive ---
    void set_available(bool available) { available_ = available; }
    // A video is playing (started and not ended).
    bool playing() const { return playing_; }
    // Ends the playing video: the viewed report with `completed`. False when none plays. The
    // availability stays as it was set.
    bool finish_video(bool completed);
    void report_unavailable(const std::string& reason);
    std::size_t plays() const { return plays_; }
    std::size_t listener_count() const { return listeners_.size(); }

private:
    std::vector<std::pair<listener_id, video_advert_listener>> listeners_;
    listener_id next_id_ = 1;
    bool available_ = false;
    bool playing_ = false;
    std::size_t plays_ = 0;
};

video_advert_service& video_adverts();

}  // namespace engine
