/*
 * Exercises the private chat page against a scripted server: archived messages are replayed on
 * opening, live ones are appended, typed text goes out as stanzas, and time labels are placed
 * between messages. Tests put messages or profiles in place first, since opening the page is what
 * reads them, then look at the widget tree, the sent stanzas, the sounds and the inbox store. The
 * page and the store share state: while a page is open the inbox is silent, and closing it marks
 * the conversation read and lets the inbox sound again. Blocking goes through a modal confirm
 * window and stops the page listening until the contact is unblocked.
 */
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/text_prompt.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/social/xmpp_ext/archive.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/modal/confirm_window.hpp"
#include "tests/game/scripts/ui/inbox_fixture.hpp"

namespace {

using ui::widgets::inbox_private_chat;
namespace inbox = velmora2::inbox;

constexpr std::int64_t peer = 41;

// Adds helpers that open a page, read its list back as plain strings and act as the player would.
class inbox_private_chat_test : public velmora_test::inbox_fixture {
protected:
    // A profile already in the database is used as it is, so a test can set a nickname before
    // opening; otherwise a default one is made with known(). Passing a back text gives the page
    // its back button.
    std::shared_ptr<inbox_private_chat> open(std::optional<std::string> back = std::nullopt, std::int64_t id = peer) {
        auto profile = velmora2::ProfileDatabase().hasProfile(std::to_string(id)) ? velmora2::ProfileDatabase().get(std::to_string(id))
                                                                                  : known(id);
        auto chat = inbox_private_chat::create(parent, profile, std::move(back));
        // The page needs a size before the scroll area can have a visible height to overflow.
        chat->ui.root->set_size(1, 0.8);
        return chat;
    }
    // The list as "time <label>" and "<bubble text>" items, top to bottom.
    static std::vector<std::string> listed(const inbox_private_chat& chat) {
        std::vector<std::string> out;
        // Walks the layout's own items, not a search by id, so labels and bubbles come out
        // interleaved exactly as they stand.
        for (const auto& item : chat.ui.messages_layout->items()) {
            const auto& w = *item.widget;
            // The cast is unchecked and relies on the id "time" being given to text labels only.
            if (w.id() == "time") out.push_back("time " + static_cast<const engine::text_label&>(w).text());
            else if (auto lines = texts(w, "line"); !lines.empty()) out.push_back(lines.front());
            else out.push_back("#" + w.id());
        }
        return out;
    }
    // Gives a UTC stamp on 1 January 2024, so stamp_at(11, 0) is "2024-01-01T11:00:00Z". That is
    // 20 characters, well within the buffer as long as hour and minute have two digits.
    static std::string stamp_at(int hour, int minute) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "2024-01-01T%02d:%02d:00Z", hour, minute);
        return buf;
    }
    // Types into the chat's field as the player does: a tap opens the device's prompt.
    static void type(inbox_private_chat& chat, const std::string& text) {
        // The prompt has to be open before it can be answered. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        chat.ui.input->begin_editing();
        ASSERT_TRUE(engine::text_prompt().is_open());
        engine::text_prompt().answer(text);
    }
    // Looks at the last modal view only, and gives null both when there is none and when it is of
    // another type, so callers assert on the result first.
    static std::shared_ptr<ui::confirm_window> confirm_shown() {
        auto modals = ui::core::view_controller().modal_views();
        return modals.empty() ? nullptr : std::dynamic_pointer_cast<ui::confirm_window>(modals.back());
    }
};

TEST_F(inbox_private_chat_test, a_long_conversation_replays_its_last_fifty_messages_oldest_first) {
    struct row {
        int archived;
        std::size_t shown;
    };
    // With 120 archived and 50 shown, the first line is m70 and the last m119. With 10 archived
    // nothing is cut, so the lines run from m0 to m9.
    for (row r : {row{120, 50}, row{10, 10}}) {
        const std::int64_t who = peer + r.archived;  // a conversation of its own each
        for (int i = 0; i < r.archived; ++i)
            server->receive(velmora_test::private_message(who, "m" + std::to_string(i), velmora_test::peer_profile{},
                                                          "2023-12-31T10:00:00Z"));
        auto chat = open(std::nullopt, who);
        auto lines = texts(*chat->ui.root, "line");
        ASSERT_EQ(lines.size(), r.shown) << r.archived;
        EXPECT_EQ(lines.front(), "m" + std::to_string(r.archived - static_cast<int>(r.shown)));
        EXPECT_EQ(lines.back(), "m" + std::to_string(r.archived - 1));
        EXPECT_TRUE(chat->listening());
        // Closed before the next round opens its own page, so two pages are not open at once.
        chat->on_close();
    }
}

