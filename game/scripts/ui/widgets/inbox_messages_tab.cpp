#include "game/scripts/ui/widgets/inbox_messages_tab.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/chat_parts.hpp"
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"
#include "native/core/world.hpp"

namespace ui::widgets {

std::shared_ptr<inbox_messages_tab> inbox_messages_tab::create(const std::shared_ptr<inbox_parent>& parent) {
    auto tab = std::make_shared<inbox_messages_tab>();
    tab->parent_ = parent;
    std::weak_ptr<inbox_messages_tab> weak = tab;
    tab->delegate_.conversation_updated = [weak](std::int64_t, const velmora2::inbox::inbox_contact&) {
        if (auto t = weak.lock()) t->refresh();
    };
    tab->build();
    tab->listening_ = velmora2::inbox::add_delegate(&tab->delegate_);
    tab->refresh();
    return tab;
}

void inbox_messages_tab::build() {
    const auto& cfg = config();
    ui.root = std::make_shared<engine::widget>();
    ui.root->set_id("messages_tab");
    auto page = std::make_shared<engine::vertical_layout>();
    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_id("contacts");
    ui.scroll->set_scroll_type(engine::scroll_type::vertical);
    ui.scroll->set_scroll_bar_texture(std::string(chat_parts::scroll_bar_texture));
    ui.scroll->set_size_policy(engine::size_policy::maximum, engine::size_policy::maximum);
    ui.messages_layout = std::make_shared<engine::vertical_layout>();
    ui.messages_layout->set_spacing(0.5 * cfg.vspacing);
    ui.scroll->set_layout(ui.messages_layout);
    page->add_widget(ui.scroll);
    ui.root->set_layout(page);
}

void inbox_messages_tab::refresh() {
    for (const auto& [id, row] : ui.messages) {
        ui.messages_layout->remove_widget(*row);
        row->remove_from_parent();
    }
    ui.messages.clear();
    listed.clear();
    row_taps_.clear();
    std::vector<std::pair<double, std::int64_t>> order;
    for (const auto& [id, contact] : velmora2::inbox::contacts()) order.emplace_back(social::xmpp_ext::time(contact.when), id);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::weak_ptr<inbox_messages_tab> weak = weak_from_this();
    for (const auto& [when, id] : order) {
        auto profile = velmora2::ProfileDatabase().get(std::to_string(id));
        if (!profile.get() || velmora2::inbox::is_blocked(id)) continue;
        const auto& contact = velmora2::inbox::contacts().at(id);
        auto row = std::make_shared<engine::container_button>();
        row->set_id("contact:" + std::to_string(id));
        row->set_texture(std::string(row_texture));
        auto layout = std::make_shared<engine::horizontal_layout>();
        layout->set_spacing(config().hspacing);
        layout->add_widget(parts::label("nickname", "dealer_nickname", chat_parts::shown_nickname(profile->getNickname(), profile->id())));
        auto badge = std::make_shared<engine::count_badge>();
        badge->set_id("pending");
        badge->set_texture(std::string(badge_texture));
        badge->set_text_style(text_styles().get("badge").build());
        badge->set_count(static_cast<int>(std::min<std::int64_t>(contact.pending, 9999)));
        layout->add_widget(badge);
        auto last = parts::label("last_message", "message_short", contact.last_msg);
        last->set_elide(true);
        last->set_hsize_policy(engine::size_policy::maximum);
        layout->add_widget(last);
        row->set_layout(layout);
        row_taps_.push_back(row->clicked.connect_scoped([weak, id](engine::button&) {
            if (auto self = weak.lock()) self->open_chat(id);
        }));
        ui.messages_layout->add_widget(row);
        ui.messages[id] = row;
        listed.push_back(id);
    }
}

void inbox_messages_tab::open_chat(std::int64_t player_id) {
    auto parent = parent_.lock();
    auto profile = velmora2::ProfileDatabase().get(std::to_string(player_id));
    if (!parent || !profile.get()) return;
    parent->push_submenu(
        inbox_private_chat::create(parent, profile, engine::messages().lookup("KEY_INBOX_NAVIGATION_MESSAGES")), true);
}

void inbox_messages_tab::on_close() {
    valid = false;
    listening_.release();
}

}  // namespace ui::widgets
