/*
 * Shows the conversation with one player, with a header, a block button and a field to write in.
 * create() works out the contact's address, builds the widgets and calls refresh(), which picks
 * one of three states: blocked, nobody to talk to, or an open chat with the archived messages
 * replayed. Live messages come in through the chat delegate, and the player's own appear when the
 * layer reports them as sent, not when send() is called. Blocking and unblocking go through the
 * inbox store and then refresh(). on_close() undoes the silence that create() set and stops
 * listening.
 */
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/notifications/local_notifications.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/social/xmpp_ext/archive.hpp"
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal/confirm_window.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "native/db/databases.hpp"

namespace ui::widgets {

namespace {

// In seconds, the unit of the ages given to time_format().
constexpr double day = 86400;
constexpr double notice_width = 0.9;

// The width is set along with word wrap, as the text needs a limit to break at.
std::shared_ptr<engine::text_label> notice_line(std::string id, std::string_view style, std::string text) {
    auto l = chat_parts::centred_label(std::move(id), style, std::move(text));
    l->set_width(notice_width);
    l->set_word_wrap(true);
    return l;
}

// Equal spacers on both sides share the free width and keep the item in the middle; the wrapping
// widget lets the layout be added as one row of the list.
engine::widget_ptr centred_row(engine::widget_ptr item) {
    auto layout = std::make_shared<engine::horizontal_layout>();
    layout->add_widget(parts::hspacer());
    layout->add_widget(std::move(item));
    layout->add_widget(parts::hspacer());
    auto row = std::make_shared<engine::widget>();
    row->set_layout(layout);
    return row;
}

}  // namespace

std::shared_ptr<inbox_private_chat> inbox_private_chat::create(const std::shared_ptr<inbox_parent>& parent,
                                                               velmora2::ProfilePtr profile_ptr,
                                                               std::optional<std::string> parent_menu_name) {
    auto chat = std::make_shared<inbox_private_chat>();
    chat->parent_ = parent;
    chat->profile_ptr = std::move(profile_ptr);
    // Without a profile the id stays empty and both player_id and jid stay unset; the chat still
    // opens, with its field and block button disabled.
    if (auto* p = chat->profile_ptr.get()) {
        chat->profile_id = p->id();
        chat->player_id = social::jabber_layer::decimal_id(chat->profile_id);
        if (chat->player_id) chat->jid = social::jabber().player_jid(*chat->player_id);
    }
    std::weak_ptr<inbox_private_chat> weak = chat;
    chat->delegate_.stanza_received = [weak](const engine::stanza& s) {
        if (auto c = weak.lock()) c->stanza_received(s);
    };
    // Delegate callbacks hold the chat weakly, so the delegate it owns does not keep it alive.
    chat->delegate_.stanza_sent = [weak](const engine::stanza& s) {
        if (auto c = weak.lock()) c->stanza_sent(s);
    };
    chat->delegate_.auth_state_changed = [](bool) {};
    chat->build(parent_menu_name);
    // Comes after build(), since refresh() writes to the block label, the field and the message
    // list made there.
    chat->refresh();
    velmora2::inbox::set_silent(true);
    return chat;
}

std::string inbox_private_chat::nickname() const {
    const auto* p = profile_ptr.get();
    return p ? chat_parts::shown_nickname(p->getNickname(), profile_id) : profile_id;
}

void inbox_private_chat::build(const std::optional<std::string>& parent_menu_name) {
    const auto& cfg = config();
    const auto& styles = text_styles();
    std::weak_ptr<inbox_private_chat> weak = weak_from_this();

    // The title bar.
    auto bar = std::make_shared<engine::frame>();
    bar->set_id("title_bar");
    bar->set_texture(std::string(title_bar_texture));
    auto bar_row = std::make_shared<engine::horizontal_layout>();
    // Without a menu name there is no back button, and the title bar holds the title alone.
    if (parent_menu_name) {
        ui.back = std::make_shared<engine::text_button>();
        ui.back->set_id("back");
        ui.back->set_texture(std::string(back_texture));
        ui.back->set_text_style(styles.get("small_hl").build());
        ui.back->set_text(*parent_menu_name);
        connections_.push_back(ui.back->clicked.connect_scoped([weak](engine::button&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto parent = self->parent_.lock()) parent->pop_submenu();
        }));
        bar_row->add_widget(ui.back);
    }
    bar_row->add_widget(parts::hspacer());
    ui.title = parts::label("title", "small_hl", engine::messages().lookup("KEY_INBOX_PROFILE"));
    bar_row->add_widget(ui.title);
    bar_row->add_widget(parts::hspacer());
    bar->set_layout(bar_row);