TEST_F(inbox_private_chat_test, time_labels_go_before_the_first_message_and_after_more_than_half_an_hour) {
    auto chat = open();
    // The list must start empty, because the first label depends on no message standing before it.
    ASSERT_TRUE(listed(*chat).empty());
    chat->add_chat_message("first", stamp_at(11, 0));
    // 11:20 is 20 minutes after 11:00 and gets no label; 11:51 is 31 minutes after 11:20 and gets
    // one; 12:21 is exactly 30 minutes after 11:51 and gets none, so the limit itself does not
    // count.
    chat->add_player_message("twenty minutes on", stamp_at(11, 20));
    chat->add_chat_message("thirty-one later", stamp_at(11, 51));
    chat->add_player_message("exactly thirty later", stamp_at(12, 21));
    EXPECT_EQ(listed(*chat), (std::vector<std::string>{"time Today, 11:00", "first", "twenty minutes on",
                                                       "time Today, 11:51", "thirty-one later", "exactly thirty later"}));
    // An archive entry without a stamp counts as of 1970: a date more than a year old.
    chat->add_chat_message("undated", std::string(inbox_private_chat::unstamped));
    EXPECT_EQ(listed(*chat).back(), "undated");
    EXPECT_EQ(texts(*chat->ui.root, "time").size(), 2u) << "no gap back in time makes a label";
}

TEST_F(inbox_private_chat_test, a_labels_pattern_follows_the_messages_age) {
    struct row {
        double age_hours;
        std::string pattern;
    };
    const std::string today = engine::messages().lookup("KEY_DATE_FORMAT_TODAY");
    const std::string yesterday = engine::messages().lookup("KEY_DATE_FORMAT_YESTERDAY");
    // The looked-up texts are checked first because the rows below compare against these same
    // variables and could not notice a wrong translation.
    EXPECT_EQ(today, "Today, %H:%M");
    EXPECT_EQ(yesterday, "Yesterday, %H:%M");
    // Ages are in hours while time_format takes seconds, so 25 becomes 90000. The pairs 24/25 and
    // 48/49 pin the upper ends: 24 hours is still today and 48 still yesterday.
    for (row r : {row{0, today}, row{23, today}, row{24, today}, row{25, yesterday}, row{48, yesterday},
                  row{49, "%a %H:%M"}, row{24 * 8, "%a, %b %d, %H:%M"}, row{24 * 366, "%Y %b %d"}})
        EXPECT_EQ(inbox_private_chat::time_format(r.age_hours * 3600), r.pattern) << r.age_hours;
    // 23 hours ago lies on the day before by the calendar, and is still "Today".
    auto chat = open();
    // format_time takes a moment, not an age, and returns the pattern. Noon on 1 January less 23
    // hours is 13:00 on 31 December; add_timestamp then fills that pattern in.
    EXPECT_EQ(chat->format_time(noon_2024 - 23 * 3600), today);
    chat->add_timestamp("2023-12-31T13:00:00Z");
    EXPECT_EQ(texts(*chat->ui.root, "time"), (std::vector<std::string>{"Today, 13:00"}));
}

