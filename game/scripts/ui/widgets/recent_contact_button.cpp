/*
 * Builds one tappable contact row as a widget tree and later fills in its last message. The
 * factory makes the parts once and keeps pointers to them in the ui record, so an update changes
 * only text, count and visibility and leaves the layout alone. A tap travels from the root's
 * clicked signal through a weak reference to the caller's handler, and the row itself owns that
 * subscription.
 */
#include "game/scripts/ui/widgets/recent_contact_button.hpp"

#include <algorithm>
#include <utility>

#include "engine/notifications/local_notifications.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/chat_parts.hpp"

namespace ui::widgets {

std::shared_ptr<recent_contact_button> recent_contact_button::create(const velmora2::ProfilePtr& profile,
                                                                     handler on_tap) {
    const auto& cfg = config();
    auto row = std::make_shared<recent_contact_button>();
    const std::string id = profile->id();
    // stoll throws when the id does not start with a number or the number is out of range, so such
    // a profile ends the call here, before any widget is made.
    row->player_id = std::stoll(id);

    row->ui.root = std::make_shared<engine::container_button>();
    row->ui.root->set_id("contact:" + id);
    row->ui.root->set_texture(std::string(row_texture));
    auto layout = std::make_shared<engine::horizontal_layout>();
    layout->set_spacing(cfg.hspacing);

    row->ui.avatar = std::make_shared<velmora2::native::avatar_widget>();
    row->ui.avatar->set_id("avatar");
    row->ui.avatar->setAvatarSize(chat_parts::small_avatar_size);
    row->ui.avatar->setProfile(profile);
    layout->add_widget(row->ui.avatar);

    auto column = std::make_shared<engine::vertical_layout>();
    column->set_size_policy(engine::size_policy::maximum);
    row->ui.nickname = parts::label("nickname", "dealer_nickname", chat_parts::shown_nickname(profile->getNickname(), id));
    column->add_widget(row->ui.nickname);
    auto line = std::make_shared<engine::horizontal_layout>();
    line->set_spacing(cfg.hspacing);
    row->ui.message_counter = std::make_shared<engine::count_badge>();
    row->ui.message_counter->set_id("pending");
    row->ui.message_counter->set_texture(std::string(badge_texture));
    row->ui.message_counter->set_text_style(text_styles().get("badge").build());
    // A new row has no message yet, so the badge stays hidden until set_message is given a count.
    row->ui.message_counter->hide();
    line->add_widget(row->ui.message_counter);
    row->ui.short_message = parts::label("last_message", "message_short", "");
    row->ui.short_message->set_elide(true);
    row->ui.short_message->set_hsize_policy(engine::size_policy::maximum);
    line->add_widget(row->ui.short_message);
    column->add_layout(line);
    layout->add_layout(column);

    row->ui.when = parts::label("when", "hint_grey_small", "");
    row->ui.when->set_text_alignment(engine::align::right);
    layout->add_widget(row->ui.when);
    row->ui.status = parts::icon("status", std::string(status_texture));
    layout->add_widget(row->ui.status);
    row->ui.root->set_layout(layout);

    // The row owns the root and the connection, so a shared pointer in the callback would close a
    // cycle and the row would never be freed.
    std::weak_ptr<recent_contact_button> weak = row;
    row->tap_ = row->ui.root->clicked.connect_scoped([weak, on_tap = std::move(on_tap)](engine::button&) {
        // The locked pointer keeps the row alive while the handler runs, even if the handler drops
        // the list's own reference. An empty handler makes a tap do nothing.
        if (auto self = weak.lock(); self && on_tap) on_tap(*self);
    });
    return row;
}

void recent_contact_button::set_message(const std::string& text, double time, std::int64_t pending) {
    if (pending == 0) ui.message_counter->hide();
    else ui.message_counter->show();
    ui.short_message->set_text(text);
    // The clamp runs on the 64-bit value before the cast, so the count fits an int: 12000 gives
    // 9999 and 37 stays 37.
    ui.message_counter->set_count(static_cast<int>(std::clamp<std::int64_t>(pending, 0, max_count)));
    // The elapsed time is worked out once per call; nothing here refreshes the label as time goes
    // on.
    ui.when->set_text(format::time_passed(engine::device_clock().now(), time));
}

}  // namespace ui::widgets
