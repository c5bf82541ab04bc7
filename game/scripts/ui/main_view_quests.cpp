// Quests on the main screen's map (main_view_quests.hpp).

#include "game/scripts/ui/main_view_quests.hpp"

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

namespace {

using velmora2::quests::QuestPtr;

// Completes a quest on the server under the busy overlay; `after` runs in the callback.
void complete_under_busy_overlay(const std::string& quest_id, std::function<void()> after = {}) {
    // The hold goes into the callback, so the overlay stays up until the answer runs it, and
    // `after` runs before the hold is closed.
    auto busy = event_view::show();
    velmora2::native::network::complete_quest(quest_id, [busy, after = std::move(after)] {
        if (after) after();
        event_view::close(busy);
    });
}

// The class name is what permits the cast to TimedQuest in `on_quest_activated`; a quest of
// another class never gets an expiry timer.
bool timed(const velmora2::quests::Quest& q) { return q.getClass().getName() == velmora2::quests::timed_quest_class; }

}  // namespace

// Puts the quest on the map (and arms its expiry when it is activated), unless it has been
// taken out of the player's list meanwhile (collected, expired, or completed on the server). A
// quest whose tasks are all done keeps its pin: its reward waits there to be collected.
void main_view_map_quests::put_on_map(const QuestPtr& quest) {
    // This may run from a timer long after the quest was added, so the player and the quest are
    // looked up again here.
    auto player = velmora2::Player_GetInstance();
    if (!player || !player->getQuest(quest->getId())) {
        // Without this the id would stay reserved, and `on_quest_added` would turn the same quest
        // away if it were added again.
        on_map_.erase(quest->getId());
        return;
    }
    screen_.ui.dealers_overlay->addQuest(quest->getId(), quest->getLocation());
    // An activation that came before the pin may already have armed the timer;
    // `on_quest_activated` then returns early, so calling it again does no harm.
    if (quest->isActivated()) on_quest_activated(quest);
}

void main_view_map_quests::expire(const std::weak_ptr<main_view>& weak, const QuestPtr& quest) {
    // The timer holds the quest itself, so a quest completed in the meantime is still seen here
    // and is left alone.
    if (quest->isCompleted()) return;
    const std::string id = quest->getId();
    auto v = weak.lock();
    if (v) {
        v->ui.dealers_overlay->removeQuest(id);
        // Only the pin's entry goes. The one in `armed_` stays, so a later activation of the same
        // id does not arm a second timer.
        v->quests().on_map_.erase(id);
    }
    if (auto player = velmora2::Player_GetInstance()) player->removeQuest(id);
    if (!quest->isProgressStarted()) {
        complete_under_busy_overlay(id);
        return;
    }
    // The failed notice, at once and also over an open modal view; the quest is completed when
    // it closes.
    auto event = velmora2::quest_expired_event.create([quest, id](const velmora2::game_event_ptr& self) {
        // The notice's handler holds its event weakly, so it does not keep the event alive.
        // Finalizing is passed on as `after`, which means the event ends when the server has
        // answered, not when the notice closes.
        std::weak_ptr<velmora2::game_event> weak_event = self;
        quest_failed_view::show(quest, [id, weak_event](auto) {
            complete_under_busy_overlay(id, util::bind_weak(weak_event, &velmora2::game_event::finalize));
        });
        return true;
    });
    if (v) {
        auto& state = v->quests();
        // Only a notice that is still waiting is replaced. One already on show completes its own
        // quest when it closes, so completing it here too would send the request twice. Example:
        // A's notice waits when B expires; A is completed now and B becomes the waiting one. This
        // has to come before the two members are overwritten.
        if (state.waiting_failed_ && state.waiting_failed_->waiting() && state.waiting_failed_quest_) {
            // The newer notice takes the waiting one's place; its quest is done with now.
            complete_under_busy_overlay(state.waiting_failed_quest_->getId());
        }
        state.waiting_failed_ = event;
        state.waiting_failed_quest_ = quest;
    }
    velmora2::game_events().queue(event);
}

void main_view_map_quests::on_quest_added(const QuestPtr& quest) {
    if (!quest) return;
    // The id is reserved before the time is checked, so a quest still waiting for its pin counts
    // as known. With a start at 1000, an add at 900 queues a timer, a second add at 950 stops
    // here, and an add at exactly 1000 would show the pin at once.
    if (!on_map_.insert(quest->getId()).second) return;
    const double from = quest->getAvailableFrom();
    if (velmora2::server_time() >= from) {
        put_on_map(quest);
        return;
    }
    velmora2::timed_events().queue(velmora2::timed_event_queues::default_queue, from,
                                   util::bind_weak(&screen_, [quest](main_view& v) { v.quests().put_on_map(quest); }));
}

