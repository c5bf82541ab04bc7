#pragma once
// `ui.widgets.inbox_private_chat`: the one-to-one conversation with another player, a submenu of
// the inbox (game/scripts/ui/widgets/inbox_tab.hpp) pushed over its tabs by the messages tab,
// the global tab and `ui::inbox::show_chat`.
//
// Top to bottom: a title bar ("Profile", and with a `parent_menu_name` a back button of that
// text that pops the page), the contact's header (large avatar, nickname, level badge and
// level name, and the Block or Unblock button), the message list and the footer with the text
// field (typed through the device's text prompt).
//
// - `create`: builds the page, runs `refresh()`, and silences the inbox store (no message sound
//   while a private chat is open).
// - `refresh()`: stops listening and empties the list. A blocked contact gets the blocked notice
//   and a disabled field, and the page does not listen. Otherwise the page listens to the chat
//   layer and replays the last `replayed_messages` messages of the archive, oldest first (one
//   without a stamp as of 1970-01-01T00:00:00Z), and scrolls to the bottom.
// - Messages: each one received from the contact (the bare JID of its `from` is exactly the
//   contact's JID) and each one sent to it is added with the device clock's time of that moment;
//   a live one received plays "ui/SFX_Message_Get_Soft.wav", a sent one "ui/SFX_Message_Send.wav".
//   A time label goes before a message when it is the list's first or comes more than 30
//   minutes after the one before. The contact's messages move the list only when it was at its
//   bottom before the message (and its time label) came; the player's own always bring it to
//   the bottom.
// - Sending: when the field's editing finishes the field is emptied; a text that is not empty
//   goes to the contact with the player's profile element ("profile" in "vq2:profile_data":
//   nickname, level, avatarUrl) before the body, so that the contact's inbox knows who writes.
// - Block: the confirm dialog ("Block Player", the nickname as its argument); confirmed, the
//   contact goes on the blacklist and the page refreshes to the notice. Unblock acts at once and
//   the conversation comes back from the archive.
// - `on_close()` (once): the conversation is marked read, the inbox store's sounds come back and
//   the page stops listening.
//
// The contact is the profile's id as a chat player id (a strict decimal number); a profile
// whose id is no such number, or a chat before the login, has no JID: the page shows the
// profile with a disabled field and an inactive Block button and neither listens nor sends.
// The nickname shown (header, block question) is the profile's when it passes the nickname
// rules, else its id; every peer text goes on plain labels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat/stanza.hpp"
#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/ui/widgets/chat_parts.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"
#include "game/scripts/util/delegator.hpp"
#include "native/core/player.hpp"

namespace ui::widgets {

class inbox_private_chat final : public inbox_submenu, public std::enable_shared_from_this<inbox_private_chat> {
public:
    static constexpr std::size_t replayed_messages = 50;
    // A time label goes before a message more than this long after the previous one.
    static constexpr double label_gap_seconds = 30 * 60;
    static constexpr std::string_view unstamped = "1970-01-01T00:00:00Z";
    static constexpr std::string_view title_bar_texture = "ui/messaging/bar_inbox_navigation:filtered";
    static constexpr std::string_view back_texture = "ui/messaging/btn_back_name:filtered";
    static constexpr std::string_view level_badge_texture = "ui/ico_level:filtered";
    static constexpr std::string_view block_texture = "ui/messaging/btn_red_small:filtered";
    static constexpr std::string_view block_icon = "ui/messaging/ico_block_34:filtered";
    static constexpr std::string_view blocked_icon = "ui/messaging/ico_block_256:filtered";

    static std::shared_ptr<inbox_private_chat> create(const std::shared_ptr<inbox_parent>& parent,
                                                      velmora2::ProfilePtr profile_ptr,
                                                      std::optional<std::string> parent_menu_name = std::nullopt);

    engine::widget_ptr widget() const override { return ui.root; }
    void on_close() override;

    void refresh();
    // The strftime pattern of the time label of a message `age` seconds old: more than 365
    // days "%Y %b %d", more than 7 days "%a, %b %d, %H:%M", more than 2 days "%a %H:%M", more
    // than one day the text of "KEY_DATE_FORMAT_YESTERDAY", else that of "KEY_DATE_FORMAT_TODAY".
    static std::string time_format(double age);
    // The pattern for a message of time `t` (seconds since 1970), by its age on the device clock.
    std::string format_time(double t) const;
    void add_timestamp(const std::string& stamp);
    bool timestamp_available(double t) const;
    void add_player_message(const std::string& text, const std::string& stamp);
    void add_chat_message(const std::string& text, const std::string& stamp);

    // The delegate operations towards the chat layer.
    void stanza_received(const engine::stanza& s);
    void stanza_sent(const engine::stanza& s);

    bool listening() const { return listening_.active(); }
    bool closed() const { return closed_; }

    velmora2::ProfilePtr profile_ptr;
    std::string profile_id;
    std::optional<std::int64_t> player_id;  // the contact as a chat player
    std::optional<std::string> jid;         // "<player id>@<chat domain>"
    std::optional<double> last_timestamp;

    struct ui_record : chat_parts::page_widgets {
        std::shared_ptr<engine::text_button> back;  // null without a parent menu name
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<velmora2::native::avatar_widget> avatar;
        std::shared_ptr<engine::text_label> nickname;
        std::shared_ptr<engine::count_badge> level;
        std::shared_ptr<engine::text_label> level_name;
        std::shared_ptr<engine::container_button> block;
        std::shared_ptr<engine::text_label> block_label;
    } ui;

private:
    void build(const std::optional<std::string>& parent_menu_name);
    void send(const std::string& text);
    void on_block();
    void block_confirmed();
    void show_blocked_notice();
    std::string nickname() const;

    std::weak_ptr<inbox_parent> parent_;
    social::jabber_delegate delegate_;
    util::delegate_registration listening_;
    chat_parts::page page_;
    std::vector<engine::scoped_connection> connections_;
    bool closed_ = false;
};

}  // namespace ui::widgets