    // The contact's header.
    const auto* profile = profile_ptr.get();
    auto header = std::make_shared<engine::horizontal_layout>();
    header->set_spacing(cfg.hspacing);
    ui.avatar = std::make_shared<velmora2::native::avatar_widget>();
    ui.avatar->set_id("avatar");
    ui.avatar->setUrl(profile ? profile->getAvatarUrl() : std::string());
    ui.avatar->setAvatarSize(chat_parts::large_avatar_size);
    ui.avatar->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    ui.avatar->disable();
    header->add_widget(ui.avatar);
    auto who = std::make_shared<engine::vertical_layout>();
    who->set_size_policy(engine::size_policy::maximum);
    ui.nickname = parts::label("nickname", "inbox_news_item_title", nickname());
    who->add_widget(ui.nickname);
    auto level_row = std::make_shared<engine::horizontal_layout>();
    level_row->set_spacing(cfg.hspacing);
    // A missing profile counts as level 0. A level with no record in the database leaves the name
    // empty, while the badge still shows the number.
    const int level = profile ? profile->getLevel() : 0;
    ui.level = std::make_shared<engine::count_badge>();
    ui.level->set_id("level");
    ui.level->set_texture(std::string(level_badge_texture));
    ui.level->set_text_style(styles.get("badge").build());
    ui.level->set_count(level);
    level_row->add_widget(ui.level);
    std::string level_name;
    if (auto record = velmora2::LevelsDatabase().get(level); record.get())
        level_name = velmora2::StringsDatabase().get(record->getNameKey());
    ui.level_name = parts::label("level_name", "small_hl", std::move(level_name));
    level_row->add_widget(ui.level_name);
    who->add_layout(level_row);
    header->add_layout(who);
    ui.block = std::make_shared<engine::container_button>();
    ui.block->set_id("block");
    ui.block->set_texture(std::string(block_texture));
    auto block_row = std::make_shared<engine::horizontal_layout>();
    block_row->add_widget(parts::icon("block_icon", std::string(block_icon)));
    // Left empty because refresh() sets the text to block or unblock, whichever fits the player's
    // state.
    ui.block_label = parts::label("block_label", "button_regular", "");
    block_row->add_widget(ui.block_label);
    ui.block->set_layout(block_row);
    ui.block->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    ui.block->set_alignment(engine::align::vcenter);
    connections_.push_back(ui.block->clicked.connect_scoped([weak](engine::button&) {
        if (auto self = weak.lock()) self->on_block();
    }));
    // The blacklist is keyed by the numeric player id, so without one there is nothing to block.
    if (!player_id) ui.block->disable();
    header->add_widget(ui.block);
    auto header_widget = std::make_shared<engine::widget>();
    header_widget->set_id("profile_header");
    header_widget->set_layout(header);

    // Under them, the messages and the footer.
    page_ = chat_parts::build_page(ui, "private_chat", {bar, header_widget}, [weak](const std::string& text) {
        if (auto self = weak.lock()) self->send(text);
    });
}

