/*
 * Runs the crew screen: one tab per crew skill, a list of that skill's levels, and the hiring and
 * speeding up of members. Choosing a tab rebuilds `rows`, and the row buttons find their row there
 * again by level id. Hiring and boosting send a request and change the row when the reply comes.
 * Finished deliveries are announced by a notice, and closing that notice sends the request that
 * equips the member. The delivery timers are cleared while the screen is built and set up again
 * from the player's pending skills when it is destroyed.
 */
#include "game/scripts/ui/crew_view.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/crew_locked.hpp"
#include "game/scripts/ui/crew_member_confirmation.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/screen_parts.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/server_time.hpp"
#include "native/network/crew_upgrades.hpp"

namespace ui {

namespace {

constexpr std::string_view background_texture = "ui/bg_dark";
constexpr std::string_view error_sound = "ui/UI_Error.wav";
constexpr std::string_view cash_out_sound = "ui/SFX_Cash_Out.wav";
constexpr std::string_view purchase_sound = "ui/SFX_Premium_Purchase.wav";
constexpr std::string_view cash_full_sound = "ui/SFX_Cash_Full.wav";
constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";  // the notice's own

velmora2::SkillGroupPtr crew_group() { return velmora2::SkillsDatabase().getGroup(crew_view::group_name); }

// The CREW tutorial's stages that wait for a hire and for the boosted member.
constexpr std::string_view crew_tutorial = "CREW";
constexpr std::size_t hire_stage = 7;
constexpr std::size_t delivery_stage = 9;
bool at_crew_stage(std::size_t stage) { return velmora2::tutorial().at_stage(crew_tutorial, stage); }
void next_stage() { velmora2::tutorial().next_stage(); }

}  // namespace

// --- the type's routines ---------------------------------------------------------------------

void crew_view::update_upgrades_delivery_queue() {
    auto& timed = velmora2::timed_events();
    if (!timed.queue_exists(delivery_queue)) timed.create_queue(delivery_queue);
    // The queue is emptied before it is refilled, so repeated calls do not announce a delivery
    // twice. This comes before the player check, so without a player no old timers remain.
    timed.clear_queue(delivery_queue);
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    const double now = velmora2::server_time();
    for (const auto& pending : player->getPendingSkills()) {
        int skill_id = pending->getSkillId(), level_id = pending->getSkillLevelId();
        // With the time at 1000, a delivery that ended at 990 is announced now and one ending at
        // 1060 is queued for 1060. One ending exactly at 1000 counts as finished.
        if (pending->getDeliveryEndTime() <= now)
            run_delivery_game_event(skill_id, level_id);
        else
            timed.queue(delivery_queue, pending->getDeliveryEndTime(),
                        [skill_id, level_id] { run_delivery_game_event(skill_id, level_id); });
    }
}

// Wraps the notice in a game event. The event is handed on to `show_add_to_crew`, which finalizes
// it when the notice ends.
void crew_view::run_delivery_game_event(int skill_id, int level_id) {
    // The kind waits while a modal view is open.
    auto event = velmora2::crew_delivery_event.create([skill_id, level_id](const velmora2::game_event_ptr& e) {
        return show_add_to_crew(skill_id, level_id, e);
    });
    velmora2::game_events().queue(event);
}

bool crew_view::show_add_to_crew(int skill_id, int level_id, velmora2::game_event_ptr event) {
    // False selects the share form, so the notice has a close and a share button and the member is
    // equipped afterwards from here.
    auto notice = core::view::builder<crew_member_confirmation>().build(skill_id, level_id, false);
    // However the notice ends (close, Back, or the share, which ends it without a result), the
    // member joins the crew. The full reset dismisses it without calling this at all.
    core::show_dialog(notice, [event, skill_id, level_id](std::optional<crew_member_confirmation::result_code>) {
        // Boosting during the tutorial opens the notice without an event, so there may be none to
        // finalize.
        if (event) event->finalize();
        auto busy = event_view::show();
        // The busy view is captured by value and closed first in the reply, so it goes away on
        // failure as well as on success.
        velmora2::native::network::equip_upgrade({skill_id, level_id}, [busy](std::int64_t err, bool success) {
            event_view::close(busy);
            if (err != 0 || !success) {
                show_sync_error_box(sync_error_sounds::error_and_notice);
                return;
            }
            engine::sounds().play(cash_full_sound);
            // The tutorial moves on only after the equip request has succeeded; a failed one
            // leaves it at the delivery stage.
            if (at_crew_stage(delivery_stage)) next_stage();
        });
    });
    engine::sounds().play(notice_sound);
    return true;
}

void crew_view::open() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    // The lock is tested before the window stack is needed, so the locked notice can appear even
    // where there is no stack to push on.
    if (crew_locked_for(player->getLevel())) {
        show_crew_locked();
        return;
    }
    auto& frame = velmora2::window_frame();
    if (!frame.stack) return;
    frame.stack->push_window(core::view::builder<crew_view>().build());
    if (frame.status_panel) frame.status_panel->hide_profile_info();
}

