#include "game/scripts/ui/widgets/inbox_news_tab.hpp"

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/modal_parts.hpp"

namespace ui::widgets {

std::shared_ptr<inbox_news_tab> inbox_news_tab::create(const std::shared_ptr<inbox_parent>&) {
    auto tab = std::make_shared<inbox_news_tab>();
    tab->ui.root = std::make_shared<engine::widget>();
    tab->ui.root->set_id("news_tab");
    auto page = std::make_shared<engine::vertical_layout>();
    tab->ui.title = parts::label("news_title", "normal_hl", engine::messages().lookup("KEY_INBOX_NAVIGATION_NEWS"));
    page->add_widget(tab->ui.title);
    page->add_widget(parts::vspacer());
    tab->ui.root->set_layout(page);
    return tab;
}

}  // namespace ui::widgets
