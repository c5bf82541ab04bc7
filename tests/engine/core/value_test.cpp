/*
 * Tests the value type and the ordered table inside it. The tests build tables through set,
 * push_back and operator[], change them, and check three things that other code leans on: keys
 * stay in the order they were added, the length of the run from key 1 stays right, and references
 * to entries stay valid while other entries change. A few also go through the table dump, to
 * compare what is held in memory with what is stored.
 */
#include "engine/core/value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/table_dump.hpp"

namespace {

using util::value;

// A text of this length lives on the heap, so using it after its owner is gone is more likely to
// show than with a short one.
const std::string long_text(200, 'b');  // too long for the short-string buffer

TEST(value, assigning_a_value_from_its_own_part_keeps_the_part) {
    // Walking down a tree by assigning each child over its parent, by copy and by move.
    value copied = util::table{{"n", 5}, {"child", util::table{{"s", long_text}}}};
    // The right side comes from inside the table that this assignment replaces, so the child has
    // to be secured before the old table is freed.
    copied = copied.get("n");
    EXPECT_EQ(copied, value(5));

    value moved = util::table{{"n", 5}};
    // Here the source is a reference straight into the table, so freeing the table before moving
    // from it would leave the reference dangling.
    moved = std::move(moved["n"]);
    EXPECT_EQ(moved, value(5));

    value tree = util::table{{"child", util::table{{"s", long_text}}}};
    tree = tree.get("child");
    EXPECT_EQ(tree.get("s"), value(long_text));
    tree = std::move(tree["s"]);
    EXPECT_EQ(tree, value(long_text));
}

TEST(value, an_entry_stays_valid_while_keys_are_added) {
    util::table t{{"b", long_text}};
    t["a"] = t["b"];  // the new key "a" must not move "b" away from under the assignment
    EXPECT_EQ(t.get("a"), value(long_text));

    value v = util::table{{"first", long_text}};
    value& first = v["first"];
    // The reference is taken first and must outlive a hundred new keys, so growing the table may
    // not move the entries it already has.
    for (int i = 0; i < 100; ++i) v[i] = i;
    EXPECT_EQ(first, value(long_text));
}

TEST(value, integer_or_gives_the_fallback_for_reals_that_do_not_fit) {
    // Reals are cut towards zero: 2.9 gives 2 and -2.9 gives -2. 9223372036854775808.0 is 2^63,
    // one past the largest whole number, so it gives the fallback 7, while -2^63 is exactly the
    // smallest and fits.
    const std::pair<double, std::int64_t> cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {1e300, 7},
        {-1e300, 7},
        {9223372036854775808.0, 7},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {std::numeric_limits<double>::infinity(), 7},
        {std::numeric_limits<double>::quiet_NaN(), 7},
    };
    for (auto [in, out] : cases) EXPECT_EQ(value(in).integer_or(7), out) << in;
    // A text gives the fallback even when it looks like a number.
    EXPECT_EQ(value("12").integer_or(7), 7);
}

TEST(value, a_key_left_holding_nil_is_no_entry) {
    util::table t;
    (void)t["looked_at"];  // operator[] leaves the key with nil
    t["kept"] = 1;
    // Compared both ways round, because the extra nil key may be on either side. Comparing the
    // numbers of stored keys alone would call these two tables different.
    EXPECT_EQ(t, (util::table{{"kept", 1}}));
    EXPECT_EQ((util::table{{"kept", 1}}), t);
    EXPECT_NE(t, (util::table{{"kept", 2}}));
    EXPECT_NE(t, (util::table{{"kept", 1}, {"other", 1}}));

    auto text = engine::write_table_dump(value(t)).text;
    EXPECT_EQ(text.find("looked_at"), std::string::npos) << text;
    auto back = engine::read_table_dump(text);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.value, value(t));

    util::table only_nil;
    (void)only_nil["x"];
    // With only a nil key the dump is the same as for an empty table.
    EXPECT_EQ(engine::write_table_dump(value(only_nil)).text, "return {}\n");
}

// Lists the keys in iteration order, which the tests compare with the order in which they were
// added.
std::vector<util::key> keys_of(const util::table& t) {
    std::vector<util::key> out;
    for (const auto& entry : t) out.push_back(entry.first);
    return out;
}

// The keys run from 1 to n and each value is ten times its key, so sequence(3) holds 10, 20 and
// 30.
util::table sequence(int n) {
    util::table t;
    for (int i = 1; i <= n; ++i) t.push_back(i * 10);
    return t;
}