// --- the screen ------------------------------------------------------------------------------

std::string crew_view::title() const { return engine::messages().lookup("KEY_CREW_TITLE"); }

engine::widget_ptr crew_view::build_ui() {
    auto& timed = velmora2::timed_events();
    // Stops the delivery timers while this screen is up; `on_destroy` sets them again. The queue
    // is created on demand elsewhere, so it may not exist yet.
    if (timed.queue_exists(delivery_queue)) timed.clear_queue(delivery_queue);

    const double hs = config().hspacing, vs = config().vspacing;
    auto [root, content, cl] = velmora2::build_window_body("crew_view", std::string(background_texture), vs,
                                                           status_panel_height());
    content->set_margins({0, 0, vs, 0});

    skills_tab = std::make_shared<engine::widget>();
    skills_tab->set_id("skills_tab");
    auto bar = std::make_shared<engine::horizontal_layout>();
    bar->set_spacing(hs);
    skills_tab->set_layout(bar);
    cl->add_widget(skills_tab);

    auto player = velmora2::Player_GetInstance();
    auto group = crew_group();
    std::weak_ptr<crew_view> weak = std::static_pointer_cast<crew_view>(shared_from_this());
    // Without a player or the crew group there are no tiles, and the code below then leaves the
    // list empty.
    if (player && group) {
        for (int i = 0; i < 3; ++i) {
            auto skill = group->getSkill(kinds[i]);
            if (!skill) continue;
            auto tile = skill_widget::create(*player, skill, i + 1);
            skills.push_back(tile);
            bar->add_widget(tile->widget);
            keep(tile->button->clicked.connect_scoped(
                util::bind_weak(weak, [](crew_view& self, engine::button& b) { self.on_tab(b.tag()); })));
        }
    }
    // The tiles share the bar's width in the ratio of their own sizes.
    double sum = 0;
    for (auto& t : skills) sum += t->button->preferred_size().x;
    auto m = skills_tab->margins();
    // The 2 * hs is the two gaps between three tiles. With no margins, hs 0.02 and widths 0.3, 0.3
    // and 0.4, the factor is 0.96 / 1.0, giving 0.288, 0.288 and 0.384, which with the gaps fill
    // exactly 1. A sum of 0 keeps factor 1 and avoids the division.
    double factor = sum > 0 ? (1 - m.left - m.right - 2 * hs) / sum : 1;
    for (auto& t : skills) {
        auto size = t->button->preferred_size();
        // Button, overlay and outer widget get the same size, so the overlay covers the button
        // exactly. Width and height use one factor, which keeps the tile's proportions.
        for (engine::widget* w : {static_cast<engine::widget*>(t->button.get()), static_cast<engine::widget*>(t->overlay.get()),
                                  t->widget.get()}) {
            w->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
            w->set_size(size.x * factor, size.y * factor);
        }
    }
    // The first tile starts as the chosen one, so its overlay is hidden and the others stay
    // covered.
    for (std::size_t i = 0; i < skills.size(); ++i) skills[i]->overlay->set_hidden(i == 0);

    auto list = screen_parts::make_scroll_list("upgrades_scroll", vs);
    upgrades_scroll = list.scroll;
    scroll_layout = list.column;
    cl->add_widget(upgrades_scroll);

    // The handlers and the scroll column must be ready before `show_skill` is called below,
    // because it passes the handlers to each new row and adds the rows to the column.
    handlers.buy = util::bind_weak(weak, &crew_view::buy);
    handlers.boost = util::bind_weak(weak, &crew_view::boost);
    handlers.confirm = [](engine::button&) {};

    if (!skills.empty()) {
        show_skill(skills.front()->skill);
        skills.front()->notification_badge->set_count(0);
    }
    // A change in the player's stats refreshes the tiles but not the rows, which `buy` and `boost`
    // update themselves. The player is fetched again on each signal instead of being captured.
    if (player)
        keep(velmora2::native::connect_scoped(player->getStatsChangedSignalProxy(), util::bind_weak(weak, [](crew_view& self) {
            auto p = velmora2::Player_GetInstance();
            if (!p) return;
            for (auto& t : self.skills) t->refresh(*p);
        })));
    return root;
}

