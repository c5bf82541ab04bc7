#pragma once
// The task rows of a quest page (ui/widgets/quests/quest_state_controller.hpp), one row type per
// task class:
//
//   row type                                task class (scoped name)                    layout file
//   ui.task_bring_commodities_controller    velmora2::quests::BringCommoditiesTask      ui/quests/task_bring_commodities.ui
//   ui.task_purchase_commodities_controller velmora2::quests::PurchaseCommoditiesTask   ui/quests/task_trading.ui
//   ui.task_sell_commodities_controller     velmora2::quests::SellCommoditiesTask       ui/quests/task_trading.ui
//   ui.task_earn_cash_controller            velmora2::quests::EarnCashTask              ui/quests/task_trading.ui
//
// A row shows the task's title ("Give %d %s", "Buy %d %s", "Sell %d %s" with the target and the
// commodity's name, "Earn %d Cash"), its icon (the commodity's, or the cash item's), a progress
// bar with "achieved/target", the Skip button with its gold price, and a tick once the task is
// done (Skip hidden then). The achieved amount of a done bring, purchase or sale task is its
// target; an earn-cash task shows what it reports, also past its target. A bring row also shows
// the units that Give would hand over (what the storage holds of the goods, at most what the
// task still needs) as the bar's pending part, and Give, or the nothing-to-give note when the
// storage holds none.
//
// A task whose target is 0 counts as done: its fraction is 1 (nothing is divided by 0).
//
// Rows raise signals and send nothing: `skip_task(row)` on a click of Skip, and for a bring row
// `give_items(row, amount)` on a click of Give. The carousel sends the requests and then calls
// `on_task_state_updated`, which reads the task back and answers an animation of the bar when
// its fraction changed since the last refresh (0.2 s, the text counting whole units and ending
// on the achieved amount), or nothing: the first refresh (at creation) and a refresh without a
// change set the bar at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/widgets/button.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/progress_bar.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/util/signal.hpp"
#include "native/core/quests.hpp"
#include "native/widgets/bars.hpp"

namespace ui {

// What every row type shares. Rows live in std::shared_ptr (their buttons' handlers hold them
// weakly).
class task_row : public std::enable_shared_from_this<task_row> {
public:
    static constexpr double progress_time = 0.2;

    task_row() = default;
    task_row(const task_row&) = delete;
    task_row& operator=(const task_row&) = delete;
    virtual ~task_row() = default;

    // Reads the task back and refreshes the row; an animation of the bar, or null.
    virtual anim::tween_ptr on_task_state_updated() = 0;

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<engine::picture> icon;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::button> skip;
        std::shared_ptr<engine::text_label> skip_price;
        std::shared_ptr<engine::picture> tick;
    } ui;

    velmora2::quests::QuestTaskPtr ptr;
    // The progress fraction shown last; none before the first refresh.
    std::optional<double> value;
    // The quest the row belongs to, set by the carousel.
    std::string associated_quest_id;
    util::signal<task_row&> skip_task;

protected:
    // Loads the layout, finds the shared parts, connects Skip.
    void load(std::string_view layout_file, velmora2::quests::QuestTaskPtr task);
    // Steps 6 and 7 of a refresh: the fraction of `achieved` of `required` (1 for a target of
    // 0), animated from the last one when it changed; `show(fraction, text)` sets the bar.
    anim::tween_ptr show_progress(std::int64_t achieved, std::int64_t required,
                                  std::function<void(double fraction, const std::string& text)> show);
};

class task_bring_commodities_controller : public task_row {
public:
    static constexpr const char* layout_file = "ui/quests/task_bring_commodities.ui";
    static std::shared_ptr<task_bring_commodities_controller> create(velmora2::quests::QuestTaskPtr task_holder);

    anim::tween_ptr on_task_state_updated() override;

    struct bring_ui_record {
        std::shared_ptr<velmora2::native::police_exposure_bar> progress;
        std::shared_ptr<engine::text_label> amount;
        std::shared_ptr<engine::button> give;
        std::shared_ptr<engine::text_label> no_items;
        engine::widget_ptr spacer;
    } bring_ui;

    const velmora2::quests::BringCommoditiesTask* task = nullptr;
    // The units Give hands over, as of the last refresh (0 before the first).
    std::int64_t amount = 0;
    util::signal<task_bring_commodities_controller&, std::int64_t> give_items;
};

// The purchase, sale and earn-cash rows: one layout, their own achieved amount.
class task_trading_controller : public task_row {
public:
    static constexpr const char* layout_file = "ui/quests/task_trading.ui";

    anim::tween_ptr on_task_state_updated() override;

    std::shared_ptr<engine::progress_bar> progress;

protected:
    // Loads the layout and sets the icon and title.
    void build(velmora2::quests::QuestTaskPtr task_holder, std::string icon, std::string title);
    // The achieved amount the task reports.
    virtual std::int64_t achieved() const = 0;
    // Whether a done task shows its target rather than what it reports.
    virtual bool shows_target_when_done() const { return true; }
};

class task_purchase_commodities_controller : public task_trading_controller {
public:
    static std::shared_ptr<task_purchase_commodities_controller> create(velmora2::quests::QuestTaskPtr task_holder);
    const velmora2::quests::PurchaseCommoditiesTask* task = nullptr;

protected:
    std::int64_t achieved() const override;
};

class task_sell_commodities_controller : public task_trading_controller {
public:
    static std::shared_ptr<task_sell_commodities_controller> create(velmora2::quests::QuestTaskPtr task_holder);
    const velmora2::quests::SellCommoditiesTask* task = nullptr;

protected:
    std::int64_t achieved() const override;
};

class task_earn_cash_controller : public task_trading_controller {
public:
    static constexpr const char* cash_icon = "ui/map/items/item_cash:filtered";
    static std::shared_ptr<task_earn_cash_controller> create(velmora2::quests::QuestTaskPtr task_holder);
    const velmora2::quests::EarnCashTask* task = nullptr;

protected:
    std::int64_t achieved() const override;
    bool shows_target_when_done() const override { return false; }
};

// The row for a task of one of the four classes, or null for a task of any other class.
std::shared_ptr<task_row> create_task_row(const velmora2::quests::QuestTaskPtr& task_holder);

}  // namespace ui
