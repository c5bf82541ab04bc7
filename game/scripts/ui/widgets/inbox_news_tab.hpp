#pragma once
// `ui.widgets.inbox_news_tab`: the News tab of the inbox (an `inbox_tab`,
// game/scripts/ui/widgets/inbox_tab.hpp), in its first form: a page with the tab's title line
// only. The news list and the news pages come with the news screens, behind the same
// `create(parent)` and tab operations.
//
// `valid` is true from creation and after each `activated()`, false after `on_close()`.

#include <memory>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"

namespace ui::widgets {

class inbox_news_tab final : public inbox_tab {
public:
    static std::shared_ptr<inbox_news_tab> create(const std::shared_ptr<inbox_parent>& parent);

    engine::widget_ptr root() const override { return ui.root; }
    void activated() override { valid = true; }
    void on_close() override { valid = false; }

    bool valid = true;
    struct ui_record {
        std::shared_ptr<engine::widget> root;
        std::shared_ptr<engine::text_label> title;
    } ui;
};

}  // namespace ui::widgets
