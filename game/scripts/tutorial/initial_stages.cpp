/*
 * Builds the 37 stages of the initial tutorial, in order, for the tutorial machine. A stage
 * function puts a speech, finger, dialog or replaced handler on the real screens and returns its
 * step name with an optional clean-up. What ends the stage comes later, from a tap, a timer, a
 * signal or a dismissal, and goes through `advance` or `skip`, which check that the stage is still
 * the running one. Things to undo live in a shared `step` owned by the clean-up, while callbacks
 * hold it weakly. The world is set up by stage 1, taken down from stage 37, and the map, touch
 * filter and gesture locks are handed from stage to stage in between.
 */
#include "game/scripts/tutorial/initial_stages.hpp"

#include <algorithm>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/tutorial/initial.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/equipment_shop_view.hpp"
#include "game/scripts/ui/equipment_view.hpp"
#include "game/scripts/ui/levelup.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/ui/widgets/item_widget_row.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/event_logger.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/db/items.hpp"
#include "native/server/protocol.hpp"
#include "native/widgets/commodities.hpp"

namespace velmora2::initial_tutorial {

namespace {

namespace proto = native::protocol;
using row = ui::widgets::item_widget_row;

constexpr double speech_delay = 0.5;
constexpr double market_tap_delay = 0.5;
constexpr double equipment_tap_delay = 1.5;
constexpr double purchase_wait = 1.0;
constexpr double collect_wait = 2.0;
constexpr double slot_tap_delay = 0.5;
// Also the earliest moment the delivery of stage 35 may end, so that it does not finish before the
// finger is due to appear.
constexpr double row_tap_delay = 0.2;
constexpr double delivery_lead = 1.0;
constexpr double finger_down = std::numbers::pi;  // pointing down at the footer
constexpr double finger_up = 0;

// --- the machine ---

tutorial_machine& machine() { return tutorial(); }
// The guard of the callbacks below: a timer, tap or dismissal that arrives after its stage has
// ended, or after a reset, finds another stage or none and does nothing.
bool at(std::size_t stage) { return machine().at_stage(trigger_name, stage); }
// Moves on from `stage`, only while it runs.
void advance(std::size_t stage) {
    // Calling this twice for one stage is harmless: after the first call the machine stands at a
    // later stage and the second finds no match.
    if (at(stage)) machine().next_stage();
}
std::function<void()> advancer(std::size_t stage) {
    return [stage] { advance(stage); };
}
// Stages count from 1 and `stage_names` from 0, so stage 12 takes `stage_names[11]`. Stage 0 is
// not a valid argument.
stage_result named(std::size_t stage, std::function<void(tutorial_machine&)> cleanup = {}) {
    return {std::move(cleanup), std::string(stage_names[stage - 1])};
}

// Writes the step ids of the stages from `first` to `last` as the machine would have.
void record_skipped(std::size_t first, std::size_t last) {
    // Both ends are included, and a range with `first` above `last` writes nothing. A skip from 21
    // to 25 records 22, 23 and 24; a skip from 8 to 9 asks for 9 to 8 and records none.
    for (std::size_t n = first; n <= last; ++n)
        event_logger::write(util::table{{"type", "tutorial"}, {"tutorialCode", std::string(trigger_name)},
                                        {"stepId", step_id(n, stage_names[n - 1])}});
}

// From the running stage `from` straight to stage `to`, the stages between recorded. Never
// from inside a stage function (the machine would give the stage it starts the skipping stage's
// result): from a handler or a timed event.
void skip(std::size_t from, std::size_t to) {
    if (!at(from)) return;
    engine::logs().debug("initial tutorial: stages " + std::to_string(from + 1) + " to " + std::to_string(to - 1) + " skipped");
    // The two calls belong together: the first sets the target, the second leaves the running
    // stage for it.
    machine().skip_to_stage(to);
    machine().next_stage();
    record_skipped(from + 1, to - 1);
}
// The same on the next frame, for a stage function that finds it cannot run.
void skip_later(std::size_t from, std::size_t to) {
    // Time 0 has already passed on the server clock, so the event is due at once but runs outside
    // the stage function. `skip` checks `from` again, so a reset in between cancels it.
    timed_events().queue(0, [from, to] { skip(from, to); });
}

// --- what the stages use ---

std::shared_ptr<ui::main_view> view() { return main_screen(); }
// Timers, deal ends and delivery times are compared on this one clock. A local clock mixed in
// would shift the waits against the runner's end time.
double now() { return server_time(); }

engine::rect on_screen(const engine::widget& w) {
    // The rectangle is read right after a layout pass from the root, because a widget that has
    // just been shown or moved could still report its old place.
    w.root().update_layout();
    return w.screen_rect();
}
void limit_touches_to(const engine::widget& w) {
    // The filter is a fixed rectangle taken now, which does not follow the widget. Whatever can
    // move the widget afterwards has to be stopped, as stage 34 does with the list's scrolling.
    const engine::rect r = on_screen(w);
    engine::views().set_touch_filter(r.origin, r.size);
}
// An empty rectangle lets no tap through. It stays until another call limits or frees touches,
// also across a change of stage.
void no_touches() { engine::views().set_touch_filter({0, 0}, {0, 0}); }
void free_touches() { engine::views().reset_touch_filter(); }

void map_enabled(bool on) {
    if (auto v = view()) v->ui.map_tile->set_enabled(on);
}

// What one stage keeps until its clean-up: a finger on the root window, timers, slots, a
// speech, a widget it disabled for a while.
struct step {
    ui::core::view_ptr finger;
    // Ids stay here after their timer has fired. `collect_stage` relies on that: an empty list
    // means that nothing has been heard yet.
    std::vector<timed_event_id> timers;
    std::vector<engine::scoped_connection> connections;
    // The view controller shows the speech; this weak link serves only to close it when the stage
    // ends with the speech still open.
    std::weak_ptr<ui::core::view> speech;
    std::shared_ptr<engine::widget> disabled;

