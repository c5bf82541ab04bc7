#include "game/scripts/velmora2/inbox.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/core/table_dump.hpp"
#include "engine/notifications/local_notifications.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/social/xmpp_ext/archive.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace inbox = velmora2::inbox;
using engine::stanza;
using social::jabber;
using velmora_test::peer_profile;
using velmora_test::private_message;

constexpr double noon_2024 = 19723 * 86400.0 + 12 * 3600;
constexpr const char* noon_stamp = "2024-01-01T12:00:00Z";

class inbox_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        ASSERT_TRUE(velmora2::native::load_databases().ok());
        engine::device_clock().set(noon_2024);
        start();
    }
    // A login's set-up: the chat connection, then the inbox.
    void start() {
        jabber().load_ext("xep_0082");
        jabber().load_ext("xep_0045");
        if (with_archive) jabber().load_ext("archive");
        jabber().connect("Rook", "17", "pw");
        server = &velmora_test::chat_logged_in();
        inbox::init();
        updates = {};
        registration = inbox::add_delegate(&listener);
        engine::sounds().clear_record();
    }
    // The program ends and starts again: every game record goes.
    void restart() {
        registration.release();
        velmora2::reset_process_records();
        start();
    }
    void receive(std::int64_t from, const std::string& text, std::optional<peer_profile> profile = peer_profile{},
                 std::optional<std::string> delay = std::nullopt) {
        server->receive(private_message(from, text, std::move(profile), std::move(delay)));
    }
    static void send(std::int64_t to, const std::string& text) {
        jabber().send_message(*jabber().player_jid(to), text);
    }
    static std::int64_t pending(std::int64_t id) {
        auto it = inbox::contacts().find(id);
        return it == inbox::contacts().end() ? -1 : it->second.pending;
    }
    static util::value stored(std::string_view path) {
        auto text = engine::files().read(path);
        return text ? engine::read_table_dump(*text).value : util::value{};
    }

    // Off for a flood of senders: a thousand conversation files, each written with a sync to
    // disk, would be the test's whole time.
    bool with_archive = true;
    engine::recording_chat_connection* server = nullptr;
    std::vector<std::pair<std::int64_t, inbox::inbox_contact>> updates;
    inbox::inbox_delegate listener{
        [this](std::int64_t id, const inbox::inbox_contact& c) { updates.emplace_back(id, c); }};
    util::delegate_registration registration;
};

TEST_F(inbox_test, unread_messages_count_per_contact_and_in_total) {
    EXPECT_TRUE(inbox::initialised());
    for (int i = 0; i < 3; ++i) receive(41, "a" + std::to_string(i));
    for (int i = 0; i < 2; ++i) receive(52, "b" + std::to_string(i));
    EXPECT_EQ(inbox::new_conversations(), 5);
    EXPECT_EQ(pending(41), 3);
    EXPECT_EQ(inbox::contacts().at(41), (inbox::inbox_contact{3, "a2", noon_stamp}));
    EXPECT_EQ(updates.size(), 5u);
    updates.clear();
    inbox::mark_as_read(41);
    EXPECT_EQ(inbox::new_conversations(), 2);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].first, 41);
    EXPECT_EQ(updates[0].second.pending, 0);
    inbox::mark_as_read(41);
    inbox::mark_as_read(77);  // no such contact
    EXPECT_EQ(inbox::new_conversations(), 2);
    EXPECT_EQ(updates.size(), 1u) << "nothing to read, nothing notified";
    EXPECT_EQ(engine::sounds().heard(), std::vector<std::string>(5, std::string(inbox::received_sound)));
}

TEST_F(inbox_test, a_sent_message_moves_the_last_message_but_not_the_counts) {
    receive(41, "hi");
    engine::device_clock().advance(60);
    send(41, "hello back");
    EXPECT_EQ(inbox::contacts().at(41), (inbox::inbox_contact{1, "hello back", "2024-01-01T12:01:00Z"}));
    EXPECT_EQ(inbox::new_conversations(), 1);
    send(63, "a first word");
    EXPECT_EQ(inbox::contacts().at(63), (inbox::inbox_contact{0, "a first word", "2024-01-01T12:01:00Z"}));
    EXPECT_EQ(updates.size(), 3u);
    EXPECT_EQ(engine::sounds().heard(),
              (std::vector<std::string>{std::string(inbox::received_sound), std::string(inbox::sent_sound),
                                        std::string(inbox::sent_sound)}));
}

