/*
 * Tests the two stored text forms of a value, a Lua-style table dump and JSON, by writing values
 * and reading them back and by giving the readers fixed texts. A seeded generator supplies the
 * values for the broad round trips; the narrower tests list texts or values beside the result they
 * must give. Writers answer a text or an error and readers a value or an error, and the tests
 * check that a failed call leaves the other part empty or nil. Both forms are held to the same
 * limits: 200 levels of nesting and whole numbers of signed 64 bits.
 */
#include "engine/core/table_dump.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/core/file_store.hpp"
#include "engine/core/json.hpp"
#include "tests/support/headless.hpp"

namespace {

using util::value;

// Texts that tend to break serialisers.
const std::vector<std::string> tricky_texts = {
    "", "plain", "with \"quotes\" and 'apostrophes'", "line\nbreak\r\n", "tab\there", "back\\slash",
    std::string("nul\0byte", 8), "\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac", "bad \xff\xfe utf8 \xc3",
    "]] [[ -- not a comment", "return {}", "\\123 literal",
};

// A deterministic generator of nested values. With `json_safe` it keeps to what JSON can hold
// exactly: finite reals, and tables that are either sequences or text-keyed records.
class value_generator {
public:
    // The seed fixes the whole run of draws, so the seed in a failure message is enough to get the
    // same value again with the same build.
    explicit value_generator(unsigned seed, bool json_safe) : rng_(seed), json_safe_(json_safe) {}

    value make(int depth) {
        // Past depth 3 only picks 0 to 5 can come up, which leaves out tables and ends the
        // recursion. Starting from table(0), the deepest table is made by table(4), so at most
        // five tables lie inside one another.
        int pick = static_cast<int>(rng_() % (depth > 3 ? 6u : 8u));
        switch (pick) {
        // Nil is left out in the JSON-safe mode; true takes its place.
        case 0: return json_safe_ ? value(true) : value{};
        case 1: return rng_() % 2 == 0;
        case 2: return integer();
        case 3: return real();
        case 4:
        case 5: return tricky_texts[rng_() % tricky_texts.size()];
        default: return table(depth + 1);
        }
    }

    // Makes zero to five entries, so empty tables come up as well. It calls make() for each value,
    // and make() comes back here one level deeper.
    value table(int depth) {
        util::table t;
        std::size_t n = rng_() % 6;
        // In the JSON-safe mode a table is wholly a sequence or wholly text-keyed. A mix would not
        // come back the same, since JSON can write a whole-number key of an object only as text.
        bool sequence = json_safe_ && rng_() % 2 == 0;
        for (std::size_t i = 0; i < n; ++i) {
            value v = make(depth);
            // A nil would make no entry, so it becomes 0 and the entry stays.
            if (v.is_nil()) v = 0;
            // Whole-number keys run from -10 to 39 and may repeat, the later value replacing the
            // earlier. Text keys end in the loop index, which keeps them apart within one table.
            // The empty text with index 1 gives the key "1", which can stand beside the number 1
            // and must not be mixed up with it in the dump.
            if (sequence) t.push_back(std::move(v));
            else if (!json_safe_ && rng_() % 3 == 0) t.set(static_cast<std::int64_t>(rng_() % 50) - 10, std::move(v));
            else t.set(tricky_texts[rng_() % tricky_texts.size()] + std::to_string(i), std::move(v));
        }
        return value(std::move(t));
    }

private:
    value integer() {
        // About one draw in three takes one of these edges, since evenly spread numbers would
        // almost never hit the ends of the range.
        static const std::int64_t edges[] = {0, 1, -1, 5, std::numeric_limits<std::int64_t>::max(),
                                             std::numeric_limits<std::int64_t>::min()};
        if (rng_() % 3 == 0) return edges[rng_() % 6];
        // Shifts a 32-bit draw to the range from -2^31 to 2^31 - 1, so that negative numbers are
        // as common as the others.
        return static_cast<std::int64_t>(rng_()) - (1LL << 31);
    }
    value real() {
        // 5.0 and 0.0 are here because a writer that dropped the ".0" would bring them back as
        // whole numbers.
        static const double edges[] = {5.0, 0.1, -2.5, 1e300, 1e-300, 0.0};
        if (rng_() % 3 == 0) return edges[rng_() % 6];
        // JSON has no infinities, so only the table dump gets them. NaN is not generated; it has a
        // test of its own.
        if (!json_safe_ && rng_() % 10 == 0) return rng_() % 2 ? std::numeric_limits<double>::infinity()
                                                               : -std::numeric_limits<double>::infinity();
        // A 32-bit draw times a power of two from 2^-20 to 2^19 is exact in a double, yet may need
        // many decimal digits. A draw of 1 with exponent -20 is 0.00000095367431640625.
        return std::ldexp(static_cast<double>(rng_()), static_cast<int>(rng_() % 40) - 20);
    }

