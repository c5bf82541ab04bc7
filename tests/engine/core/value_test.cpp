#include "engine/core/value.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/json.hpp"
#include "engine/core/table_dump.hpp"

namespace {

using util::value;

const std::string long_text(200, 'b');  // too long for the short-string buffer

TEST(value, assigning_a_value_from_its_own_part_keeps_the_part) {
    // Walking down a tree by assigning each child over its parent, by copy and by move.
    value copied = util::table{{"n", 5}, {"child", util::table{{"s", long_text}}}};
    copied = copied.get("n");
    EXPECT_EQ(copied, value(5));

    value moved = util::table{{"n", 5}};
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
    for (int i = 0; i < 100; ++i) v[i] = i;
    EXPECT_EQ(first, value(long_text));
}

TEST(value, integer_or_gives_the_fallback_for_reals_that_do_not_fit) {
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
    EXPECT_EQ(value("12").integer_or(7), 7);
}

TEST(value, a_key_left_holding_nil_is_no_entry) {
    util::table t;
    (void)t["looked_at"];  // operator[] leaves the key with nil
    t["kept"] = 1;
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
    EXPECT_EQ(engine::write_table_dump(value(only_nil)).text, "return {}\n");
}

}  // namespace
