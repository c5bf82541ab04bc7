// The Google Play receipt queue: transactions removed only by a confirmation naming exactly
// their (product id, state) pairs as a multiset, the oldest first; handled order ids apart from
// the transactions; kept across a restart in its file as data, a torn or foreign file set aside
// and never written over; purchase data and signatures never in the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/android/play/cache.hpp"
#include "game/scripts/lib/records.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace fs = std::filesystem;
using android::play::cache;
using android::play::order;
using android::play::order_pair;

// Reads in binary mode so that no line ending is translated and the result can be compared byte
// for byte. A file that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class play_cache_test : public velmora_test::headless {
protected:
    // Plays a restart of the process: the records are reset and the module is required again, so
    // the queue comes back from its file. After a further call the tests go on with the reference
    // it returns.
    static cache& start() {
        velmora2::reset_process_records();
        util::require(android::play::module);
        return android::play::queue();
    }
    // Drops the first character of cache::path so that the rest is appended below data_dir(); an
    // absolute path on the right of the slash operator would replace the left side. The suffix
    // reaches the copy that was set aside.
    fs::path on_disk(std::string_view suffix = "") const {
        return data_dir() / fs::path(std::string(cache::path.substr(1)) + std::string(suffix));
    }
    bool logged(engine::log_level level, std::string_view part) const {
        for (const auto& t : log_texts(level))
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(play_cache_test, a_confirmation_removes_a_transaction_only_by_the_exact_multiset_of_its_pairs) {
    struct row {
        const char* name;
        std::vector<order> orders;
        std::vector<order_pair> confirmed;
        bool removed;
    };
    const std::vector<order> a_and_b{{"A", "o1", 0}, {"B", "o2", 0}};
    // The two "join alike" rows guard against comparing pairs as joined text: "A1" with 0 and "A"
    // with 10 would both read "A10". With no orders and no pairs, two empty multisets are equal,
    // so the transaction goes.
    const row rows[] = {
        {"both pairs", a_and_b, {{"A", 0}, {"B", 0}}, true},
        {"both pairs, other order", a_and_b, {{"B", 0}, {"A", 0}}, true},
        {"one pair for two orders", a_and_b, {{"A", 0}}, false},
        {"a state that differs", a_and_b, {{"A", 1}, {"B", 0}}, false},
        {"one order twice for two orders", a_and_b, {{"A", 0}, {"A", 0}}, false},
        {"a pair too many", a_and_b, {{"A", 0}, {"B", 0}, {"C", 0}}, false},
        {"texts that join alike", {{"A1", "o1", 0}}, {{"A", 10}}, false},
        {"texts that join alike, the other way", {{"A", "o1", 10}}, {{"A1", 0}}, false},
        {"an order twice", {{"A", "o1", 0}, {"A", "o2", 0}}, {{"A", 0}, {"A", 0}}, true},
        {"no orders", {}, {}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto& q = start();
        q.add_tx("data", "signature", r.orders);
        EXPECT_EQ(q.get_unchecked_tx()->orders_count, static_cast<std::int64_t>(r.orders.size()));
        EXPECT_EQ(q.tx_checked(r.confirmed), r.removed);
        EXPECT_EQ(q.has_unchecked_tx(), !r.removed);
        // A second restart shows that the outcome reached the file and not just the queue in
        // memory.
        EXPECT_EQ(start().has_unchecked_tx(), !r.removed) << "as the file says";
        // Each row needs an empty queue. A transaction left by a row that removes nothing would
        // otherwise be the oldest one in the next row.
        fs::remove(on_disk());
    }
}

TEST_F(play_cache_test, of_two_matching_transactions_only_the_oldest_goes) {
    auto& q = start();
    q.add_tx("first", "s1", {{"A", "o1", 0}});
    q.add_tx("second", "s2", {{"A", "o2", 0}});
    // Both transactions match, since order ids o1 and o2 are not part of a pair. One confirmation
    // may still take only one of them.
    EXPECT_TRUE(q.tx_checked({{"A", 0}}));
    ASSERT_EQ(q.state.transactions.size(), 1u);
    EXPECT_EQ(q.get_unchecked_tx()->data, "second");
    // Counted just before the failing confirmation, so that the writes made by the additions and
    // the removal don't matter.
    const auto writes = engine::files().writes().size();
    EXPECT_FALSE(q.tx_checked({{"B", 0}}));
    EXPECT_EQ(engine::files().writes().size(), writes) << "no match writes nothing";
}

TEST_F(play_cache_test, handled_order_ids_are_kept_apart_from_the_transactions) {
    auto& q = start();
    EXPECT_FALSE(q.has_order("o1"));
    q.add_order("o1");
    EXPECT_TRUE(q.has_order("o1"));
    EXPECT_FALSE(q.has_order("o2"));
    EXPECT_FALSE(q.has_unchecked_tx()) << "order ids are no transactions";
    EXPECT_EQ(q.get_unchecked_tx(), nullptr);
    auto& again = start();
    EXPECT_TRUE(again.has_order("o1"));
    // The count covers transactions only; the stored order id does not add to it.
    EXPECT_TRUE(logged(engine::log_level::info, "Store cache is loaded. 0 items"));
}

TEST_F(play_cache_test, the_queue_comes_back_after_a_restart_and_its_data_never_reaches_the_log) {
    auto& q = start();
    q.add_tx("SECRET-DATA-1", "SECRET-SIGNATURE-1", {{"gold_1", "GPA.1", 0}});
    q.add_tx("SECRET-DATA-2", "SECRET-SIGNATURE-2", {{"gold_2", "GPA.2", 0}, {"gold_3", "GPA.3", 0}});
    // Removes the first transaction before the restart, so one item is left to load.
    q.tx_checked({{"gold_1", 0}});
    auto& again = start();
    EXPECT_TRUE(logged(engine::log_level::info, "Store cache is loaded. 1 items"));
    ASSERT_EQ(again.state.transactions.size(), 1u);
    const auto& tx = again.state.transactions[0];
    EXPECT_EQ(tx.data, "SECRET-DATA-2");
    EXPECT_EQ(tx.signature, "SECRET-SIGNATURE-2");
    EXPECT_EQ(tx.orders, (std::vector<order>{{"gold_2", "GPA.2", 0}, {"gold_3", "GPA.3", 0}}));
    EXPECT_EQ(tx.orders_count, 2);
    EXPECT_TRUE(logged(engine::log_level::info, "GPA.2")) << "the log names the order ids";
    // The data and signatures of both transactions share one word, so a single search per log
    // entry covers all four, including those of the transaction already removed.
    for (auto level : {engine::log_level::debug, engine::log_level::info, engine::log_level::error})
        for (const auto& t : log_texts(level)) EXPECT_EQ(t.find("SECRET"), std::string::npos) << t;
}

TEST_F(play_cache_test, transactions_loaded_without_an_order_id_get_an_empty_one_written_back_with_the_next_change) {
    // An output stream creates the file but not its directories.
    fs::create_directories(on_disk().parent_path());
    // The transaction has no order_id of its own; the one inside belongs to its order. This gap is
    // accepted on loading, unlike the defects in the next test.
    std::ofstream(on_disk()) << R"(return {
  { data = "d1", signature = "s1", orders = { { id = "A", order_id = "o1", state = 0 } }, orders_count = 1 },
  orders = { ["o0"] = true },
})";
    auto& q = start();
    ASSERT_EQ(q.state.transactions.size(), 1u);
    EXPECT_EQ(q.state.transactions[0].order_id, "");
    EXPECT_TRUE(q.has_order("o0"));
    // Adding an unrelated order id writes the transactions out as well, and so stores the empty
    // order_id that loading filled in.
    q.add_order("o2");
    auto stored = engine::load_table_dump_file(cache::path);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value.get(1).get("order_id"), util::value(""));
}

