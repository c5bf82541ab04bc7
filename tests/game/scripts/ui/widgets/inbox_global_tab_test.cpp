/*
 * Drives the global chat tab against a recorded chat connection: the stanzas it sends are compared
 * exactly, and scripted room messages are fed in to see which bubbles appear. The first activation
 * joins the room, closing leaves it, and a refresh does both in turn. Incoming messages are
 * filtered by sender, gathered into bubbles, named from the profile database or the message, and
 * sounded when live. A sent text is not shown at once but appears when the room returns it, so
 * sending and showing are checked apart. Tests that open a tab close it before they end.
 */
#include "game/scripts/ui/widgets/inbox_global_tab.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/text_prompt.hpp"
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"
#include "tests/game/scripts/ui/inbox_fixture.hpp"

namespace {

using ui::widgets::inbox_global_tab;
namespace chat_parts = ui::widgets::chat_parts;

class inbox_global_tab_test : public velmora_test::inbox_fixture {
protected:
    // The root gets its size before the activation, so messages that arrive once the tab has
    // joined are laid out in a real area. Passing false leaves the tab idle, for tests that look
    // at the activation itself.
    std::shared_ptr<inbox_global_tab> open_tab(bool activate = true) {
        auto tab = inbox_global_tab::create(parent);
        tab->root()->set_size(1, 0.8);
        if (activate) tab->activated();
        return tab;
    }
    // The bubbles top to bottom, each as its nickname line and its lines joined by " | ".
    static std::vector<std::string> bubbles(const inbox_global_tab& tab) {
        // A bubble with an avatar is another player's and starts with "< ", one without is the
        // player's own and starts with "> ". Two lines from Marlo read "< Marlo | one | two"; the
        // player's own bubble has no nickname line and reads "> mine | mine again".
        std::vector<std::string> out;
        for (const auto& item : tab.ui.messages_layout->items()) {
            std::string joined;
            auto lines = texts(*item.widget, "nickname");
            for (const auto& line : texts(*item.widget, "line")) lines.push_back(line);
            // The separator goes in only once joined holds text, so the first part gets none in
            // front.
            for (const auto& line : lines) joined += (joined.empty() ? "" : " | ") + line;
            out.push_back((count(*item.widget, "avatar") ? "< " : "> ") + joined);
        }
        return out;
    }
    static void type(inbox_global_tab& tab, const std::string& text) {
        // The text takes the path of a real entry: editing opens the prompt, and the prompt's
        // answer is what makes the tab send. An answer without an open prompt would prove nothing,
        // hence the assert.
        tab.ui.input->begin_editing();
        ASSERT_TRUE(engine::text_prompt().is_open());
        engine::text_prompt().answer(text);
    }
    // Builds the stanza the tab is expected to send. Leaving is marked by the type "unavailable"
    // and has no child; joining has no type and carries the multi-user chat element.
    static engine::stanza presence(const std::string& to, bool leave) {
        if (leave) return engine::stanza::element("presence", {{"to", to}, {"type", "unavailable"}});
        return engine::stanza::element("presence", {{"to", to}},
                                       {engine::stanza::element("x", {{"xmlns", "http://jabber.org/protocol/muc"}})});
    }
};

TEST_F(inbox_global_tab_test, joins_the_room_at_its_first_activation_and_leaves_it_when_closed) {
    auto before = sent_count();
    auto tab = open_tab(false);
    EXPECT_FALSE(tab->initialized);
    EXPECT_EQ(sent_count(), before) << "created idle";
    tab->activated();
    // The second activation must send nothing: the single presence expected below covers both
    // calls.
    tab->activated();
    EXPECT_TRUE(tab->initialized);
    EXPECT_EQ(tab->room_id, room);
    EXPECT_TRUE(tab->listening());
    EXPECT_EQ(sent_since(before), (std::vector<engine::stanza>{presence(std::string(room) + "/17", false)}));
    before = sent_count();
    tab->on_close();
    // Closing twice is allowed, and the second call must not send another leave.
    tab->on_close();
    EXPECT_FALSE(tab->listening());
    EXPECT_EQ(sent_since(before), (std::vector<engine::stanza>{presence(std::string(room) + "/17", true)}))
        << "the same occupant it joined as, once";
    // The room is fed once more after the close to show that the tab has really stopped listening,
    // not only that its flag changed.
    room_message("41", "after the close");
    EXPECT_TRUE(bubbles(*tab).empty());
}

TEST_F(inbox_global_tab_test, before_the_chat_login_it_waits_and_joins_at_a_later_activation) {
    // With the chat connection gone, the activation has no room to join and leaves initialized
    // false, which is what lets a later activation try again.
    social::jabber().disconnect();
    auto tab = open_tab();
    EXPECT_FALSE(tab->initialized);
    type(*tab, "anyone?");
    EXPECT_EQ(tab->ui.input->text(), "anyone?") << "nothing to send to: the text stays";
    tab->on_close();  // nothing to leave, nothing thrown
    auto next = open_tab(false);
    // The login comes after the tab was created but before its activation, so the tab has to look
    // at the connection when activated, not when built.
    log_in_chat(player_id);
    const auto before = sent_count();
    next->activated();
    EXPECT_TRUE(next->initialized);
    EXPECT_EQ(sent_since(before).size(), 1u);
    next->on_close();
}

TEST_F(inbox_global_tab_test, groups_bubbles_by_sender_and_skips_blocked_and_foreign_senders) {
    // Player 41 is in the profile database, 63 is not, 52 is blocked, and 17 is the player. These
    // four cover the kinds of sender that the messages below mix.
    known(41, "Marlo");
    velmora2::inbox::add_to_blacklist(52);
    auto tab = open_tab();
    room_message("41", "one", std::string("Marlo"));
    room_message("52", "blocked", std::string("Pest"));
    // The blocked message between "one" and "two" leaves no trace, so both lines still share one
    // bubble: a skipped sender must not end the group.
    room_message("41", "two");
    room_message("bot", "not a player id");
    room_message("", "the room itself speaks");
    room_message("41", "another room", std::nullopt, std::nullopt, "global@muc.elsewhere");
    // The sender has to be a plain player number. "41/x" and "041" are refused, though a lenient
    // conversion would read both as 41 and credit the words to Marlo.
    room_message("41/x", "a slash in the nickname");
    room_message("041", "a padded id");
    room_message("63", "three", std::string("Kima"));
    room_message("17", "mine", std::string("Rook"));
    room_message("17", "mine again");
    // This message carries the player's own nickname but comes from 63, so it belongs on the other
    // side. Own messages are told by the occupant's id, not by the name.
    room_message("63", "four", std::string("Rook"));
    EXPECT_EQ(bubbles(*tab), (std::vector<std::string>{"< Marlo | one | two", "< Kima | three", "> mine | mine again",
                                                       "< Rook | four"}))
        << "a nickname element only names an unknown sender: the occupant is who sent it, not the player";
    tab->on_close();
}

TEST_F(inbox_global_tab_test, live_messages_sound_and_the_rooms_history_is_silent_but_grouped) {
    auto tab = open_tab();
    // A message with a time stamp is the room's history and one without is live. The same sender's
    // lines join across that border, so three lines end up in one bubble while a single received
    // sound is played.
    room_message("41", "said earlier", std::string("Marlo"), std::string("2024-01-01T11:00:00Z"));
    room_message("41", "and again", std::string("Marlo"), std::string("2024-01-01T11:01:00Z"));
    EXPECT_TRUE(sounds().empty());
    room_message("41", "now", std::string("Marlo"));
    room_message("17", "hello all", std::string("Rook"));
    EXPECT_EQ(sounds(), (std::vector<std::string>{std::string(chat_parts::received_sound), std::string(chat_parts::sent_sound)}));
    EXPECT_EQ(bubbles(*tab), (std::vector<std::string>{"< Marlo | said earlier | and again | now", "> hello all"}));
    tab->on_close();
}

TEST_F(inbox_global_tab_test, names_come_from_the_profile_database_else_the_message_when_they_pass_the_name_rules) {
    known(41, "Marlo");
    auto tab = open_tab();
    struct row {
        std::string sender;
        std::optional<std::string> nick;
        std::string shown;
    };
    // The database's name wins over the message's, so "Impostor" shows as Marlo. A leading space,
    // too long a name, an empty one or none at all falls back to the id, while "[b]Bo[/b]" is
    // shown letter for letter. The senders all differ, so each message starts a bubble of its own
    // and back() is the one just added.
    for (const row& r : {row{"41", std::string("Impostor"), "Marlo"}, row{"63", std::string("Kima"), "Kima"},
                         row{"64", std::string("[b]Bo[/b]"), "[b]Bo[/b]"}, row{"65", std::string(" Lead"), "65"},
                         row{"66", std::string("Far too long a name"), "66"}, row{"67", std::nullopt, "67"},
                         row{"68", std::string(""), "68"}}) {
        room_message(r.sender, "hi", r.nick);
        ASSERT_FALSE(tab->ui.messages_layout->items().empty());
        EXPECT_EQ(texts(*tab->ui.messages_layout->items().back().widget, "nickname"), (std::vector<std::string>{r.shown}))
            << r.sender;
    }
    tab->on_close();
}

TEST_F(inbox_global_tab_test, a_tap_on_a_known_player_opens_a_private_chat_and_others_open_nothing) {
    known(41, "Marlo");
    auto tab = open_tab();
    room_message("63", "stranger", std::string("Kima"));
    room_message("41", "friend", std::string("Marlo"));
    auto& items = tab->ui.messages_layout->items();
    ASSERT_EQ(items.size(), 2u);
    // The avatar is taken as the bubble's first child; the assert on the cast catches a change in
    // that order.
    auto stranger_avatar = std::dynamic_pointer_cast<engine::button>(items[0].widget->children().front());
    ASSERT_TRUE(stranger_avatar);
    stranger_avatar->click();
    EXPECT_TRUE(parent->pushed.empty()) << "known only from the room: nothing opens";
    // The handler is called directly with the id for the known player. The stranger's click above
    // went through the avatar button itself and had to push nothing.
    tab->chat_btn_handler(41);
    ASSERT_EQ(parent->pushed.size(), 1u);
    EXPECT_TRUE(parent->pushed[0].hide_nav_bar);
    auto chat = std::dynamic_pointer_cast<ui::widgets::inbox_private_chat>(parent->pushed[0].menu);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->profile_id, "41");
    ASSERT_TRUE(chat->ui.back);
    EXPECT_EQ(chat->ui.back->text(), "Global");
    // The chat that was opened is closed first, then the tab that opened it.
    chat->on_close();
    tab->on_close();
}

