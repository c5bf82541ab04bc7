/*
 * Builds the stage list of the passive trading tutorial, in which two made-up reports frame a
 * guided edit of the player's own prices. Entering a stage sets up the screen and hands a "next
 * stage" callback to a timer, a click, a view or the card; the main screen moves two stages on by
 * itself. Each stage returns a clean-up with its name. The stages share one process-wide record,
 * which holds the first report with its window, the finger, the timer, the click connection and
 * the named locks. Locks outlive the stage that took them, until they are released by name, after
 * completion or when the run is abandoned.
 */
#include "game/scripts/tutorial/passive_trading.hpp"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/l10n/messages.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/lifecycle/device_handlers.hpp"
#include "game/scripts/tutorial/stage_kit.hpp"
#include "game/scripts/ui/activity_log_view.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/deal_completed_ribbon.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"

namespace ui::passive_trading_tutorial {

namespace {

namespace kit = tutorial_kit;
using velmora2::stage_result;
using velmora2::tutorial_machine;

constexpr double pi = std::numbers::pi;
constexpr double speech_delay = 0.5;
constexpr double report_time = 1.0;
constexpr double market_delay = 0.5;
// The English catalogue's name of the made-up dealer, which the second report shows as it is.
constexpr std::string_view second_dealer_name = "John Deals";

// What the stages keep between them; one for the process, as every run starts afresh.
struct module_state {
    // Created in stage 1 and kept on screen through the speeches of stages 2 and 3. Stage 4 ends
    // it, either by its finished callback or by close_window. The report of stage 17 is not stored
    // here.
    std::shared_ptr<activity_log_view> activity_log;
    std::shared_ptr<kit::modal_window> window;
    std::unique_ptr<kit::finger> finger;
    // One timer serves all stages, so each clean-up cancels it; a start left over from a finished
    // stage would otherwise fire during the next one.
    kit::stage_timer timer;
    engine::scoped_connection click;
    // Each lock is a name with the function that undoes it. The names are plain strings and must
    // match between hold and release.
    kit::run_locks locks;
};
module_state& state() { return velmora2::process_record<module_state>(); }

std::shared_ptr<main_view> main() { return velmora2::main_screen(); }
velmora2::player_ptr player() { return velmora2::Player_GetInstance(); }

// Null while there is no main screen, so callers test the result before they use it.
std::shared_ptr<velmora2::native::commodities_card> first_card() {
    auto m = main();
    return m ? m->market().card(commodity_id) : nullptr;
}

void take_finger_off() { state().finger.reset(); }

// Copes with a report that has already ended: its callback has emptied activity_log, so only the
// window is left to close. The finger goes first because it was placed with this window. The
// fields are emptied by the exchange before the objects are ended, so code reached from those
// calls no longer finds them here.
void close_window() {
    auto& s = state();
    s.finger.reset();
    if (s.window && s.activity_log) s.window->remove_subview(*s.activity_log);
    if (auto report = std::exchange(s.activity_log, nullptr)) report->finalize();
    kit::close_modal_window(std::exchange(s.window, nullptr));
}

// The undo looks the main screen up again instead of capturing it, so it acts on the screen that
// exists when the lock is released. Over the run the pager goes off in stage 7, on in 8, off as 8
// ends, on in 10, off in 13 and on in 14.
void disable_pager() {
    auto m = main();
    if (!m) return;
    m->ui.commodities->set_enabled(false);
    state().locks.hold("pager", [] {
        if (auto v = main()) v->ui.commodities->set_enabled(true);
    });
}
void enable_pager() { state().locks.release("pager"); }

// Takes back what the run changed when the machine abandons it (a reset).
void abandon() {
    // The timer and the click go first so that neither can move a run on while it is being undone.
    // The locks go last: the stage's own clean-up has run by then and may just have taken one, as
    // stage 8 does with the pager.
    auto& s = state();
    s.timer.cancel();
    s.click.disconnect();
    if (auto card = first_card()) card->stopEditTutorial();
    close_window();
    s.locks.release_all();
}

// The clean-up of every stage: its own part, then all of the run's when the run is abandoned.
std::function<void(tutorial_machine&)> clean_up(std::function<void()> own = {}) {
    return kit::stage_clean_up([] { state().timer.cancel(); }, std::move(own), abandon);
}

std::string commodity_name(int id) {
    auto c = velmora2::CommoditiesDatabase().get(id);
    return c ? velmora2::StringsDatabase().get(c->getNameKey()) : std::string();
}

// The made-up dealer of the reports (`_create_npc`).
velmora2::ProfilePtr create_npc(std::string nickname) {
    // Both reports store their dealer under the same id and differ only in the nickname. The
    // profile is read back from the database because the report takes a ProfilePtr, not the
    // record.
    velmora2::profile_record r;
    r.id = std::string(dealer_id);
    r.nickname = std::move(nickname);
    r.avatar_url = velmora2::settings().get(avatar_host_key, std::string(avatar_host_default)).text_or(std::string(avatar_host_default)) +
                   "/38.png";
    r.is_player = false;
    velmora2::ProfileDatabase().add(std::move(r));
    return velmora2::ProfileDatabase().get(std::string(dealer_id));
}

// Time since the app was last suspended, in server time: suspended at 400 and now 1000 gives 600.
// Without a stored time the default is now itself, so the result is 0.
double seconds_away() {
    const double now = velmora2::server_time();
    return now - velmora2::settings().get(velmora2::last_app_suspend_key, now).number_or(now);
}

// Builds a report of a single deal, with `price` per unit. It only makes the view; crediting the
// player is left to the stage that calls it.
std::shared_ptr<activity_log_view> report(velmora2::ProfilePtr dealer, std::string deal_type, std::int64_t count, std::int64_t price) {
    velmora2::passive_deal deal;
    deal.dealer = std::move(dealer);
    deal.deal = {std::move(deal_type), commodity_id, count, price};
    return activity_log_view::create({deal}, report_respect, 0, seconds_away());
}

// A speech of the advisor saying `key`, with the arguments `arguments` gives.
velmora2::tutorial_stage speech(std::size_t stage, std::string stage_name, std::string key, kit::speech_options options = {},
                                std::vector<std::string> (*arguments)() = nullptr) {
    // Without this default a speech would leave the run's locks and windows in place when the
    // machine abandons it. A caller that passes its own clean-up has to cover that itself.
    if (!options.clean_up) options.clean_up = clean_up();
    return kit::advisor_speech(std::string(name), stage, std::move(stage_name), std::move(key), std::move(options), arguments);
}

// A stage that shows the ribbon of the report's respect and moves on when it has played.
velmora2::tutorial_stage ribbon(std::size_t stage, std::string stage_name, std::function<void()> after = {}) {
    // `stage` must be the stage's position in the list, as the callback moves on from that number.
    // `after` runs once the move has been made, so for the last stage the locks are given back
    // only after the machine has finished the tutorial.
    return velmora2::tutorial_stage([stage, stage_name, after](tutorial_machine&) {
        deal_completed_ribbon::show(report_respect, [stage, after](auto) {
            kit::next_stage_from(std::string(name), stage)();
            if (after) after();
        });
        return stage_result{clean_up(), stage_name};
    });
}

// --- the stages ---

stage_result activity_report_purchase(tutorial_machine&) {
    auto& s = state();
    kit::lock_status_panel(s.locks);
    if (auto m = main()) {
        m->show_map(false);
        m->set_buying_mode();
        m->set_current_item(commodity_id);
        m->set_map_interactive(false);
        m->ui.commodities->lockPageMove();
        // Held beyond this stage: give_back releases it by this name after the last ribbon, or
        // abandon does with all the others.
        s.locks.hold("page move", [] {
            if (auto v = main()) v->ui.commodities->unlockPageMove();
        });
    }
    kit::hold_textures(s.locks, kit::advisor_textures());

    auto dealer = create_npc(engine::messages().lookup("KEY_TUTORIAL_INITIAL_NAME_2"));
    if (auto p = player()) {
        // Respect and goods are credited as the report appears, not when Collect is tapped, so the
        // later stages find the units in storage whatever happens to the view.
        p->addRespectPoints(report_respect);
        p->addItemsToStorage(commodity_id, 20);
    }
    s.activity_log = report(dealer, "BUYING", 20, buying_price);
    core::view_delegate d;
    // Connected in stage 1 but moves on from stage 4, because the report takes no input before
    // then. The report is detached and dropped before the move, so that stage 4's clean-up, which
    // runs close_window, does not finalize it again.
    d.finished = [](core::view& v) {
        auto& st = state();
        if (st.window) st.window->remove_subview(v);
        st.activity_log.reset();
        kit::next_stage_from(std::string(name), 4)();
    };
    core::delegate_builder(std::move(d)).build(s.activity_log);
    s.window = kit::show_modal_window();
    s.window->add_subview(*s.activity_log);
    s.activity_log->disable();
    s.timer.start(report_time, kit::next_stage_from(std::string(name), 1));
    // No clean-up of its own: the report and its window have to stay up behind the next two
    // speeches.
    return {clean_up(), "activity_report_purchase"};
}

stage_result action_collect(tutorial_machine&) {
    auto& s = state();
    // The move goes through a timer of 0 seconds and not a direct call, since this function still
    // has to return its clean-up to the machine before the stage can end.
    if (!s.activity_log || !s.window) {
        // Nothing left to collect: on with the next stage at the next frame.
        s.timer.start(0, kit::next_stage_from(std::string(name), 4));
        return {clean_up(close_window), "action_collect"};
    }
    s.activity_log->enable();
    const auto& collect = *s.activity_log->ui.collect_button;
    kit::filter_to(collect);
    // The window is passed along because the button lies inside it; the fingers on the main screen
    // do without.
    s.finger = kit::finger_on(collect, pi, s.window);
    return {clean_up(close_window), "action_collect"};
}

stage_result open_trade_menu(tutorial_machine&) {
    auto& s = state();
    // Both own prices start at 1, the same value from which the guided edits of stages 10 and 14
    // begin.
    if (auto card = first_card()) {
        card->setOffer(static_cast<double>(guided_from));
        card->setOrder(static_cast<double>(guided_from));
    }
    auto m = main();
    if (!m) {
        s.timer.start(0, kit::next_stage_from(std::string(name), 6));
        return {clean_up(), "open_trade_menu"};
    }
    auto& button = *m->ui.btn_market;
    kit::filter_to(button);
    s.finger = kit::finger_on(button, pi);
    // The first tap blocks touches and drops this connection, so a second tap within the 0.5 s
    // wait can neither take the gesture lock again nor restart the timer. The lock is paired with
    // its undo at once, and both skip a main screen that is gone.
    s.click = button.clicked.connect_scoped([](engine::button&) {
        auto& st = state();
        kit::block_touches();
        if (auto v = main()) {
            v->lock_trade_gesture();
            st.locks.hold("trade gesture", [] {
                if (auto w = main()) w->unlock_trade_gesture();
            });
        }
        take_finger_off();
        st.click.disconnect();
        st.timer.start(market_delay, kit::next_stage_from(std::string(name), 6));
    });
    return {clean_up([] {
                state().click.disconnect();
                take_finger_off();
            }),
            "open_trade_menu"};
}

// Stages 8 and 12: a finger and the touches on one of the card's own prices; the main screen
// moves the machine on once that price's editor has opened.
velmora2::tutorial_stage point_at_own_price(bool is_offer, std::string stage_name) {
    // Sets up no move of its own. Only the buying variant touches the pager: it is off after
    // speech 7, has to be on for this stage, and goes off again at the end for speech 9.
    return velmora2::tutorial_stage([is_offer, stage_name](tutorial_machine&) {
        if (!is_offer) enable_pager();
        if (auto card = first_card()) {
            const auto& field = is_offer ? *card->own_offer_field() : *card->own_order_field();
            kit::filter_to(field);
            state().finger = kit::finger_on(field, pi / 4);
        }
        return stage_result{clean_up([is_offer] {
                                if (!is_offer) disable_pager();
                                take_finger_off();
                            }),
                            stage_name};
    });
}

// Stages 10 and 14: the card leads the player to the price and moves the machine on itself.
velmora2::tutorial_stage guided_edit(std::size_t stage, bool is_offer, std::string stage_name) {
    // The pager is off after the preceding speech, so it is enabled first. The card gets the start
    // price, the target and the callback: 1 to 13 for buying, 1 to 17 for selling. Without a card
    // the callback goes to the timer, so the run does not stall.
    return velmora2::tutorial_stage([stage, is_offer, stage_name](tutorial_machine&) {
        enable_pager();
        auto card = first_card();
        auto done = kit::next_stage_from(std::string(name), stage);
        if (!card) {
            state().timer.start(0, done);
        } else if (is_offer) {
            card->startEditOfferTutorial(guided_from, selling_price, done);
        } else {
            card->startEditOrderTutorial(guided_from, buying_price, done);
        }
        // Runs however the stage ends, so the card's guidance never outlasts it.
        return stage_result{clean_up([] {
                                if (auto c = first_card()) c->stopEditTutorial();
                            }),
                            stage_name};
    });
}

stage_result activity_report_sale(tutorial_machine&) {
    auto dealer = create_npc(std::string(second_dealer_name));
    std::int64_t count = 0, price = 0;
    // Sells the whole stock of the commodity, including what the player held before the tutorial.
    // The count is read before the removal, since it also sets the payment: 20 units at 17 pay
    // 340. The price is rounded to a whole number first, so the report and the money agree.
    // Without a player the report shows 0 and 0.
    if (auto p = player()) {
        p->addRespectPoints(report_respect);
        count = p->getStorage(commodity_id)->getUsage();
        price = static_cast<std::int64_t>(std::llround(p->getOfferPrice(commodity_id)));
        p->removeItemsFromStorage(commodity_id, count);
        p->addMoney(static_cast<double>(price * count));
    }
    kit::show_speech(report(dealer, "SELL", count, price), kit::next_stage_from(std::string(name), 17));
    return {clean_up(), "activity_report_sale"};
}

// After the completion, in this order: the status panel, the pictures, the trade gesture, the
// page moves; then whatever else is still held.
void give_back() {
    // The final release_all also covers locks not named here, such as the pager, should one still
    // be held.
    auto& locks = state().locks;
    for (std::string_view what : {"status panel", "textures", "trade gesture", "page move"}) locks.release(what);
    locks.release_all();
}

}  // namespace

// The numbers passed to the helpers, and those written inside the stage functions, are positions
// in this list counted from 1. Inserting or moving a stage means renumbering all that follow,
// including the 4 in the first report's callback.
velmora2::stage_list stages() {
    return {
        velmora2::tutorial_stage(activity_report_purchase),
        speech(2, "message1", "KEY_TUTORIAL_PASSIVE_TRADING_02"),
        speech(3, "message2", "KEY_TUTORIAL_PASSIVE_TRADING_03", {},
               [] { return std::vector<std::string>{commodity_name(commodity_id)}; }),
        velmora2::tutorial_stage(action_collect),
        ribbon(5, "experience_animation"),
        velmora2::tutorial_stage(open_trade_menu),
        speech(7, "message3", "KEY_TUTORIAL_PASSIVE_TRADING_07", kit::speech_options().after(speech_delay).first(disable_pager)),
        point_at_own_price(false, "open_order_editor"),
        speech(9, "message4", "KEY_TUTORIAL_PASSIVE_TRADING_09", kit::speech_options().after(speech_delay).first(kit::free_touches)),
        guided_edit(10, false, "edit_order"),
        speech(11, "message5", "KEY_TUTORIAL_PASSIVE_TRADING_11"),
        point_at_own_price(true, "switch_to_offers"),
        speech(13, "message6", "KEY_TUTORIAL_PASSIVE_TRADING_13",
               kit::speech_options().after(speech_delay).first([] {
                   // Stage 12 limited touches to the selling price field, so they are freed here
                   // before the speech has to be dismissed; stage 9 does the same after stage 8.
                   kit::free_touches();
                   disable_pager();
               })),
        guided_edit(14, true, "edit_offer"),
        speech(15, "message7", "KEY_TUTORIAL_PASSIVE_TRADING_15"),
        speech(16, "message8", "KEY_TUTORIAL_PASSIVE_TRADING_16"),
        velmora2::tutorial_stage(activity_report_sale),
        ribbon(18, "finished", give_back),
    };
}

}  // namespace ui::passive_trading_tutorial
