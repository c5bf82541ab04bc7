/*
 * Tests message_pattern without a registry: a text is compiled, its problems are inspected, and it
 * is formatted with positional or named arguments in an environment of rules and a time offset.
 * The two helpers compile on every call and share one rules object whose answers are marked, so
 * the output shows what the formatter handed over. Two grades of failure run through the cases. A
 * broken structure makes the pattern invalid and shows the text verbatim, while a refused style
 * leaves it valid and only that placeholder falls back to the plain argument.
 */
#include "engine/l10n/pattern.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using engine::message_arg;
using engine::message_pattern;

// Rules that show what they were asked, so the hand-over from the formatter is visible.
class marking_rules : public engine::message_rules {
public:
    std::string time_span(double s) const override { return "<span " + plain(s) + ">"; }
    std::string time_passed(double s) const override { return "<passed " + plain(s) + ">"; }
    std::string plural_class(double n) const override { return n == 1 ? "one" : "other"; }

private:
    // Uses the formatter's own plain form, so 3725 reads "3725". std::to_string on a double would
    // give "3725.000000".
    static std::string plain(double v) {
        std::string out;
        engine::append_plain(out, message_arg(v));
        return out;
    }
};

// The environments hold a pointer to this object, so it has to outlive each format call. Namespace
// scope ensures that.
const marking_rules rules;

std::string fmt(std::string_view text, std::initializer_list<message_arg> args = {}, std::int64_t utc_offset = 0) {
    auto p = message_pattern::compile(text);
    engine::format_environment env{&rules, utc_offset};
    // The span only views the array behind the braced list. That array lives until the caller's
    // whole expression ends, long enough because the result is returned as a string of its own.
    return p.format({std::span<const message_arg>(args.begin(), args.size()), nullptr}, env);
}

std::string fmt_named(std::string_view text, const util::table& named) {
    auto p = message_pattern::compile(text);
    // No positional arguments are given here, so a numbered placeholder finds nothing and stays as
    // written.
    return p.format({{}, &named}, {&rules, 0});
}

struct form_case {
    const char* text;
    std::vector<message_arg> args;
    const char* expected;
};

TEST(message_pattern, every_placeholder_form) {
    // The int form cuts towards zero, 59.9 to 59 and -2.7 to -2, but first absorbs rounding noise,
    // so 0.29 * 100 gives 29 and not 28. The percent keyword appends a sign without scaling: 25
    // becomes "25%", not "2500%". In a style the width counts the whole number, so '%6.2f' puts
    // two blanks before the four characters of "2.50".
    const form_case cases[] = {
        {"Lvl {0}", {7}, "Lvl 7"},
        {"Lvl {0}", {"seven"}, "Lvl seven"},
        {"{0}", {12.0}, "12"},
        {"{0}", {30.5}, "30.5"},
        {"{0}", {-3}, "-3"},
        {"{0}", {1e20}, "100000000000000000000"},  // a whole number stays plain however large
        {"{0,float}", {-1e19}, "-10000000000000000000"},
        {"Reach Level {0,int}", {5}, "Reach Level 5"},
        {"{0,int}", {59.9}, "59"},
        {"{0,int}", {-2.7}, "-2"},
        {"{0,int}", {0.29 * 100}, "29"},   // 28.999999999999996: rounding noise, not a fraction
        {"{0,int}", {0.57 * 100}, "57"},   // 56.99999999999999
        {"{0,int}", {"42"}, "42"},
        {"{0,int}", {"lots"}, "lots"},
        {"Fill Vault {0,int,percent}", {100}, "Fill Vault 100%"},
        {"Fill Vault {0,int,percent}", {25}, "Fill Vault 25%"},
        {"{0,int,'%+d'}", {3}, "+3"},
        {"{0,int,'%+d'}", {-2}, "-2"},
        {"{0,int,'%+d'}", {0}, "+0"},
        {"{0,int,'%+d%%'}", {15}, "+15%"},
        {"{0,int,'%+d%%'}", {14.999999999999998}, "+15%"},
        {"{0,float,'%3.2f'}", {3.14159}, "3.14"},
        {"{0,float,'%3.2f'}", {0.5}, "0.50"},
        {"{0,float,'%6.2f'}", {2.5}, "  2.50"},
        {"{0,float,'%3.2f'}", {12}, "12.00"},
        {"{0,float}", {0.25}, "0.25"},
        {"{0,date,'%d-%b-%Y'}", {1700000000}, "14-Nov-2023"},
        {"{0,time_span}", {3725}, "<span 3725>"},
        {"{0,time_passed}", {59}, "<passed 59>"},
        {"{ 0 , int }", {4}, "4"},
        {"{1} of {0}", {"a", "b"}, "b of a"},
    };
    for (const auto& c : cases) {
        auto p = message_pattern::compile(c.text);
        // Being valid is not enough here, since a refused style also leaves a pattern valid. The
        // list of problems must be empty too.
        EXPECT_TRUE(p.valid()) << c.text;
        EXPECT_TRUE(p.problems().empty()) << c.text;
        EXPECT_EQ(p.format({c.args, nullptr}, {&rules, 0}), c.expected) << c.text;
    }
}

