#include "engine/core/table_dump.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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
    explicit value_generator(unsigned seed, bool json_safe) : rng_(seed), json_safe_(json_safe) {}

    value make(int depth) {
        int pick = static_cast<int>(rng_() % (depth > 3 ? 6u : 8u));
        switch (pick) {
        case 0: return json_safe_ ? value(true) : value{};
        case 1: return rng_() % 2 == 0;
        case 2: return integer();
        case 3: return real();
        case 4:
        case 5: return tricky_texts[rng_() % tricky_texts.size()];
        default: return table(depth + 1);
        }
    }

    value table(int depth) {
        util::table t;
        std::size_t n = rng_() % 6;
        bool sequence = json_safe_ && rng_() % 2 == 0;
        for (std::size_t i = 0; i < n; ++i) {
            value v = make(depth);
            if (v.is_nil()) v = 0;
            if (sequence) t.push_back(std::move(v));
            else if (!json_safe_ && rng_() % 3 == 0) t.set(static_cast<std::int64_t>(rng_() % 50) - 10, std::move(v));
            else t.set(tricky_texts[rng_() % tricky_texts.size()] + std::to_string(i), std::move(v));
        }
        return value(std::move(t));
    }

private:
    value integer() {
        static const std::int64_t edges[] = {0, 1, -1, 5, std::numeric_limits<std::int64_t>::max(),
                                             std::numeric_limits<std::int64_t>::min()};
        if (rng_() % 3 == 0) return edges[rng_() % 6];
        return static_cast<std::int64_t>(rng_()) - (1LL << 31);
    }
    value real() {
        static const double edges[] = {5.0, 0.1, -2.5, 1e300, 1e-300, 0.0};
        if (rng_() % 3 == 0) return edges[rng_() % 6];
        if (!json_safe_ && rng_() % 10 == 0) return rng_() % 2 ? std::numeric_limits<double>::infinity()
                                                               : -std::numeric_limits<double>::infinity();
        return std::ldexp(static_cast<double>(rng_()), static_cast<int>(rng_() % 40) - 20);
    }

    std::mt19937 rng_;
    bool json_safe_;
};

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
    const auto& t = r.value;
    EXPECT_EQ(t.get("sound"), value(true));
    EXPECT_EQ(t.get("music.volume"), value(0.5));
    EXPECT_EQ(t.get(1), value("first"));
    EXPECT_TRUE(t.get(2).is_nil());
    EXPECT_EQ(t.get(3), value("second"));  // the positional entry comes after [3] and wins
    EXPECT_EQ(t.get("nested").get(2), value(-7));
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
        auto r = engine::read_table_dump(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_TRUE(r.value.is_nil()) << text;
    }
}

TEST(table_dump, deep_nesting_is_refused_not_crashed) {
    std::string text = "return " + std::string(100000, '{') + std::string(100000, '}');
    auto r = engine::read_table_dump(text);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos);
}

TEST(table_dump, errors_name_the_line) {
    auto r = engine::read_table_dump("return {\n a = 1,\n b = ?\n}");
    EXPECT_NE(r.error.find("line 3"), std::string::npos) << r.error;
}

class table_dump_files : public velmora_test::headless {};

TEST_F(table_dump_files, save_and_load_afresh) {
    ASSERT_TRUE(engine::save_table_dump_file("/home/x.sv", util::table{{"n", 1}}));
    EXPECT_EQ(engine::load_table_dump_file("/home/x.sv").value.get("n"), value(1));
    ASSERT_TRUE(engine::save_table_dump_file("/home/x.sv", util::table{{"n", 2}}));
    EXPECT_EQ(engine::load_table_dump_file("/home/x.sv").value.get("n"), value(2));
    auto missing = engine::load_table_dump_file("/home/none.sv");
    EXPECT_FALSE(missing.ok());
}

TEST(json, generated_values_round_trip_exactly) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        value_generator gen(seed, true);
        value v = gen.table(0);
        for (bool pretty : {false, true}) {
            auto text = engine::write_json(v, pretty).text;
            auto back = engine::read_json(text);
            ASSERT_TRUE(back.ok()) << "seed " << seed << ": " << back.error;
            // Invalid UTF-8 is replaced on the way out, so compare against a second trip.
            auto again = engine::read_json(engine::write_json(back.value, pretty).text);
            ASSERT_EQ(again.value, back.value) << "seed " << seed << "\n" << text;
        }
    }
}

TEST(json, valid_texts_and_kinds_survive) {
    value v = util::table{{"a", 5}, {"b", 5.0}, {"c", "caf\xc3\xa9\n\"q\""}, {"list", util::table{{1, 1}, {2, "two"}}}};
    auto back = engine::read_json(engine::write_json(v, false).text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value, v);
    EXPECT_EQ(engine::write_json(v, false).text, R"({"a":5,"b":5.0,"c":"café\n\"q\"","list":[1,"two"]})");
}

TEST(json, invalid_utf8_is_replaced_not_thrown) {
    auto text = engine::write_json(value("bad \xff byte"), false).text;
    EXPECT_EQ(text, "\"bad \xef\xbf\xbd byte\"");
}

TEST(json, malformed_inputs_give_an_error_value) {
    for (const char* text : {"", "{", "[1,2", "{\"a\":}", "nul", "{'a':1}", "[1,]", "\"\\x\""}) {
        auto r = engine::read_json(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_TRUE(r.value.is_nil());
    }
    EXPECT_FALSE(engine::read_json(std::string(5000, '[') + std::string(5000, ']')).ok());
}

}  // namespace
