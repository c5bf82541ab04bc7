// The App Store receipt queue: receipts by product, oldest first, kept across a restart in its
// file as data; a torn or foreign file set aside and never written over; a failed write logged
// with the queue kept in memory; receipts never in the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/ios/inapp/cache.hpp"
#include "game/scripts/lib/records.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace fs = std::filesystem;
using ios::inapp::cache;

// Opened in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, so a match with a non-empty text also shows that the file is there.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class app_store_cache_test : public velmora_test::headless {
protected:
    // The app starts again: the module loads the file afresh.
    static cache& start() {
        // The records are reset before the require, so that the module's load runs again and the
        // queue can come only from the file. Tests take the queue afresh from each call and stop
        // using the reference they had before.
        velmora2::reset_process_records();
        util::require(ios::inapp::module);
        return ios::inapp::queue();
    }
    // The first character of cache::path is dropped so that the rest joins under data_dir(); with
    // an absolute right-hand side, operator/ would throw data_dir() away. A suffix such as ".bad"
    // names the copy set aside next to the file.
    fs::path on_disk(std::string_view suffix = "") const {
        return data_dir() / fs::path(std::string(cache::path.substr(1)) + std::string(suffix));
    }
    // One entry of that level holding the part anywhere in its text is enough. Entries add up over
    // several starts, so a test that repeats a start must clear the log first.
    bool logged(engine::log_level level, std::string_view part) const {
        for (const auto& t : log_texts(level))
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(app_store_cache_test, receipts_leave_oldest_first_by_product_and_the_key_goes_with_the_last) {
    auto& q = start();
    EXPECT_TRUE(logged(engine::log_level::info, "Loading empty store cache"));
    EXPECT_FALSE(q.has_pending_tx());
    EXPECT_FALSE(q.get_next_tx()) << "nothing from an empty queue";
    q.add_tx("A", "a1");
    q.add_tx("B", "b1");
    q.add_tx("A", "a2");
    // Reading takes nothing out: a1 leaves with the tx_checked call that follows, which drops the
    // oldest receipt of A and keeps a2.
    EXPECT_EQ(q.get_next_tx(), (std::pair<std::string, std::string>{"A", "a1"}));
    q.tx_checked("A");
    EXPECT_EQ(q.state.at("A"), (std::vector<std::string>{"a2"}));
    q.tx_checked("A");
    EXPECT_FALSE(q.state.contains("A"));
    EXPECT_TRUE(q.has_pending_tx()) << "B still waits";
    // The count is taken just before the call, so any write made for the unknown product C would
    // show as a difference.
    const auto writes = engine::files().writes().size();
    q.tx_checked("C");
    EXPECT_EQ(engine::files().writes().size(), writes) << "a product without receipts writes nothing";
    q.tx_checked("B");
    EXPECT_FALSE(q.has_pending_tx());
}

TEST_F(app_store_cache_test, the_queue_comes_back_after_a_restart_and_its_receipts_never_reach_the_log) {
    auto& q = start();
    q.add_tx("gold_1", "SECRET-RECEIPT-1");
    q.add_tx("gold_1", "SECRET-RECEIPT-2");
    q.add_tx("gold_2", "SECRET-RECEIPT-3");
    auto& again = start();
    // The number counts receipts, not products: two for gold_1 and one for gold_2 make 3.
    EXPECT_TRUE(logged(engine::log_level::info, "Store cache is loaded. 3 items"));
    EXPECT_EQ(again.state.at("gold_1"), (std::vector<std::string>{"SECRET-RECEIPT-1", "SECRET-RECEIPT-2"}));
    EXPECT_EQ(again.state.at("gold_2"), (std::vector<std::string>{"SECRET-RECEIPT-3"}));
    for (auto level : {engine::log_level::debug, engine::log_level::info, engine::log_level::error})
        for (const auto& t : log_texts(level)) EXPECT_EQ(t.find("SECRET"), std::string::npos) << t;
}

TEST_F(app_store_cache_test, a_torn_or_foreign_file_is_set_aside_and_the_queue_starts_empty) {
    struct row {
        const char* name;
        std::string text;
    };
    const row rows[] = {
        {"torn", "return {\n  [\"gold_1\"] = {\n    [1] = \"rec"},
        {"not a table", "return 5"},
        {"a receipt that is a number", "return { [\"gold_1\"] = { 12 } }"},
        {"a list that is a text", "return { [\"gold_1\"] = \"r\" }"},
        {"code, which is never run", "os.execute(\"rm -rf /\")"},
    };
    // Each row runs the whole cycle: a bad file, a start, a change, a second start. Both files are
    // removed at the end so that the next row does not find the last one's.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::create_directories(on_disk().parent_path());
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before start() reads them.
        std::ofstream(on_disk(), std::ios::binary) << r.text;
        // Without this, the error logged for an earlier row would satisfy the check for this one.
        engine::logs().clear_entries();
        auto& q = start();
        EXPECT_FALSE(q.has_pending_tx());
        EXPECT_TRUE(logged(engine::log_level::error, std::string(cache::path) + " cannot be read"));
        const std::string aside = ".bad";
        EXPECT_EQ(read_bytes(on_disk(aside)), r.text) << "kept as it was";
        q.add_tx("gold_1", "fresh");
        EXPECT_EQ(start().state.at("gold_1"), (std::vector<std::string>{"fresh"})) << "the next change writes a new file";
        EXPECT_EQ(read_bytes(on_disk(aside)), r.text) << "never written over";
        fs::remove(on_disk());
        fs::remove(on_disk(aside));
    }
}

TEST_F(app_store_cache_test, an_empty_file_is_an_empty_queue) {
    fs::create_directories(on_disk().parent_path());
    // A file of zero bytes is a valid empty queue, unlike the torn rows above: no error is logged
    // and no copy is set aside.
    std::ofstream(on_disk()) << "";
    auto& q = start();
    EXPECT_FALSE(q.has_pending_tx());
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
    EXPECT_FALSE(fs::exists(on_disk(".bad")));
}

TEST_F(app_store_cache_test, a_failed_write_is_logged_and_the_next_change_writes_the_whole_queue) {
    auto& q = start();
    q.add_tx("gold_1", "r1");
    // A file where the queue's folder should be: the writes fail.
    fs::remove_all(data_dir() / "home" / "billing");
    // A plain file now has the folder's name, so no path below it can be created or opened until
    // it is removed.
    std::ofstream(data_dir() / "home" / "billing") << "in the way";
    q.add_tx("gold_2", "r2");
    EXPECT_TRUE(logged(engine::log_level::error, "could not be written"));
    EXPECT_EQ(q.state.size(), 2u) << "the queue in memory is kept";
    fs::remove(data_dir() / "home" / "billing");
    q.add_tx("gold_3", "r3");
    // gold_2 never reached the disk by its own write. It is among the three only because the
    // change for gold_3 wrote the whole queue from memory.
    EXPECT_EQ(start().state.size(), 3u);
}

}  // namespace
