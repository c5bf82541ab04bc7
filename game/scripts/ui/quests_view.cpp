/*
 * Runs a carousel of quests: one page for each available quest in a scroll area, one reward panel
 * shared by the pages, and queued animations that `update` advances. `show` picks the quests and
 * opens the dialog, and `build_ui` makes the pages and wires their signals. A page change goes
 * through `switch_to` and then `activation_processing`, which has a quest that is not activated
 * yet activated by the server before its page animates in. Server answers arrive later, so their
 * handlers close the busy overlay first and touch the view only if it still exists and is
 * `live()`.
 */
#include "game/scripts/ui/quests_view.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/anim/delay.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/parallel.hpp"
#include "game/scripts/anim/sequence.hpp"
#include "game/scripts/anim/steps.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/network/network.hpp"
#include "native/network/quest_requests.hpp"

namespace ui {

namespace {

using velmora2::quests::QuestPtr;
using page_ptr = std::shared_ptr<quest_state_controller>;

using anim::steps::at_once;
using anim::steps::in_order;
using anim::steps::run;
using anim::steps::together;

// "Unknown error\n Code:%d\nDescription: %s" filled in.
std::string activation_error_text(const velmora2::request_error& e) {
    // Each pattern character is copied unless it starts `%d` or `%s`, so a lone `%` at the end
    // stays as it is. With code 7, "Code:%d" becomes "Code:7". The description is inserted whole
    // and not scanned again, so a `%d` inside it stays literal.
    std::string out;
    const std::string_view pattern = quests_view::activation_error_pattern;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 'd' || pattern[i + 1] == 's')) {
            out += pattern[i + 1] == 'd' ? std::to_string(e.code) : e.description;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The class name and the cast must both agree. `count_expiry` relies on this, as it uses the
// result of `as_timed` without a null test.
bool timed(const velmora2::quests::Quest& q) {
    return q.getClass().getScopedName() == reward_controller::timed_quest_class && velmora2::quests::as_timed(q);
}

}  // namespace

// Returns null after showing the no-quests message when nothing is available; `on_finished` is not
// called in that case. Otherwise the opened view is returned.
std::shared_ptr<quests_view> quests_view::show(navigator& nav, std::optional<std::string> quest_id, finished_fn on_finished) {
    const double now = velmora2::server_time();
    std::vector<QuestPtr> quests;
    if (auto player = velmora2::Player_GetInstance()) {
        auto list = player->getQuests();
        // Null entries and quests that start later are left out. At server time 1000 a quest
        // available from 1000 is taken and one from 1001 is not.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (const auto& q = list.at(i); q && q->getAvailableFrom() <= now) quests.push_back(q);
    }
    if (quests.empty()) {
        nav.show_message(std::string(no_quests_message), {});
        return nullptr;
    }
    auto start = std::find_if(quests.begin(), quests.end(), [&](const QuestPtr& q) { return quest_id && q->getId() == *quest_id; });
    // A missing or unknown id falls back to the first quest, which exists because the empty list
    // has already returned. The id is copied out before the list is moved into `build`.
    const std::string start_id = (start != quests.end() ? *start : quests.front())->getId();
    auto v = core::view::builder<quests_view>().build(nav, std::move(quests), start_id);
    // The carousel itself is handed over: its caller reads the quest it ends with.
    core::show_dialog(v, [weak = std::weak_ptr<quests_view>(v), on_finished = std::move(on_finished)](auto) {
        if (auto self = weak.lock(); self && on_finished) on_finished(*self);
    });
    return v;
}

// Needs at least one quest and no null ones, as `show` ensures: the loop reads each quest directly
// and `current_page` has no page to return for an empty list.
engine::widget_ptr quests_view::build_ui(navigator& nav, std::vector<QuestPtr> quests, std::string selected_quest_id) {
    nav_ = &nav;
    ui.root = engine::load_ui(layout_file);
    const auto& root = *ui.root;
    ui.close = engine::part<engine::button>(root, "close", layout_file);
    ui.prev = engine::part<engine::button>(root, "prev", layout_file);
    ui.next = engine::part<engine::button>(root, "next", layout_file);
    ui.scroll = engine::part<engine::scroll_area>(root, "scroll", layout_file);
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    keep(ui.close->clicked.connect_scoped(util::bind_weak(self, [](quests_view& v, engine::button&) { v.close(); })));
    keep(ui.next->clicked.connect_scoped(util::bind_weak(self, [](quests_view& v, engine::button&) { v.page(1); })));
    keep(ui.prev->clicked.connect_scoped(util::bind_weak(self, [](quests_view& v, engine::button&) { v.page(-1); })));

    std::optional<std::size_t> start;
    for (const auto& quest : quests) {
        // Read before this page is added, so the size plus one is its number counted from 1: with
        // two pages already made, a match here is page 3. The first match wins if an id occurs
        // twice.
        if (!start && quest->getId() == selected_quest_id) start = quest_controllers.size() + 1;
        count_expiry(quest);
        auto page = quest_state_controller::create(quest);
        if (ui.scroll->layout()) ui.scroll->layout()->add_widget(page->ui.root);
        connect_page(page);
        connect_rows(page);
        quest_controllers.push_back(std::move(page));
    }
    current_quest_index = start.value_or(1);
    // Must follow the loop, because the position is turned into a share of the final number of
    // pages.
    set_scroll_position(static_cast<double>(current_quest_index));
    const page_ptr& first = current_page();
    first->prepare_to_show(true);
    // They stay hidden until the first step of `appear_animation`, so for a quest awaiting
    // activation they show up only after the server has answered.
    for (const auto& b : {ui.close, ui.prev, ui.next}) b->hide();

    // The panel hangs on the root and not in the scroll area, so it does not slide with the pages;
    // `activation_processing` hands it the next quest.
    reward_controller = ui::reward_controller::create();
    auto& panel = *reward_controller->ui.root;
    panel.set_self_anchor({0.5, 1.0});
    panel.set_parent_anchor({0.5, 0.5});
    panel.set_origin(0, -2 * config().vspacing);
    ui.root->add_child(reward_controller->ui.root);
    reward_controller->set_quest(first->ptr);

    if (!first->ptr->isActivated()) {
        // A frame later, once the carousel is on screen: the busy overlay then lies over it.
        ui.root->disable();
        velmora2::timed_events().queue(velmora2::timed_event_queues::default_queue, 0,
                                       util::bind_weak(self, [](quests_view& v) {
                                           // The view can be closed during the wait while
                                           // something still holds it; no request may be sent for
                                           // it then.
                                           if (!v.live()) return;
                                           v.ui.root->enable();
                                           v.activate(v.current_page()->ptr, [](quests_view& w) {
                                               // The loop in `build_ui` passed over this quest
                                               // because it was not activated yet, so its end is
                                               // counted only now.
                                               w.count_expiry(w.current_page()->ptr);
                                               w.push(w.appear_animation(quest_state_controller::MODE_FIRST_TIME_SHOW));
                                           });
                                       }));
    } else {
        push(appear_animation(quest_state_controller::get_quest_state(first->ptr)));
    }
    return ui.root;
}

void quests_view::connect_page(const page_ptr& page) {
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    keep(page->continue_.connect(util::bind_weak(self, [](quests_view& v, quest_state_controller& p) {
        if (!v.live()) return;
        v.push(p.build_state_transition_animation(quest_state_controller::MODE_FIRST_TIME_SHOW,
                                                  quest_state_controller::MODE_IN_PROGRESS));
    })));
    keep(page->collect.connect(util::bind_weak(self, [](quests_view& v, quest_state_controller& p) {
        if (!v.live()) return;
        // Set before `done`, since the finish handler receives this view and reads the chosen
        // quest from it.
        v.selected_quest = p.ptr;
        v.done(RESULT_COLLECT_REWARD);
    })));
}

void quests_view::connect_rows(const page_ptr& page) {
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    for (const auto& row : page->task_controllers) {
        // A row knows its task but the skip and update requests need the quest's id as well, so it
        // is stored here before any signal can fire.
        row->associated_quest_id = page->ptr->getId();
        const std::string& kind = row->ptr->getClass().getScopedName();
        keep(row->skip_task.connect(util::bind_weak(self, [](quests_view& v, task_row& r) { v.skip_task(r); })));
        // The class name carries its scope, so the two parts are joined for the comparison. The
        // cast below then gives access to `give_items`, which the base row type does not offer.
        if (kind == std::string(velmora2::quests::scope) + std::string(velmora2::quests::bring_commodities_task_class)) {
            if (auto* bring = dynamic_cast<task_bring_commodities_controller*>(row.get()))
                keep(bring->give_items.connect(util::bind_weak(
                    self, [](quests_view& v, task_bring_commodities_controller& r, std::int64_t amount) { v.give_items(r, amount); })));
        }
    }
}

const QuestPtr& quests_view::current_quest() const { return current_page()->ptr; }
// `current_quest_index` counts from 1 and the vector from 0. An index outside the pages throws
// instead of reading past the end.
const page_ptr& quests_view::current_page() const { return quest_controllers.at(current_quest_index - 1); }

// Keeps the earliest end among the running timed quests: ends of 500 and then 300 leave 300, and a
// later 400 changes nothing. Quests that are not activated or already completed do not count.
void quests_view::count_expiry(const QuestPtr& quest) {
    const auto* q = quest.get();
    if (!q || !timed(*q) || !q->isActivated() || q->isCompleted()) return;
    const double at = velmora2::quests::as_timed(*q)->getExpiresAt();
    if (!expires_at || *expires_at > at) expires_at = at;
}

// The position counts pages from 1 and is fractional during a slide. With 5 pages, position 2
// gives 1/4 of the scrollable width and 2.5 gives 0.375. A single page takes 0, which avoids a
// division by zero.
void quests_view::set_scroll_position(double position) {
    const double n = static_cast<double>(quest_controllers.size());
    const double relative = n > 1 ? (position - 1) / (n - 1) : 0;
    const engine::vec2 reach = ui.scroll->overflow();
    ui.scroll->scroll_to({reach.x * relative, 0});
}

// The first page hides `prev` and the last hides `next`, so a single page shows neither.
void quests_view::set_navigation_buttons() {
    ui.prev->set_hidden(current_quest_index <= 1);
    ui.next->set_hidden(current_quest_index >= quest_controllers.size());
}

// Accepts null, so callers can pass on what a row or page returns without testing it.
void quests_view::push(anim::tween_ptr t) {
    if (t) anim.push(std::move(t));
}

// The buttons are set to 0.6 right away, while the tween is being built, and then grow to 1.1 and
// settle at 1.0 when it plays. They are made visible by the first step, before the parts that run
// together. Passing `m` as both the old and the new state brings the page in without a change of
// state.
anim::tween_ptr quests_view::appear_animation(quest_state_controller::mode m) {
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    std::vector<anim::tween_ptr> parts;
    for (const auto& b : {ui.close, ui.prev, ui.next}) {
        b->set_scale(0.6);
        auto scale = [weak = std::weak_ptr<engine::button>(b)](double s) {
            if (auto p = weak.lock()) p->set_scale(s);
        };
        parts.push_back(in_order({run(0.6, 1.1, 0.1, scale), run(1.1, 1.0, 0.1, scale)}));
    }
    const page_ptr& page = current_page();
    parts.push_back(page->build_character_animation());
    parts.push_back(page->build_state_transition_animation(m, m));
    return in_order({at_once(util::bind_weak(self,
                                             [](quests_view& v) {
                                                 v.ui.close->show();
                                                 v.set_navigation_buttons();
                                             })),
                     together(std::move(parts))});
}

// Refuses to start while any animation is pending, so quick taps cannot stack slides. It also
// ignores the current page and numbers outside 1 to the page count.
void quests_view::switch_to(std::size_t index) {
    if (!live() || !anim.empty() || index == current_quest_index || index < 1 || index > quest_controllers.size()) return;
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    const page_ptr& from = current_page();
    page_ptr to = quest_controllers[index - 1];
    // The order matters: the old page's details go first, the target is prepared before it slides
    // into sight, and only the end of the slide changes the index. Until then `current_page` still
    // gives the old page.
    push(in_order({from->build_hide_details_animation(), at_once([to] { to->prepare_to_show(true); }),
                   run(static_cast<double>(current_quest_index), static_cast<double>(index), switch_time,
                       util::bind_weak(self, [](quests_view& v, double p) { v.set_scroll_position(p); }),
                       util::bind_weak(self, [index](quests_view& v) {
                           // Updated first, because the navigation buttons are worked out from it.
                           v.current_quest_index = index;
                           v.set_navigation_buttons();
                           v.activation_processing(index);
                       }))}));
}

void quests_view::page(int step) {
    // Signed arithmetic lets a step back from page 1 come out as 0 and be dropped before the cast
    // to an unsigned index. The upper end is checked by `switch_to`.
    const auto target = static_cast<long long>(current_quest_index) + step;
    if (target < 1) return;
    switch_to(static_cast<std::size_t>(target));
}

void quests_view::activation_processing(std::size_t index) {
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    page_ptr page = quest_controllers.at(index - 1);
    // Read before any activation, and the animation keeps this state even when it is queued only
    // after the server's answer.
    const auto m = quest_state_controller::get_quest_state(page->ptr);
    // Until an activation answers, the reward panel still shows the page before.
    auto animation = together({at_once(util::bind_weak(self, [page](quests_view& v) { v.reward_controller->set_quest(page->ptr); })),
                               page->build_character_animation(), page->build_state_transition_animation(m, m)});
    if (page->ptr->isActivated()) {
        push(std::move(animation));
        return;
    }
    // If the activation fails, `activate` closes the view and this callback never runs, so the
    // prepared animation is simply dropped.
    activate(page->ptr, [animation, page](quests_view& v) {
        v.push(animation);
        v.count_expiry(page->ptr);
    });
}

// `then` runs only on success and only for a live view. On failure the view ends with
// RESULT_CANCEL and the error message follows. The busy overlay is closed before the view is
// looked at, so it goes away even when the view is already gone.
void quests_view::activate(const QuestPtr& quest, std::function<void(quests_view&)> then) {
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    auto busy = event_view::show();
    velmora2::native::network::push_back(velmora2::native::network::activate_quest_request(
        quest->getId(),
        [weak = std::weak_ptr<quests_view>(self), busy, then = std::move(then)](const velmora2::xml_node&) {
            event_view::close(busy);
            if (auto v = weak.lock(); v && v->live()) then(*v);
        },
        [weak = std::weak_ptr<quests_view>(self), busy](const velmora2::request_error& e) {
            event_view::close(busy);
            auto v = weak.lock();
            if (!v || !v->live()) return false;
            // Copied before the view ends, so the message does not depend on the view's state
            // after `done`.
            navigator* nav = v->nav_;
            v->done(RESULT_CANCEL);
            if (nav) nav->show_message(activation_error_text(e), {});
            // Not claimed: the native core goes on with the error as with any other.
            return false;
        }));
}

// Gold equal to the price is enough; without a player the gold counts as 0. With a price of 30 and
// 20 gold the view closes and the notice is given the missing 10. Price and gold are local copies,
// so the row is not read once the view has ended.
void quests_view::skip_task(task_row& row) {
    if (!live()) return;
    auto player = velmora2::Player_GetInstance();
    const std::int64_t price = row.ptr->getSkipPrice();
    const std::int64_t gold = player ? player->getGold() : 0;
    if (gold < price) {
        done(RESULT_CANCEL);
        engine::sounds().play(cash_out_sound);
        not_enough_gold::show(static_cast<double>(price - gold));
        return;
    }
    auto busy = event_view::show();
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    velmora2::native::network::skip_quest_task(
        row.associated_quest_id, row.ptr->getId(), price,
        [weak = std::weak_ptr<quests_view>(self), r = std::weak_ptr<task_row>(row.shared_from_this()), busy] {
            event_view::close(busy);
            auto v = weak.lock();
            auto rowp = r.lock();
            if (!v || !v->live()) return;
            if (rowp) v->push(rowp->on_task_state_updated());
            v->mode_check();
        });
}

// Follows the same reply path as `skip_task`, but with no gold check, and it refreshes the tasks
// on all pages instead of only the row that sent the request.
void quests_view::give_items(task_bring_commodities_controller& row, std::int64_t) {
    if (!live()) return;
    auto busy = event_view::show();
    auto self = std::static_pointer_cast<quests_view>(shared_from_this());
    velmora2::native::network::update_quest_task(
        row.associated_quest_id, row.ptr->getId(), row.amount,
        [weak = std::weak_ptr<quests_view>(self), r = std::weak_ptr<task_row>(row.shared_from_this()), busy] {
            event_view::close(busy);
            auto v = weak.lock();
            auto rowp = r.lock();
            if (!v || !v->live()) return;
            if (rowp) v->push(rowp->on_task_state_updated());
            // Every bring row reads the storage that has just changed.
            for (const auto& page : v->quest_controllers) page->update_tasks();
            v->mode_check();
        });
}

// Compares the state the page shows with the one its quest has now. A task change that leaves the
// state the same queues nothing, so this can be called after every answer.
void quests_view::mode_check() {
    const page_ptr& page = current_page();
    const auto m = quest_state_controller::get_quest_state(page->ptr);
    if (m != page->state) push(page->build_state_transition_animation(page->state, m));
}

void quests_view::update(double dt) {
    core::view::update(dt);
    if (!live()) return;
    anim.update(dt);
    // Animation steps call back into the view, so it is tested again before the reward panel is
    // advanced.
    if (!live()) return;
    reward_controller->update(dt);
    // The end belongs to whichever counted quest runs out first, not necessarily the one on the
    // current page, and reaching it closes the whole carousel.
    if (expires_at && velmora2::server_time() >= *expires_at) done(RESULT_EXPIRED);
}

void quests_view::collect_reward() {
    if (!live()) return;
    // Goes through the page's own signal, so the handler from `connect_page` records the quest and
    // ends the view exactly as a collect on the page does.
    current_page()->collect.notify(*current_page());
}

void quests_view::close() { done(RESULT_CANCEL); }
void quests_view::back() { close(); }

}  // namespace ui