TEST_F(inbox_private_chat_test, chats_with_a_scripted_peer_and_sends_the_players_profile_with_each_message) {
    // Arrives while no page is open, so it counts as pending and reaches the page only through the
    // replay.
    receive(peer, "before the chat opened");
    ASSERT_EQ(inbox::contacts().at(peer).pending, 1);
    auto chat = open();
    EXPECT_TRUE(inbox::silent()) << "no inbox sound while a private chat is open";
    EXPECT_EQ(listed(*chat), (std::vector<std::string>{"time Today, 12:00", "before the chat opened"}));

    // Drops the sounds made so far, so the exact list below holds only what the next two messages
    // cause.
    engine::sounds().clear_record();
    receive(peer, "[b]still[/b] there? {0}");
    // Matching the sender by prefix or substring would let 412 into the conversation with 41; the
    // line list must stay at two entries.
    receive(412, "a player whose id holds the contact's");
    EXPECT_EQ(texts(*chat->ui.root, "line"), (std::vector<std::string>{"before the chat opened", "[b]still[/b] there? {0}"}))
        << "a peer's text on a plain label, as it came";
    EXPECT_EQ(sounds(), (std::vector<std::string>{std::string(ui::widgets::chat_parts::received_sound)}))
        << "the page's soft sound only, the inbox store is silent";

    // Taken just before typing, so stanzas sent earlier, for instance on opening, do not disturb
    // the count.
    const auto before = sent_count();
    type(*chat, "on my way");
    auto sent = sent_since(before);
    ASSERT_EQ(sent.size(), 1u);
    const auto& m = sent[0];
    EXPECT_EQ(m.name, "message");
    EXPECT_EQ(m.attribute_or_empty("to"), "41@chat.velmora");
    EXPECT_EQ(m.attribute_or_empty("type"), "chat");
    // The order matters as well as the number: the profile comes first, then the body. The profile
    // is compared as a whole element, so an extra or missing attribute fails too.
    ASSERT_EQ(m.children.size(), 2u);
    EXPECT_EQ(m.children[0], engine::stanza::element("profile", {{"xmlns", "vq2:profile_data"},
                                                                 {"nickname", "Rook"},
                                                                 {"level", "3"},
                                                                 {"avatarUrl", "https://files.example.com/avatars/rook.png"}}));
    EXPECT_EQ(m.children[1].name, "body");
    EXPECT_EQ(*m.children[1].inner_text(), "on my way");
    EXPECT_EQ(chat->ui.input->text(), "") << "the field is emptied";
    EXPECT_EQ(texts(*chat->ui.root, "line").back(), "on my way");
    // Searched for, not compared as a full list, because the received sound may still be in the
    // record.
    auto heard = sounds();
    EXPECT_NE(std::find(heard.begin(), heard.end(), std::string(ui::widgets::chat_parts::sent_sound)), heard.end());

    type(*chat, "");
    // The one extra stanza is "on my way" from above.
    EXPECT_EQ(sent_count(), before + 1) << "an empty text sends nothing";
    EXPECT_EQ(chat->ui.input->text(), "");

    // Closing brings pending to 0 and ends listening. The next message is therefore counted by the
    // store, raising pending to 1, but does not reach the page. If the second close marked the
    // conversation read again, that 1 would fall back to 0.
    chat->on_close();
    EXPECT_EQ(inbox::contacts().at(peer).pending, 0) << "closing marks the conversation read";
    EXPECT_FALSE(inbox::silent());
    EXPECT_FALSE(chat->listening());
    receive(peer, "after the close");
    EXPECT_EQ(texts(*chat->ui.root, "line").back(), "on my way");
    chat->on_close();
    EXPECT_EQ(inbox::contacts().at(peer).pending, 1) << "a second close marks nothing";
}

