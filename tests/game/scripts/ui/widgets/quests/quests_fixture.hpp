#pragma once
// The quest widgets and the carousel over a logged-in session: the dialog fixture's engine with
// the build record and the real catalogues, the native core talking to a scripted server, a
// player logged in with gold and storage, and quest records made to measure (`quest`, `task`)
// handed to the player as a server state (`offer`). Frames step at `frame_time`.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
