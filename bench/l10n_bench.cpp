// Message lookup costs: patterns are compiled at registration, so a lookup only formats.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/service.hpp"
#include "engine/l10n/markup.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/l10n/config.hpp"

namespace {

// Each lookup benchmark calls this before its timed loop. The services are reset first, so every
// caller fills a registry from nothing and the keys of an earlier benchmark are not added twice.
engine::message_registry& filled_registry() {
    engine::reset_services();
    auto& registry = engine::messages();
    // The rules are given a pointer to the registry they are set on, and they are in place before
    // the first pattern is added.
    registry.set_rules(std::make_shared<l10n::config>(&registry));
    // About as many keys as the English catalogue, so the map is as large as in the game.
    for (int i = 0; i < 670; ++i) registry.add("KEY_FILLER_" + std::to_string(i), "Filler text number {0}");
    registry.add("KEY_BTN_OK", "OK");
    // In message patterns a doubled apostrophe stands for one literal apostrophe, so this reads
    // "Don't Block".
    registry.add("KEY_BLOCK_BUTTON", "Don''t Block");
    registry.add("KEY_DURATION_DAYS", "{0,int}d {1,int}h");
    // The benchmark passes "fill", which names no branch, so the select falls to "other".
    registry.add("KEY_BUY_MISSING_TEXT_1", "{0,select, contextual {Buy the missing } other {You need }}");
    // Argument 0 is used twice, to pick the style and as the shown number. With 0 and 40 the first
    // branch is taken, giving small_hl_red as the style id, then "0" inside the tag and "/40"
    // after it.
    registry.add("KEY_CARD_STORAGE",
                 "Storage [style id=''{0,select, 0 {small_hl_red} other {small_hl}}'']{0}[/style]/{1}");
    registry.add("KEY_FB_SHARING_BUST_DESCRIPTION",
                 "Lucky Day! {name} can lose cops in the crowd. Help {gender,select,female {her} other {him}}!");
    registry.add("TIME_SPAN_HOURS", "{0} h {1} m");
    // Comes after the last add, since it ends registration; a new key belongs above this line.
    registry.close_registration();
    return registry;
}

void lookup_no_arguments(benchmark::State& state) {
    auto& registry = filled_registry();
    for (auto _ : state) benchmark::DoNotOptimize(registry.lookup("KEY_BLOCK_BUTTON"));
}
BENCHMARK(lookup_no_arguments);

void lookup_two_positional(benchmark::State& state) {
    auto& registry = filled_registry();
    // Fills both integer slots, giving "3d 14h".
    for (auto _ : state) benchmark::DoNotOptimize(registry.lookup("KEY_DURATION_DAYS", 3, 14));
}
BENCHMARK(lookup_two_positional);

void lookup_select(benchmark::State& state) {
    auto& registry = filled_registry();
    for (auto _ : state) benchmark::DoNotOptimize(registry.lookup("KEY_BUY_MISSING_TEXT_1", "fill"));
}
BENCHMARK(lookup_select);

void lookup_select_in_markup_two_arguments(benchmark::State& state) {
    auto& registry = filled_registry();
    for (auto _ : state) benchmark::DoNotOptimize(registry.lookup("KEY_CARD_STORAGE", 0, 40));
}
BENCHMARK(lookup_select_in_markup_two_arguments);

void lookup_named_select(benchmark::State& state) {
    auto& registry = filled_registry();
    // The named arguments are built once outside the loop, so the cost of making the table is not
    // counted. "female" picks the first branch and yields "Help her!".
    util::table named{{"name", "Lily"}, {"gender", "female"}};
    for (auto _ : state) benchmark::DoNotOptimize(registry.lookup("KEY_FB_SHARING_BUST_DESCRIPTION", named));
}
BENCHMARK(lookup_named_select);

void lookup_time_span_pattern(benchmark::State& state) {
    auto& registry = filled_registry();
    // No add call in filled_registry uses this text as a key: the string passed is itself a
    // pattern, unlike in the lookups above.
    for (auto _ : state) benchmark::DoNotOptimize(registry.lookup("{0,time_span}", 3725));
}
BENCHMARK(lookup_time_span_pattern);

void read_markup_paragraphs(benchmark::State& state) {
    // Both checks accept whatever name they are asked about, so the reader gets through the whole
    // text without needing any styles or images loaded.
    engine::markup_checks checks{[](std::string_view) { return true; }, [](std::string_view) { return true; }};
    const std::string text =
        "[p top=0.01][img src='ui/equipment/ico_32_police_protection32:filtered' /][c v='#00FF00'] Protection[/c] "
        "reduces the risk of being [c v='#FF0000']Busted[/c].[/p][p top=0.02]Purchase and Equip Gadgets to "
        "increase protection.[/p]";
    for (auto _ : state) benchmark::DoNotOptimize(engine::read_markup(text, checks));
}
BENCHMARK(read_markup_paragraphs);

}  // namespace
