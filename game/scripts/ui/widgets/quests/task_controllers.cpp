/*
 * Builds the rows that show a quest's tasks and turns each refresh into widget changes and, if
 * needed, a bar tween. create_task_row picks the row type, whose create loads the layout, sets
 * title and icon, and runs a first refresh. A refresh reads the task again, sets the tick, buttons
 * and price at once, and leaves the progress fraction and its text to show_progress, which
 * remembers the last fraction in value. Clicks only raise signals, through weak pointers to the
 * row.
 */
#include "game/scripts/ui/widgets/quests/task_controllers.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "native/core/player.hpp"

namespace ui {

namespace {

namespace q = velmora2::quests;

constexpr std::string_view bring_title = "Give %d %s";
constexpr std::string_view purchase_title = "Buy %d %s";
constexpr std::string_view sell_title = "Sell %d %s";
constexpr std::string_view earn_title = "Earn %d Cash";
constexpr std::string_view progress_text = "%s/%s";

// A title or progress pattern with its %d (or first %s) and its next %s filled in.
std::string fill(std::string_view pattern, const std::string& first, const std::string& second = {}) {
    // Placeholders take ready text, with no number formatting: "Give %d %s" with 5 and Bricks
    // gives "Give 5 Bricks". A third placeholder would repeat the second value, a % before another
    // character is copied, and inserted text is not scanned again.
    std::string out;
    int filled = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 'd' || pattern[i + 1] == 's')) {
            out += filled++ == 0 ? first : second;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string count_text(std::int64_t achieved, std::int64_t required) {
    return fill(progress_text, std::to_string(achieved), std::to_string(required));
}

std::string commodity_title(std::string_view pattern, const q::QuestTask& t) {
    return fill(pattern, std::to_string(t.getAmount()), commodity_name(t.getCommodityId()));
}

// A target of 0 counts as done.
bool done(const q::QuestTask& t) { return t.isCompleted() || t.getAmount() <= 0; }

}  // namespace

void task_row::load(std::string_view layout_file, q::QuestTaskPtr task) {
    ptr = std::move(task);
    ui.root = engine::load_ui(layout_file);
    const auto& root = *ui.root;
    ui.icon = engine::part<engine::picture>(root, "icon", layout_file);
    ui.title = engine::part<engine::text_label>(root, "title", layout_file);
    ui.skip = engine::part<engine::button>(root, "skip", layout_file);
    ui.skip_price = engine::part<engine::text_label>(root, "skip_price", layout_file);
    ui.tick = engine::part<engine::picture>(root, "tick", layout_file);
    // weak_from_this works only once a shared_ptr owns the row, so load must follow make_shared
    // and cannot move into a constructor: the pointer would be empty there and Skip would do
    // nothing.
    ui.skip->keep(ui.skip->clicked.connect_scoped([weak = weak_from_this()](engine::button&) {
        if (auto self = weak.lock()) self->skip_task.notify(*self);
    }));
}

anim::tween_ptr task_row::show_progress(std::int64_t achieved, std::int64_t required,
                                        std::function<void(double, const std::string&)> show) {
    // Not capped at 1: an earn-cash task with 150 of 100 gives 1.5.
    const double next = required > 0 ? static_cast<double>(achieved) / static_cast<double>(required) : 1.0;
    const std::optional<double> previous = value;
    // Recorded before the tween plays, so a further refresh starts from this target, not from
    // where the bar stands, and one with the same fraction sets the bar at once.
    value = next;
    if (!previous || *previous == next) {
        show(next, count_text(achieved, required));
        return nullptr;
    }
    anim::lerp<double>::params p;
    p.time = progress_time;
    p.from = *previous;
    p.to = next;
    // The row's widgets are held by the step, so it runs safely even after the row is gone.
    p.property = [show = std::move(show), next, achieved, required](const double& t) {
        // The last step shows the achieved amount itself, free of rounding.
        const auto shown = t == next ? achieved : static_cast<std::int64_t>(std::floor(t * static_cast<double>(required)));
        // From 2 to 5 of 10, t = 0.37 shows 3/10. Flooring alone can end one short: 29 of 100
        // gives 0.29 x 100 = 28.99..., hence 28, so the last step uses achieved.
        show(t, count_text(shown, required));
    };
    return anim::lerp<double>::create(std::move(p));
}

// --- the bring row ---

std::shared_ptr<task_bring_commodities_controller> task_bring_commodities_controller::create(q::QuestTaskPtr task_holder) {
    auto row = std::make_shared<task_bring_commodities_controller>();
    row->load(layout_file, task_holder);
    // For a task of another class the cast gives null, and the row then counts 0 as brought unless
    // the task is done.
    row->task = dynamic_cast<const q::BringCommoditiesTask*>(task_holder.get());
    const auto& root = *row->ui.root;
    row->bring_ui.progress = engine::part<velmora2::native::police_exposure_bar>(root, "progress", layout_file);
    row->bring_ui.amount = engine::part<engine::text_label>(root, "amount", layout_file);
    row->bring_ui.give = engine::part<engine::button>(root, "give", layout_file);
    row->bring_ui.no_items = engine::part<engine::text_label>(root, "no_items", layout_file);
    row->bring_ui.spacer = engine::part<engine::widget>(root, "spacer", layout_file);
    const q::QuestTask& t = *task_holder;
    row->ui.icon->set_texture(commodity_icon(t.getCommodityId()));
    row->ui.title->set_text(commodity_title(bring_title, t));
    row->bring_ui.give->keep(row->bring_ui.give->clicked.connect_scoped(
        [weak = std::weak_ptr<task_bring_commodities_controller>(row)](engine::button&) {
            // amount is read at the click, so the signal carries the number the last refresh put
            // on the row.
            if (auto self = weak.lock()) self->give_items.notify(*self, self->amount);
        }));
    row->on_task_state_updated();
    return row;
}

anim::tween_ptr task_bring_commodities_controller::on_task_state_updated() {
    const q::QuestTask& t = *ptr;
    const std::int64_t required = t.getAmount();
    const bool completed = done(t);
    const std::int64_t brought = completed ? required : (task ? task->getBroughtAmount() : 0);
    std::int64_t on_hand = 0;
    if (auto player = velmora2::Player_GetInstance())
        if (auto storage = player->getStorage(t.getCommodityId())) on_hand = storage->getUsage();
    // With a target of 10 and 4 brought, 8 in storage give min(8, 6) = 6, and 3 give 3. A done
    // task has brought equal to required and so offers 0; the outer max covers a task that reports
    // more than its target.
    amount = std::max<std::int64_t>(0, std::min(on_hand, required - brought));

    ui.tick->set_hidden(!completed);
    bring_ui.spacer->set_hidden(!completed);
    // Done, goods on hand and none on hand exclude each other, so exactly one of the tick, Give
    // and the note is visible.
    bring_ui.give->set_hidden(completed || on_hand == 0);
    ui.skip->set_hidden(completed);
    bring_ui.no_items->set_hidden(completed || on_hand != 0);
    bring_ui.amount->set_text(std::to_string(amount));
    ui.skip_price->set_text(std::to_string(t.getSkipPrice()));
    // The pending part is a share of the whole target: 6 of 10 gives 0.6 beside a heat of 0.4. It
    // is set at once, even when the heat is animated.
    bring_ui.progress->setHeatDelta(required > 0 ? static_cast<double>(amount) / static_cast<double>(required) : 0.0);

    // The tween can outlive the row, so it holds the bar weakly and does nothing once the bar is
    // gone.
    std::weak_ptr<velmora2::native::police_exposure_bar> bar = bring_ui.progress;
    return show_progress(brought, required, [bar](double fraction, const std::string& text) {
        if (auto b = bar.lock()) {
            b->setHeat(fraction);
            b->setText(text);
        }
    });
}

// --- the trading rows ---

void task_trading_controller::build(q::QuestTaskPtr task_holder, std::string icon, std::string title) {
    // Does not refresh: achieved() reads the task pointer of the derived row, so each create sets
    // that first and calls on_task_state_updated last.
    load(layout_file, std::move(task_holder));
    progress = engine::part<engine::progress_bar>(*ui.root, "progress", layout_file);
    ui.icon->set_texture(std::move(icon));
    ui.title->set_text(std::move(title));
}

anim::tween_ptr task_trading_controller::on_task_state_updated() {
    const q::QuestTask& t = *ptr;
    const std::int64_t required = t.getAmount();
    const bool completed = done(t);
    // A purchase task marked completed at 3 of 10 shows 10/10; an earn-cash task at 40 of 100
    // shows 40/100 even when completed.
    const std::int64_t reached = completed && shows_target_when_done() ? required : achieved();
    ui.tick->set_hidden(!completed);
    ui.skip->set_hidden(completed);
    ui.skip_price->set_text(std::to_string(t.getSkipPrice()));
    std::weak_ptr<engine::progress_bar> bar = progress;
    return show_progress(reached, required, [bar](double fraction, const std::string& text) {
        if (auto b = bar.lock()) {
            b->set_value(fraction);
            b->set_text(text);
        }
    });
}

std::shared_ptr<task_purchase_commodities_controller> task_purchase_commodities_controller::create(q::QuestTaskPtr task_holder) {
    auto row = std::make_shared<task_purchase_commodities_controller>();
    row->task = dynamic_cast<const q::PurchaseCommoditiesTask*>(task_holder.get());
    const q::QuestTask& t = *task_holder;
    row->build(task_holder, commodity_icon(t.getCommodityId()), commodity_title(purchase_title, t));
    row->on_task_state_updated();
    return row;
}
std::int64_t task_purchase_commodities_controller::achieved() const { return task ? task->getPurchasedAmount() : 0; }

std::shared_ptr<task_sell_commodities_controller> task_sell_commodities_controller::create(q::QuestTaskPtr task_holder) {
    auto row = std::make_shared<task_sell_commodities_controller>();
    row->task = dynamic_cast<const q::SellCommoditiesTask*>(task_holder.get());
    const q::QuestTask& t = *task_holder;
    row->build(task_holder, commodity_icon(t.getCommodityId()), commodity_title(sell_title, t));
    row->on_task_state_updated();
    return row;
}
std::int64_t task_sell_commodities_controller::achieved() const { return task ? task->getSoldAmount() : 0; }

std::shared_ptr<task_earn_cash_controller> task_earn_cash_controller::create(q::QuestTaskPtr task_holder) {
    auto row = std::make_shared<task_earn_cash_controller>();
    row->task = dynamic_cast<const q::EarnCashTask*>(task_holder.get());
    row->build(task_holder, cash_icon, fill(earn_title, std::to_string(task_holder->getAmount())));
    row->on_task_state_updated();
    return row;
}
std::int64_t task_earn_cash_controller::achieved() const { return task ? task->getEarnedAmount() : 0; }

std::shared_ptr<task_row> create_task_row(const q::QuestTaskPtr& task_holder) {
    if (!task_holder) return nullptr;
    // Names are compared whole, so a class derived from one of the four but with its own name gets
    // no row; quest_state_controller::create passes over such a task. A new task class needs a
    // branch here.
    const std::string& kind = task_holder->getClass().getScopedName();
    auto scoped = [](std::string_view name) { return std::string(q::scope) + std::string(name); };
    if (kind == scoped(q::bring_commodities_task_class)) return task_bring_commodities_controller::create(task_holder);
    if (kind == scoped(q::purchase_commodities_task_class)) return task_purchase_commodities_controller::create(task_holder);
    if (kind == scoped(q::sell_commodities_task_class)) return task_sell_commodities_controller::create(task_holder);
    if (kind == scoped(q::earn_cash_task_class)) return task_earn_cash_controller::create(task_holder);
    return nullptr;
}

}  // namespace ui
