/*
 * Exercises the shared message registry through its public calls: texts are added under keys,
 * looked up with positional, table or dynamic arguments, and formatted with rules, a font map and
 * a time offset that can be replaced between lookups. The rule classes either answer with fixed
 * markers or call back into the same registry, which is how nested and runaway formatting is
 * provoked. Problems are observed through the error log. Its entries add up within a test, so an
 * expected error count is a running total, and the size checks need a registry that is empty when
 * a test begins.
 */
#include "engine/l10n/messages.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::message_arg;

// Each answer names the rule and the number it received, cut to an int. A result such as
// "span(3725)" therefore proves both that time_span was chosen and that argument 0 reached it
// unchanged.
class rules_stub : public engine::message_rules {
public:
    std::string time_span(double s) const override { return "span(" + std::to_string(static_cast<int>(s)) + ")"; }
    std::string time_passed(double s) const override { return "ago(" + std::to_string(static_cast<int>(s)) + ")"; }
    std::string plural_class(double n) const override { return n == 1 ? "one" : "other"; }
};

class message_registry_test : public velmora_test::headless {
protected:
    static engine::message_registry& registry() { return engine::messages(); }
    // Reads the log anew at each call. A copy kept in a variable does not grow with later errors,
    // so a test must call this again to see them.
    std::vector<std::string> errors() const { return log_texts(engine::log_level::error); }
};

TEST_F(message_registry_test, three_lookup_forms) {
    registry().add("KEY_BLOCK", "Don''t Block");
    registry().add("KEY_ITEM_LOCK_LEVEL", "Lvl {0}");
    registry().add("KEY_FB_SHARING_LEVEL_UP_DESCRIPTION", "You are now {rank}!");
    EXPECT_EQ(registry().lookup("KEY_BLOCK"), "Don't Block");
    // With no arguments the placeholder stays as written instead of vanishing, and this is not an
    // error.
    EXPECT_EQ(registry().lookup("KEY_ITEM_LOCK_LEVEL"), "Lvl {0}");
    EXPECT_EQ(registry().lookup("KEY_ITEM_LOCK_LEVEL", 12), "Lvl 12");
    EXPECT_EQ(registry().lookup("KEY_ITEM_LOCK_LEVEL", {12}), "Lvl 12");
    std::string level = "twelve";
    EXPECT_EQ(registry().lookup("KEY_ITEM_LOCK_LEVEL", level), "Lvl twelve");
    util::table named{{"rank", "Kingpin"}};
    EXPECT_EQ(registry().lookup("KEY_FB_SHARING_LEVEL_UP_DESCRIPTION", named), "You are now Kingpin!");
    // A dynamic value that holds a table supplies named arguments, just as the table itself does.
    // One that holds a string is a single positional argument, so {rank} below finds nothing and
    // stays in the text, again without an error.
    EXPECT_EQ(registry().lookup("KEY_FB_SHARING_LEVEL_UP_DESCRIPTION", util::value(named)), "You are now Kingpin!");
    EXPECT_EQ(registry().lookup("KEY_FB_SHARING_LEVEL_UP_DESCRIPTION", util::value("Kingpin")), "You are now {rank}!");
    EXPECT_TRUE(errors().empty());
}

TEST_F(message_registry_test, unused_positional_arguments_are_ignored) {
    registry().add("BILLING_ITEM_PURCHASE_FAILED", "Purchase failed: {1}");
    // Index 1 picks the second argument. "gold_pack_1" at index 0 has no placeholder and is
    // dropped silently, so callers may pass more than a text uses.
    EXPECT_EQ(registry().lookup("BILLING_ITEM_PURCHASE_FAILED", "gold_pack_1", "cancelled by user"),
              "Purchase failed: cancelled by user");
    EXPECT_TRUE(errors().empty());
}

TEST_F(message_registry_test, an_unregistered_key_is_its_own_pattern) {
    registry().set_rules(std::make_shared<rules_stub>());
    EXPECT_EQ(registry().lookup("KEY_LOGIN_BTN_GOOGLE"), "KEY_LOGIN_BTN_GOOGLE");
    // With no text registered, the key itself is compiled, so a caller can pass an inline pattern
    // where a key is expected. Plain keys pass through unchanged because they hold no placeholder.
    EXPECT_EQ(registry().lookup("{0,time_span}", 3725), "span(3725)");
    EXPECT_EQ(registry().lookup("{0,time_span}", 60), "span(60)");  // compiled once, kept
    EXPECT_EQ(registry().lookup("Don''t"), "Don't");
    // Patterns kept from such lookups are not registrations: they show up neither in contains()
    // nor in size().
    EXPECT_FALSE(registry().contains("{0,time_span}"));
    EXPECT_EQ(registry().size(), 0u);
    // A key registered after it was looked up shows its text from then on.
    registry().add("KEY_LATE", "late text");
    EXPECT_EQ(registry().lookup("KEY_LATE"), "late text");
    EXPECT_TRUE(errors().empty());
}