    std::mt19937 rng_;
    bool json_safe_;
};

// The dump is compared with the original directly, because it must keep every byte of a text,
// including a NUL and invalid UTF-8.
TEST(table_dump, generated_values_round_trip_exactly) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        value_generator gen(seed, false);
        value v = gen.table(0);
        auto text = engine::write_table_dump(v).text;
        auto back = engine::read_table_dump(text);
        ASSERT_TRUE(back.ok()) << "seed " << seed << ": " << back.error << "\n" << text;
        ASSERT_EQ(back.value, v) << "seed " << seed << "\n" << text;
    }
}

// The kinds are asked for one by one, so telling 5 from 5.0 does not rest on what == makes of
// them. The last comparison includes the NaN entry, so two NaNs have to count as equal inside a
// value.
TEST(table_dump, kinds_survive) {
    value v = util::table{{"int", 5}, {"real", 5.0}, {"nan", std::nan("")}, {1, true}, {2, "x"}};
    auto back = engine::read_table_dump(engine::write_table_dump(v).text).value;
    EXPECT_TRUE(back.get("int").is_integer());
    EXPECT_TRUE(back.get("real").is_real());
    EXPECT_TRUE(std::isnan(back.get("nan").as_real()));
    EXPECT_EQ(back, v);
}

TEST(table_dump, reads_hand_written_data) {
    auto r = engine::read_table_dump(R"(-- settings
return {
  sound = true, ["music.volume"] = 0.5; [3] = "three",
  "first", nil, 'second', nested = { { } , -7 , 1/0 },
})");
    ASSERT_TRUE(r.ok()) << r.error;
    // The nil uses up position 2 without making an entry, so 'second' lands on 3. Keyed entries
    // such as `sound` do not advance the position.
    const auto& t = r.value;
    EXPECT_EQ(t.get("sound"), value(true));
    EXPECT_EQ(t.get("music.volume"), value(0.5));
    EXPECT_EQ(t.get(1), value("first"));
    EXPECT_TRUE(t.get(2).is_nil());
    EXPECT_EQ(t.get(3), value("second"));  // the positional entry comes after [3] and wins
    EXPECT_EQ(t.get("nested").get(2), value(-7));
    // 1/0 is the dump's way to write infinity; it is read as a fixed form, as the refused 2/3 in
    // the next test shows.
    EXPECT_EQ(t.get("nested").get(3), value(std::numeric_limits<double>::infinity()));
}