TEST_F(inbox_global_tab_test, refresh_empties_the_list_and_rejoins_for_the_history) {
    auto tab = open_tab();
    room_message("41", "before", std::string("Marlo"));
    const auto before = sent_count();
    // The leave must go out before the join. The order of the two stanzas is part of the
    // comparison, since joining anew is what makes the room send its history again.
    tab->refresh();
    EXPECT_TRUE(bubbles(*tab).empty());
    EXPECT_EQ(sent_since(before), (std::vector<engine::stanza>{presence(std::string(room) + "/17", true),
                                                               presence(std::string(room) + "/17", false)}));
    // The room repeats the old message as history. As the list was emptied, it shows once, and the
    // live line joins its bubble.
    room_message("41", "before", std::string("Marlo"), std::string("2024-01-01T11:59:00Z"));
    room_message("41", "after", std::string("Marlo"));
    EXPECT_EQ(bubbles(*tab), (std::vector<std::string>{"< Marlo | before | after"}))
        << "the first after the refresh starts a bubble of its own";
    tab->on_close();
}

TEST_F(inbox_global_tab_test, others_messages_follow_only_at_the_bottom_and_the_players_own_always) {
    auto tab = open_tab();
    tab->root()->set_size(1, 0.3);
    // The area is cut to 0.3 and the senders alternate, so the twenty messages make twenty bubbles
    // and overflow it. Without an overflow, top and bottom would be the same place and the checks
    // below would prove nothing.
    for (int i = 0; i < 20; ++i) room_message(i % 2 ? "41" : "63", "line " + std::to_string(i), std::string("X"));
    ASSERT_GT(tab->ui.scroll->overflow().y, 0);
    EXPECT_TRUE(chat_parts::at_bottom(*tab->ui.scroll));
    tab->ui.scroll->scroll_to_top();
    // Another player's message must not pull the reader away from older lines; the player's own
    // message afterwards does jump to the bottom.
    room_message("41", "while scrolled up", std::string("X"));
    EXPECT_EQ(tab->ui.scroll->scroll_position().y, 0);
    room_message("17", "mine", std::string("Rook"));
    EXPECT_TRUE(chat_parts::at_bottom(*tab->ui.scroll));
    tab->on_close();
}