TEST_F(play_cache_test, a_torn_or_foreign_file_is_set_aside_and_the_queue_starts_empty) {
    // In turn: text cut off inside a string, a state given as text, a count of 2 for one order, a
    // list that starts at index 2, an order id mapped to 1 instead of true, and an unknown key.
    // All but the first are well-formed tables, so parsing alone would not reject them.
    const char* rows[] = {
        "return {\n  { data = \"d1\", signa",
        "return { { data = \"d\", signature = \"s\", orders = { { id = \"A\", order_id = \"o\", state = \"0\" } }, orders_count = 1 } }",
        "return { { data = \"d\", signature = \"s\", orders = { { id = \"A\", order_id = \"o\", state = 0 } }, orders_count = 2 } }",
        "return { [2] = { data = \"d\", signature = \"s\", orders = {}, orders_count = 0 } }",
        "return { orders = { [\"o1\"] = 1 } }",
        "return { other = 1 }",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        fs::create_directories(on_disk().parent_path());
        std::ofstream(on_disk(), std::ios::binary) << text;
        // Without this, the error logged for an earlier row would satisfy the check below.
        engine::logs().clear_entries();
        auto& q = start();
        EXPECT_FALSE(q.has_unchecked_tx());
        EXPECT_TRUE(logged(engine::log_level::error, std::string(cache::path) + " cannot be read"));
        const std::string aside = ".bad";
        EXPECT_EQ(read_bytes(on_disk(aside)), text);
        // The new queue must write to the usual path: the restart finds this transaction there
        // while the copy set aside keeps its old bytes.
        q.add_tx("fresh", "s", {{"A", "o", 0}});
        EXPECT_EQ(start().state.transactions.size(), 1u);
        EXPECT_EQ(read_bytes(on_disk(aside)), text) << "never written over";
        // Removes both files so that the next row's copy can only be its own.
        fs::remove(on_disk());
        fs::remove(on_disk(aside));
    }
}

}  // namespace
