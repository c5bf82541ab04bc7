/*
 * Tests how chat messages travel from the connection to the conversation files. The fixture starts
 * a logged-in chat layer at a fixed device time, passes stanzas in through a recording connection,
 * and compares what the archive returns with what is on disk. Messages gather in a memory cache
 * first; a frame, the move to the background, a lost login or opening a stored conversation moves
 * them to the file. Damaged files, size limits and failed or interrupted writes follow.
 */
#include "game/scripts/social/xmpp_ext/archive.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/digest.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/table_dump.hpp"
#include "engine/notifications/local_notifications.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/jabber.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::stanza;
using social::jabber;
using social::xmpp_ext::archived_message;
using social::xmpp_ext::conversation;

// 19723 days after 1970-01-01 plus 12 hours is 1704110400 seconds. This and the stamp below must
// name the same instant: the clock is set to one, the expected entries carry the other.
constexpr double noon_2024 = 19723 * 86400.0 + 12 * 3600;  // 2024-01-01T12:00:00Z
constexpr const char* noon_stamp = "2024-01-01T12:00:00Z";
const std::string contact = "41@chat.velmora";

class archive_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        engine::device_clock().set(noon_2024);
        start();
    }
    // A start of the app: the layer, its extensions and a logged-in connection.
    void start() {
        jabber().load_ext("xep_0082");
        jabber().load_ext("archive");
        jabber().connect("Rook", "17", "pw");
        server = &velmora_test::chat_logged_in();
    }
    void restart() {
        // Drops what the process holds in memory but leaves the files, so a conversation found
        // after this must have come from disk.
        velmora2::reset_process_records();
        start();
    }
    social::xmpp_ext::archive& archive() { return *jabber().archive(); }
    static std::string path() { return social::xmpp_ext::archive::file_path(contact); }
    // What the file on disk holds now, as a conversation (none when there is no such file).
    static std::optional<conversation> on_disk(const std::string& game_path = path()) {
        auto text = engine::files().read(game_path);
        if (!text) return std::nullopt;
        auto parsed = engine::read_table_dump(*text);
        std::string why;
        // Text that does not parse and entries that are refused give nullopt as well, so a value
        // here means a complete, valid file.
        return parsed.ok() ? social::xmpp_ext::archive::from_value(parsed.value, why) : std::nullopt;
    }
    void receive(const std::string& text, std::optional<std::string> delay = std::nullopt) {
        server->receive(velmora_test::private_message(41, text, velmora_test::peer_profile{}, std::move(delay)));
    }
    static void send(const std::string& text) { jabber().send_message(contact, text); }

    // Not owned here. It is taken again after each connect, so that stanzas go in through the
    // connection now logged in.
    engine::recording_chat_connection* server = nullptr;
};

// The sender keeps its resource (/phone) inside the entry, though the conversation itself is filed
// under the bare address.
archived_message theirs(std::string text, std::optional<std::string> ts = std::string(noon_stamp)) {
    return {"41@chat.velmora/phone", std::move(ts), std::move(text)};
}
archived_message mine(std::string text) { return {std::nullopt, std::string(noon_stamp), std::move(text)}; }

TEST_F(archive_test, both_directions_are_recorded_under_the_bare_jid_and_group_chat_is_not) {
    receive("hi");
    receive("kept for you", "2023-12-31T08:00:00Z");
    send("hello back");
    // A delay child with no stamp leaves the entry without a time; it does not fall back to the
    // clock.
    auto no_stamp = velmora_test::private_message(41, "old");
    no_stamp.children.push_back(stanza::element("delay"));
    server->receive(no_stamp);
    server->receive(stanza::element("message", {{"from", "global@muc.chat.velmora/41"}, {"type", "groupchat"}},
                                    {stanza::element("body", {}, {stanza::text_node("room talk")})}));
    server->receive(stanza::element("message", {{"from", "41@chat.velmora/phone"}, {"type", "chat"}}));  // no body
    // Asking with another resource must find the same conversation. Of six messages four are
    // expected: the room message and the one without a body leave no entry.
    const auto got = archive().get("41@chat.velmora/other-device");
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (conversation{theirs("hi"), theirs("kept for you", "2023-12-31T08:00:00Z"), mine("hello back"),
                                  theirs("old", std::nullopt)}));
    EXPECT_EQ(path(), "/home/messaging/" + engine::md5_hex(contact) + ".conv");
}

TEST_F(archive_test, a_conversation_without_a_file_is_read_from_the_cache_until_the_login_is_lost) {
    send("first");
    EXPECT_EQ(archive().get(contact), (conversation{mine("first")}));
    EXPECT_FALSE(engine::files().exists(path())) << "opening it writes nothing";
    EXPECT_FALSE(archive().get("99@chat.velmora")) << "nothing recorded with that contact";
    // No frame has run since the message, so it is the lost login that writes the file.
    server->lose();
    EXPECT_EQ(on_disk(), (conversation{mine("first")}));
    EXPECT_TRUE(archive().cache().empty());
    EXPECT_FALSE(archive().has_changes());
}

