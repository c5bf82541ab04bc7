/*
 * Lists the news archive as tappable rows and opens an item's page on a tap. create() builds the
 * empty page, then fills it at once from the archive or, if that is empty, asks the network and
 * lets loaded() fill it later. Both ways end in add_row(), which copies the item into a row that
 * the tab owns. open_item() goes back to the archive for the item's present state, so the row's
 * copy serves for finding it and as a fallback.
 */
#include "game/scripts/ui/widgets/inbox_news_tab.hpp"

#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/chat_parts.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/news_archive.hpp"
#include "native/network/news.hpp"

namespace ui::widgets {

// build() has to come first, as add_row() puts its button into the layout made there.
std::shared_ptr<inbox_news_tab> inbox_news_tab::create(const std::shared_ptr<inbox_parent>& parent) {
    auto tab = std::make_shared<inbox_news_tab>();
    tab->parent_ = parent;
    tab->build();
    auto& archive = velmora2::archives::news();
    if (archive.count() > 0) {
        // Archive indexes run from 1 to count() inclusive, and an index in that range is what
        // makes it right to dereference the result of get().
        for (int i = 1; i <= archive.count(); ++i) tab->add_row(*archive.get(i));
    } else {
        velmora2::native::network::get_news(util::bind_weak(std::weak_ptr<inbox_news_tab>(tab), &inbox_news_tab::loaded));
    }
    return tab;
}

void inbox_news_tab::build() {
    const auto& cfg = config();
    ui.root = std::make_shared<engine::widget>();
    ui.root->set_id("news_tab");
    auto page = std::make_shared<engine::vertical_layout>();
    page->set_spacing(cfg.vspacing);
    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_id("news");
    ui.scroll->set_scroll_type(engine::scroll_type::vertical);
    ui.scroll->set_scroll_bar_texture(std::string(chat_parts::scroll_bar_texture));
    ui.scroll->set_size_policy(engine::size_policy::maximum, engine::size_policy::maximum);
    ui.news_layout = std::make_shared<engine::vertical_layout>();
    ui.news_layout->set_spacing(cfg.vspacing);
    ui.scroll->set_layout(ui.news_layout);
    page->add_widget(ui.scroll);
    const double margin = ui.scroll->margins().left * cfg.screen_ratio;
    ui.root->set_margins({0, 0, margin, margin});
    ui.root->set_layout(page);
}

void inbox_news_tab::loaded() {
    // The weak binding covers a tab that is gone; this covers one that is closed but still held by
    // someone.
    if (!valid) return;
    auto& archive = velmora2::archives::news();
    for (int i = 1; i <= archive.count(); ++i) {
        // Marked before it is fetched, so the copy given to add_row() is already read and its
        // unread mark starts hidden. In the other order the row would show the mark.
        archive.mark(i);
        add_row(*archive.get(i));
    }
}

void inbox_news_tab::add_row(const velmora2::news_item& item) {
    const auto& cfg = config();
    const auto& styles = text_styles();
    // Held by pointer so that its address stays the same when the rows vector grows; the tap
    // handler below keeps that address.
    auto row = std::make_unique<news_row>();
    row->item = item;
    row->button = std::make_shared<engine::container_button>();
    // Named by its place in the list, which stays as it is while the inbox is open.
    row->button->set_id("news:" + std::to_string(rows.size() + 1));
    row->button->set_texture(std::string(row_texture));
    auto layout = std::make_shared<engine::horizontal_layout>();
    layout->set_spacing(cfg.hspacing);

    row->icon = load_news_picture(news_icon_placeholder, item.icon_url, "news icon");
    row->icon.picture->set_id("icon");
    layout->add_widget(row->icon.picture);

    auto column = std::make_shared<engine::vertical_layout>();
    row->title = std::make_shared<engine::rich_text_label>();
    row->title->set_id("title");
    row->title->set_text_style(styles.get("inbox_news_item_title").build());
    row->title->set_text(item.title);
    row->title->set_hsize_policy(engine::size_policy::maximum);
    column->add_widget(row->title);
    row->age = parts::label("age", "inbox_news_item_timestamp", news_age(item));
    column->add_widget(row->age);
    auto line = std::make_shared<engine::horizontal_layout>();
    line->set_spacing(cfg.hspacing);
    row->unread = parts::icon("unread", std::string(unread_texture));
    // The mark is made for read items too and merely hidden, because open_item() hides it without
    // asking whether it exists.
    row->unread->set_hidden(!item.unread());
    line->add_widget(row->unread);
    row->summary = parts::label("summary", "inbox_news_item_text",
                                item.short_description.empty() ? item.description : item.short_description);
    row->summary->set_elide(true);
    // The fixed width gives the eliding a limit to cut at, so a long summary does not widen the
    // row.
    row->summary->set_width(summary_width);
    row->summary->set_hsize_policy(engine::size_policy::fixed);
    line->add_widget(row->summary);
    column->add_layout(line);
    layout->add_layout(column);
    // Takes up the free width and so pushes the arrow to the right end of the row.
    layout->add_widget(parts::hspacer());
    layout->add_widget(parts::icon("arrow", std::string(arrow_texture)));
    row->button->set_layout(layout);

    // The row owns the connection, so the tap never outlives the row it points at.
    std::weak_ptr<inbox_news_tab> weak = weak_from_this();
    row->tap = row->button->clicked.connect_scoped([weak, tapped = row.get()](engine::button&) {
        if (auto self = weak.lock()) self->open_item(*tapped);
    });
    ui.news_layout->add_widget(row->button);
    rows.push_back(std::move(row));
}

void inbox_news_tab::open_item(news_row& row) {
    row.unread->hide();
    auto& archive = velmora2::archives::news();
    // An index of 0 or less means that the archive does not have the item. If a row was built from
    // index 1 and two newer items have since gone in front, this gives 3 for it.
    const int index = archive.index_of(row.item.id);
    const auto item = index > 0 ? archive.get(index) : std::nullopt;
    // Read again at the tap: an item marked read by an earlier tap lowers the count no more.
    if (item && item->unread()) {
        // The panel may be absent, in which case no count is lowered, but the item is marked read
        // all the same.
        if (auto& panel = velmora2::window_frame().status_panel) panel->add_pending_notifications(-1);
        archive.mark(index);
    }
    // The page gets the archive's present item when there is one, else the copy the row has kept
    // since it was built.
    if (auto parent = parent_.lock())
        parent->push_submenu(
            news_report::create(parent, engine::messages().lookup("KEY_INBOX_NAVIGATION_NEWS"), item.value_or(row.item)),
            true);
}

}  // namespace ui::widgets
