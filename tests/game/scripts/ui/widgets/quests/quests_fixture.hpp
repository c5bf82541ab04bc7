#pragma once
// The quest widgets and the carousel over a logged-in session: the dialog fixture's engine with
// the build record and the real catalogues, the native core talking to a scripted server, a
// player logged in with gold and storage, and quest records made to measure (`quest`, `task`)
// handed to the player as a server state (`offer`). Frames step at `frame_time`.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/frame_loop.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/config.hpp"
#include "native/core/player.hpp"
#include "native/core/quests.hpp"
#include "native/server/protocol.hpp"
#include "native/widgets/widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace velmora_test {

class quests_fixture : public dialog_fixture, public native_session {
protected:
    // Binary-exact: 0.1 s steps take two frames, 0.2 s steps four.
    static constexpr double frame_time = 0.05;

    void SetUp() override {
        dialog_fixture::SetUp();
        util::bootstrap();
        velmora2::native::register_widget_kinds();
        ui::load_config();
        start_session();
        log_in(login_reply("p1", "Rook", 3, 0, 500, 40));
        server_state([](velmora2::player_state& s) {
            s.storages = {{1, 10, 100}, {2, 0, 100}};
        });
    }

    static velmora2::quest_task_record task(int id, std::string_view kind, int commodity_id, std::int64_t amount,
                                            std::int64_t achieved = 0, bool completed = false, std::int64_t skip_price = 5) {
        return {id, std::string(kind), commodity_id, amount, achieved, completed, skip_price};
    }
    static velmora2::quest_record quest(std::string id, std::vector<velmora2::quest_task_record> tasks = {}, bool activated = true,
                                        bool completed = false) {
        velmora2::quest_record q;
        q.id = std::move(id);
        q.class_name = "TimedQuest";
        q.available_from = start_time - 10;
        q.expires_at = start_time + 600;
        q.activated = activated;
        q.completed = completed;
        q.character = "Punk Girl";
        q.story = {"Roxy", "Bring me the stuff.", "Nice work.", "Too late."};
        q.reward = {2, 4, 15, 1, 30};
        q.tasks = std::move(tasks);
        return q;
    }

    // The <player> of a server's answer: the logged-in player with that gold, the quests and
    // the storages of commodities 1 and 2, as a game server writes them.
    static velmora2::xml_node player_xml(std::int64_t gold, const std::vector<velmora2::quest_record>& quests,
                                         std::int64_t stock_1 = 10) {
        using velmora2::xml_node;
        namespace p = velmora2::native::protocol;
        auto leaf = [](std::string_view n, util::value v) { return xml_node::leaf(std::string(n), std::move(v)); };
        auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
        auto player = player_node("p1", "Rook", 3, 0, 500, gold);
        std::vector<xml_node> storages;
        for (auto [id, units] : {std::pair{1, stock_1}, std::pair{2, std::int64_t{0}}})
            storages.push_back(xml_node::element(std::string(p::storage), {leaf(p::courier_commodity_id, id), leaf(p::storage_usage, units),
                                                                            leaf(p::storage_capacity, 100)}));
        player.children.push_back(xml_node::element(std::string(p::storages), std::move(storages)));
        std::vector<xml_node> list;
        for (const auto& q : quests) {
            std::vector<xml_node> tasks;
            for (const auto& t : q.tasks)
                tasks.push_back(xml_node::element(
                    std::string(p::quest_task),
                    {leaf(p::id, t.id), leaf(p::quest_class, t.class_name), leaf(p::courier_commodity_id, t.commodity_id),
                     leaf(p::task_amount, t.amount), leaf(p::task_achieved, t.achieved), leaf(p::quest_completed, flag(t.completed)),
                     leaf(p::task_skip_price, t.skip_price)}));
            list.push_back(xml_node::element(
                std::string(p::quest),
                {leaf(p::id, q.id), leaf(p::quest_class, q.class_name), leaf(p::quest_available_from, q.available_from),
                 leaf(p::quest_expires_at, q.expires_at), leaf(p::quest_activated, flag(q.activated)),
                 leaf(p::quest_progress_started, flag(q.progress_started)), leaf(p::quest_character, q.character),
                 leaf(p::latitude, q.location.latitude), leaf(p::longitude, q.location.longitude),
                 xml_node::element(std::string(p::quest_reward),
                                   {leaf(p::courier_commodity_id, q.reward.commodity_id),
                                    leaf(p::reward_commodities_amount, q.reward.commodities_amount),
                                    leaf(p::respect_points, q.reward.respect_points), leaf(p::gold, q.reward.gold),
                                    leaf(p::money, q.reward.cash)}),
                 leaf(p::quest_completed, flag(q.completed)),
                 xml_node::element(std::string(p::quest_story),
                                   {leaf(p::story_character_name, q.story.character_name), leaf(p::story_brief, q.story.brief_text),
                                    leaf(p::story_completed_text, q.story.completed_text),
                                    leaf(p::story_failed_text, q.story.failed_text)}),
                 xml_node::element(std::string(p::quest_tasks), std::move(tasks))}));
        }
        player.children.push_back(xml_node::element(std::string(p::quests), std::move(list)));
        return player;
    }

    // A new server state for the player, changed by `edit`.
    static void server_state(const std::function<void(velmora2::player_state&)>& edit) {
        auto s = velmora2::Player_GetInstance()->state();
        edit(s);
        velmora2::native::receive_player_state(std::move(s));
    }
    static void offer(std::vector<velmora2::quest_record> quests) {
        server_state([&](velmora2::player_state& s) { s.quests = std::move(quests); });
    }
    static velmora2::quests::QuestPtr held(const std::string& id) { return velmora2::Player_GetInstance()->getQuest(id); }

    // No error was logged (a layout's missing part, a bad texture...).
    void expect_no_errors() const { EXPECT_EQ(log_texts(engine::log_level::error), std::vector<std::string>{}); }

    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine::frames().tick(frame_time);
    }
    // Updates a tween `n` times by a frame.
    static void step(const anim::tween_ptr& t, int n = 1) {
        for (int i = 0; i < n; ++i) t->update(frame_time);
    }
};

}  // namespace velmora_test
