// The rank notices as the shell opens them: the fame drop of the server's notifications through
// its game event, and the level-up after the activity report raised the rank.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lifecycle/client_callbacks.hpp"
#include "game/scripts/ui/fame_drop_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/levelup.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "native/core/player.hpp"
#include "tests/game/scripts/shell_fixture.hpp"

namespace {

namespace p = velmora2::native::protocol;

class rank_notices_shell_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        start_facebook_player();
        ASSERT_TRUE(velmora2::game_set_up());
    }
    static std::vector<ui::core::view_ptr> modals() { return ui::core::view_controller().modal_views(); }
    template <class V>
    static std::shared_ptr<V> top() {
        auto m = modals();
        return m.empty() ? nullptr : std::dynamic_pointer_cast<V>(m.back());
    }
    static velmora2::server_notification fame_drop(std::int64_t fame, std::int64_t seconds) {
        velmora2::server_notification n;
        n.type = "FAME_DROP";
        n.fame = fame;
        n.time_passed = seconds;
        return n;
    }
    velmora2::game_client_callbacks callbacks_;
};

// Two fame drops in one list before the first has shown: only the later one shows, at once
// over another modal, with the notice sound; closing it ends its game event, so the next event
// shows.
TEST_F(rank_notices_shell_test, the_later_fame_drop_shows_over_a_modal_and_its_close_ends_the_event) {
    auto blocker = ui::information_view::create("busy", {ui::information_view::BUTTON_OK});
    ui::core::view_controller().show_modal_view(blocker);
    engine::sounds().clear_record();
    callbacks_.notifications_received({fame_drop(10, 60), fame_drop(25, 2 * 86400 + 5 * 3600)});
    tick(1.0 / 60, 3);
    auto notice = top<ui::fame_drop_view>();
    ASSERT_NE(notice, nullptr) << "shown at once, also over another modal";
    EXPECT_EQ(notice->fame, 25);
    EXPECT_EQ(notice->ui.time->text(), "2 d 5 h");
    EXPECT_EQ(engine::sounds().heard(), std::vector<std::string>{"ui/SFX_Notice.wav"});

    callbacks_.notifications_received({fame_drop(7, 120)});
    tick(1.0 / 60, 3);
    EXPECT_EQ(top<ui::fame_drop_view>(), notice) << "the next one waits for this one's event";
    ASSERT_TRUE(tap(*notice->ui.ok));
    EXPECT_FALSE(notice->valid());
    tick(1.0 / 60, 3);
    auto next = top<ui::fame_drop_view>();
    ASSERT_NE(next, nullptr) << "the event ended, so the queue went on";
    EXPECT_EQ(next->fame, 7);
    next->back();
    tick(1.0 / 60, 3);
    ASSERT_EQ(modals().size(), 1u);
    EXPECT_EQ(modals()[0], blocker);
}

// Points of the activity report that raise the rank bring the level-up of the new rank when the
// report closes.
TEST_F(rank_notices_shell_test, the_activity_report_that_raises_the_rank_shows_its_level_up) {
    auto& me = *velmora2::Player_GetInstance();
    ASSERT_EQ(me.getLevel(), 1);
    callbacks_.show_activity_log({velmora2::passive_deal{.id = 11, .dealer = {}, .deal = {}}}, 150, 3);
    tick(1.0 / 60, 5);
    auto report = modals();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0]->get_type(), "ui.activity_log_view");
    server->reply(std::string(p::collect_passive_deals_path), {velmora2::xml_node::leaf(std::string(p::server_time), start_time)});
    engine::sounds().clear_record();
    report[0]->finalize();
    EXPECT_EQ(me.getLevel(), 2);
    auto up = top<ui::levelup>();
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->level_id, 2);
    EXPECT_TRUE(up->fb_share_available);
    EXPECT_EQ(engine::sounds().heard().front(), "ui/SFX_LevelUp.wav");
    ASSERT_TRUE(tap(*up->ui.dialog.close_button));
    EXPECT_EQ(up->result(), ui::levelup::RESULT_CANCEL);
    run_network();
}

}  // namespace