TEST_F(inbox_test, a_blocked_player_is_not_heard_until_unblocked) {
    inbox::add_to_blacklist(41);
    EXPECT_TRUE(inbox::is_blocked(41));
    EXPECT_EQ(stored(inbox::blacklist_path), (util::value(util::table{{41, true}})));
    receive(41, "let me in");
    send(41, "no");
    EXPECT_TRUE(inbox::contacts().empty());
    EXPECT_EQ(inbox::new_conversations(), 0);
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(engine::sounds().heard(), (std::vector<std::string>{std::string(inbox::sent_sound)}));
    EXPECT_FALSE(velmora2::ProfileDatabase().hasProfile("41")) << "a blocked stranger is not added either";
    EXPECT_TRUE(jabber().archive()->get(*jabber().player_jid(41))) << "the archive keeps it";
    inbox::remove_from_blacklist(41);
    EXPECT_FALSE(inbox::is_blocked(41));
    receive(41, "now?");
    EXPECT_EQ(inbox::new_conversations(), 1);
    EXPECT_EQ(stored(inbox::blacklist_path), util::value(util::value::make_table()));
}

TEST_F(inbox_test, kept_and_quiet_messages_count_without_a_sound) {
    receive(41, "while you were away", peer_profile{}, "2023-12-31T20:00:00Z");
    EXPECT_EQ(inbox::contacts().at(41).when, "2023-12-31T20:00:00Z");
    inbox::set_silent(true);
    receive(41, "while a chat is open");
    EXPECT_EQ(inbox::new_conversations(), 2);
    EXPECT_TRUE(engine::sounds().heard().empty());
    inbox::set_silent(false);
    receive(41, "live");
    EXPECT_EQ(engine::sounds().heard(), (std::vector<std::string>{std::string(inbox::received_sound)}));
}

TEST_F(inbox_test, a_first_time_sender_becomes_a_profile_checked_as_the_game_checks_names) {
    const int highest = static_cast<int>(velmora2::LevelsDatabase().size());
    ASSERT_GT(highest, 1);
    struct profile_case {
        const char* name;
        std::optional<peer_profile> profile;
        bool counted;
        std::string nickname;
        int level;
        std::string avatar;
    };
    const std::string ok_url = "https://files.example.com/a.png";
    const std::vector<profile_case> cases = {
        {"nickname only", peer_profile{"Marlo", std::nullopt, std::nullopt}, true, "Marlo", 1, ""},
        {"everything", peer_profile{"Marlo", "4", ok_url}, true, "Marlo", 4, ok_url},
        {"level beyond the table", peer_profile{"Marlo", "99999999999", std::nullopt}, true, "Marlo", highest, ""},
        {"level 0", peer_profile{"Marlo", "0", std::nullopt}, true, "Marlo", 1, ""},
        {"negative level", peer_profile{"Marlo", "-5", std::nullopt}, true, "Marlo", 1, ""},
        {"level not a number", peer_profile{"Marlo", "high", std::nullopt}, true, "Marlo", 1, ""},
        {"plain http avatar", peer_profile{"Marlo", "2", "http://files.example.com/a.png"}, true, "Marlo", 2, ""},
        {"script avatar", peer_profile{"Marlo", "2", "javascript:alert(1)"}, true, "Marlo", 2, ""},
        {"avatar with a blank", peer_profile{"Marlo", "2", "https://x.example/a b.png"}, true, "Marlo", 2, ""},
        {"mark-up nickname", peer_profile{"[color]x", "2", std::nullopt}, true, "[color]x", 2, ""},
        {"no profile", std::nullopt, false, "", 0, ""},
        {"no nickname", peer_profile{std::nullopt, "3", ok_url}, false, "", 0, ""},
        {"empty nickname", peer_profile{"", "3", ok_url}, false, "", 0, ""},
        {"too long", peer_profile{"A name far too long", "3", ok_url}, false, "", 0, ""},
        {"control byte", peer_profile{"Mar\nlo", "3", ok_url}, false, "", 0, ""},
        {"leading blank", peer_profile{" Marlo", "3", ok_url}, false, "", 0, ""},
        {"trailing blank", peer_profile{"Marlo ", "3", ok_url}, false, "", 0, ""},
    };
    std::int64_t id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const int before = inbox::new_conversations();
        receive(id, "hello", c.profile);
        const auto profile = velmora2::ProfileDatabase().get(std::to_string(id));
        EXPECT_EQ(inbox::new_conversations(), before + (c.counted ? 1 : 0));
        ASSERT_EQ(profile.get() != nullptr, c.counted);
        if (!c.counted) continue;
        EXPECT_EQ(profile.get()->getNickname(), c.nickname);
        EXPECT_EQ(profile.get()->getLevel(), c.level);
        EXPECT_EQ(profile.get()->getAvatarUrl(), c.avatar);
        EXPECT_TRUE(profile.get()->isPlayer());
    }
    // A known profile is never changed by later elements.
    receive(102, "again", peer_profile{"Impostor", "9", std::nullopt});
    EXPECT_EQ(velmora2::ProfileDatabase().get("102").get()->getNickname(), "Marlo");
}