    void show_finger(ui::core::view_ptr f) {
        take_finger_off();
        finger = std::move(f);
        // A null finger is allowed, as when there is no main screen to make one; the old finger is
        // gone by then all the same.
        if (!finger) return;
        if (auto w = window_frame().window) w->add_subview(*finger);
    }
    void take_finger_off() {
        // Moving the finger out first leaves the field empty, so a second call, from a tap and
        // then from the clean-up, does nothing.
        auto f = std::move(finger);
        if (!f) return;
        if (auto w = window_frame().window) w->remove_subview(*f);
        f->finalize();
    }
    // The queue takes absolute times, so the delay is added to the server time here. A time that
    // is already absolute goes into `timers` directly, as in stage 13.
    void after(double seconds, std::function<void()> routine) { timers.push_back(timed_events().queue(now() + seconds, std::move(routine))); }
    void end() {
        take_finger_off();
        // Some of these ids have fired or were unqueued by hand (the Now button of stage 35), so
        // `unqueue` has to accept ids that are no longer queued.
        for (auto id : timers) timed_events().unqueue(id);
        timers.clear();
        connections.clear();
        // After a normal dismissal the speech is no longer modal and this is passed over. It
        // matters when the stage ends under an open speech, as in a reset.
        if (auto s = speech.lock(); s && ui::core::view_controller().is_modal(*s)) ui::core::view_controller().close_modal_view(*s);
        // Covers a stage that ends inside the half second of `delayed_speech_stage`; otherwise the
        // widget would stay disabled on the real screen.
        if (auto d = std::exchange(disabled, nullptr)) d->enable();
    }
};
using step_ptr = std::shared_ptr<step>;

std::function<void(tutorial_machine&)> ending(const step_ptr& s) {
    return [s](tutorial_machine&) { s->end(); };
}

// A speech of the advisor or of Brick; its dismissal closes it, runs `then` and, unless told
// otherwise, moves on.
enum class speaker { advisor, brick };
// The speech's `finished` handler keeps the stage number and not the step. With `moves_on` false,
// `then` has to bring about the move itself, at once or through a timer.
void show_speech(const step_ptr& s, std::size_t stage, speaker who, std::string_view text_key, std::function<void()> then = {},
                 bool moves_on = true) {
    const bool advisor = who == speaker::advisor;
    auto& messages = engine::messages();
    auto speech = ui::create_brief_view(messages.lookup(advisor ? advisor_name_key : brick_name_key), messages.lookup(text_key),
                                        std::string(advisor ? advisor_picture : brick_picture));
    ui::core::view_delegate d;
    d.finished = [stage, then = std::move(then), moves_on](ui::core::view& v) {
        ui::core::view_controller().close_modal_view(v);
        // Checked after the closing and again inside `advance`, since `then` may itself have moved
        // the machine, as the skip in stage 30 does.
        if (!at(stage)) return;
        if (then) then();
        if (moves_on) advance(stage);
    };
    ui::core::delegate_builder(std::move(d)).build(speech);
    s->speech = speech;
    ui::core::view_controller().show_modal_view(speech);
}

// `first` runs before the speech is on screen, `then` at its dismissal and before the move to the
// next stage. Stage 1 uses `first` to stage the world behind its speech.
stage_result speech_stage(std::size_t stage, speaker who, std::string_view text_key, std::function<void()> first = {},
                          std::function<void()> then = {}) {
    auto s = std::make_shared<step>();
    if (first) first();
    show_speech(s, stage, who, text_key, std::move(then));
    return named(stage, ending(s));
}

// The widget disabled at once; half a second later enabled again and the speech.
stage_result delayed_speech_stage(std::size_t stage, std::shared_ptr<engine::widget> widget, speaker who, std::string_view text_key) {
    auto s = std::make_shared<step>();
    if (widget) {
        widget->disable();
        s->disabled = widget;
    }
    std::weak_ptr<step> weak = s;
    s->after(speech_delay, [weak, stage, who, text_key] {
        auto st = weak.lock();
        if (!st || !at(stage)) return;
        // The exchange empties the field, so the step's `end` does not enable the widget a second
        // time.
        if (auto d = std::exchange(st->disabled, nullptr)) d->enable();
        show_speech(st, stage, who, text_key);
    });
    return named(stage, ending(s));
}

// The footer tap step on one of the footer's buttons.
stage_result footer_tap_stage(std::size_t stage, const std::shared_ptr<engine::button>& button, double delay) {
    auto s = std::make_shared<step>();
    if (!button) return named(stage, ending(s));
    limit_touches_to(*button);
    s->show_finger(ui::create_tap_view(on_screen(*button).center(), finger_down));
    std::weak_ptr<step> weak = s;
    // One tap counts: touches are shut off, the finger goes and the connection is dropped before
    // the wait starts, so a second tap cannot queue a second move.
    s->connections.push_back(button->clicked.connect_scoped([weak, stage, delay](engine::button&) {
        auto st = weak.lock();
        if (!st || !at(stage)) return;
        no_touches();
        // Each footer tap takes one lock, and the next footer stage gives it back before its own
        // tap. The tap of stage 2 is undone in 19, that of 19 in 31, and that of 31 by
        // `end_world`. A new footer stage has to keep this pairing.
        lock_trade_gesture();
        st->take_finger_off();
        st->connections.clear();
        st->after(delay, advancer(stage));
    }));
    // Touches are freed here and not at the tap, so the player can touch nothing while the tapped
    // screen is arriving.
    return named(stage, [s](tutorial_machine&) {
        free_touches();
        s->end();
    });
}

// The window on top of the stack as the screen a stage drives, or null.
template <class Window>
std::shared_ptr<Window> top_window() {
    // Null in three cases: no window stack, an empty top, or a top window of another type. The
    // stages use this to notice that the player is not where the script expects.
    auto stack = window_frame().stack;
    return stack ? std::dynamic_pointer_cast<Window>(stack->top()) : nullptr;
}

// The shop's first row.
std::shared_ptr<row> first_row(const ui::equipment_shop_view& shop) {
    auto it = shop.rows_cache.find(1);
    return it == shop.rows_cache.end() ? nullptr : it->second;
}

// The row tap step: no touches; 0.2 s later touches limited to the row's button and a finger on
// it. The caller replaces the row's handlers.
void row_tap(const step_ptr& s, std::size_t stage, std::function<std::shared_ptr<engine::widget>(row&)> button_of) {
    // The touch filter passes from stage to stage here: stage 33 limits it to the slot, 34 and 35
    // to a button of the row, and the equip handler of stage 36 frees it. The step's `end` does
    // not touch it.
    no_touches();
    auto shop = top_window<ui::equipment_shop_view>();
    auto r = shop ? first_row(*shop) : nullptr;
    std::weak_ptr<step> weak = s;
    std::weak_ptr<row> weak_row = r;
    s->after(row_tap_delay, [weak, weak_row, stage, button_of = std::move(button_of)] {
        auto st = weak.lock();
        auto rw = weak_row.lock();
        // The row may have gone with its window during the delay, hence the weak link and this
        // check.
        if (!st || !rw || !at(stage)) return;
        auto button = button_of(*rw);
        if (!button) return;
        limit_touches_to(*button);
        st->show_finger(ui::create_tap_view(on_screen(*button).center(), finger_up));
    });
}

// The first row of the shop on top, or a skip to the last stage when the top is no shop.
std::shared_ptr<row> shop_row_or_skip(std::size_t stage) {
    auto shop = top_window<ui::equipment_shop_view>();
    auto r = shop ? first_row(*shop) : nullptr;
    if (!r || !r->item || !r->slot) {
        engine::logs().error("initial tutorial: stage " + std::to_string(stage) + " finds no equipment shop row on top; on to the end");
        // The number of names is also the number of the last stage, so the skip lands where the
        // world is taken down. It is the delayed skip because the callers are stage functions.
        skip_later(stage, stage_names.size());
    }
    return r;
}

// Waits for the player's collection of the runner's deal: 2 s after the first courier-state
// signal or answered collection. A collection that left goods or cash on the runner frees it
// then, so that its next deal finds it.
stage_result collect_stage(std::size_t stage) {
    auto s = std::make_shared<step>();
    std::weak_ptr<step> weak = s;
    // Shared by both sources below, since one collection can raise the courier signal and also
    // complete a request. The first one starts the timer; a filled `timers` list turns later ones
    // away.
    auto heard = [weak, stage] {
        auto st = weak.lock();
        if (!st || !at(stage) || !st->timers.empty()) return;
        st->connections.clear();
        st->after(collect_wait, [stage] {
            if (!at(stage)) return;
            auto player = Player_GetInstance();
            // The same runner in slot 0 carries both fake deals. It is released before the move,
            // because the stages that follow need it free.
            if (auto first = player ? player->getCourierAt(0) : nullptr; first && first->isBusy()) {
                engine::logs().debug("initial tutorial: the collection left a load on the runner; it is freed for the next step");
                player->releaseCourier(first->getId());
            }
            advance(stage);
        });
    };
    if (auto player = Player_GetInstance())
        s->connections.push_back(native::connect_scoped(player->getCourierStateChangedSignalProxy(), heard));
    if (auto c = state().controller)
        s->connections.push_back(c->request_completed.connect([heard](const std::string& url) {
            // Other requests are answered by the same controller, so the path is compared: only a
            // completed deal, plain or premium, counts as a collection.
            if (url == proto::complete_deal_path || url == proto::premium_complete_deal_path) heard();
        }));
    return named(stage, ending(s));
}

// Card 1's guided amount gesture, which moves the stage on itself.
stage_result amount_stage(std::size_t stage) {
    auto v = view();
    auto card = v ? v->market().card(1) : nullptr;
    // Without the card there is no gesture to wait for and the tutorial would stand still, so the
    // stage passes to the next one on the following frame.
    if (card) card->startDealTutorial(advancer(stage));
    else skip_later(stage, stage + 1);
    return named(stage);
}

// A finger from one of the main screen's helpers, taken off at the clean-up.
stage_result finger_stage(std::size_t stage, ui::core::view_ptr finger, std::function<void()> cleanup = {}) {
    auto s = std::make_shared<step>();
    s->show_finger(std::move(finger));
    return named(stage, [s, cleanup = std::move(cleanup)](tutorial_machine&) {
        // The finger comes off before the extra clean-up, which may end the very helper that made
        // it.
        s->end();
        if (cleanup) cleanup();
    });
}

// The sale needs at least one unit of commodity 1 in storage and a runner to send. With a usage of
// 0 the sale would have nothing to carry.
bool sale_possible() {
    auto player = Player_GetInstance();
    return player && player->getStorage(1)->getUsage() > 0 && player->getFirstFreeCourier();
}

// --- the item of the last stages ---

// The delivery's end for stage 35: whatever ends it first (the Now button or the timed event).
struct delivery_end {
    // Holds a value while the timed end is still queued; empty once it has fired or the Now button
    // has cancelled it.
    std::optional<timed_event_id> timer;
    std::function<void()> complete;
};

// Stages 34 to 36 overwrite the row's handlers with tutorial ones; copying the shop's own table
// back returns the row to normal play.
void give_shop_handlers_back(row& r) {
    if (auto shop = top_window<ui::equipment_shop_view>()) r.handlers = shop->handlers;
}

// --- the stages ---

stage_result stage_1(tutorial_machine&) { return speech_stage(1, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_01", [] { _set_up_world(); }); }

stage_result stage_2(tutorial_machine&) {
    auto v = view();
    if (!v) return named(2);
    // The pager is put on item 2 before the market opens, and stage 4 then calls the swipe helper
    // with 1. The later gestures work on card 1, which is why stage 19 sets item 1 directly.
    v->set_current_item(2);
    return footer_tap_stage(2, v->ui.btn_market, market_tap_delay);
}

stage_result pager_speech(std::size_t stage, std::string_view key) {
    auto v = view();
    return delayed_speech_stage(stage, v ? v->ui.commodities : nullptr, speaker::advisor, key);
}

stage_result stage_4(tutorial_machine&) {
    auto v = view();
    if (!v) return named(4);
    // The clean-up fetches the main screen again, since the one the stage started with may be
    // gone. The page-move lock is taken after the swipe, which needs the pager free, and holds
    // until stage 30 is dismissed.
    return finger_stage(4, v->start_card_swipe_tutorial(1), [] {
        if (auto w = view()) w->end_card_swipe_tutorial();
        lock_page_move();
    });
}

stage_result stage_7(tutorial_machine&) {
    auto v = view();
    return finger_stage(7, v ? v->start_offer_selection_tutorial() : nullptr);
}

stage_result stage_12(tutorial_machine&) {
    auto s = std::make_shared<step>();
    std::weak_ptr<step> weak = s;
    show_speech(
        s, 12, speaker::brick, "KEY_TUTORIAL_INITIAL_P1_12",
        [weak] {
            // The deal starts at the dismissal, and stage 13 follows a second later, while the
            // five-second trip is still under way.
            _start_fake_deal(fake_deal::purchase);
            if (auto st = weak.lock()) st->after(purchase_wait, advancer(12));
        },
        false);
    return named(12, ending(s));
}

stage_result stage_13(tutorial_machine&) {
    auto s = std::make_shared<step>();
    // The map stays disabled through stage 13 and the speech of stage 14, whose dismissal enables
    // it for the collection in stage 15.
    map_enabled(false);
    std::weak_ptr<step> weak = s;
    show_speech(
        s, 13, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_13",
        [weak] {
            auto player = Player_GetInstance();
            auto first = player ? player->getCourierAt(0) : nullptr;
            // Waits for the runner's own end time. If the deal runs from 100 to 105, a dismissal
            // at 103 waits two seconds, while one at 110 finds the time past and moves on at once.
            // Without a runner the time is 0, with the same result.
            if (auto st = weak.lock()) st->timers.push_back(timed_events().queue(first ? first->getEndTime() : 0, advancer(13)));
        },
        false);
    return named(13, ending(s));
}

stage_result stage_14(tutorial_machine&) {
    return speech_stage(14, speaker::brick, "KEY_TUTORIAL_INITIAL_P1_14", [] { map_enabled(false); }, [] { map_enabled(true); });
}

stage_result stage_17(tutorial_machine&) {
    auto player = Player_GetInstance();
    show_enter_name_dialog(player ? std::optional<std::string>(player->getNickname()) : std::nullopt, advancer(17));
    return named(17);
}

stage_result stage_18(tutorial_machine&) {
    return speech_stage(18, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_18");
}

stage_result stage_19(tutorial_machine&) {
    auto v = view();
    if (!v) return named(19);
    v->set_current_item(1);
    // Gives back the lock that the tap of stage 2 took; the tap of this stage takes a new one.
    unlock_trade_gesture();
    return footer_tap_stage(19, v->ui.btn_market, market_tap_delay);
}

stage_result stage_20(tutorial_machine&) {
    auto v = view();
    auto card = v ? v->market().card(1) : nullptr;
    // Only the switch: a row or the map would take the game's own road here.
    if (card) limit_touches_to(*card->selling_switch());
    // Touches stay shut off after the switch until stage 21 frees them half a second later, so no
    // tap slips in between the two stages.
    return finger_stage(20, v ? v->start_switch_to_selling_tutorial() : nullptr, [] { no_touches(); });
}

stage_result stage_21(tutorial_machine&) {
    auto s = std::make_shared<step>();
    map_enabled(false);
    std::weak_ptr<step> weak = s;
    s->after(speech_delay, [weak] {
        auto st = weak.lock();
        if (!st || !at(21)) return;
        free_touches();
        map_enabled(true);
        show_speech(
            st, 21, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_21",
            [] {
                // The dismissal chooses the road, so `show_speech` is told not to move on. If the
                // sale cannot be made, stages 22 to 24 are recorded as skipped and stage 25
                // starts; the direct `skip` is allowed here because this is a handler.
                if (sale_possible()) return advance(21);
                engine::logs().error("initial tutorial: no goods of commodity 1 or no free runner for the sale; on to its runner");
                skip(21, 25);
            },
            false);
    });
    return named(21, ending(s));
}

stage_result stage_22(tutorial_machine&) {
    auto v = view();
    return finger_stage(22, v ? v->start_order_selection_tutorial() : nullptr);
}

stage_result stage_25(tutorial_machine&) {
    auto s = std::make_shared<step>();
    // Reached from stage 24 or by the skip from stage 21, so it sets the map's state itself and
    // does not rely on the stage before.
    map_enabled(false);
    std::weak_ptr<step> weak = s;
    s->after(speech_delay, [weak] {
        auto st = weak.lock();
        if (!st || !at(25)) return;
        map_enabled(true);
        show_speech(st, 25, speaker::brick, "KEY_TUTORIAL_INITIAL_P1_25");
    });
    return named(25, ending(s));
}

stage_result stage_26(tutorial_machine&) {
    return speech_stage(26, speaker::brick, "KEY_TUTORIAL_INITIAL_P1_26", {}, [] { _start_fake_deal(fake_deal::sale); });
}

stage_result stage_27(tutorial_machine&) {
    auto s = std::make_shared<step>();
    // `_start_fake_deal` leaves the map widget disabled, and the player has to reach the running
    // deal on the map to finish it early.
    map_enabled(true);
    if (auto c = state().controller) {
        std::weak_ptr<step> weak = s;
        // Unlike `collect_stage` this takes the completion of whatever request comes first; the
        // path is not looked at.
        s->connections.push_back(c->request_completed.connect([weak](const std::string&) {
            if (auto st = weak.lock()) st->connections.clear();
            advance(27);
        }));
    }
    return named(27, ending(s));
}

stage_result stage_29(tutorial_machine&) {
    engine::sounds().play(ui::levelup::levelup_sound);
    ui::core::show_dialog(ui::core::view::builder<ui::levelup>().build(levelup_rank, false),
                          [](std::optional<ui::levelup::result_code>) { advance(29); });
    return named(29);
}

stage_result stage_30(tutorial_machine&) {
    return speech_stage(30, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_30", [] { map_enabled(true); }, [] {
        // Comes before the check, so the pager is free on both roads. When equipment is out of
        // reach, 31 to 36 are recorded as skipped and the last stage starts; the `advance(30)`
        // that follows in `show_speech` then finds stage 37 and does nothing.
        unlock_page_moves();
        if (equipment_reachable()) return;
        engine::logs().debug("initial tutorial: equipment is not unlocked yet; its stages are skipped");
        skip(30, stage_names.size());
    });
}

stage_result stage_31(tutorial_machine&) {
    auto v = view();
    if (!v) return named(31);
    unlock_trade_gesture();
    return footer_tap_stage(31, v->ui.btn_equipment, equipment_tap_delay);
}

stage_result stage_32(tutorial_machine&) {
    // From here on the number in the message key no longer equals the stage number: stage 32 shows
    // 33 and stage 37 shows 39. Do not derive one from the other.
    return speech_stage(32, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_33", [] { map_enabled(true); });
}

stage_result stage_33(tutorial_machine&) {
    auto s = std::make_shared<step>();
    // The slots of the equipment screen, only when that is the window on top.
    auto equipment = top_window<ui::equipment_view>();
    std::shared_ptr<native::item_slot_widget> slot;
    if (equipment)
        if (auto it = equipment->slots.find(1); it != equipment->slots.end()) slot = it->second;
    if (!slot) {
        engine::logs().error("initial tutorial: the equipment screen is not on top; on to the end");
        skip_later(33, stage_names.size());
        return named(33, ending(s));
    }
    limit_touches_to(*slot);
    s->show_finger(ui::create_tap_view(on_screen(*slot).center(), finger_up));
    std::weak_ptr<step> weak = s;
    s->connections.push_back(slot->clicked.connect_scoped([weak](engine::button&) {
        auto st = weak.lock();
        if (!st || !at(33)) return;
        st->take_finger_off();
        st->connections.clear();
        // Stage 34 looks for the shop window on top as soon as it starts; the half second gives
        // the tap time to bring it up.
        st->after(slot_tap_delay, advancer(33));
    }));
    return named(33, ending(s));
}

stage_result stage_34(tutorial_machine&) {
    auto s = std::make_shared<step>();
    auto r = shop_row_or_skip(34);
    if (!r) return named(34, ending(s));
    auto shop = top_window<ui::equipment_shop_view>();
    r->set_state(row::STATE_NOT_PURCHASED);
    // Keeps the row under the touch rectangle and the finger, both placed once from its position.
    // Stage 36 turns scrolling on again.
    if (shop->items_scroll) shop->items_scroll->set_scroll_enabled(false);
    std::weak_ptr<step> weak = s;
    std::weak_ptr<row> weak_row = r;
    // A whole new table replaces the shop's, so the row's other actions do nothing during the
    // lesson and buying changes the local player alone.
    row::handler_table h;
    auto nothing = [](engine::button&) {};
    h.sell = h.equip = h.unequip = h.equip_now = nothing;
    h.buy = [weak, weak_row](engine::button&) {
        auto st = weak.lock();
        auto rw = weak_row.lock();
        auto player = Player_GetInstance();
        // The `at(34)` check also keeps the price from being taken twice: after the first purchase
        // the stage has moved on.
        if (!st || !rw || !player || !at(34) || !rw->item) return;
        st->take_finger_off();
        const auto& item = *rw->item;
        const double start = now();
        const double duration = ItemsDeliveryTimeDatabase().get(item.getLevelRequired());
        // With a start of 100 and a delivery time of 30 for the item's required level, the end is
        // 130. The player's pending item and the row's countdown get the same end, and stage 35
        // reads it back from the player.
        const double end = start + duration;
        player->removeMoney(item.getPrice());
        player->addToBackpack(item);
        player->setPendingItem(item, start, end, item_delivery_gold);
        rw->set_delivery_time(end, duration);
        rw->set_state(row::STATE_IN_DELIVERY);
        advance(34);
    };
    r->handlers = h;
    row_tap(s, 34, [](row& rw) -> std::shared_ptr<engine::widget> { return rw.btns.buy; });
    return named(34, ending(s));
}

stage_result stage_35(tutorial_machine&) {
    auto s = std::make_shared<step>();
    auto r = shop_row_or_skip(35);
    if (!r) return named(35, ending(s));
    const double show_time = now() + row_tap_delay;
    auto end = std::make_shared<delivery_end>();
    std::weak_ptr<step> weak = s;
    std::weak_ptr<row> weak_row = r;
    end->complete = [weak, weak_row] {
        auto st = weak.lock();
        auto rw = weak_row.lock();
        auto player = Player_GetInstance();
        // Both the timer and the button can call this; the stage check lets the first one through
        // and turns the other away.
        if (!at(35) || !rw || !rw->item) return;
        if (st) st->take_finger_off();
        if (player) player->setItemDelivered(rw->item->getId());
        rw->set_state(row::STATE_OWNED);
        advance(35);
    };
    auto player = Player_GetInstance();
    // One second before the delivery time, but not before the finger is due. At 200, a delivery at
    // 230 gives 229; one at 200.5 gives 199.5, which is raised to 200.2. Without a player the sum
    // is -1 and the finger's time applies.
    const double due = std::max(show_time, (player ? player->getItemDeliveryTime(r->item->getId()) : 0) - delivery_lead);
    end->timer = timed_events().queue(due, [end] {
        // The id is dropped before completing, so a later tap on the button does not try to cancel
        // a timer that has fired.
        end->timer.reset();
        end->complete();
    });
    // Also listed with the step, so that a reset during the delivery takes the timer out of the
    // queue.
    s->timers.push_back(*end->timer);
    // Only this entry is replaced; the others are still those of stage 34, whose purchase handler
    // no longer acts outside its stage.
    r->handlers.equip_now = [end](engine::button&) {
        if (end->timer) timed_events().unqueue(*std::exchange(end->timer, std::nullopt));
        end->complete();
    };
    row_tap(s, 35, [](row& rw) -> std::shared_ptr<engine::widget> { return rw.btns.boost; });
    return named(35, ending(s));
}

stage_result stage_36(tutorial_machine&) {
    auto s = std::make_shared<step>();
    auto r = shop_row_or_skip(36);
    if (!r) return named(36, ending(s));
    std::weak_ptr<step> weak = s;
    std::weak_ptr<row> weak_row = r;
    r->handlers.equip = [weak, weak_row](engine::button&) {
        auto st = weak.lock();
        auto rw = weak_row.lock();
        auto player = Player_GetInstance();
        auto shop = top_window<ui::equipment_shop_view>();
        if (!at(36) || !rw || !rw->item || !rw->slot || !player) return;
        free_touches();
        if (st) st->take_finger_off();
        const int slot_id = rw->slot->getId();
        const int item_id = rw->item->getId();
        rw->set_state(row::STATE_EQUIPED);
        if (shop)
            if (auto b = shop->slot_btns.find(slot_id); b != shop->slot_btns.end()) b->second->setItem(item_id);
        player->equipItem(slot_id, item_id);
        if (shop) {
            // Runs after `equipItem`, so the comparison is made against the player with the new
            // item on.
            shop->update_stats_diff();
            if (shop->items_scroll) shop->items_scroll->set_scroll_enabled(true);
        }
        // Done before the move, while the shop is still on top; otherwise the row would keep the
        // lesson's handlers after the tutorial.
        give_shop_handlers_back(*rw);
        advance(36);
    };
    row_tap(s, 36, [](row& rw) -> std::shared_ptr<engine::widget> { return rw.btns.equip; });
    return named(36, ending(s));
}

stage_result stage_37(tutorial_machine&) {
    // The player's values and the locks are back before the closing speech appears, while the
    // tutorial controller stays until its dismissal. The skips to the end arrive here too, so they
    // take the world down in the same way.
    end_world();
    return speech_stage(37, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_39", {}, [] { give_back(); });
}

stage_result plain_speech(std::size_t stage, speaker who, std::string_view key) { return speech_stage(stage, who, key); }

}  // namespace

bool equipment_reachable() {
    auto player = Player_GetInstance();
    auto v = view();
    if (!player || !v) return false;
    // The default of 2 applies when the balance table has no value: a player at level 1 then
    // fails, and one at level 2 passes if the button is unlocked and slot 1 asks for no more than
    // level 2.
    const int unlock = static_cast<int>(BalanceValuesDatabase().get("equipmentUnlockLevel", 2));
    auto slot = SlotsDatabase().get(1);
    return player->getLevel() >= unlock && !v->ui.btn_equipment->isLocked() && slot && slot->getUnlockLevel() <= player->getLevel();
}

stage_list stages() {
    using fn = tutorial_stage::function;
    auto speech = [](std::size_t n, speaker who, std::string_view key) -> fn {
        return [n, who, key](tutorial_machine&) { return plain_speech(n, who, key); };
    };
    auto pager = [](std::size_t n, std::string_view key) -> fn {
        return [n, key](tutorial_machine&) { return pager_speech(n, key); };
    };
    // A stage that shows nothing and sets no timer: it gives the machine a step name to stand on
    // until it is moved on from outside.
    auto hook = [](std::size_t n) -> fn {
        return [n](tutorial_machine&) { return named(n); };
    };
    // The position in this list is the stage number the machine counts, while the functions carry
    // their own numbers for `at`, `advance` and `skip`. Inserting or moving an entry means
    // renumbering these, the skip targets and `stage_names`; with a wrong number `advance` finds
    // no match and the stage does not end.
    const std::vector<fn> script{
        stage_1,                                                    // 1
        stage_2,                                                    // 2
        pager(3, "KEY_TUTORIAL_INITIAL_P1_03"),                     // 3
        stage_4,                                                    // 4
        pager(5, "KEY_TUTORIAL_INITIAL_P1_05"),                     // 5
        speech(6, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_06"),  // 6
        stage_7,                                                    // 7
        [](tutorial_machine&) { return amount_stage(8); },          // 8
        hook(9),                                                    // 9
        pager(10, "KEY_TUTORIAL_INITIAL_P1_10"),                    // 10
        speech(11, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_11"), // 11
        stage_12,                                                   // 12
        stage_13,                                                   // 13
        stage_14,                                                   // 14
        [](tutorial_machine&) { return collect_stage(15); },        // 15
        speech(16, speaker::advisor, "KEY_TUTORIAL_INITIAL_P1_16"), // 16
        stage_17,                                                   // 17
        stage_18,                                                   // 18
        stage_19,                                                   // 19
        stage_20,                                                   // 20
        stage_21,                                                   // 21
        stage_22,                                                   // 22
        [](tutorial_machine&) { return amount_stage(23); },         // 23
        hook(24),                                                   // 24
        stage_25,                                                   // 25
        stage_26,                                                   // 26
        stage_27,                                                   // 27
        [](tutorial_machine&) { return collect_stage(28); },        // 28
        stage_29,                                                   // 29
        stage_30,                                                   // 30
        stage_31,                                                   // 31
        stage_32,                                                   // 32
        stage_33,                                                   // 33
        stage_34,                                                   // 34
        stage_35,                                                   // 35
        stage_36,                                                   // 36
        stage_37,                                                   // 37
    };
    stage_list out;
    // The wrapper adds the abandon on a reset to the stage's own clean-up, so a function put into
    // the list without it would leave the staged world standing.
    for (const auto& f : script) out.push_back(stage(f));
    return out;
}

}  // namespace velmora2::initial_tutorial
