/*
 * Plays at most one rewarded video at a time and passes its outcome to the listeners. A play
 * request either sets the playing flag or reports a reason, and finish_video clears the flag
 * before telling anyone.
 */
#include "engine/adverts/video_adverts.hpp"

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace engine {

video_advert_service::listener_id video_advert_service::add_listener(video_advert_listener listener) {
    const auto id = next_id_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void video_advert_service::remove_listener(listener_id id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
}

void video_advert_service::play_rewarded_video() {
    // A request during a video leaves that video running.
    if (!available_ || playing_) {
        report_unavailable(playing_ ? "a video is playing" : "no advert is loaded");
        return;
    }
    playing_ = true;
    ++plays_;
    logs().info("video adverts: a rewarded video plays");
}

bool video_advert_service::finish_video(bool completed) {
    if (!playing_) return false;
    // Cleared first, so a listener may start the next video from its report.
    playing_ = false;
    auto copy = listeners_;  // a listener may add or remove listeners
    for (const auto& [id, l] : copy)
        if (l.video_viewed) l.video_viewed(completed);
    return true;
}

void video_advert_service::report_unavailable(const std::string& reason) {
    // Listeners removed during this pass are still called.
    auto copy = listeners_;
    for (const auto& [id, l] : copy)
        if (l.ad_unavailable) l.ad_unavailable(reason);
}

video_advert_service& video_adverts() { return service<video_advert_service>(); }

}  // namespace engine