TEST_F(inbox_test, only_players_of_this_chat_count) {
    const std::vector<std::string> senders = {"41@evil.example/x",          "p41@chat.velmora", "041@chat.velmora",
                                              "global@muc.chat.velmora/41", "chat.velmora",     ""};
    for (const auto& from : senders) {
        auto m = private_message(41, "spoof");
        if (from.empty())
            m.attributes.erase("from");
        else
            m.set("from", from);
        server->receive(m);
    }
    auto groupchat = private_message(41, "room");
    groupchat.set("type", "groupchat");
    server->receive(groupchat);
    auto bodiless = private_message(41, "x");
    bodiless.children.pop_back();
    server->receive(bodiless);
    EXPECT_TRUE(inbox::contacts().empty());
    EXPECT_EQ(inbox::new_conversations(), 0);
    EXPECT_TRUE(engine::sounds().heard().empty());
    for (const auto& t : log_texts(engine::log_level::debug)) EXPECT_EQ(t.find("evil"), std::string::npos) << t;
    send(41, "fine");
    jabber().send_message("someone@evil.example", "ignored");
    EXPECT_EQ(inbox::contacts().size(), 1u);
}

TEST_F(inbox_test, the_store_survives_a_finalize_a_restart_and_reads_its_files_once) {
    receive(41, "one");
    receive(52, "two");
    inbox::add_to_blacklist(63);
    const auto contacts = inbox::contacts();
    inbox::init();  // a second init reads nothing
    EXPECT_EQ(inbox::contacts(), contacts);
    inbox::finalize();
    EXPECT_FALSE(inbox::initialised());
    EXPECT_TRUE(inbox::contacts().empty());
    EXPECT_EQ(inbox::new_conversations(), 0);
    receive(41, "not heard while finalized");
    EXPECT_TRUE(inbox::contacts().empty());
    // A file changed behind its back is read by the next init, not by a repeated one.
    inbox::init();
    EXPECT_EQ(inbox::contacts(), contacts);
    EXPECT_EQ(inbox::new_conversations(), 2);
    EXPECT_TRUE(inbox::is_blocked(63));
    ASSERT_TRUE(
        engine::files().write(inbox::store_path, "return { [\"contacts\"] = {}, [\"new_conversations\"] = 0 }"));
    inbox::init();
    EXPECT_EQ(inbox::contacts(), contacts);
    restart();
    EXPECT_TRUE(inbox::contacts().empty()) << "the file said so";
    EXPECT_TRUE(inbox::is_blocked(63));
}

TEST_F(inbox_test, a_change_is_on_disk_after_the_next_frame) {
    receive(41, "one");
    EXPECT_TRUE(inbox::has_changes());
    tick(1.0 / 60);
    EXPECT_FALSE(inbox::has_changes());
    EXPECT_EQ(stored(inbox::store_path).get("new_conversations"), util::value(1));
    EXPECT_EQ(stored(inbox::store_path).get("contacts").get(41).get("last_msg"), util::value("one"));
    inbox::mark_as_read(41);
    engine::views().enter_background();
    EXPECT_EQ(stored(inbox::store_path).get("new_conversations"), util::value(0))
        << "written on the move to the background";
    receive(41, "two");
    server->lose();
    EXPECT_EQ(stored(inbox::store_path).get("new_conversations"), util::value(1)) << "written when the login is lost";
}

TEST_F(inbox_test, clear_empties_the_store_and_keeps_the_blacklist) {
    receive(41, "one");
    inbox::add_to_blacklist(52);
    inbox::clear();
    EXPECT_TRUE(inbox::contacts().empty());
    EXPECT_EQ(inbox::new_conversations(), 0);
    EXPECT_FALSE(inbox::has_changes());
    EXPECT_EQ(stored(inbox::store_path).get("contacts"), util::value(util::value::make_table()));
    EXPECT_TRUE(inbox::is_blocked(52));
}