TEST(message_pattern, selects_on_numbered_and_named_arguments) {
    // Blanks inside a branch belong to the text: this branch ends with one, and " more." below
    // begins with one.
    const std::string missing_1 = "{0,select, contextual {Buy the missing } other {You need }}";
    const std::string missing_2 = "{0,int}{1,select, contextual {?} other { more.}}";
    // The doubled apostrophes around the select each become one and do not quote it, so it is
    // still evaluated between them.
    const std::string storage = "Storage [style id=''{0,select, 0 {small_hl_red} other {small_hl}}'']{0}[/style]/{1}";
    EXPECT_EQ(fmt(missing_1, {"contextual"}), "Buy the missing ");
    EXPECT_EQ(fmt(missing_1, {"fill"}), "You need ");
    EXPECT_EQ(fmt(missing_1), "You need ");  // an absent argument takes "other"
    EXPECT_EQ(fmt(missing_2, {250, "fill"}), "250 more.");
    EXPECT_EQ(fmt(missing_2, {250, "contextual"}), "250?");
    // A number is compared with a selector through its plain text. That is why 0 and, further
    // down, 0.0 both match the selector 0, while 3 falls to "other".
    EXPECT_EQ(fmt(storage, {0, 40}), "Storage [style id='small_hl_red']0[/style]/40");
    EXPECT_EQ(fmt(storage, {3, 40}), "Storage [style id='small_hl']3[/style]/40");
    EXPECT_EQ(fmt(storage, {0.0, 40}), "Storage [style id='small_hl_red']0[/style]/40");

    const std::string bust =
        "Lucky Day! {name} can lose cops in the crowd. Help {gender,select,female {her} other {him}}!";
    EXPECT_EQ(fmt_named(bust, {{"name", "Lily"}, {"gender", "female"}}),
              "Lucky Day! Lily can lose cops in the crowd. Help her!");
    EXPECT_EQ(fmt_named(bust, {{"name", "Hank"}, {"gender", "male"}}),
              "Lucky Day! Hank can lose cops in the crowd. Help him!");
    // Without a gender the select takes "other". An absent argument is thus visible for a plain
    // placeholder but silent for a select, as the next check shows for both at once.
    EXPECT_EQ(fmt_named(bust, {{"name", "Dash"}}), "Lucky Day! Dash can lose cops in the crowd. Help him!");
    // Named placeholders with positional arguments (and the reverse) find nothing.
    EXPECT_EQ(fmt(bust, {"Lily", "female"}), "Lucky Day! {name} can lose cops in the crowd. Help him!");
    EXPECT_EQ(fmt_named("{0} and {rank}", {{"rank", "Boss"}}), "{0} and Boss");
    // Branches may hold placeholders of their own.
    EXPECT_EQ(fmt("{0,select, one {a {1}} other {many {1}s}}", {"one", "cat"}), "a cat");
}