// Starts from nothing each time: listening stops, the list empties and the last message time is
// forgotten, so the first message shown gets a time label again. Run after a block, an unblock and
// at creation.
void inbox_private_chat::refresh() {
    listening_.release();
    chat_parts::clear(page_.list);
    last_timestamp.reset();
    const bool blocked = player_id && velmora2::inbox::is_blocked(*player_id);
    ui.block_label->set_text(engine::messages().lookup(blocked ? "KEY_INBOX_UNBLOCK" : "KEY_INBOX_BLOCK"));
    // Returns before a delegate is added, so a blocked player's messages do not reach this page
    // while the notice is up.
    if (blocked) {
        show_blocked_notice();
        ui.input->disable();
        ui.scroll->scroll_to_top();
        return;
    }
    if (!jid) {
        // Nobody to talk to: a profile that is no chat player, or no chat login yet.
        ui.input->disable();
        return;
    }
    listening_ = social::jabber().add_delegate(&delegate_);
    if (auto* archive = social::jabber().archive()) {
        if (auto conversation = archive->get(*jid)) {
            // Replays the newest messages only. With 120 stored and a limit of 50 it would start
            // at index 70; with 30 it starts at 0. The comparison comes first because the sizes
            // are unsigned and 30 - 50 would wrap to a huge number.
            const std::size_t first = conversation->size() > replayed_messages ? conversation->size() - replayed_messages : 0;
            for (std::size_t i = first; i < conversation->size(); ++i) {
                const auto& m = (*conversation)[i];
                const std::string stamp = m.ts.value_or(std::string(unstamped));
                // A stored message with a sid is shown as the contact's, one without as the
                // player's own. Both calls skip the sounds, which belong to live messages.
                if (m.sid) add_chat_message(m.text, stamp);
                else add_player_message(m.text, stamp);
            }
        }
    }
    // Needed after an unblock, when the field is still disabled from the blocked state.
    ui.input->enable();
    chat_parts::scroll_to_bottom(*ui.scroll);
}

void inbox_private_chat::show_blocked_notice() {
    auto icon = parts::icon("blocked_icon", std::string(blocked_icon));
    icon->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    chat_parts::add_row(page_.list, centred_row(icon));
    chat_parts::add_row(page_.list, notice_line("blocked_hint", "button_regular", engine::messages().lookup("KEY_INBOX_BLOCKED_HINT_1")));
    chat_parts::add_row(page_.list, notice_line("blocked_text", "normal_hl", engine::messages().lookup("KEY_INBOX_BLOCKED_HINT_2")));
}

// Tests run from the oldest range down, because a large age would also pass the smaller limits. An
// age of 3 days (259200 s) fails the 7-day test, passes the 2-day one and gives weekday and time.
// Exactly 86400 s still counts as today, as does a negative age from a stamp ahead of the clock.
std::string inbox_private_chat::time_format(double age) {
    if (age > 365 * day) return "%Y %b %d";
    if (age > 7 * day) return "%a, %b %d, %H:%M";
    if (age > 2 * day) return "%a %H:%M";
    if (age > day) return engine::messages().lookup("KEY_DATE_FORMAT_YESTERDAY");
    return engine::messages().lookup("KEY_DATE_FORMAT_TODAY");
}

std::string inbox_private_chat::format_time(double t) const { return time_format(engine::device_clock().now() - t); }

void inbox_private_chat::add_timestamp(const std::string& stamp) {
    const double t = social::xmpp_ext::time(stamp);
    chat_parts::add_row(page_.list, chat_parts::centred_label("time", "inbox_chat_timestamp", format::date_string(t, format_time(t))));
}

// Measures the gap to the previous message, not to the previous label. With a gap of 300 s,
// messages at 0, 200 and 400 share the label of the first, and one at 701 gets its own. With no
// message yet the answer is yes.
bool inbox_private_chat::timestamp_available(double t) const {
    return !last_timestamp || t - *last_timestamp > label_gap_seconds;
}

void inbox_private_chat::add_player_message(const std::string& text, const std::string& stamp) {
    const double t = social::xmpp_ext::time(stamp);
    if (timestamp_available(t)) add_timestamp(stamp);
    // Updated after the check above, which has to see the previous message's time, and updated
    // even when no label was added.
    last_timestamp = t;
    chat_parts::add_row(page_.list, chat_parts::build_own_row(text).row);
    // The player's own message brings the list to its end wherever it was scrolled, unlike the
    // contact's.
    chat_parts::scroll_to_bottom(*ui.scroll);
}

void inbox_private_chat::add_chat_message(const std::string& text, const std::string& stamp) {
    // Whether the list follows is decided before anything is added: a time label of its own
    // must not make the list stop following.
    const bool bottom = chat_parts::at_bottom(*ui.scroll);
    const double t = social::xmpp_ext::time(stamp);
    if (timestamp_available(t)) add_timestamp(stamp);
    last_timestamp = t;
    const auto* p = profile_ptr.get();
    // No nickname is passed, as the header already names the one contact this page shows.
    chat_parts::add_row(page_.list, chat_parts::build_other_row(p ? p->getAvatarUrl() : std::string(), std::nullopt, text, false).row);
    if (bottom) chat_parts::scroll_to_bottom(*ui.scroll);
}