void main_view_map_quests::on_quest_activated(const QuestPtr& quest) {
    if (!quest || !timed(*quest)) return;
    auto& armed = armed_;
    if (armed.count(quest->getId())) return;
    const double at = static_cast<const velmora2::quests::TimedQuest&>(*quest).getExpiresAt();
    // The id of the timer is kept so that `collected` can take it off the queue. The closure holds
    // the screen weakly, because the expiry must reach the player's list even when the screen is
    // gone.
    armed[quest->getId()] = velmora2::timed_events().queue(velmora2::timed_event_queues::default_queue, at,
                                                           [weak = util::weak_from(screen_), quest] { expire(weak, quest); });
}

void main_view_map_quests::on_quest_selected(const std::string& id) {
    quests_view::show(screen_.nav(), id, util::bind_weak(&screen_, [](main_view& v, quests_view& carousel) {
        // Closing the carousel in another way changes nothing: the pin, the timer and the player's
        // list stay as they are.
        if (carousel.result() != quests_view::RESULT_COLLECT_REWARD || !carousel.selected_quest) return;
        auto player = velmora2::Player_GetInstance();
        if (!player) return;
        auto busy = event_view::show();
        QuestPtr quest = carousel.selected_quest;
        const std::string quest_id = quest->getId();
        auto check = std::make_shared<levelup_check>(check_levelup_routine(util::weak_from(v).lock(), player));
        // Shared by the two callbacks of the request below: the refusal sets it and `collected`
        // reads it, so it works only if the refusal is reported first.
        auto refused = std::make_shared<bool>(false);
        auto collected = util::bind_weak(&v, [quest, quest_id, check, refused, player](main_view& view) {
            // A refused completion paid nothing: nothing drops and the quest stays on show.
            if (*refused) return;
            loot_record loot;
            // The position is asked for by quest id, so this must come before `removeQuest` takes
            // the quest off the overlay.
            loot.pos = view.ui.dealers_overlay->getQuestLootEmmiterPos(quest_id);
            if (auto r = quest->getReward()) {
                if (r->getCommoditiesAmount() > 0) {
                    commodity_loot_entry c;
                    c.amount = static_cast<double>(r->getCommoditiesAmount());
                    c.id = r->getCommodityId();
                    loot.commodity = c;
                }
                // Both respect entries, base and bonus, carry the same level-up check; the cash
                // entries carry an empty callback.
                auto run_check = [check] { check->check(); };
                const auto rp = static_cast<double>(r->getRespectPoints());
                if (rp > 0) {
                    loot.rp = loot_entry{rp, run_check};
                    // The bonus is worked out from the base amount and dropped as an entry of its
                    // own, so `loot.rp` stays the plain reward. No boost result means no bonus
                    // entry.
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
            for (const auto& item : get_map_drop_items(loot)) view.ui.dealers_overlay->dropLoot(item.loot());
            player->removeQuest(quest_id);
            view.ui.dealers_overlay->removeQuest(quest_id);
            view.quests().collected(quest);
        });
        velmora2::native::network::complete_quest(
            quest_id,
            [busy, collected] {
                // Closed outside the weakly bound `collected`, so the overlay goes away even when
                // the screen no longer exists or the completion was refused.
                event_view::close(busy);
                collected();
            },
            [refused] { *refused = true; });
    }));
}

// Collected: its expiry has nothing left to do, even before the server's state (held back,
// say) tells the quest object.
void main_view_map_quests::collected(const QuestPtr& quest) {
    on_map_.erase(quest->getId());
    if (auto it = armed_.find(quest->getId()); it != armed_.end()) velmora2::timed_events().unqueue(it->second);
}

void main_view_map_quests::connect() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    // The screen keeps the connections, so they last no longer than it does.
    screen_.keep(velmora2::native::connect_scoped(
        player->getQuestAddedSignalProxy(),
        util::bind_weak(&screen_, [](main_view& v, const QuestPtr& q) { v.quests().on_quest_added(q); })));
    screen_.keep(velmora2::native::connect_scoped(
        player->getQuestActivatedSignalProxy(),
        util::bind_weak(&screen_, [](main_view& v, const QuestPtr& q) { v.quests().on_quest_activated(q); })));
}

void main_view_map_quests::show_all() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    auto list = player->getQuests();
    // Taking the same way as the signal means a quest already added through it is skipped, and one
    // already activated gets its expiry timer along with its pin.
    for (std::size_t i = 0; i < list.size(); ++i) on_quest_added(list.at(i));
}

}  // namespace ui
