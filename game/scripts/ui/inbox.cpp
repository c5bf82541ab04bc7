#include "game/scripts/ui/inbox.hpp"

#include "engine/l10n/messages.hpp"
#include "native/core/world.hpp"

namespace ui {

std::shared_ptr<inbox> inbox::show_news() {
    auto v = core::show_dialog(core::view::builder<inbox>().build(std::string("news")));
    record_opened(std::string(kind_name) + " news");
    return v;
}

std::shared_ptr<inbox> inbox::show_chat(const std::string& profile_id) {
    std::string partner = velmora2::ProfileDatabase().hasProfile(profile_id) ? profile_id : std::string();
    auto v = core::show_dialog(core::view::builder<inbox>().build(std::string("messages"), partner));
    record_opened(std::string(kind_name) + " messages" + (partner.empty() ? std::string() : " chat " + partner));
    return v;
}

engine::widget_ptr inbox::build_ui(std::string t, std::string partner) {
    tab = std::move(t);
    chat_partner = std::move(partner);
    std::vector<std::string> lines{
        engine::messages().lookup(tab == "news" ? "KEY_INBOX_NAVIGATION_NEWS" : "KEY_INBOX_NAVIGATION_MESSAGES")};
    if (!chat_partner.empty()) {
        lines.push_back(engine::messages().lookup("KEY_INBOX_CHAT"));
        // The nickname is shown as it is, on a plain label of its own.
        if (auto p = velmora2::ProfileDatabase().get(chat_partner)) lines.push_back(p->getNickname());
    }
    return titled_view::build_ui(engine::messages().lookup("KEY_INBOX_WINDOW_TITLE"), std::move(lines));
}

}  // namespace ui
