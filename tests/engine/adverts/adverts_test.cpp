// The headless video-advert service and offer wall: what the game asks and what the platform
// reports back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/adverts/offer_wall.hpp"
#include "engine/adverts/video_adverts.hpp"
#include "tests/support/headless.hpp"

namespace {

class adverts_test : public velmora_test::headless {};

TEST_F(adverts_test, a_video_plays_only_while_one_is_available_and_its_end_reaches_every_listener) {
    auto& ads = engine::video_adverts();
    std::vector<std::string> seen;
    engine::video_advert_listener l;
    l.ad_unavailable = [&](const std::string& reason) { seen.push_back("unavailable: " + reason); };
    l.video_viewed = [&](bool completed) { seen.push_back(completed ? "watched" : "skipped"); };
    const auto first = ads.add_listener(l);
    // Adding the same listener again makes a second registration with its own handle, so the
    // refused play below is reported twice.
    ads.add_listener(l);
    EXPECT_FALSE(ads.is_available());
    ads.play_rewarded_video();
    EXPECT_FALSE(ads.playing());
    EXPECT_EQ(seen, (std::vector<std::string>{"unavailable: no advert is loaded", "unavailable: no advert is loaded"}));
    seen.clear();
    ads.set_available(true);
    ads.play_rewarded_video();
    EXPECT_TRUE(ads.playing());
    EXPECT_EQ(ads.plays(), 1u);
    // Taking away one of the two registrations during playback leaves the other, so the end of
    // this video is heard once.
    ads.remove_listener(first);
    EXPECT_TRUE(ads.finish_video(true));
    // The refused finish must also stay silent, or "skipped" would stand twice in the list below.
    EXPECT_FALSE(ads.finish_video(false)) << "nothing plays any more";
    // One set_available(true) serves both plays: starting a video does not use up the
    // availability.
    ads.play_rewarded_video();
    ads.finish_video(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"watched", "skipped"}));
}

TEST_F(adverts_test, the_offer_wall_runs_its_one_registered_callback_when_points_are_earned) {
    auto& wall = engine::offer_wall();
    int calls = 0;
    EXPECT_FALSE(wall.earn_points(5)) << "no callback: the points wait on the advertiser's side";
    wall.show("gold-id");
    EXPECT_TRUE(wall.shown().empty()) << "not available";
    // A refused show is logged as an error and leaves nothing in shown().
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
    wall.set_available(true);
    wall.show("gold-id");
    EXPECT_TRUE(wall.open());
    EXPECT_EQ(wall.shown(), (std::vector<std::string>{"gold-id"}));
    wall.set_earned_points_callback("ui.store_view.ad_finished", [&] { ++calls; });
    EXPECT_EQ(wall.earned_points_callback_path(), "ui.store_view.ad_finished");
    // Zero points are refused even with a callback in place, so the callback count is still 0
    // here.
    EXPECT_FALSE(wall.earn_points(0));
    EXPECT_TRUE(wall.earn_points(20));
    EXPECT_EQ(calls, 1);
    // The 5 points refused before a callback existed are not added in later: the total is 20, not
    // 25.
    EXPECT_EQ(wall.points_earned(), 20);
}

}  // namespace