void inbox_private_chat::stanza_received(const engine::stanza& s) {
    if (!jid || !social::jabber_layer::is_chat_message(s)) return;
    // Compared without the resource, so a message from "<jid>/phone" and one from "<jid>/tablet"
    // both belong to this chat, while other players' messages are dropped.
    if (social::jabber_layer::jid_without_resource(s.attribute_or_empty("from")) != *jid) return;
    const std::string* body = social::jabber_layer::body_text(s);
    // A chat stanza without a body carries no text to show.
    if (!body) return;
    // A message with a delay stamp was held back before delivery and is added without a sound.
    if (!social::xmpp_ext::stamp_of(s)) engine::sounds().play(chat_parts::received_sound);
    add_chat_message(*body, social::xmpp_ext::delay_stamp());
}

void inbox_private_chat::stanza_sent(const engine::stanza& s) {
    if (!jid || !social::jabber_layer::is_chat_message(s)) return;
    // The delegate hears of messages sent to others as well, so the recipient is checked here as
    // the sender is on receiving.
    if (social::jabber_layer::jid_without_resource(s.attribute_or_empty("to")) != *jid) return;
    const std::string* body = social::jabber_layer::body_text(s);
    if (!body) return;
    add_player_message(*body, social::xmpp_ext::delay_stamp());
    engine::sounds().play(chat_parts::sent_sound);
}

void inbox_private_chat::send(const std::string& text) {
    // The field empties before the checks, so it is cleared also when nothing is sent.
    ui.input->set_text("");
    if (text.empty() || !jid || closed_) return;
    auto& chat = social::jabber();
    auto player = velmora2::Player_GetInstance();
    if (!chat.listener() || !player) {
        engine::logs().error("private chat: no chat login to send through; the message is dropped");
        return;
    }
    // The player's nickname, level and avatar travel with the message as an extra element beside
    // the body; attributes are text, hence the level's conversion.
    auto profile = engine::stanza::element(std::string(velmora2::inbox::profile_element),
                                           {{"xmlns", std::string(velmora2::inbox::profile_namespace)},
                                            {"nickname", player->getNickname()},
                                            {"level", std::to_string(player->getLevel())},
                                            {"avatarUrl", player->getAvatarUrl()}});
    // No bubble is added here; stanza_sent() does that, and adding one in both places would show
    // the message twice.
    chat.send_message(*jid, text, {std::move(profile)});
}

void inbox_private_chat::on_block() {
    if (!player_id || closed_) return;
    // Unblocking takes effect at once, while blocking asks first.
    if (velmora2::inbox::is_blocked(*player_id)) {
        velmora2::inbox::remove_from_blacklist(*player_id);
        refresh();
        return;
    }
    const std::string name = nickname();
    const auto& m = engine::messages();
    auto dialog = confirm_window::create(m.lookup("KEY_BLOCK_TITLE", name), m.lookup("KEY_BLOCK_TEXT", name),
                                         m.lookup("KEY_BLOCK_CONFIRM"), m.lookup("KEY_BLOCK_CANCEL"));
    std::weak_ptr<inbox_private_chat> weak = weak_from_this();
    core::show_dialog(dialog, [weak](std::optional<confirm_window::result_code> result) {
        auto self = weak.lock();
        // A dialog that ends without a result gives an empty optional, which does not equal
        // RESULT_CONFIRM, so the player stays unblocked.
        if (self && result == confirm_window::RESULT_CONFIRM) self->block_confirmed();
    });
}

void inbox_private_chat::block_confirmed() {
    // Checked again because the chat may have been closed while the dialog was open.
    if (!player_id || closed_) return;
    engine::logs().debug(std::to_string(*player_id) + " BLOCKED!");
    velmora2::inbox::add_to_blacklist(*player_id);
    refresh();
}

void inbox_private_chat::on_close() {
    // A second call must do nothing: it would switch off the silence that another chat, opened in
    // the meantime, had set for itself.
    if (closed_) return;
    closed_ = true;
    // What came in while the chat was open counts as read from here on.
    if (player_id) velmora2::inbox::mark_as_read(*player_id);
    velmora2::inbox::set_silent(false);
    listening_.release();
}

}  // namespace ui::widgets
