// Quests on the main screen's map: a quest's pin shows from its availability time (a timer on
// the timed queue "default" when that lies ahead), a tap opens the quests carousel at it, a
// collected reward completes the quest on the server and drops the reward as loot, and an
// activated timed quest expires once at its end time (a timer on "default"): off the map and out
// of the player's list, then completed quietly when no progress was made on it, or after the
// quest-failed notice (a QUEST_EXPIRED game event) when some was.
//
// Once per quest: the screen keeps which quests have a pin and which have an expiry timer, so a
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

#include "engine/core/log.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/quest_failed_view.hpp"
#include "game/scripts/ui/quests_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/server_time.hpp"
#include "native/network/complete_quest.hpp"

namespace ui {

struct main_view::quests_record {
    std::set<std::string> on_map;  // quests with a pin, or a timer that puts one there
    std::map<std::string, velmora2::timed_event_id> armed;  // quests with an expiry timer
    // The failed notice waiting for its turn, and its quest.
    velmora2::game_event_ptr waiting_failed;
    velmora2::quests::QuestPtr waiting_failed_quest;
};

namespace {

using velmora2::quests::QuestPtr;

main_view::quests_record& quests_of(main_view& v) {
    if (!v.quests_state) v.quests_state = std::make_shared<main_view::quests_record>();
    return *v.quests_state;
}

// Completes a quest on the server under the busy overlay; `after` runs in the callback.
void complete_under_busy_overlay(const std::string& quest_id, std::function<void()> after = {}) {
    auto busy = event_view::show();
    velmora2::network::complete_quest(quest_id, [busy, after = std::move(after)] {
        if (after) after();
        event_view::close(busy);
    });
}

bool timed(const velmora2::quests::Quest& q) { return q.getClass().getName() == velmora2::quests::timed_quest_class; }

// Puts the quest on the map (and arms its expiry when it is activated), unless it has been
// completed or taken out of the player's list meanwhile.
void put_on_map(main_view& v, const QuestPtr& quest) {
    auto player = velmora2::Player_GetInstance();
    if (quest->isCompleted() || !player || !player->getQuest(quest->getId())) {
        quests_of(v).on_map.erase(quest->getId());
        return;
    }
    v.dealers_overlay->addQuest(quest->getId(), quest->getLocation());
    if (quest->isActivated()) v.on_quest_activated(quest);
}

// The expiry of an activated timed quest, run by its timer.
void expire(const std::weak_ptr<main_view>& weak, const QuestPtr& quest) {
    if (quest->isCompleted()) return;
    const std::string id = quest->getId();
    auto v = weak.lock();
    if (v) {
        v->dealers_overlay->removeQuest(id);
        quests_of(*v).on_map.erase(id);
    }
    if (auto player = velmora2::Player_GetInstance()) player->removeQuest(id);
    if (!quest->isProgressStarted()) {
        complete_under_busy_overlay(id);
        return;
    }
    // The failed notice, at once and also over an open modal view; the quest is completed when
    // it closes.
    auto event = velmora2::quest_expired_event.create([quest, id](const velmora2::game_event_ptr& self) {
        std::weak_ptr<velmora2::game_event> weak_event = self;
        quest_failed_view::show(quest, [id, weak_event] {
            complete_under_busy_overlay(id, util::bind_weak(weak_event, &velmora2::game_event::finalize));
        });
        return true;
    });
    if (v) {
        auto& state = quests_of(*v);
        if (state.waiting_failed && state.waiting_failed->waiting() && state.waiting_failed_quest) {
            // The newer notice takes the waiting one's place; its quest is done with now.
            complete_under_busy_overlay(state.waiting_failed_quest->getId());
        }
        state.waiting_failed = event;
        state.waiting_failed_quest = quest;
    }
    velmora2::game_events().queue(event);
}

}  // namespace

void main_view::on_quest_added(const QuestPtr& quest) {
    if (!quest) return;
    auto& state = quests_of(*this);
    if (!state.on_map.insert(quest->getId()).second) return;
    const double from = quest->getAvailableFrom();
    if (velmora2::server_time() >= from) {
        put_on_map(*this, quest);
        return;
    }
    velmora2::timed_events().queue(velmora2::timed_event_queues::default_queue, from,
                                   util::bind_weak(this, [quest](main_view& v) { put_on_map(v, quest); }));
}

void main_view::on_quest_activated(const QuestPtr& quest) {
    if (!quest || !timed(*quest)) return;
    auto& armed = quests_of(*this).armed;
    if (armed.count(quest->getId())) return;
    const double at = static_cast<const velmora2::quests::TimedQuest&>(*quest).getExpiresAt();
    armed[quest->getId()] = velmora2::timed_events().queue(velmora2::timed_event_queues::default_queue, at,
                                                           [weak = util::weak_from(*this), quest] { expire(weak, quest); });
}

void main_view::on_quest_selected(const std::string& id) {
    quests_view::show(nav(), id, util::bind_weak(this, [](main_view& v, quests_view& carousel) {
        if (carousel.result != quests_view::RESULT_COLLECT_REWARD || !carousel.selected_quest) return;
        auto player = velmora2::Player_GetInstance();
        if (!player) return;
        auto busy = event_view::show();
        QuestPtr quest = carousel.selected_quest;
        const std::string quest_id = quest->getId();
        auto check = std::make_shared<levelup_check>(check_levelup_routine(util::weak_from(v).lock(), player));
        auto refused = std::make_shared<bool>(false);
        auto collected = util::bind_weak(&v, [quest, quest_id, check, refused, player](main_view& view) {
            // A refused completion paid nothing: nothing drops and the quest stays on show.
            if (*refused) return;
            loot_record loot;
            loot.pos = view.dealers_overlay->getQuestLootEmmiterPos(quest_id);
            if (auto r = quest->getReward()) {
                if (r->getCommoditiesAmount() > 0) {
                    commodity_loot_entry c;
                    c.amount = static_cast<double>(r->getCommoditiesAmount());
                    c.id = r->getCommodityId();
                    loot.commodity = c;
                }
                auto run_check = [check] { check->check(); };
                const auto rp = static_cast<double>(r->getRespectPoints());
                if (rp > 0) {
                    loot.rp = loot_entry{rp, run_check};
                    if (auto bonus = eval_bonus(*player, rp, main_view_assets::respect_boost))
                        loot.rp_bonus = loot_entry{static_cast<double>(*bonus), run_check};
                }
                const auto cash = static_cast<double>(r->getCash());
                if (cash > 0) {
                    loot.cash = loot_entry{cash, {}};
                    if (auto bonus = eval_bonus(*player, cash, main_view_assets::cash_boost))
                        loot.cash_bonus = loot_entry{static_cast<double>(*bonus), {}};
                }
            }
            for (const auto& item : get_map_drop_items(loot)) view.dealers_overlay->dropLoot(item.loot());
            player->removeQuest(quest_id);
            view.dealers_overlay->removeQuest(quest_id);
            // Collected: its expiry has nothing left to do, even before the server's state
            // (held back, say) tells the quest object.
            auto& state = quests_of(view);
            state.on_map.erase(quest_id);
            if (auto it = state.armed.find(quest_id); it != state.armed.end()) velmora2::timed_events().unqueue(it->second);
        });
        velmora2::network::complete_quest(
            quest_id,
            [busy, collected] {
                event_view::close(busy);
                collected();
            },
            [refused] { *refused = true; });
    }));
}

void main_view::connect_quest_signals() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    keep(velmora2::native::connect_scoped(player->getQuestAddedSignalProxy(), util::bind_weak(this, &main_view::on_quest_added)));
    keep(velmora2::native::connect_scoped(player->getQuestActivatedSignalProxy(),
                                          util::bind_weak(this, &main_view::on_quest_activated)));
}

void main_view::show_quests() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    auto list = player->getQuests();
    for (std::size_t i = 0; i < list.size(); ++i) on_quest_added(list.at(i));
}

}  // namespace ui
