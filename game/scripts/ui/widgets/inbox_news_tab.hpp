#pragma once
// `ui.widgets.inbox_news_tab`: the News tab of the inbox (an `inbox_tab`,
// game/scripts/ui/widgets/inbox_tab.hpp): one row per item of the native news archive
// (`velmora2.archives.news`, newest first), each a button with the item's icon, its title
// (mark-up), its age, the unread mark "ui/loan_shark/ico_warning:filtered" (hidden for a read
// item) and its summary (the short description, else the description; one line, cut short),
// and an arrow.
//
// The list is built once: from the archive, marking nothing, or, while the archive is empty,
// after one `velmora2.network.get_news`, each loaded item marked read as its row is added (so
// loaded news neither show as unread nor change the badge). A load that ends after the inbox
// closed builds nothing; the next inbox lists the archive.
//
// A row keeps the item it shows, with the archive's id for it: news arriving while the inbox is
// open go in front of the archive and move every index, so a tap finds its item by that id, not
// by the index it had when the row was built. A tap on a row hides its mark; when the item, read
// again from the archive at the tap, is still unread, the status panel's unread news count goes
// down by one and the archive marks that item read (so a second tap on the same row lowers
// nothing); then the item's page (game/scripts/ui/widgets/news_report.hpp, back text "News")
// covers the tabs and the bar. An item the archive no longer holds still opens its page from the
// row and lowers nothing.
//
// `valid` is true from creation and after each `activated()`, false after `on_close()`. The
// tab has no `refresh()`: a popped page leaves the list as it was.

#include <memory>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"
#include "game/scripts/ui/widgets/news_report.hpp"

namespace ui::widgets {

class inbox_news_tab final : public inbox_tab, public std::enable_shared_from_this<inbox_news_tab> {
public:
    static constexpr std::string_view row_texture = "ui/messaging/bar_news_message:filtered";
    static constexpr std::string_view unread_texture = "ui/loan_shark/ico_warning:filtered";
    static constexpr std::string_view arrow_texture = "ui/messaging/arrow_inbox_news:filtered";
    static constexpr double summary_width = 0.7;

    static std::shared_ptr<inbox_news_tab> create(const std::shared_ptr<inbox_parent>& parent);

    engine::widget_ptr root() const override { return ui.root; }
    void activated() override { valid = true; }
    void on_close() override { valid = false; }

    // One row of the list.
    struct news_row {
        velmora2::news_item item;  // as the archive gave it when the row was built, its id included
        std::shared_ptr<engine::container_button> button;
        news_picture icon;
        std::shared_ptr<engine::rich_text_label> title;
        std::shared_ptr<engine::text_label> age;
        std::shared_ptr<engine::picture> unread;
        std::shared_ptr<engine::text_label> summary;
        engine::scoped_connection tap;
    };

    // What a tap on `row` does.
    void open_item(news_row& row);

    bool valid = true;
    std::vector<std::unique_ptr<news_row>> rows;
    struct ui_record {
        std::shared_ptr<engine::widget> root;
        std::shared_ptr<engine::scroll_area> scroll;
        std::shared_ptr<engine::vertical_layout> news_layout;
    } ui;

private:
    void build();
    void add_row(const velmora2::news_item& item);
    void loaded();

    std::weak_ptr<inbox_parent> parent_;
};

}  // namespace ui::widgets