void crew_view::set_selected_skill(int index) { selected_index = index; }

// The index comes from the button's tag and counts from 1, while `selected_index` counts from 0:
// tag 2 stores 1. A tag of 0 or one past the last tile is ignored.
void crew_view::on_tab(int index) {
    if (index < 1 || index > static_cast<int>(skills.size())) return;
    set_selected_skill(index - 1);
    auto& tile = skills[static_cast<std::size_t>(index - 1)];
    show_skill(tile->skill);
    tile->notification_badge->set_count(0);
    for (auto& t : skills) t->overlay->set_hidden(t == tile);
}

void crew_view::show_skill(const velmora2::SkillPtr& skill) {
    // The widgets have to be taken out of the column as well; clearing the map alone would drop
    // this view's pointers but leave the old rows on screen.
    for (auto& [id, row] : rows) row->widget->remove_from_parent();
    rows.clear();
    shown_skill = skill;
    auto player = velmora2::Player_GetInstance();
    if (!player || !skill) return;
    const int level = player->getLevel();
    const int owned = player->getSkillLevel(skill->getId());
    // The new items are read before `visited_subcategory` records the visit at the end, so the
    // marks reflect the state before this visit.
    auto fresh = velmora2::upgrades_tracker::new_items({level, "skills", skill->getId()}).first;
    for (int id = 1; id <= static_cast<int>(skill->getLevelsCount()); ++id) {
        auto record = skill->getLevel(id);
        if (!record) continue;
        auto row = upgrade_widget::create(skill, id, handlers);
        // The first matching case wins: owned, then level too low, then in delivery, else
        // available. With two levels owned and the player at level 5, ids 1 and 2 are owned, id 3
        // requiring 5 is available or in delivery, and id 4 requiring 8 is shown as locked and
        // ends the list, so id 5 is left out.
        int state = upgrade_widget::STATE_AVAILABLE;
        if (owned >= id) {
            state = upgrade_widget::STATE_OWNED;
        } else if (level < record->getLevelRequired()) {
            state = upgrade_widget::STATE_NOT_AVAILABLE;
        } else if (auto pending = player->getPendingSkill(skill->getId(), id)) {
            state = upgrade_widget::STATE_IN_DELIVERY;
            row->set_pending_skill(pending);
        }
        row->set_state(state, fresh.contains(id));
        scroll_layout->add_widget(row->widget);
        // Keyed by level id, which is what `buy` and `boost` look up from the button's tag.
        rows[id] = row;
        if (state == upgrade_widget::STATE_NOT_AVAILABLE) break;  // the first locked level ends the list
    }
    velmora2::upgrades_tracker::visited_subcategory(*player, "skills", skill->getId());
    upgrades_scroll->scroll_to_top();
}

