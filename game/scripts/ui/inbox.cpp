#include "game/scripts/ui/inbox.hpp"

#include "engine/l10n/messages.hpp"
#include "native/db/trade.hpp"

namespace ui {

std::shared_ptr<inbox> inbox::show_news() {
    auto v = core::view::builder<inbox>().build(std::string("news"));
    show_closing_modal(v);
    record_opened(std::string(kind_name) + " news");
    return v;
}

std::shared_ptr<inbox> inbox::show_chat(std::int64_t profile_id) {
    auto v = core::view::builder<inbox>().build(std::string("messages"));
    if (velmora2::ProfileDatabase().get(profile_id)) v->chat_partner = profile_id;
    show_closing_modal(v);
    record_opened(std::string(kind_name) + " chat " + std::to_string(v->chat_partner));
    return v;
}

engine::widget_ptr inbox::build_ui(std::string t) {
    tab = std::move(t);
    return titled_view::build_ui(engine::messages().lookup("KEY_INBOX_WINDOW_TITLE"),
                                 {engine::messages().lookup("KEY_INBOX_NAVIGATION_NEWS")});
}

}  // namespace ui