TEST_F(inbox_global_tab_test, sends_to_the_room_with_the_players_nickname) {
    auto tab = open_tab();
    const auto before = sent_count();
    type(*tab, "");
    EXPECT_EQ(sent_count(), before) << "an empty text sends nothing";
    type(*tab, "selling cheap");
    auto sent = sent_since(before);
    ASSERT_EQ(sent.size(), 1u);
    // The whole stanza is compared, including the order of its children: the nickname element
    // first, then the body.
    EXPECT_EQ(sent[0], engine::stanza::element(
                           "message", {{"to", room}, {"type", "groupchat"}, {"ns", "jabber:client"}},
                           {engine::stanza::element("nick", {{"xmlns", "http://jabber.org/protocol/nick"}},
                                                    {engine::stanza::text_node("Rook")}),
                            engine::stanza::element("body", {}, {engine::stanza::text_node("selling cheap")})}));
    EXPECT_EQ(tab->ui.input->text(), "");
    EXPECT_TRUE(bubbles(*tab).empty()) << "the player's message shows when the room sends it back";
    tab->on_close();
}

// The simulated world gives its players ids that are no numbers ("p1"): the player's own
// messages are still the player's.
TEST_F(inbox_global_tab_test, the_players_own_occupant_counts_whatever_its_id_looks_like) {
    // The chat login is replaced before the tab opens, as the occupant is the room's address with
    // the chat id behind it, here ending in "/p1".
    log_in_chat("p1");
    auto tab = open_tab();
    EXPECT_EQ(tab->occupant(), std::string(room) + "/p1");
    room_message("p1", "mine", std::string("Rook"));
    // "p2" is neither a number nor the player's own id, so it is dropped like any other foreign
    // sender.
    room_message("p2", "another world player", std::string("Kima"));
    EXPECT_EQ(bubbles(*tab), (std::vector<std::string>{"> mine"}));
    tab->on_close();
}

}  // namespace
