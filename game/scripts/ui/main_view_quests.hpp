#pragma once
// Quests on the main screen's map (`main_view_map_quests`, main_view_quests.cpp): a quest's pin
// shows from its availability time (a timer on the timed queue "default" when that lies ahead),
// a tap opens the quests carousel at it, a collected reward completes the quest on the server
// and drops the reward as loot, and an activated timed quest expires once at its end time (a
// timer on "default"): off the map and out of the player's list, then completed quietly when no
// progress was made on it, or after the quest-failed notice (a QUEST_EXPIRED game event) when
// some was.
//
// Once per quest: the part keeps which quests have a pin and which have an expiry timer, so a
// quest that comes through both the adding and the activation gets one pin and one timer.
//
// A waiting failed notice that a newer one replaces (only one QUEST_EXPIRED event waits at a
// time) would leave its quest open on the server for ever, since it is already off the map and
// out of the player's list: its quest is completed right away instead, quietly.
//
// The drops only show the reward: the server credits it, and the player's state that comes with
// the answer carries it; nothing is added locally and no hold on the player's updates is taken.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/quests.hpp"

namespace ui {

class main_view;

class main_view_map_quests {
public:
    explicit main_view_map_quests(main_view& screen) : screen_(screen) {}
    main_view_map_quests(const main_view_map_quests&) = delete;
    main_view_map_quests& operator=(const main_view_map_quests&) = delete;

    // `init`'s steps: the player's quest-added and quest-activated signals, and the pass over
    // the player's quests.
    void connect();
    void show_all();

    void on_quest_added(const velmora2::quests::QuestPtr& quest);
    void on_quest_activated(const velmora2::quests::QuestPtr& quest);
    // The overlay's QuestSelected: the carousel at the quest.
    void on_quest_selected(const std::string& id);

private:
    void put_on_map(const velmora2::quests::QuestPtr& quest);
    void collected(const velmora2::quests::QuestPtr& quest);
    // The expiry of an activated timed quest, run by its timer; it takes the quest off the map
    // when the screen is still there, and out of the player's list in any case.
    static void expire(const std::weak_ptr<main_view>& screen, const velmora2::quests::QuestPtr& quest);

    main_view& screen_;
    std::set<std::string> on_map_;                          // quests with a pin, or a timer that puts one there
    std::map<std::string, velmora2::timed_event_id> armed_;  // quests with an expiry timer
    // The failed notice waiting for its turn, and its quest.
    velmora2::game_event_ptr waiting_failed_;
    velmora2::quests::QuestPtr waiting_failed_quest_;
};

}  // namespace ui