TEST_F(inbox_private_chat_test, blocks_through_the_confirm_dialog_and_unblocks_at_once) {
    receive(peer, "hello");
    // The text passed here is what makes ui.back exist; the parent fixture only counts the pop, so
    // the page stays usable afterwards.
    auto chat = open("Messages");
    ASSERT_TRUE(chat->ui.back);
    chat->ui.back->click();
    EXPECT_EQ(parent->pops, 1) << "the back button pops the page";
    EXPECT_EQ(chat->ui.block_label->text(), "Block");

    chat->ui.block->click();
    auto dialog = confirm_shown();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->ui.dialog.title->text(), "Block Player");
    EXPECT_EQ(dialog->ui.dialog.text->text(),
              "You're going to block Marlo. You will not receive messages from this player anymore. Are you sure?");
    // Cancelling must close the dialog and leave the contact unblocked, which is why the block
    // button is pressed again below.
    dialog->ui.cancel->click();
    EXPECT_FALSE(has_modal_views());
    EXPECT_FALSE(inbox::is_blocked(peer));

    chat->ui.block->click();
    ASSERT_TRUE(confirm_shown());
    confirm_shown()->ui.confirm->click();
    EXPECT_FALSE(has_modal_views());
    EXPECT_TRUE(inbox::is_blocked(peer));
    // From here the same button does the opposite: its text and its action both follow the blocked
    // state.
    EXPECT_EQ(chat->ui.block_label->text(), "Unblock");
    EXPECT_EQ(texts(*chat->ui.root, "blocked_hint"), (std::vector<std::string>{"You have blocked this dealer"}));
    EXPECT_FALSE(chat->ui.input->effectively_enabled());
    EXPECT_FALSE(chat->listening());
    auto debug = log_texts(engine::log_level::debug);
    EXPECT_NE(std::find(debug.begin(), debug.end(), "41 BLOCKED!"), debug.end());

    // Not shown now, but kept in the archive, which is what the list after unblocking relies on.
    receive(peer, "let me in");
    EXPECT_TRUE(texts(*chat->ui.root, "line").empty()) << "nothing of a blocked contact shows";

    chat->ui.block->click();
    EXPECT_FALSE(has_modal_views()) << "unblocking asks nothing";
    EXPECT_FALSE(inbox::is_blocked(peer));
    EXPECT_EQ(chat->ui.block_label->text(), "Block");
    // Unblocking fills the emptied list from the archive, so "hello" is the first message again
    // and earns a label, while "let me in" follows too closely for another.
    EXPECT_EQ(listed(*chat), (std::vector<std::string>{"time Today, 12:00", "hello", "let me in"}))
        << "the archive kept what came while blocked; the first message has its label again";
    EXPECT_TRUE(chat->ui.input->effectively_enabled());
    EXPECT_TRUE(chat->listening());
}

TEST_F(inbox_private_chat_test, the_contacts_messages_move_the_list_only_at_its_bottom) {
    auto chat = open();
    // Much shorter than the size open() gives, so that thirty lines cannot fit.
    chat->ui.root->set_size(1, 0.3);
    // The first message comes with a time label, the later ones in the same minute without.
    for (int i = 0; i < 30; ++i) receive(peer, "line " + std::to_string(i));
    // Without overflow the top and the bottom would be the same place, and the checks below would
    // prove nothing.
    ASSERT_GT(chat->ui.scroll->overflow().y, 0);
    EXPECT_TRUE(ui::widgets::chat_parts::at_bottom(*chat->ui.scroll)) << "followed while at the bottom";
    chat->ui.scroll->scroll_to_top();
    receive(peer, "while scrolled up");
    // Position 0 is the top: the incoming message was added without moving the view.
    EXPECT_EQ(chat->ui.scroll->scroll_position().y, 0);
    type(*chat, "mine");
    EXPECT_TRUE(ui::widgets::chat_parts::at_bottom(*chat->ui.scroll)) << "the player's own message brings it down";
    chat->on_close();
}

TEST_F(inbox_private_chat_test, a_nickname_breaking_the_name_rules_shows_as_the_players_id) {
    // Stored before open(), which then finds this profile and does not make the default one.
    known(peer, "[c v='#FF0000']Sixteen bytes+[/c]");
    auto chat = open();
    EXPECT_EQ(chat->ui.nickname->text(), "41");
    chat->ui.block->click();
    ASSERT_TRUE(confirm_shown());
    // The dialog uses the same fallback as the page's title, so the rejected markup does not reach
    // its text either.
    EXPECT_EQ(confirm_shown()->ui.dialog.text->text(),
              "You're going to block 41. You will not receive messages from this player anymore. Are you sure?");
    confirm_shown()->ui.cancel->click();
    chat->on_close();
}

TEST_F(inbox_private_chat_test, a_profile_that_is_no_chat_player_shows_without_talking) {
    velmora2::profile_record r;
    r.id = "npc-7";
    r.nickname = "Slim";
    velmora2::ProfileDatabase().add(r);
    // Created directly because open() takes a numeric id, and "npc-7" cannot be one. Without a
    // number there is no jid, so both the input and the block button are disabled.
    auto chat = inbox_private_chat::create(parent, velmora2::ProfileDatabase().get("npc-7"));
    EXPECT_FALSE(chat->jid);
    EXPECT_FALSE(chat->listening());
    EXPECT_FALSE(chat->ui.input->effectively_enabled());
    EXPECT_FALSE(chat->ui.block->effectively_enabled());
    EXPECT_EQ(chat->ui.nickname->text(), "Slim");
    chat->on_close();
    // Closing a page that never listened must still leave the inbox able to sound.
    EXPECT_FALSE(inbox::silent());
}

}  // namespace
