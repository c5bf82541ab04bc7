/*
 * Checks the rules that l10n::config supplies to a message registry: time spans, elapsed time and
 * plural classes, along with the font map. The rules and the registry call each other: a pattern
 * such as "{0,time_span}" goes from the registry to the rule, which picks a unit and looks up that
 * unit's text in the registry again. The fixture therefore installs the rules and then loads the
 * default texts they ask for. A config built without a registry uses a stand-by lookup that gives
 * the key back.
 */
#include "game/scripts/l10n/config.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/scripts/l10n/fontmap.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "tests/support/headless.hpp"

namespace {

const std::filesystem::path resources = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

class rules_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        util::bootstrap();
        auto& registry = engine::messages();
        // The config keeps a pointer to the very registry that owns it, since its rules look their
        // texts up there. Without the default folder loaded next, they would yield key names
        // instead of texts.
        registry.set_rules(std::make_shared<l10n::config>(&registry));
        auto result = l10n::register_folder(resources, "default", registry);
        ASSERT_TRUE(result.found);
        ASSERT_EQ(result.registered, 11u);
        ASSERT_EQ(result.errors, 0u);
    }
    const engine::message_rules& rules() const { return *engine::messages().rules(); }
};

TEST_F(rules_test, time_span) {
    // Only the two largest units are shown and the rest is cut off: 9 weeks are 5443200 seconds,
    // and 3 days and 7 seconds more give "9 w 3 d". For -30 the remainder within a week is 604800
    // - 30 = 604770, which reads as "6 d 23 h".
    const std::pair<double, const char*> cases[] = {
        {0, "0 s"},          {59, "59 s"},          {60, "1 m 0 s"},       {90.5, "1 m 30.5 s"},
        {3600, "1 h 0 m"},   {3725, "1 h 2 m"},     {86399, "23 h 59 m"},  {90061, "1 d 1 h"},
        {604799, "6 d 23 h"}, {604800, "1 w 0 d"},  {5443200, "9 w 0 d"},  {5443200 + 86400 * 3 + 7, "9 w 3 d"},
        {-30, "6 d 23 h"},   // the floored modulo leaves non-negative units and a negative week count
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(rules().time_span(seconds), text) << seconds;
}

TEST_F(rules_test, the_time_span_pattern_looked_up_as_a_key) {
    EXPECT_EQ(engine::messages().lookup("{0,time_span}", 3725), "1 h 2 m");
    EXPECT_EQ(engine::messages().lookup("{0,time_span}", 90061), "1 d 1 h");
}

TEST_F(rules_test, time_passed) {
    // One unit is shown, rounded down, so 3599 is still "59m ago". "a week ago" covers a single
    // day, from 604800 up to but not including 691200, which is 8 days.
    const std::pair<double, const char*> cases[] = {
        {0, "0s ago"},        {59, "59s ago"},       {59.5, "59.5s ago"},    {60, "1m ago"},
        {119, "1m ago"},      {3599, "59m ago"},     {3600, "1h ago"},       {86399, "23h ago"},
        {86400, "1d ago"},    {604799, "6d ago"},    {604800, "a week ago"}, {691199, "a week ago"},
        {691200, "more than a week ago"},            {1e9, "more than a week ago"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(rules().time_passed(seconds), text) << seconds;
    EXPECT_EQ(engine::messages().lookup("{0,time_passed}", 7200), "2h ago");
}

TEST_F(rules_test, a_default_text_that_calls_its_own_rule_does_not_recurse_without_end) {
    // Bad catalogue data: the seconds text itself asks for a time span.
    engine::message_registry registry;
    registry.set_rules(std::make_shared<l10n::config>(&registry));
    registry.add("TIME_SPAN_SECONDS", "{0,time_span} s");
    // The innermost lookup yields the key name, and each formatting around it adds one " s". The
    // error below must appear exactly once, however deep the nesting went.
    EXPECT_EQ(registry.lookup("{0,time_span}", 5), "TIME_SPAN_SECONDS s s s");
    EXPECT_EQ(log_texts(engine::log_level::error),
              std::vector<std::string>{
                  "message TIME_SPAN_SECONDS: looked up again inside its own formatting; shown unformatted"});
}

TEST_F(rules_test, plural_class) {
    // Only exactly 1 is "one"; fractions and -1 fall under "other". In the patterns below, #
    // stands for the number itself.
    const std::pair<double, const char*> cases[] = {{1, "one"}, {0, "other"}, {2, "other"}, {1.5, "other"}, {-1, "other"}};
    for (auto [n, cls] : cases) EXPECT_EQ(rules().plural_class(n), cls) << n;
    EXPECT_EQ(engine::messages().lookup("{0,plural, one {# runner} other {# runners}}", 1), "1 runner");
    EXPECT_EQ(engine::messages().lookup("{0,plural, one {# runner} other {# runners}}", 3), "3 runners");
}

TEST_F(rules_test, stand_by_lookup_when_the_platform_offers_none) {
    l10n::config stand_by(nullptr);
    EXPECT_TRUE(stand_by.uses_stand_by());
    // The debug entries are compared as a whole list further down, so anything logged during
    // set-up has to go first.
    engine::logs().clear_entries();
    // The stand-by drops the arguments from the result but logs them: 90061 seconds arrive as 1
    // day and 1 hour, hence "(1, 1)".
    EXPECT_EQ(stand_by.time_span(90061), "TIME_SPAN_DAYS");
    EXPECT_EQ(stand_by.time_passed(30), "TIME_SECONDS_AGO");
    EXPECT_EQ(stand_by.time_passed(700000), "TIME_MORE_THAN_WEEK_AGO");
    EXPECT_EQ(log_texts(engine::log_level::debug),
              (std::vector<std::string>{"TIME_SPAN_DAYS (1, 1)", "TIME_SECONDS_AGO (30)", "TIME_MORE_THAN_WEEK_AGO ()"}));
    // Returned unformatted: no apostrophe or placeholder processing.
    const engine::message_arg args[] = {"x"};
    EXPECT_EQ(l10n::stand_by_lookup("Don''t {0}", args), "Don''t {0}");
}

TEST_F(rules_test, the_font_map_is_the_identity) {
    EXPECT_EQ(l10n::font_map("Dimbo Regular.ttf", 18), (engine::font_choice{"Dimbo Regular.ttf", 18}));
    // A size of 9.5 shows that fractions come through unrounded.
    EXPECT_EQ(l10n::font_map("HelveticaNeueBold.ttf", 9.5), (engine::font_choice{"HelveticaNeueBold.ttf", 9.5}));
}

}  // namespace
