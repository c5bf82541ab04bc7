#pragma once
// The parts the inbox's chat pages share (the global room's tab and the private chat): the
// page with its message list in a scroll area and its footer with the text field, the chat
// bubbles and the name a player is shown by. Building blocks only: they connect nothing but the
// field's prompt and, for a whole page, the field's finished editing.
//
// Texts of other players (their messages, their nicknames) go on plain text labels, never on a
// rich-text label and never into a message pattern: a peer cannot open a mark-up tag or a
// placeholder.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui::widgets::chat_parts {

inline constexpr std::string_view scroll_bar_texture = "ui/scroll:filtered";
inline constexpr std::string_view list_frame_texture = "ui/messaging/frame_chat_bg_main:filtered";
inline constexpr std::string_view footer_texture = "ui/messaging/bar_inbox_navigation_hl:filtered";
inline constexpr std::string_view field_texture = "ui/messaging/btn_send_dark:filtered";
inline constexpr std::string_view own_bubble_texture = "ui/messaging/frame_chat_message_your:filtered";
inline constexpr std::string_view own_tail_texture = "ui/messaging/frame_chat_message_your_tip:filtered";
inline constexpr std::string_view other_bubble_texture = "ui/messaging/frame_chat_message_other:filtered";
inline constexpr std::string_view other_tail_texture = "ui/messaging/frame_chat_message_other_tip:filtered";
inline constexpr std::string_view own_message_style = "inbox_chat_player_message";
inline constexpr std::string_view other_message_style = "inbox_chat_message";
inline constexpr std::string_view nickname_style = "inbox_chat_sender_nickname";
inline constexpr std::string_view sent_sound = "ui/SFX_Message_Send.wav";
inline constexpr std::string_view received_sound = "ui/SFX_Message_Get_Soft.wav";
// The avatars' sides, as fractions of the screen width.
inline constexpr double small_avatar_size = 0.08;
inline constexpr double large_avatar_size = 0.16;
// A bubble's text wraps beyond this width (a fraction of the screen width).
inline constexpr double bubble_text_width = 0.6;
// The list counts as at its bottom within this much of its last scroll position.
inline constexpr double bottom_tolerance = 0.0001;

// The list of messages: a frame holding a vertical scroll area whose layout is the list, one
// row widget per item (row spacing 1.5 x vspacing). The frame stretches in both directions.
struct message_list {
    std::shared_ptr<engine::frame> frame;
    std::shared_ptr<engine::scroll_area> scroll;
    std::shared_ptr<engine::vertical_layout> messages_layout;
};
message_list build_message_list();
void add_row(message_list& list, engine::widget_ptr row);
// Takes every row out of the list (and out of the widget tree).
void clear(message_list& list);
bool at_bottom(const engine::scroll_area& scroll);
void scroll_to_bottom(engine::scroll_area& scroll);

// The footer: a frame with the text field (hint "Tap to enter message", typed through the
// device's text prompt) and, to its right, the label "Send", which is no button: a message goes
// when the field's editing finishes. `prompt` is the field's prompt subscription.
struct footer {
    std::shared_ptr<engine::frame> root;
    std::shared_ptr<engine::line_edit> input;
    std::shared_ptr<engine::text_label> send;
    engine::scoped_connection prompt;
};
footer build_footer();

// The widgets of a chat page that the page's steps (and its tests) reach.
struct page_widgets {
    std::shared_ptr<engine::widget> root;
    std::shared_ptr<engine::scroll_area> scroll;
    std::shared_ptr<engine::vertical_layout> messages_layout;
    std::shared_ptr<engine::line_edit> input;
    std::shared_ptr<engine::text_label> send;
};

// A chat page's message list and footer, and the field's finished editing going to the page.
struct page {
    message_list list;
    footer entry;
    engine::scoped_connection sending;
};
// Builds a chat page into `ui`: the root named `id` with a vertical layout (spacing vspacing) of
// `above` (top to bottom), then the message list, then the footer. When the field's editing
// finishes, `on_send` gets its text.
page build_page(page_widgets& ui, std::string id, const std::vector<engine::widget_ptr>& above,
                std::function<void(const std::string&)> on_send);

// A chat bubble: a frame (a container button when it takes taps) holding its lines of text.
struct bubble {
    engine::widget_ptr root;
    std::shared_ptr<engine::container_button> button;  // null unless it takes taps
    std::shared_ptr<engine::vertical_layout> lines;
    std::string style;  // the text style of its message lines
};
// A further line of the bubble's message text (plain, wrapped beyond `bubble_text_width`).
std::shared_ptr<engine::text_label> add_line(bubble& b, const std::string& text, std::string_view style);
std::shared_ptr<engine::text_label> add_line(bubble& b, const std::string& text);

// A row of the player's own message: a stretching spacer, then the bubble and its tail.
struct own_row {
    engine::widget_ptr row;
    bubble message;
};
own_row build_own_row(const std::string& text);

// A row of another player's message: the avatar (small), the tail and the bubble, then a
// stretching spacer. With `nickname` the bubble's first line is that name; with `tappable` the
// bubble is a button.
struct other_row {
    engine::widget_ptr row;
    std::shared_ptr<velmora2::native::avatar_widget> avatar;
    bubble message;
};
other_row build_other_row(const std::string& avatar_url, const std::optional<std::string>& nickname,
                          const std::string& text, bool tappable);

// A centred one-line label of the list (a time label, a hint).
std::shared_ptr<engine::text_label> centred_label(std::string id, std::string_view style, std::string text,
                                                  bool wrap = false);

// The name a player is shown by: the nickname when it passes the nickname rules
// (game/scripts/velmora2/name_rules.hpp), else the player's id.
std::string shown_nickname(std::string_view nickname, std::string_view id);

}  // namespace ui::widgets::chat_parts