TEST(table_dump, malformed_inputs_give_an_error_value) {
    const char* cases[] = {
        "",                          // nothing at all
        "return",                    // no value
        "return {",                  // truncated table
        "return { a = 1",            // truncated after an entry
        "return { [\"a\" = 1 }",     // unclosed key
        "return \"unfinished",       // truncated text
        "return \"bad \\q escape\"", // unknown escape
        "return \"\\999\"",          // byte out of range
        "return { a = os.execute('rm -rf /') }",  // code is not data
        "return { a = 1 } extra",    // trailing text
        "return { [true] = 1 }",     // key kind
        "return 2/3",                // only the infinities may divide
        "return 1.2.3",              // malformed number
        "return { a = 1 b = 2 }",    // missing separator
    };
    for (const char* text : cases) {
        // The value has to be nil as well, so that a caller who misses the error cannot go on with
        // half a table.
        auto r = engine::read_table_dump(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_TRUE(r.value.is_nil()) << text;
    }
}

TEST(table_dump, deep_nesting_is_refused_not_crashed) {
    // With 100,000 levels, a reader that recursed without a limit would be likely to run out of
    // stack before it reached the end.
    std::string text = "return " + std::string(100000, '{') + std::string(100000, '}');
    auto r = engine::read_table_dump(text);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos);
}

TEST(table_dump, errors_name_the_line) {
    auto r = engine::read_table_dump("return {\n a = 1,\n b = ?\n}");
    EXPECT_NE(r.error.find("line 3"), std::string::npos) << r.error;
}

// The headless fixture supplies the data folder for the file tests and the log lines that one of
// them reads.
class table_dump_files : public velmora_test::headless {};

TEST_F(table_dump_files, save_and_load_afresh) {
    ASSERT_TRUE(engine::save_table_dump_file("/home/x.sv", util::table{{"n", 1}}));
    EXPECT_EQ(engine::load_table_dump_file("/home/x.sv").value.get("n"), value(1));
    // The second save and load show that a load answers what the file holds now and not what an
    // earlier load found.
    ASSERT_TRUE(engine::save_table_dump_file("/home/x.sv", util::table{{"n", 2}}));
    EXPECT_EQ(engine::load_table_dump_file("/home/x.sv").value.get("n"), value(2));
    auto missing = engine::load_table_dump_file("/home/none.sv");
    EXPECT_FALSE(missing.ok());
}

TEST(json, generated_values_round_trip_exactly) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // The JSON-safe mode is needed here: the writer refuses infinities, and whole-number keys
        // in an object would come back as text.
        value_generator gen(seed, true);
        value v = gen.table(0);
        for (bool pretty : {false, true}) {
            auto text = engine::write_json(v, pretty).text;
            auto back = engine::read_json(text);
            ASSERT_TRUE(back.ok()) << "seed " << seed << ": " << back.error;
            // Invalid UTF-8 is replaced on the way out, so compare against a second trip.
            auto again = engine::read_json(engine::write_json(back.value, pretty).text);
            // The first trip has already replaced any invalid bytes, so the second must change
            // nothing. A comparison with v would fail for the text that holds \xff.
            ASSERT_EQ(again.value, back.value) << "seed " << seed << "\n" << text;
        }
    }
}

TEST(json, valid_texts_and_kinds_survive) {
    value v = util::table{{"a", 5}, {"b", 5.0}, {"c", "caf\xc3\xa9\n\"q\""}, {"list", util::table{{1, 1}, {2, "two"}}}};
    auto back = engine::read_json(engine::write_json(v, false).text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value, v);
    // The ".0" is what lets the reader bring 5.0 back as a real. The accented letter is written as
    // it is, while the line break and the quotes are escaped.
    EXPECT_EQ(engine::write_json(v, false).text, R"({"a":5,"b":5.0,"c":"café\n\"q\"","list":[1,"two"]})");
}

TEST(json, invalid_utf8_is_replaced_not_thrown) {
    auto text = engine::write_json(value("bad \xff byte"), false).text;
    // The three bytes are U+FFFD, the replacement character, in UTF-8.
    EXPECT_EQ(text, "\"bad \xef\xbf\xbd byte\"");
}