TEST_F(message_registry_test, unregistered_keys_beyond_the_cache_still_format) {
    // Runs ten keys past the limit, each one distinct, so the last ones come when the cache can be
    // full. Being kept or not may affect speed but not the result: "{0} #0" must give "n #0", and
    // the same holds beyond the limit.
    for (std::size_t i = 0; i < engine::unregistered_cache_limit + 10; ++i) {
        std::string key = "{0} #" + std::to_string(i);
        EXPECT_EQ(registry().lookup(key, "n"), "n #" + std::to_string(i));
    }
}

TEST_F(message_registry_test, later_registrations_win_and_equal_ones_change_nothing) {
    registry().add("KEY_BLOCK_TEXT", "first", {"l10n/en/messages", 3});
    registry().add("KEY_BLOCK_TEXT", "first", {"l10n/en/messages", 9});
    EXPECT_EQ(registry().lookup("KEY_BLOCK_TEXT"), "first");
    registry().add("KEY_BLOCK_TEXT", "second", {"l10n/en_zr/messages", 1});
    EXPECT_EQ(registry().lookup("KEY_BLOCK_TEXT"), "second");
    EXPECT_EQ(*registry().registered_text("KEY_BLOCK_TEXT"), "second");
    EXPECT_EQ(registry().size(), 1u);
    // The history keeps all three calls in order, including the one that repeated an equal text,
    // while size() counts the single key. Index 2 is therefore the override from the second
    // catalogue.
    ASSERT_EQ(registry().registrations().size(), 3u);
    EXPECT_EQ(registry().registrations()[2].origin.file, "l10n/en_zr/messages");
    // The result is a pointer, null for an unknown key, so it has to be checked before it is
    // dereferenced.
    EXPECT_EQ(registry().registered_text("KEY_NONE"), nullptr);
}

TEST_F(message_registry_test, broken_texts_are_reported_with_their_origin_and_show_verbatim) {
    // add() returns the number of problems found in the text. Columns count from 1: "Lvl {0" has
    // six characters, so its end is reported as column 7, and in the next text column 8 is the
    // quote that opens the style.
    EXPECT_EQ(registry().add("KEY_BROKEN", "Lvl {0", {"l10n/en/messages", 17}), 1u);
    EXPECT_EQ(registry().add("KEY_BAD_STYLE", "{0,int,'%s'} left", {"l10n/en/messages", 18}), 1u);
    EXPECT_EQ(registry().add("KEY_FINE", "ok {0}", {"l10n/en/messages", 19}), 0u);
    auto logged = errors();
    ASSERT_EQ(logged.size(), 2u);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(logged[0].rfind("l10n/en/messages:17: KEY_BROKEN: column 7: the text ends inside a placeholder", 0), 0u) << logged[0];
    EXPECT_EQ(logged[1].rfind("l10n/en/messages:18: KEY_BAD_STYLE: column 8:", 0), 0u) << logged[1];
    // The two kinds of problem degrade differently. An unclosed placeholder makes the whole text
    // show verbatim, while a refused style costs only the style, and the argument still appears as
    // a plain 7.
    EXPECT_EQ(registry().lookup("KEY_BROKEN", 1), "Lvl {0");
    EXPECT_EQ(registry().lookup("KEY_BAD_STYLE", 7), "7 left");
    EXPECT_EQ(registry().lookup("KEY_FINE", 1), "ok 1");
    // An unregistered broken pattern is reported once, when it is first compiled.
    EXPECT_EQ(registry().lookup("{0"), "{0");
    EXPECT_EQ(registry().lookup("{0"), "{0");
    EXPECT_EQ(errors().size(), 3u);
}

