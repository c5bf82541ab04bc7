/*
 * Assembles the widget trees of a chat page and of the rows in its message list, and hands back
 * small structs of shared pointers to the parts a caller needs later. A page is stacked from the
 * caller's own widgets, the scrolling list and the footer, whose field passes its finished text to
 * the caller's callback. Rows are made separately: a bubble is filled line by line, set beside its
 * tail, and put into the list with add_row. No state is kept between calls, so the caller must
 * hold the returned page for as long as its connections should work.
 */
#include "game/scripts/ui/widgets/chat_parts.hpp"

#include <utility>
#include <vector>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/text_entry.hpp"
#include "game/scripts/velmora2/name_rules.hpp"

namespace ui::widgets::chat_parts {

namespace {

engine::text_style_ptr style(std::string_view name) { return text_styles().get(name).build(); }

// Fixed in size and aligned to the top, so the tail stays by the bubble's first line however tall
// the text makes the bubble.
std::shared_ptr<engine::picture> tail(std::string_view texture) {
    auto t = std::make_shared<engine::picture>();
    t->set_id("tail");
    t->set_texture(std::string(texture));
    t->set_mode(engine::picture_mode::keep_aspect);
    t->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    t->set_alignment(engine::align::top);
    return t;
}

// The root is either the button itself or a plain frame; in the second case `button` stays null
// and must be tested before a tap is connected. `lines` is also the root's layout, so lines added
// after this call still appear in the bubble.
bubble make_bubble(std::string_view texture, std::string_view text_style, bool tappable) {
    bubble b;
    b.style = std::string(text_style);
    b.lines = std::make_shared<engine::vertical_layout>();
    if (tappable) {
        b.button = std::make_shared<engine::container_button>();
        b.button->set_texture(std::string(texture));
        b.root = b.button;
    } else {
        auto f = std::make_shared<engine::frame>();
        f->set_texture(std::string(texture));
        b.root = f;
    }
    b.root->set_id("bubble");
    b.root->set_layout(b.lines);
    b.root->set_size_policy(engine::size_policy::minimum, engine::size_policy::minimum);
    return b;
}

// add_row takes a widget, not a layout, so each row's layout is wrapped in one.
std::shared_ptr<engine::widget> row_widget(engine::layout_ptr layout) {
    auto row = std::make_shared<engine::widget>();
    row->set_id("row");
    row->set_layout(std::move(layout));
    return row;
}

}  // namespace

message_list build_message_list() {
    const auto& cfg = config();
    message_list l;
    l.frame = std::make_shared<engine::frame>();
    l.frame->set_id("messages_frame");
    l.frame->set_texture(std::string(list_frame_texture));
    l.frame->set_size_policy(engine::size_policy::maximum, engine::size_policy::maximum);
    auto frame_layout = std::make_shared<engine::vertical_layout>();
    l.scroll = std::make_shared<engine::scroll_area>();
    l.scroll->set_id("messages");
    l.scroll->set_scroll_type(engine::scroll_type::vertical);
    l.scroll->set_scroll_bar_texture(std::string(scroll_bar_texture));
    l.scroll->set_size_policy(engine::size_policy::maximum, engine::size_policy::maximum);
    // The same layout is the scroll area's content and the struct's `messages_layout`, so a row
    // added through the struct lands inside the scroll area.
    l.messages_layout = std::make_shared<engine::vertical_layout>();
    l.messages_layout->set_spacing(1.5 * cfg.vspacing);
    l.scroll->set_layout(l.messages_layout);
    frame_layout->add_widget(l.scroll);
    l.frame->set_layout(frame_layout);
    return l;
}

void add_row(message_list& list, engine::widget_ptr row) { list.messages_layout->add_widget(std::move(row)); }

void clear(message_list& list) {
    parts::take_widgets(*list.messages_layout);
    // Goes back to the top so that a position reached in the old, longer list is not carried over
    // to the next rows.
    list.scroll->scroll_to_top();
}

// The overflow is the furthest scroll position: with 0.5, a position of 0.49995 counts as the
// bottom and 0.4998 does not. With no overflow, position 0 is the bottom. Ask before adding a row,
// because a new row can raise the overflow.
bool at_bottom(const engine::scroll_area& scroll) {
    return scroll.scroll_position().y >= scroll.overflow().y - bottom_tolerance;
}

void scroll_to_bottom(engine::scroll_area& scroll) { scroll.scroll_to({0, scroll.overflow().y}); }

footer build_footer() {
    const auto& cfg = config();
    footer f;
    f.root = std::make_shared<engine::frame>();
    f.root->set_id("footer");
    f.root->set_texture(std::string(footer_texture));
    f.root->set_vsize_policy(engine::size_policy::fixed);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    f.input = std::make_shared<engine::line_edit>();
    f.input->set_id("input");
    f.input->set_texture(std::string(field_texture));
    f.input->set_hint(engine::messages().lookup("KEY_CHAT_PROMT"));
    f.input->set_hint_style(style("inbox_chat_message_hint"));
    f.input->set_text_style(style("inbox_chat_message_hint"));
    f.input->set_hsize_policy(engine::size_policy::maximum);
    row->add_widget(f.input);
    f.send = parts::label("send", "button_regular", engine::messages().lookup("KEY_INBOX_SEND"));
    f.send->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    f.send->set_alignment(engine::align::vcenter);
    row->add_widget(f.send);
    f.root->set_layout(row);
    // The subscription lives in the footer struct, so it ends with the struct even if the field
    // itself is still shown.
    f.prompt = type_through_prompt(f.input);
    return f;
}

// `ui` and the returned page share the same widgets, but only the page owns the connections.
// Dropping it leaves a visible page whose field no longer reports to `on_send`.
page build_page(page_widgets& ui, std::string id, const std::vector<engine::widget_ptr>& above,
                std::function<void(const std::string&)> on_send) {
    page p;
    ui.root = std::make_shared<engine::widget>();
    ui.root->set_id(std::move(id));
    auto layout = std::make_shared<engine::vertical_layout>();
    layout->set_spacing(config().vspacing);
    for (const auto& w : above) layout->add_widget(w);
    p.list = build_message_list();
    ui.scroll = p.list.scroll;
    ui.messages_layout = p.list.messages_layout;
    layout->add_widget(p.list.frame);
    p.entry = build_footer();
    ui.input = p.entry.input;
    ui.send = p.entry.send;
    // The text is passed on as it comes: ignoring an empty message or emptying the field
    // afterwards is left to the callback.
    p.sending = ui.input->editing_finished.connect_scoped(std::move(on_send));
    layout->add_widget(p.entry.root);
    ui.root->set_layout(layout);
    return p;
}

std::shared_ptr<engine::text_label> add_line(bubble& b, const std::string& text, std::string_view text_style) {
    auto l = std::make_shared<engine::text_label>();
    l->set_id("line");
    l->set_text_style(style(text_style));
    l->set_text(text);
    if (l->preferred_size().x > bubble_text_width) {
        l->set_width(bubble_text_width);
        l->set_word_wrap(true);
    }
    b.lines->add_widget(l);
    return l;
}

// Uses the style the bubble was made with, so later lines match the first.
std::shared_ptr<engine::text_label> add_line(bubble& b, const std::string& text) { return add_line(b, text, b.style); }

own_row build_own_row(const std::string& text) {
    own_row r;
    r.message = make_bubble(own_bubble_texture, own_message_style, false);
    add_line(r.message, text);
    auto layout = std::make_shared<engine::horizontal_layout>();
    // The spacer comes first and takes the spare width, which pushes the bubble and its tail to
    // the right edge.
    layout->add_widget(parts::hspacer());
    layout->add_widget(r.message.root);
    layout->add_widget(tail(own_tail_texture));
    r.row = row_widget(layout);
    return r;
}

other_row build_other_row(const std::string& avatar_url, const std::optional<std::string>& nickname,
                          const std::string& text, bool tappable) {
    other_row r;
    r.avatar = std::make_shared<velmora2::native::avatar_widget>();
    r.avatar->set_id("avatar");
    r.avatar->setUrl(avatar_url);
    r.avatar->setAvatarSize(small_avatar_size);
    r.avatar->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    r.avatar->set_alignment(engine::align::top);
    // Without taps the avatar is disabled too, so no part of the row reacts.
    if (!tappable) r.avatar->disable();
    r.message = make_bubble(other_bubble_texture, other_message_style, tappable);
    // Only a missing nickname leaves this line out; an empty string would still add one. The id
    // replaces "line", which tells the name apart from the message lines.
    if (nickname) add_line(r.message, *nickname, nickname_style)->set_id("nickname");
    add_line(r.message, text);
    auto layout = std::make_shared<engine::horizontal_layout>();
    layout->add_widget(r.avatar);
    layout->add_widget(tail(other_tail_texture));
    layout->add_widget(r.message.root);
    layout->add_widget(parts::hspacer());
    r.row = row_widget(layout);
    return r;
}

std::shared_ptr<engine::text_label> centred_label(std::string id, std::string_view text_style, std::string text, bool wrap) {
    auto l = parts::label(std::move(id), std::string(text_style), std::move(text), wrap);
    l->set_text_alignment(engine::align::center);
    // Centring shows only when the label is wider than its text, so the label stretches across the
    // list.
    l->set_hsize_policy(engine::size_policy::maximum);
    return l;
}

std::string shown_nickname(std::string_view nickname, std::string_view id) {
    // A result that tests true means the nickname breaks a rule, and the id is shown unchecked in
    // its place. Either way the text is copied, so it may outlive the views passed in.
    return velmora2::nickname_problem(nickname) ? std::string(id) : std::string(nickname);
}

}  // namespace ui::widgets::chat_parts