TEST(json, malformed_inputs_give_an_error_value) {
    for (const char* text : {"", "{", "[1,2", "{\"a\":}", "nul", "{'a':1}", "[1,]", "\"\\x\""}) {
        auto r = engine::read_json(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_TRUE(r.value.is_nil());
    }
    // 5,000 levels is well past the limit of 200, so the text is refused although its brackets
    // match.
    EXPECT_FALSE(engine::read_json(std::string(5000, '[') + std::string(5000, ']')).ok());
}

// The size of this number is one more than that of `largest`, so it cannot be written as a minus
// sign before a whole number that fits. That is why the dump has a special form for it.
constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

// `levels` tables, each inside the one before, built by moves so that no copy recurses.
value nested(int levels, const util::key& k) {
    // The core is a text, so `levels` counts only the tables around it: nested(1, "a") is a table
    // whose "a" is "bottom", and nested(0, "a") is the text alone.
    value v = "bottom";
    for (int i = 0; i < levels; ++i) {
        util::table t;
        t.set(k, std::move(v));
        v = value(std::move(t));
    }
    return v;
}

TEST(stored_forms, writers_refuse_the_nesting_their_readers_refuse) {
    // 200 is the last depth accepted and 201 the first refused. 100,000 shows that a writer gives
    // an error for a very deep value too and does not run out of stack.
    const std::pair<int, bool> cases[] = {{1, true}, {200, true}, {201, false}, {100'000, false}};
    for (auto [levels, fits] : cases) {
        value v = nested(levels, "a");
        auto dump = engine::write_table_dump(v);
        auto as_json = engine::write_json(v, true);
        // With the key 1 each table is a sequence, so JSON writes arrays inside arrays, which
        // covers the other branch of its nesting check.
        value list = nested(levels, 1);
        auto list_json = engine::write_json(list, false);
        EXPECT_EQ(dump.ok(), fits) << levels;
        EXPECT_EQ(as_json.ok(), fits) << levels;
        EXPECT_EQ(list_json.ok(), fits) << levels;
        // A refused value leaves no partial text, and there is nothing to read back.
        if (!fits) {
            EXPECT_TRUE(dump.text.empty() && as_json.text.empty() && list_json.text.empty()) << levels;
            EXPECT_NE(dump.error.find("nested more than 200 deep"), std::string::npos) << dump.error;
            EXPECT_NE(as_json.error.find("nested more than 200 deep"), std::string::npos) << as_json.error;
            continue;
        }
        auto dump_back = engine::read_table_dump(dump.text);
        auto json_back = engine::read_json(as_json.text);
        auto list_back = engine::read_json(list_json.text);
        ASSERT_TRUE(dump_back.ok() && json_back.ok() && list_back.ok())
            << dump_back.error << json_back.error << list_back.error;
        EXPECT_EQ(dump_back.value, v);
        EXPECT_EQ(json_back.value, v);
        EXPECT_EQ(list_back.value, list);
    }
}

TEST(stored_forms, readers_take_200_levels_and_refuse_201) {
    for (int levels : {200, 201}) {
        auto n = static_cast<std::size_t>(levels);
        auto dump = engine::read_table_dump("return " + std::string(n, '{') + std::string(n, '}'));
        auto arrays = engine::read_json(std::string(n, '[') + std::string(n, ']'));
        std::string objects;
        // An object needs a value at its core, so the openings are followed by a 1: two levels
        // give {"a":{"a":1}}.
        for (int i = 0; i < levels; ++i) objects += "{\"a\":";
        objects += "1" + std::string(n, '}');
        auto records = engine::read_json(objects);
        for (const auto* error : {&dump.error, &arrays.error, &records.error}) {
            if (levels == 200) EXPECT_TRUE(error->empty()) << *error;
            else EXPECT_NE(error->find("nested too deeply"), std::string::npos) << *error;
        }
    }
}

TEST(table_dump, indentation_stops_growing_so_deep_dumps_stay_linear) {
    // Fixes the layout for small tables: two spaces for each level and a comma after each entry.
    EXPECT_EQ(engine::write_table_dump(util::table{{"n", util::table{{"on", true}}}}).text,
              "return {\n  [\"n\"] = {\n    [\"on\"] = true,\n  },\n}\n");
    auto text = engine::write_table_dump(nested(200, "a")).text;
    // The bound is 16,000 characters. At two spaces a level, the indentation of the opening lines
    // alone would add up to 2 * (1 + ... + 200) = 40,200, and the closing lines need about as much
    // again.
    EXPECT_LT(text.size(), 200u * 80u);  // growing indentation would give over 80,000
    // Together with the next check this fixes the cap: 32 spaces, reached at level 16, do occur,
    // and a run of 33 does not.
    EXPECT_NE(text.find("\n" + std::string(32, ' ') + "[\"a\"]"), std::string::npos);
    EXPECT_EQ(text.find(std::string(33, ' ')), std::string::npos);
}

TEST_F(table_dump_files, a_refused_value_leaves_the_file_as_it_was) {
    ASSERT_TRUE(engine::save_table_dump_file("/home/deep.sv", util::table{{"n", 1}}));
    // The writer's error has to stop the save before the old file is touched. The load below still
    // finds 1, and one log line names both the file and the reason.
    EXPECT_FALSE(engine::save_table_dump_file("/home/deep.sv", nested(201, "a")));
    EXPECT_EQ(engine::load_table_dump_file("/home/deep.sv").value, value(util::table{{"n", 1}}));
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/home/deep.sv: table dump: tables nested more than 200 deep"), std::string::npos)
        << errors[0];
}

TEST(stored_forms, whole_number_edges_round_trip_exactly) {
    for (std::int64_t i : {smallest, smallest + 1, std::int64_t{-1}, std::int64_t{0}, largest}) {
        // The number is used as a value and as a key, because the dump has to write the smallest
        // one correctly inside brackets too. JSON gets it only as a value, since it would turn the
        // key into text.
        value v = util::table{{"v", i}, {i, "as key"}};
        auto dump = engine::write_table_dump(v).text;
        auto dump_back = engine::read_table_dump(dump);
        ASSERT_TRUE(dump_back.ok()) << dump_back.error << "\n" << dump;
        EXPECT_EQ(dump_back.value, v) << dump;
        EXPECT_TRUE(dump_back.value.get("v").is_integer());
        auto json = engine::write_json(util::table{{"v", i}}, false).text;
        auto json_back = engine::read_json(json);
        ASSERT_TRUE(json_back.ok()) << json_back.error;
        EXPECT_EQ(json_back.value.get("v"), value(i)) << json;
    }
    // Lua reads -9223372036854775808 as a real; this form it folds to the smallest integer.
    EXPECT_EQ(engine::write_table_dump(smallest).text, "return -9223372036854775807-1\n");
    // JSON has no arithmetic and needs no special form, so the number is written plainly.
    EXPECT_EQ(engine::write_json(smallest, false).text, "-9223372036854775808");
}

TEST(table_dump, reads_the_smallest_whole_number_forms_and_no_other_subtraction) {
    // Only this exact subtraction is taken. "-9223372036854775807-10" starts with the accepted
    // form, so the reader has to look past the 1 before it accepts.
    const std::pair<const char*, bool> cases[] = {
        {"return -9223372036854775807-1", true},
        {"return -9223372036854775807 - 1", true},
        {"return { [-9223372036854775807-1] = -9223372036854775807-1 }", true},
        {"return -9223372036854775808", true},  // as written before
        {"return -9223372036854775807-2", false},
        {"return -9223372036854775807-10", false},
        {"return 5-1", false},
    };
    for (auto [text, takes] : cases) {
        auto r = engine::read_table_dump(text);
        EXPECT_EQ(r.ok(), takes) << text << ": " << r.error;
        if (!takes) continue;
        // The case with a table uses the smallest number as both key and value, so one lookup
        // checks the two together.
        const value& got = r.value.is_table() ? r.value.get(smallest) : r.value;
        EXPECT_EQ(got, value(smallest)) << text;
    }
}

TEST(stored_forms, whole_numbers_beyond_64_bits_are_refused_not_made_reals) {
    // The first is 2^63, one more than the largest whole number, and the second is one below the
    // smallest. The third shows that keys are held to the same range as values.
    const char* dumps[] = {"return 9223372036854775808", "return -9223372036854775809",
                           "return { [123456789012345678901234567890] = 1 }"};
    for (const char* text : dumps) {
        auto r = engine::read_table_dump(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_NE(r.error.find("whole number out of range"), std::string::npos) << r.error;
    }
    // 18446744073709551615 is 2^64 - 1. It would fit an unsigned 64-bit number, but values hold
    // signed ones, so it is refused like the others.
    const char* jsons[] = {"9223372036854775808", "18446744073709551615", "-9223372036854775809",
                           "[1, 123456789012345678901234567890]"};
    for (const char* text : jsons) {
        auto r = engine::read_json(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_NE(r.error.find("whole number out of range"), std::string::npos) << r.error;
    }
    // Reals of that size stay reals.
    EXPECT_EQ(engine::read_json("1.8446744073709552e19").value, value(18446744073709551616.0));
    // The decimal point makes this a real, so the range of whole numbers does not apply to it.
    EXPECT_EQ(engine::read_table_dump("return 9223372036854775808.0").value, value(9223372036854775808.0));
}

TEST(json, whole_number_keys_with_gaps_are_an_array_with_nulls) {
    const std::pair<value, const char*> cases[] = {
        {util::table{{1, "a"}, {3, "c"}}, R"(["a",null,"c"])"},
        {util::table{{2, true}}, R"([null,true])"},
        {util::table{{3, 3}, {1, 1}}, R"([1,null,3])"},
        {util::table{{16, 1}}, R"([null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,1])"},
        {util::table{{"list", util::table{{1, 1}, {4, 4}}}}, R"({"list":[1,null,null,4]})"},
    };
    // The nulls only hold places. Read back, they make no entries, so the table equals the one
    // that was written: [null,true] gives a table with only the key 2.
    for (const auto& [v, text] : cases) {
        auto written = engine::write_json(v, false);
        EXPECT_EQ(written.text, text);
        auto back = engine::read_json(written.text);
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_EQ(back.value, v) << text;
    }
    // Sparser tables stay objects, so one high key does not write a million nulls.
    EXPECT_EQ(engine::write_json(util::table{{1, 1}, {1'000'000, 2}}, false).text, R"({"1":1,"1000000":2})");
    // An array with a gap keeps its form over a read and a write.
    EXPECT_EQ(engine::write_json(engine::read_json("[1,null,3]").value, false).text, "[1,null,3]");
}

TEST(json, what_json_cannot_hold_is_refused_with_nothing_written) {
    util::table only_text_held_nil{{1, "x"}};
    (void)only_text_held_nil["1"];  // a key holding nil is no entry, so nothing collides
    // The text key "1" is in the table but holds nil, so only the number 1 is written.
    EXPECT_TRUE(engine::write_json(only_text_held_nil, false).ok());

    // An object key is always text in JSON, so 1 and "1" would become the same key and one value
    // would be lost. The message names both keys. An infinity is found inside an inner table as
    // well as at the top.
    const std::pair<value, const char*> cases[] = {
        {util::table{{1, "number"}, {"1", "text"}}, "the keys 1 and \"1\""},
        {util::table{{"a", 1}, {"-5", 1}, {-5, 2}}, "the keys -5 and \"-5\""},
        {util::table{{"deep", util::table{{"x", std::numeric_limits<double>::infinity()}}}}, "no infinities or NaN"},
        {-std::numeric_limits<double>::infinity(), "no infinities or NaN"},
        {std::nan(""), "no infinities or NaN"},
    };
    for (const auto& [v, reason] : cases) {
        auto r = engine::write_json(v, true);
        EXPECT_FALSE(r.ok()) << reason;
        // The writer must hand back no text even when it had already gone through valid entries
        // before it met the bad one.
        EXPECT_TRUE(r.text.empty()) << r.text;
        EXPECT_NE(r.error.find(reason), std::string::npos) << r.error;
    }
}

TEST(json, reads_what_the_standard_allows_and_only_that) {
    const std::pair<const char*, value> taken[] = {
        {" [1, 2.5e3, -0, true, false, null, {}] ",
         util::table{{1, 1}, {2, 2500.0}, {3, 0}, {4, true}, {5, false}, {7, util::table{}}}},
        {R"("\u00e9\ud83d\ude00\/\b\f\n\r\t\"\\")", "\xc3\xa9\xf0\x9f\x98\x80/\b\f\n\r\t\"\\"},
        {"\xEF\xBB\xBF{\"a\":1}", util::table{{"a", 1}}},
        {R"({"a":1,"b":2,"a":3})", util::table{{"a", 3}, {"b", 2}}},
        {R"({"a":1,"a":null})", util::table{}},
        {"1e-400", 0.0},
        {"-0.0", -0.0},
        {"\"caf\xc3\xa9\"", "caf\xc3\xa9"},
    };
    for (const auto& [text, expected] : taken) {
        auto r = engine::read_json(text);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error;
        EXPECT_EQ(r.value, expected) << text;
    }
    // Among these are halves of a surrogate pair on their own, a raw tab inside a text and 1e400,
    // which is too large for a double. The byte \xff is refused here although the writer would
    // replace it: only writing repairs a text.
    const char* refused[] = {"[01]", "[1.]", "[.5]", "[+1]", "[-]", "1e", "[1e400]", "\"\\ud800\"",
                             "\"\\udc00\"", "\"\\u12\"", "\"tab\there\"", "\"\xff\"", "{\"a\" 1}", "{,}",
                             "[1 2]", "truex", "{\"a\":1,}", "[1,]", "// comment\n1", "NaN", "Infinity"};
    for (const char* text : refused) {
        auto r = engine::read_json(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_TRUE(r.value.is_nil()) << text;
    }
}

TEST(stored_forms, errors_name_the_line_and_the_column) {
    struct test_case {
        // Chooses the reader: JSON when true, the table dump when false.
        bool json;
        std::string text;
        const char* where;
    };
    // Lines and columns start at 1, and a column is a character, not a byte: in the second case
    // the accented letter takes two bytes but one column, which puts the x at 15 instead of 16.
    // For nesting, the place is the first bracket too many: 7 characters of "return " plus 201
    // give 208. For unfinished text it is one past the end.
    const test_case cases[] = {
        {false, "return {\n a = 1,\n b = ?\n}", "line 3, column 6: value expected"},
        {false, "return \"caf\xc3\xa9\" x", "line 1, column 15: unexpected text"},
        {false, "return {\n  [1] = 99999999999999999999 }", "line 2, column 9: whole number out of range"},
        {false, "return " + std::string(201, '{'), "line 1, column 208: tables nested too deeply"},
        {true, "{\n  \"a\": tru\n}", "line 2, column 8: value expected"},
        {true, "[1,\n2,\n]", "line 3, column 1: value expected"},
        {true, "\"\xc3\xa9\x01\"", "line 1, column 3: control character"},
        {true, std::string(201, '['), "line 1, column 201: JSON nested too deeply"},
        {true, "[1, 99999999999999999999]", "line 1, column 5: whole number out of range"},
        {true, "{\"a\":1", "line 1, column 7: unfinished object"},
    };
    for (const auto& c : cases) {
        std::string error = c.json ? engine::read_json(c.text).error : engine::read_table_dump(c.text).error;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << "\n  gave: " << error;
    }
}

}  // namespace