TEST_F(message_registry_test, nothing_registers_after_registration_closes) {
    registry().add("KEY_A", "a");
    registry().close_registration();
    EXPECT_FALSE(registry().registration_open());
    // Both late calls are refused with one error each, whether they would replace a known key or
    // add a new one.
    registry().add("KEY_A", "b");
    registry().add("KEY_B", "b");
    EXPECT_EQ(registry().lookup("KEY_A"), "a");
    EXPECT_FALSE(registry().contains("KEY_B"));
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(message_registry_test, rules_font_map_and_time_zone) {
    registry().add("KEY_ITEM_DELIVERY_TIME_FORMAT", "{0,time_span}");
    EXPECT_EQ(registry().lookup("KEY_ITEM_DELIVERY_TIME_FORMAT", 5), "5");  // no rules yet
    registry().set_rules(std::make_shared<rules_stub>());
    // The text was already looked up once without rules, yet it now uses them: set_rules() works
    // on registered texts without adding them again.
    EXPECT_EQ(registry().lookup("KEY_ITEM_DELIVERY_TIME_FORMAT", 5), "span(5)");
    EXPECT_EQ(registry().lookup("{0,time_passed}", 61), "ago(61)");

    // Until a map is set, path and size come back unchanged.
    EXPECT_EQ(registry().map_font("fonts/Dimbo Regular.ttf", 14), (engine::font_choice{"fonts/Dimbo Regular.ttf", 14}));
    registry().set_font_map([](std::string_view path, double size) {
        return engine::font_choice{std::string(path) + ".big", size * 2};
    });
    EXPECT_EQ(registry().map_font("a.ttf", 10), (engine::font_choice{"a.ttf.big", 20}));

    registry().add("KEY_CHASE_DATE", "{0,date,'%d-%b-%Y'}");
    // This moment is 22:13:20 UTC on 14 November. Three hours more make it 01:13:20 on the 15th,
    // so the offset below moves the date itself.
    EXPECT_EQ(registry().lookup("KEY_CHASE_DATE", 1700000000), "14-Nov-2023");
    registry().set_utc_offset(3 * 3600);
    EXPECT_EQ(registry().lookup("KEY_CHASE_DATE", 1700000000), "15-Nov-2023");
    // 90000 seconds are 25 hours. Such an offset is refused with an error and the earlier one
    // stays in force. It is the only error here, which also shows that formatting without rules
    // logs nothing.
    registry().set_utc_offset(90000);
    EXPECT_EQ(registry().utc_offset(), 3 * 3600);
    EXPECT_EQ(errors().size(), 1u);
}

// Rules that look their texts up in the registry, as the game's rules do.
class looking_up_rules : public engine::message_rules {
public:
    // The number becomes argument 0 of TIME_X, so this lookup runs while the outer one is still
    // formatting.
    std::string time_span(double s) const override { return engine::messages().lookup("TIME_X", s); }
    std::string time_passed(double s) const override { return engine::messages().lookup("AGO_X", s); }
    std::string plural_class(double) const override { return "other"; }
};

TEST_F(message_registry_test, a_rule_text_that_calls_its_own_rule_is_cut_off) {
    registry().set_rules(std::make_shared<looking_up_rules>());
    registry().add("TIME_X", "{0} s");
    registry().add("KEY_WAIT", "wait {0,time_span}");
    EXPECT_EQ(registry().lookup("KEY_WAIT", 5), "wait 5 s");  // a rule's own lookup is fine
    EXPECT_TRUE(errors().empty());

    // Catalogue data that makes the rule ask for itself again ends at a fixed depth.
    registry().add("AGO_X", "{0,time_passed}!");
    // Each AGO_X text asks for time_passed, which looks up AGO_X again. Three of these levels
    // finish and add one "!" each. The lookup below them is cut off and answers with the bare key,
    // hence "AGO_X!!!".
    EXPECT_EQ(registry().lookup("{0,time_passed}", 5), "AGO_X!!!");
    EXPECT_EQ(registry().lookup("{0,time_passed}", 6), "AGO_X!!!");
    ASSERT_EQ(errors().size(), 1u);  // reported once for the key
    EXPECT_EQ(errors()[0], "message AGO_X: looked up again inside its own formatting; shown unformatted");
    EXPECT_EQ(registry().lookup("KEY_WAIT", 7), "wait 7 s");  // the depth is back to 0 afterwards
}

// The game's rules, counting how often they run.
class counting_rules : public looking_up_rules {
public:
    std::string time_span(double s) const override {
        ++calls;
        return looking_up_rules::time_span(s);
    }
    // Mutable because the rule methods are const. The count only grows, so the test resets it
    // before each round.
    mutable int calls = 0;
};

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST_F(message_registry_test, one_lookup_has_a_budget_of_nested_lookups_and_of_output) {
    auto rules = std::make_shared<counting_rules>();
    registry().set_rules(rules);
    // A rule text asking for its rule seventy times: 70 to the power of the depth without a budget.
    registry().add("TIME_X", repeat("{0,time_span}", 70));
    const std::string budget_error =
        "message {0,time_span}: formatting needs more than " + std::to_string(engine::max_nested_lookups) +
        " nested lookups or " + std::to_string(engine::max_lookup_output) + " bytes; shown unformatted";
    for (int round = 0; round < 3; ++round) {
        rules->calls = 0;
        // Once the budget is spent the whole key is shown, not a half-filled result. The three
        // rounds must agree in this, though the error is logged only once.
        EXPECT_EQ(registry().lookup("{0,time_span}", 5), "{0,time_span}");
        // Each open level finishes its own placeholders cheaply once the budget is spent.
        EXPECT_LE(rules->calls, engine::max_nested_lookups + engine::max_lookup_depth * 70);
    }
    auto logged = errors();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), budget_error), 1);  // once for the key
    EXPECT_LE(logged.size(), 2u);  // besides it, at most the depth report of TIME_X

    // Output: placeholders filled with a long argument, below and past the bound.
    const std::string long_arg(1000, 'a');
    registry().add("KEY_SOME", repeat("{0}", 40));
    registry().add("KEY_MANY", "many " + repeat("{0}", 400));
    // 40 copies of 1000 characters, 40000 bytes, stay within the output bound. 400 copies, 400000
    // bytes, exceed it, and KEY_MANY then shows its own text with the placeholders unfilled.
    EXPECT_EQ(registry().lookup("KEY_SOME", long_arg), repeat(long_arg, 40));
    // Drops the errors of the first half, so that the count and index 0 below refer to KEY_MANY
    // alone.
    engine::logs().clear_entries();
    EXPECT_EQ(registry().lookup("KEY_MANY", long_arg), "many " + repeat("{0}", 400));
    EXPECT_EQ(registry().lookup("KEY_MANY", long_arg), "many " + repeat("{0}", 400));
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].rfind("message KEY_MANY: formatting needs more than", 0), 0u);

    // The budget is for one lookup: the next one starts afresh.
    registry().add("TIME_X", "{0} s");
    registry().add("KEY_WAIT", "wait {0,time_span}");
    EXPECT_EQ(registry().lookup("KEY_WAIT", 7), "wait 7 s");
}