TEST(table, keys_keep_their_order_and_the_sequence_its_length) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    struct test_case {
        const char* name;
        std::function<void(util::table&)> steps;
        std::vector<util::key> keys;
        // The number of whole-number keys that follow one another from 1 without a gap, wherever
        // they stand in the order.
        std::size_t sequence;
    };
    // After 3 is erased from 1 to 5 the run is 2 long; setting 3 again puts it last in the order
    // but joins 4 and 5 back on, so the length becomes 5 at once. The largest keys are here
    // because a step from `top` to the next key would overflow. erase("1") must leave the number 1
    // alone, as text keys are different keys.
    const test_case cases[] = {
        {"appended", [](util::table& t) { t = sequence(3); }, {1, 2, 3}, 3},
        {"a hole cuts the sequence", [](util::table& t) { t = sequence(5); t.erase(3); }, {1, 2, 4, 5}, 2},
        {"filling the hole joins it again", [](util::table& t) { t = sequence(5); t.erase(3); t.set(3, 1); },
         {1, 2, 4, 5, 3}, 5},
        {"push_back fills the first hole", [](util::table& t) { t = sequence(3); t.erase(1); t.push_back(1); },
         {2, 3, 1}, 3},
        {"set out of order", [](util::table& t) { t.set(2, 1); t.set(3, 1); t.set(1, 1); }, {2, 3, 1}, 3},
        {"texts between", [](util::table& t) { t.set(1, 1); t.set("a", 1); t.push_back(1); }, {1, "a", 2}, 2},
        {"no key 1", [](util::table& t) { t.set(0, 1); t.set(-1, 1); t.set(2, 1); }, {0, -1, 2}, 0},
        {"the largest keys", [](util::table& t) { t.set(top, 1); t.set(top - 1, 1); t.erase(top); }, {top - 1}, 0},
        {"erasing the ends of a run", [](util::table& t) { t = sequence(4); t.erase(4); t.erase(1); t.set(1, 1); },
         {2, 3, 1}, 3},
        {"setting nil erases", [](util::table& t) { t = sequence(3); t.set(2, value{}); }, {1, 3}, 1},
        {"a key holding nil counts", [](util::table& t) { (void)t[1]; t.push_back(1); }, {1, 2}, 2},
        {"cleared", [](util::table& t) { t = sequence(3); t.clear(); t.push_back(1); }, {1}, 1},
        {"missing keys erase nothing", [](util::table& t) { t = sequence(2); t.erase(7); t.erase("1"); }, {1, 2}, 2},
    };
    for (const auto& c : cases) {
        util::table t;
        c.steps(t);
        EXPECT_EQ(keys_of(t), c.keys) << c.name;
        EXPECT_EQ(t.sequence_size(), c.sequence) << c.name;
        // A table is a sequence only when every entry belongs to the run. "texts between" has
        // three entries and a run of 2, so it is none.
        EXPECT_EQ(t.is_sequence(), c.sequence == t.size()) << c.name;
        for (const auto& k : c.keys) EXPECT_TRUE(t.contains(k)) << c.name;
    }
}

TEST(table, entries_stay_put_while_others_come_and_go) {
    util::table t = sequence(100);
    t.set("kept", long_text);
    value& kept = t["kept"];
    value& fifty = t[50];
    // Removes the odd keys, so entry 50 stays while both its neighbours go. The new text keys
    // after that may take up freed room but must not touch the two entries held by reference.
    for (int i = 1; i <= 100; i += 2) t.erase(i);
    for (int i = 0; i < 100; ++i) t.set("k" + std::to_string(i), i);
    EXPECT_EQ(kept, value(long_text));
    EXPECT_EQ(fifty, value(500));
    EXPECT_EQ(&kept, t.find("kept"));
}

TEST(table, a_copy_has_an_index_of_its_own) {
    util::table original = sequence(3);
    util::table copy = original;
    // If the copy shared its lookup data with the original, this erase would shorten the
    // original's run as well. Instead the copy drops to 1 and the original stays at 3.
    copy.erase(2);
    copy.set(1, "changed");
    EXPECT_EQ(original.get(2), value(20));
    EXPECT_EQ(original.get(1), value(10));
    EXPECT_EQ(copy.get(1), value("changed"));
    EXPECT_EQ(copy.sequence_size(), 1u);
    EXPECT_EQ(original.sequence_size(), 3u);

    value tree = util::table{{"child", sequence(2)}};
    tree = tree.get("child");  // copy-assigning from a part of the table being replaced
    EXPECT_EQ(tree, value(sequence(2)));
}

TEST(table, many_entries_appended_and_half_erased) {
    // Large enough to make a slow step show: if each of the 50,000 erases below walked the whole
    // table, that would be billions of steps.
    constexpr int n = 100'000;
    util::table t;
    for (int i = 0; i < n; ++i) t.push_back(i);
    ASSERT_EQ(t.sequence_size(), static_cast<std::size_t>(n));
    for (int i = 2; i <= n; i += 2) t.erase(i);
    EXPECT_EQ(t.size(), static_cast<std::size_t>(n / 2));
    // Key 2 is gone, so the run ends after key 1 although 50,000 entries are left.
    EXPECT_EQ(t.sequence_size(), 1u);
    // push_back(i) stored i under the key i + 1, so the odd keys come in rising order and each
    // value is one less than its key.
    std::int64_t expected = 1;
    for (const auto& [k, v] : t) {
        ASSERT_EQ(k.integer(), expected);
        ASSERT_EQ(v, value(expected - 1));
        expected += 2;
    }
    // The even keys now stand at the end of the order, yet they close all the gaps and the run is
    // n long again.
    for (int i = 2; i <= n; i += 2) t.set(i, i);
    EXPECT_EQ(t.sequence_size(), static_cast<std::size_t>(n));
}

TEST(value, a_deeply_nested_value_is_freed_without_recursion) {
    value v = 1;
    // Each round moves the whole tree into a new table, so building it does not copy. The second
    // entry, "n", means that freeing has to cope with tables that hold more than the child.
    for (int i = 0; i < 100'000; ++i) {
        util::table t;
        t.set("child", std::move(v));
        t.set("n", i);
        v = value(std::move(t));
    }
    v = value{};  // would overflow the stack if freeing recursed
    EXPECT_TRUE(v.is_nil());
}

TEST(value, to_text_shows_reals_with_14_digits_while_the_dump_keeps_them_exact) {
    // 0.1 + 0.2 is 0.30000000000000004 as a double. The shown text rounds it to 0.3, so it is no
    // use for storing. Likewise 5.0 is shown as "5", without a sign that it is a real; the dump
    // has to bring back the exact number.
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.33333333333333"},
        {5.0, "5"},
        {1e100, "1e+100"},
        {-2.5e-7, "-2.5e-07"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (auto [real, shown] : cases) {
        EXPECT_EQ(util::to_text(real), shown);
        auto back = engine::read_table_dump(engine::write_table_dump(real).text);
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_EQ(back.value, value(real)) << shown;
    }
}

}  // namespace
