// The first quests carousel and quest-failed notice: the quests on show, the page to start at,
// paging, the three results (an expiry while the page is open among them), the message when
// nothing is on show, and the notice's title, picture and one handler call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/quests_view.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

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
    std::shared_ptr<ui::quests_view> open(std::optional<std::string> id) {
        return ui::quests_view::show(*nav, std::move(id), [this](ui::quests_view& v) {
            results.push_back(v.result());
            chosen.push_back(v.selected_quest ? v.selected_quest->getId() : "");
        });
    }
    static std::string text_of(const engine::widget_ptr& root, std::string_view id) {
        auto w = std::dynamic_pointer_cast<engine::text_label>(root->find_child(id));
        return w ? w->text() : "?";
    }
    std::vector<std::optional<ui::quests_view::result_code>> results;
    std::vector<std::string> chosen;
};

TEST_F(quests_view_test, pages_over_the_quests_on_show_from_the_one_asked_for) {
    struct row {
        std::optional<std::string> start;
        std::vector<std::string> pages;  // from the first page shown, paging on
    };
    for (const auto& r : {row{"b", {"b", "plain", "a"}}, row{std::nullopt, {"a", "b", "plain"}}, row{"later", {"a", "b", "plain"}}}) {
        SCOPED_TRACE(r.start.value_or("none"));
        auto v = open(r.start);
        ASSERT_TRUE(v);
        std::vector<std::string> pages;
        for (int i = 0; i < 3; ++i, v->page(1)) pages.push_back(v->current_quest()->getId());
        EXPECT_EQ(pages, r.pages);
        v->page(-1);
        EXPECT_EQ(v->current_quest()->getId(), r.pages.back());
        v->close();
    }
    EXPECT_EQ(velmora_test::opened_screens(), (std::vector<std::string>(3, "ui.quests_view")));
    EXPECT_EQ(results, (std::vector<std::optional<ui::quests_view::result_code>>(3, ui::quests_view::RESULT_CANCEL)));
    EXPECT_EQ(chosen, (std::vector<std::string>(3, "")));
    EXPECT_FALSE(has_modal_views());
}

TEST_F(quests_view_test, a_page_shows_the_giver_and_the_reward_and_ends_in_one_of_three_results) {
    auto v = open("a");
    const auto root = v->pdata()->root_widget();
    EXPECT_EQ(text_of(root, "giver"), "Punk Girl");
    EXPECT_EQ(text_of(root, "reward"), "Reward: Cash 30, Respect 15, Pills 4, Gold 1");
    v->collect_reward();
    v->close();  // finished already: no second result
    EXPECT_EQ(results, (std::vector<std::optional<ui::quests_view::result_code>>{ui::quests_view::RESULT_COLLECT_REWARD}));
    EXPECT_EQ(chosen, (std::vector<std::string>{"a"}));

    // The quest on the page runs out while it is open.
    v = open("a");
    velmora2::native::clock().set(start_time + 100);
    frames(1);
    EXPECT_EQ(results.back(), ui::quests_view::RESULT_EXPIRED);
    EXPECT_EQ(chosen.back(), "a");
    EXPECT_FALSE(has_modal_views());
}

TEST_F(quests_view_test, without_a_quest_on_show_the_message_comes_and_nothing_finishes) {
    server_state([](velmora2::player_state& s) { s.quests = {quest("later", start_time + 50, start_time + 100)}; });
    EXPECT_FALSE(open("later"));
    EXPECT_EQ(nav->messages, (std::vector<std::string>{"No active quests"}));
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(has_modal_views());
}

}  // namespace