// Refusals are tested from the row's state to the player's money before anything is sent. Once row
// and player are found, each refusal notifies `hire_not_started`, and so does a failed request if
// the view still exists.
void crew_view::buy(engine::button& b) {
    auto it = rows.find(b.tag());
    auto player = velmora2::Player_GetInstance();
    if (it == rows.end() || !player) return;
    auto row = it->second;
    const int skill_id = row->skill->getId(), level_id = row->level_id;
    const std::int64_t cost = row->level ? row->level->getCost() : 0;
    if (row->state == upgrade_widget::STATE_NOT_AVAILABLE) {
        row->harlem_shake();
        engine::sounds().play(error_sound);
        hire_not_started.notify(level_id);
        return;
    }
    if (row->state != upgrade_widget::STATE_AVAILABLE) {
        hire_not_started.notify(level_id);
        return;
    }
    // Having exactly the cost is enough. With a cost of 500 and 320 in hand, the dialog is told
    // the missing 180.
    if (player->getMoney() < cost) {
        engine::sounds().play(cash_out_sound);
        not_enough_cash::show(static_cast<double>(cost - player->getMoney()));
        hire_not_started.notify(level_id);
        return;
    }
    auto busy = event_view::show();
    // The reply can arrive after a tab change has dropped the row or after the screen has closed.
    // With weak pointers, only the row update or the notification is skipped then.
    std::weak_ptr<upgrade_widget> weak_row = row;
    std::weak_ptr<crew_view> weak = std::static_pointer_cast<crew_view>(shared_from_this());
    velmora2::native::network::buy_upgrade({skill_id, level_id, cost}, [busy, weak_row, weak, skill_id, level_id](std::int64_t err, bool success) {
        event_view::close(busy);
        if (err != 0 || !success) {
            show_sync_error_box(sync_error_sounds::notice_and_error);
            if (auto self = weak.lock()) self->hire_not_started.notify(level_id);
            return;
        }
        auto row = weak_row.lock();
        auto p = velmora2::Player_GetInstance();
        if (row && p) {
            // Storing the pending skill makes the row ready for `boost`, which refuses a row
            // without one, so the list need not be rebuilt after a hire.
            row->set_pending_skill(p->getPendingSkill(skill_id, level_id));
            row->set_state(upgrade_widget::STATE_IN_DELIVERY);
        }
        // The stage is checked when the reply arrives, but the step to the next one is queued 0.5
        // of server time later.
        if (at_crew_stage(hire_stage)) velmora2::timed_events().queue(velmora2::server_time() + 0.5, next_stage);
    });
}

void crew_view::boost(engine::button& b) {
    auto it = rows.find(b.tag());
    auto player = velmora2::Player_GetInstance();
    if (it == rows.end() || !player || !it->second->pending_skill) return;
    auto row = it->second;
    // The reply handler holds its own pointer to the pending skill, since it needs the ids even if
    // the row is gone by then.
    auto pending = row->pending_skill;
    // The price is taken once at the current server time, so the gold check, the shortfall and the
    // request all use the same amount.
    const std::int64_t price = pending->getDeliveryPrice(velmora2::server_time());
    if (player->getGold() < price) {
        engine::sounds().play(cash_out_sound);
        not_enough_gold::show(static_cast<double>(price - player->getGold()));
        return;
    }
    engine::sounds().play(purchase_sound);
    auto busy = event_view::show();
    std::weak_ptr<upgrade_widget> weak_row = row;
    velmora2::native::network::boost({velmora2::native::protocol::boost_type_crew_delivery, pending->getId(), price},
                             [busy, weak_row, pending](bool success) {
                                 event_view::close(busy);
                                 if (!success) {
                                     show_sync_error_box(sync_error_sounds::notice_and_error);
                                     return;
                                 }
                                 if (auto row = weak_row.lock()) row->set_state(upgrade_widget::STATE_OWNED);
                                 int skill_id = pending->getSkillId(), level_id = pending->getSkillLevelId();
                                 // The tutorial's delivery stage opens the notice directly;
                                 // otherwise it goes through the event queue and may wait its
                                 // turn. Both happen whether or not the row still exists.
                                 if (at_crew_stage(delivery_stage))
                                     show_add_to_crew(skill_id, level_id);
                                 else
                                     run_delivery_game_event(skill_id, level_id);
                             });
}

void crew_view::update(double) {
    // The time is read once, so all rows update against the same moment.
    const double now = velmora2::server_time();
    for (auto& [id, row] : rows) row->update(now);
}

// Deliveries that ended while the screen was open and are still pending are announced here at
// once; the rest get their timers back.
void crew_view::on_destroy() { update_upgrades_delivery_queue(); }

}  // namespace ui