TEST_F(archive_test, opening_a_stored_conversation_appends_the_cache_and_empties_it) {
    receive("one");
    server->lose();
    ASSERT_TRUE(on_disk());
    jabber().connect("Rook", "17", "pw");
    server = &velmora_test::chat_logged_in();
    receive("two");
    send("three");
    const conversation all{theirs("one"), theirs("two"), mine("three")};
    EXPECT_EQ(archive().get(contact), all);
    EXPECT_EQ(on_disk(), all);
    EXPECT_TRUE(archive().cache().empty());
    // The first call already moved the cache into the file, so this one must not append "two" and
    // "three" again.
    EXPECT_EQ(archive().get(contact), all) << "a second look gives the same list";
}

TEST_F(archive_test, what_a_frame_showed_is_on_disk_after_that_frame_and_survives_a_restart) {
    receive("one");
    tick(1.0 / 60);
    EXPECT_EQ(on_disk(), (conversation{theirs("one")})) << "written at the first frame after the change";
    const auto writes = engine::files().writes().size();
    tick(1.0 / 60, 3);
    EXPECT_EQ(engine::files().writes().size(), writes) << "no change, no write";
    send("two");
    // No frame runs after the second message, so only the move to the background can have written
    // it.
    engine::views().enter_background();
    EXPECT_EQ(on_disk(), (conversation{theirs("one"), mine("two")})) << "the move to the background writes too";
    restart();
    EXPECT_EQ(archive().get(contact), (conversation{theirs("one"), mine("two")}));
}

TEST_F(archive_test, a_damaged_file_is_kept_aside_and_the_conversation_starts_afresh) {
    struct damage_case {
        const char* name;
        std::string content;
    };
    // Each content must be refused for its own reason. The last is an empty list and a comment, 12
    // characters over max_file_bytes, so its length is what rules it out.
    const std::vector<damage_case> cases = {
        {"truncated", "return { { [\"text\"] = \"a\""},
        {"code, not data", "os.execute(\"rm -rf /\")\nreturn {}"},
        {"not a list", "return { [\"text\"] = \"a\" }"},
        {"an entry without text", "return { { [\"sid\"] = \"x\" } }"},
        {"a text that is a number", "return { { [\"text\"] = 5 } }"},
        {"larger than the bound", "return {} --" + std::string(social::xmpp_ext::archive::max_file_bytes, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::files().write(path(), c.content));
        engine::logs().clear_entries();
        receive("after the damage");
        // Opening the conversation meets the damage: the old content moves to the .bad name and
        // the cached message starts a new file.
        EXPECT_EQ(archive().get(contact), (conversation{theirs("after the damage")}));
        EXPECT_EQ(engine::files().read(path() + ".bad"), c.content) << "kept aside";
        EXPECT_EQ(on_disk(), (conversation{theirs("after the damage")}));
        const auto errors = log_texts(engine::log_level::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("conversation archive"), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("rm -rf"), std::string::npos) << "no content in the log";
        engine::files().remove(path());
        engine::files().remove(path() + ".bad");
    }
}

TEST_F(archive_test, a_conversation_keeps_its_newest_messages) {
    const std::size_t total = social::xmpp_ext::archive::max_entries + 5;
    // No frame runs in this loop, so the messages pile up in the cache and its own limit is tested
    // before a write. With five too many, m0 to m4 are dropped and m5 becomes the oldest.
    for (std::size_t i = 0; i < total; ++i) receive("m" + std::to_string(i));
    EXPECT_EQ(archive().cache().at(contact).size(), social::xmpp_ext::archive::max_entries)
        << "the cache is bounded too";
    tick(1.0 / 60);
    auto stored = on_disk();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), social::xmpp_ext::archive::max_entries);
    EXPECT_EQ(stored->front().text, "m5");
    EXPECT_EQ(stored->back().text, "m" + std::to_string(total - 1));
}

TEST_F(archive_test, messages_that_cannot_be_written_wait_for_the_next_write) {
    // A file where the folder should be: every conversation write fails.
    ASSERT_TRUE(engine::files().write("/home/messaging", "in the way"));
    receive("one");
    tick(1.0 / 60);
    // The change mark is cleared even though the write failed, while the message stays cached. The
    // next message sets the mark again, and its write carries both.
    EXPECT_FALSE(archive().has_changes());
    EXPECT_EQ(archive().cache().at(contact).size(), 1u) << "kept in memory";
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
    engine::files().remove("/home/messaging");
    receive("two");
    tick(1.0 / 60);
    EXPECT_EQ(on_disk(), (conversation{theirs("one"), theirs("two")}));
}

TEST_F(archive_test, an_interrupted_write_leaves_the_last_complete_file) {
    receive("one");
    tick(1.0 / 60);
    // A write cut short by a kill leaves its temporary file beside the conversation; the next
    // start finds the conversation as it was and clears the temporary away.
    const auto folder = data_dir() / "home" / "messaging";
    const auto temp = folder / ".velmora-temp.0123456789abcdef";
    { std::ofstream(temp) << "return { { [\"text\"] = \"half"; }
    // Setting the same root again and restarting stand in for a new process that finds the
    // leftover file in its folder.
    engine::files().set_root(data_dir());
    restart();
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(archive().get(contact), (conversation{theirs("one")}));
}

}  // namespace