TEST_F(inbox_test, damaged_files_are_kept_aside_and_start_fresh) {
    struct damage_case {
        const char* name;
        std::string_view path;
        std::string content;
    };
    const std::vector<damage_case> cases = {
        {"store truncated", inbox::store_path, "return { [\"contacts\"] = {"},
        {"store as code", inbox::store_path, "os.remove(\"/home/inbox.db\")"},
        {"a contact under a text key", inbox::store_path,
         "return { [\"contacts\"] = { [\"x\"] = { [\"pending\"] = 1, [\"last_msg\"] = \"a\", [\"when\"] = \"\" } }, "
         "[\"new_conversations\"] = 1 }"},
        {"a negative pending", inbox::store_path,
         "return { [\"contacts\"] = { [4] = { [\"pending\"] = -3, [\"last_msg\"] = \"a\", [\"when\"] = \"\" } }, "
         "[\"new_conversations\"] = 0 }"},
        {"no total", inbox::store_path, "return { [\"contacts\"] = {} }"},
        {"store too large", inbox::store_path, "return {} --" + std::string(inbox::max_file_bytes, ' ')},
        {"blacklist not a table", inbox::blacklist_path, "return 5"},
        {"blacklist garbled", inbox::blacklist_path, "return { [41] = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registration.release();
        inbox::finalize();
        engine::files().remove(inbox::store_path);
        engine::files().remove(inbox::blacklist_path);
        ASSERT_TRUE(engine::files().write(c.path, c.content));
        engine::logs().clear_entries();
        inbox::init();
        EXPECT_TRUE(inbox::contacts().empty());
        EXPECT_EQ(inbox::new_conversations(), 0);
        EXPECT_FALSE(inbox::is_blocked(41));
        EXPECT_EQ(engine::files().read(std::string(c.path) + ".bad"), c.content);
        EXPECT_FALSE(engine::files().exists(c.path));
        EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u);
        receive(41, "fresh");
        EXPECT_EQ(inbox::new_conversations(), 1);
        engine::files().remove(std::string(c.path) + ".bad");
    }
}

TEST_F(inbox_test, the_total_is_the_sum_of_the_contacts_whatever_the_file_says) {
    inbox::finalize();
    ASSERT_TRUE(engine::files().write(inbox::store_path,
                                      "return { [\"contacts\"] = { [4] = { [\"pending\"] = 2, [\"last_msg\"] = \"a\", "
                                      "[\"when\"] = \"2024-01-01T00:00:00Z\" } }, "
                                      "[\"new_conversations\"] = 40 }"));
    inbox::init();
    EXPECT_EQ(inbox::new_conversations(), 2);
}

class inbox_flood_test : public inbox_test {
protected:
    inbox_flood_test() { with_archive = false; }
};

TEST_F(inbox_flood_test, a_flood_is_bounded) {
    receive(41, std::string(inbox::max_last_msg_bytes - 1, 'a') + "\xC3\xA9" + "tail");
    EXPECT_EQ(inbox::contacts().at(41).last_msg, std::string(inbox::max_last_msg_bytes - 1, 'a'))
        << "cut before a character that does not fit";
    engine::device_clock().advance(60);
    for (std::int64_t id = 1000; inbox::contacts().size() < inbox::max_contacts; ++id) receive(id, "hi");
    EXPECT_TRUE(inbox::contacts().count(41));
    receive(99999, "one more");
    EXPECT_EQ(inbox::contacts().size(), inbox::max_contacts);
    EXPECT_FALSE(inbox::contacts().count(41)) << "the contact with the oldest message went";
    EXPECT_EQ(inbox::new_conversations(), static_cast<int>(inbox::max_contacts));
}

TEST_F(inbox_test, before_init_nothing_listens_and_the_count_is_zero) {
    inbox::add_to_blacklist(63);
    registration.release();
    inbox::finalize();
    velmora2::reset_session_records();
    EXPECT_FALSE(inbox::initialised());
    EXPECT_EQ(inbox::new_conversations(), 0);
    receive(41, "anyone?");
    EXPECT_TRUE(inbox::contacts().empty());
    // A block before the next init reads the file first, so it keeps the players blocked before.
    inbox::add_to_blacklist(52);
    EXPECT_EQ(stored(inbox::blacklist_path), (util::value(util::table{{63, true}, {52, true}})));
}

}  // namespace
