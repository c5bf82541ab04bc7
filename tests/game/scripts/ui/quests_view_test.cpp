// The quest-failed notice: its title, picture and one handler call. The carousel's own tests
// are quests_carousel_test.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/quest_failed_view.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

// Logs in a scripted player, hands it four quests as server state, then opens the failed notice
// for one of them and checks its texts, its picture and its single report. SetUp keeps the order
// fixture, login, quest list, so that getQuest finds the record when the test asks for it. The
// quests differ in timing around start_time: one running, one not yet available, one starting just
// then and one untimed with 0 as its expiry.
velmora2::quest_record quest(std::string id, double from, double expires, bool timed = true) {
    velmora2::quest_record q;
    q.id = std::move(id);
    q.class_name = timed ? "TimedQuest" : "Quest";
    q.available_from = from;
    q.expires_at = expires;
    q.activated = true;
    q.character = "Punk Girl";
    q.reward = {2, 4, 15, 1, 30};
    return q;
}

class quests_view_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        log_in_player(3, 40);
        server_state([](velmora2::player_state& s) {
            s.quests = {quest("a", start_time - 10, start_time + 100), quest("later", start_time + 50, start_time + 100),
                        quest("b", start_time, start_time + 200), quest("plain", start_time, 0, false)};
        });
    }
    // A missing child and a child that is not a text label both give "?", so a lost widget shows
    // up as a failed comparison and not as a null access.
    static std::string text_of(const engine::widget_ptr& root, std::string_view id) {
        auto w = std::dynamic_pointer_cast<engine::text_label>(root->find_child(id));
        return w ? w->text() : "?";
    }
};

TEST_F(quests_view_test, the_failed_notice_names_the_giver_and_runs_its_handler_once) {
    int handled = 0;
    auto q = velmora2::Player_GetInstance()->getQuest("a");
    auto v = ui::quest_failed_view::show(q, [&](auto) { ++handled; });
    const auto root = v->pdata()->root_widget();
    EXPECT_EQ(text_of(root, "title"), engine::messages().lookup("KEY_QUEST_FAILED_MODAL_TITILE"));
    EXPECT_EQ(text_of(root, "giver"), "Punk Girl");
    auto picture = std::dynamic_pointer_cast<engine::picture>(root->find_child("character"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->texture(), "ui/characters/ch_job_modal_4:filtered");
    v->back();
    // The second call finds the notice already closed and must not reach the handler again.
    v->back();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(velmora_test::opened_screens(), (std::vector<std::string>{"ui.quest_failed_view"}));
}

}  // namespace