TEST_F(message_registry_test, keys_built_at_run_time) {
    for (int i = 1; i <= 18; ++i) {
        registry().add("KEY_GAME_TIP_" + std::to_string(i), "Tip: " + std::to_string(i));
    }
    registry().add("KEY_FB_SHARING_BUST_POST_TEXT_3", "busted three");
    for (int i = 1; i <= 18; ++i)
        EXPECT_EQ(registry().lookup(engine::message_key("KEY_GAME_TIP_%d", i)), "Tip: " + std::to_string(i));
    // The key is built in two steps: %i turns 3 into the suffix, and %s then puts that suffix
    // behind the common prefix.
    std::string suffix = engine::message_key("BUST_POST_TEXT_%i", 3);
    EXPECT_EQ(suffix, "BUST_POST_TEXT_3");
    EXPECT_EQ(registry().lookup(engine::message_key("KEY_FB_SHARING_%s", suffix)), "busted three");
    // A real number is accepted for %d when it is whole. 1.5 is among the refused cases below.
    EXPECT_EQ(engine::message_key("KEY_GAME_TIP_%d", 4.0), "KEY_GAME_TIP_4");
    EXPECT_TRUE(errors().empty());

    // Refused are a pattern with no conversion or with two, an unsupported letter, a lone percent
    // sign, and an argument that does not fit or is empty. Each returns the pattern unchanged and
    // logs one error, so the count below equals the number of cases.
    const std::pair<const char*, message_arg> refused[] = {
        {"KEY_GAME_TIP", 1}, {"KEY_%d_%d", 1}, {"KEY_%x", 1}, {"KEY_%d", "one"}, {"KEY_%d", 1.5}, {"KEY_%", 1},
        {"KEY_%s", message_arg()}};
    for (const auto& [pattern, arg] : refused) EXPECT_EQ(engine::message_key(pattern, arg), pattern) << pattern;
    EXPECT_EQ(errors().size(), std::size(refused));
}

TEST_F(message_registry_test, arguments_from_dynamic_values) {
    registry().add("KEY_X", "{0}|{1}|{2}|{3}|{4}");
    util::value t = util::value::make_table();
    // Numbers, strings and booleans have a text form. A table converted this way has none and
    // counts as absent, so {4} stays visible.
    EXPECT_EQ(registry().lookup("KEY_X", message_arg::from_value(util::value(3)), message_arg::from_value(util::value(2.5)),
                              message_arg::from_value(util::value("t")), message_arg::from_value(util::value(true)),
                              message_arg::from_value(t)),
              "3|2.5|t|true|{4}");
}

}  // namespace