TEST(message_pattern, plural_select_uses_the_plural_class) {
    const std::string text = "{0,plural, =0 {no items} one {# item} other {# items}}";
    // The rules put 0 in the class "other", so this result shows that the exact selector =0 is
    // tried before the plural class.
    EXPECT_EQ(fmt(text, {0}), "no items");
    EXPECT_EQ(fmt(text, {1}), "1 item");
    EXPECT_EQ(fmt(text, {2}), "2 items");
    // "#" shows the argument in its plain form, fraction included, and is not cut to a whole
    // number.
    EXPECT_EQ(fmt(text, {1.5}), "1.5 items");
    EXPECT_EQ(fmt("# {0,plural, other {#}}", {3}), "# 3");  // "#" counts only inside the branch
}

TEST(message_pattern, quoting) {
    // In running text two apostrophes give one and a single one stays, even in front of a brace,
    // so '{0}' still fills its placeholder. Inside a placeholder, single quotes enclose the style
    // and a doubled one stands for an apostrophe: '%d''s' means %d's, which gives "5's" for 5.
    const std::pair<const char*, const char*> cases[] = {
        {"Don''t Block", "Don't Block"},
        {"It's the cops", "It's the cops"},  // a single apostrophe quotes nothing
        {"the 'Vault' is full", "the 'Vault' is full"},
        {"'{0}'", "'x'"},
        {"[color v=''#00FF00'']Cash[/color]", "[color v='#00FF00']Cash[/color]"},
        {"[c v=''#FF0000'']%d[/c]/%d", "[c v='#FF0000']%d[/c]/%d"},  // mark-up and percent signs pass through
        {"''''", "''"},
        {"'", "'"},
        {"{0,int,'%d''s'}", "x"},  // the argument "x" is no number, so it shows plainly
        {"line one\nline two[br/]\nthree", "line one\nline two[br/]\nthree"},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(fmt(text, {"x"}), expected) << text;
    EXPECT_EQ(fmt("{0,int,'%d''s'}", {5}), "5's");
}

TEST(message_pattern, missing_and_unused_arguments) {
    EXPECT_EQ(fmt("{1}", {"product", "the store said no"}), "the store said no");
    EXPECT_EQ(fmt("{0} and {1}", {"one"}), "one and {1}");
    // A missing argument brings back the placeholder exactly as written, style included, so the
    // gap can be seen on screen.
    EXPECT_EQ(fmt("{0,int,'%+d'} left"), "{0,int,'%+d'} left");
    EXPECT_EQ(fmt("{0,time_span}"), "{0,time_span}");
    // An argument that is present but empty counts as missing.
    EXPECT_EQ(fmt("{0}", {message_arg()}), "{0}");
}

TEST(message_pattern, without_rules_the_rule_forms_show_the_plain_argument) {
    auto p = message_pattern::compile("{0,time_span}|{0,time_passed}|{0,plural, one {single} other {many}}");
    const message_arg args[] = {1};
    // The empty environment has no rules. Without them no plural class is known, so even 1 takes
    // "other", which is "many" here.
    EXPECT_EQ(p.format({args, nullptr}, {}), "1|1|many");
}

TEST(message_pattern, structurally_broken_texts_show_verbatim) {
    const char* cases[] = {
        "Lvl {0",
        "Lvl 0}",
        "{}",
        "{0,unknown}",
        "{0,int",
        "{Name}",
        "{0,select}",
        "{0,select, a {x}}",               // no "other"
        "{0,select, a {x} other {y}",      // unclosed
        "{0,select, {x} other {y}}",       // branch without a selector
        "{0,select, a x other {y}}",       // selector not followed by a branch
        "{0,int,'%d}",                     // unclosed quote
    };
    // Copied into strings because the nested text is built at run time and joins the same list.
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    std::string eight = "x";
    // Builds from the inside out, so the last round adds the outermost select, on argument 0.
    // Eight levels are still accepted, and eight times "a" leads down to "x". The loop further
    // below starts at 8 and makes nine levels, one too many.
    for (int i = 7; i >= 0; --i) eight = "{" + std::to_string(i) + ",select,a{" + eight + "}other{y}}";
    EXPECT_TRUE(message_pattern::compile(eight).valid());
    EXPECT_EQ(fmt(eight, {"a", "a", "a", "a", "a", "a", "a", "a"}), "x");
    // Selects nested nine deep: deeper than any text needs, refused before the stack suffers.
    std::string nested = "x";
    for (int i = 8; i >= 0; --i) nested = "{" + std::to_string(i) + ",select,a{" + nested + "}other{y}}";
    texts.push_back(nested);
    for (const auto& text : texts) {
        auto p = message_pattern::compile(text);
        EXPECT_FALSE(p.valid()) << text;
        ASSERT_EQ(p.problems().size(), 1u) << text;
        EXPECT_NE(p.problems()[0].find("column "), std::string::npos) << p.problems()[0];
        // Arguments are supplied on purpose: an invalid pattern must ignore them and return its
        // text untouched.
        EXPECT_EQ(fmt(text, {1, 2}), text);
    }
}

TEST(message_pattern, refused_style_patterns_show_the_plain_argument) {
    const std::pair<const char*, const char*> cases[] = {
        {"{0,int,'%s'}", "5"},          // not a conversion of the type
        {"{0,int,'%n'}", "5"},
        {"{0,int,'%f'}", "5"},
        {"{0,int,'%d %d'}", "5"},       // two conversions
        {"{0,int,'%ld'}", "5"},         // no length modifiers
        {"{0,int,'%*d'}", "5"},
        {"{0,int,'%99d'}", "5"},        // too wide
        {"{0,int,'plain'}", "5"},       // no conversion at all
        {"{0,int,currency}", "5"},      // unknown keyword
        {"{0,float,'%.99f'}", "5"},
        {"{0,float,'%d'}", "5"},
        {"{0,date,'%Q'}", "5"},
        {"{0,date,'%'}", "5"},
        {"{0,date,short}", "5"},
        {"{0,time_span,'x'}", "5"},
    };
    for (auto [text, expected] : cases) {
        auto p = message_pattern::compile(text);
        EXPECT_TRUE(p.valid()) << text;
        // One problem while still valid marks a refused style. The placeholder then bypasses its
        // type as well: the date cases show "5" and no date, and time_span with a style shows "5"
        // and not "<span 5>".
        EXPECT_EQ(p.problems().size(), 1u) << text;
        EXPECT_EQ(fmt(text, {5}), expected) << text;
    }
    // The fallback is confined to its own placeholder, and {1} is filled as usual.
    EXPECT_EQ(fmt("a {0,int,'%s'} b {1}", {5, 6}), "a 5 b 6");
}

TEST(message_pattern, literal_texts_are_finished_at_compile_time) {
    auto p = message_pattern::compile("Don''t Block");
    EXPECT_FALSE(p.has_placeholders());
    // Neither arguments nor rules are given, as compiling has already reduced the doubled
    // apostrophe.
    EXPECT_EQ(p.format({}, {}), "Don't Block");
    EXPECT_TRUE(message_pattern::compile("{0}").has_placeholders());
}

TEST(message_pattern, whole_numbers_of_reals) {
    // Fractions are cut towards zero, so -0.5 gives 0, but a value within rounding noise of a
    // whole number goes to that number. Values outside the 64-bit range stop at its ends, since
    // converting them directly would be undefined behaviour.
    const std::pair<double, std::int64_t> cases[] = {
        {59.9, 59}, {1.0000000001, 1}, {28.999999999999996, 29}, {-0.5, 0}, {-1.9999999999999998, -2},
        {1e300, INT64_MAX}, {-1e300, INT64_MIN}};
    for (auto [in, out] : cases) EXPECT_EQ(engine::whole_number(in), out) << in;
}

TEST(message_pattern, dates_use_the_time_zone_offset) {
    EXPECT_EQ(fmt("{0,date,'%d-%b-%Y %H:%M'}", {0}), "01-Jan-1970 00:00");
    // The offset is added before the time is split into fields, so one hour less at the epoch
    // crosses into the previous year.
    EXPECT_EQ(fmt("{0,date,'%d-%b-%Y %H:%M'}", {0}, -3600), "31-Dec-1969 23:00");
    // Text that is no number cannot be a time and is shown as it is.
    EXPECT_EQ(fmt("{0,date,'%d-%b-%Y'}", {"noon"}), "noon");
}

}  // namespace
