/*
 * Pins down how read_markup turns tagged text into a tree of nodes, mostly by comparing the
 * compact form that dump_markup prints. A tag counts only if it is written exactly right, passes
 * the texture or style check and is properly closed; otherwise it stays in the text as written.
 * Further tests cover escaping of player names, the depth limit, very deep trees, and the path
 * from a formatted message to its nodes.
 */
#include "engine/l10n/markup.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/l10n/messages.hpp"
#include "tests/support/headless.hpp"

namespace {

// The transparent comparison lets count take a string_view without building a string for each
// lookup.
const std::set<std::string, std::less<>> known_textures = {
    "ui/equipment/ico_32_storage:filtered", "ui/icons/ico_cash_tiny:filtered", "ui/equipment/ico_32_time:filtered",
    "ui/icons/ico_notification_34:filtered", "ui/Buttons/btn_glossy_blue:filtered"};
const std::set<std::string, std::less<>> known_styles = {"small_hl", "small_hl_red", "tutorial_text"};

// The first check decides whether a picture id is known, the second whether a style name is.
engine::markup_checks checks() {
    return {[](std::string_view id) { return known_textures.count(id) > 0; },
            [](std::string_view name) { return known_styles.count(name) > 0; }};
}

// In the dumped form text is quoted, an element shows its argument in parentheses and its children
// in braces, and siblings are separated by a space.
std::string read(std::string_view text) { return engine::dump_markup(engine::read_markup(text, checks())); }

TEST(markup, each_tag) {
    // A line feed and a br tag give the same node, colours are dumped in capitals, and c is dumped
    // just like color. A doubled bracket stands for one literal bracket, so four of them give two.
    const std::pair<const char*, const char*> cases[] = {
        {"plain text", R"("plain text")"},
        {"[color v='#00FF00']Cash[/color]", R"(color(#00FF00){"Cash"})"},
        {"[color v='#ffd013']x[/color]", R"(color(#FFD013){"x"})"},
        {"[c v='#FF0000']Busted[/c]!", R"(color(#FF0000){"Busted"} "!")"},
        {"one[br/]two", R"("one" br "two")"},
        {"one[br /]two", R"("one" br "two")"},
        {"one\ntwo", R"("one" br "two")"},
        {"[br/]\nx", R"(br br "x")"},
        {"[p top=0.01]para[/p]", R"(p(0.01){"para"})"},
        {"[p top=1]x[/p]", R"(p(1){"x"})"},
        {"[img src='ui/equipment/ico_32_storage:filtered' /]", "img(ui/equipment/ico_32_storage:filtered)"},
        {"+ [img src='ui/icons/ico_cash_tiny:filtered'/] 5", R"("+ " img(ui/icons/ico_cash_tiny:filtered) " 5")"},
        {"[img src='ui/Buttons/btn_glossy_blue:filtered'/]", "img(ui/Buttons/btn_glossy_blue:filtered)"},
        {"Storage [style id='small_hl_red']0[/style]/40", R"("Storage " style(small_hl_red){"0"} "/40")"},
        {"a [[c v='#FF0000']b", R"("a [c v='#FF0000']b")"},
        {"[[[[", R"("[[")"},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;
}

TEST(markup, tags_nest) {
    // The br tag and the line feed after it each count, hence two breaks before the paragraph.
    EXPECT_EQ(read("Gear.[br/]\n[p top=0.01][img src='ui/equipment/ico_32_storage:filtered' /][c v='#00FF00'] "
                   "Storage[/c] - how much.[br/]It matters.[/p][p top=0.02]Second.[/p]"),
              R"("Gear." br br p(0.01){img(ui/equipment/ico_32_storage:filtered) color(#00FF00){" Storage"} " - how much." br "It matters."} p(0.02){"Second."})");
    EXPECT_EQ(read("[style id='tutorial_text'][c v='#FF0000']red[/c] plain[/style]"),
              R"(style(tutorial_text){color(#FF0000){"red"} " plain"})");
    // With equal tags nested, the first closing tag ends the inner one, so "out" belongs to the
    // outer colour.
    EXPECT_EQ(read("[c v='#FF0000'][c v='#00FF00']in[/c]out[/c]"), R"(color(#FF0000){color(#00FF00){"in"} "out"})");
}

TEST(markup, anything_else_is_plain_text) {
    // Each text must come back whole as a single text node. The rows vary one detail at a time:
    // the digits, quotes, spacing, letter case, range, an unknown id or a stray closing tag.
    const char* cases[] = {
        "[b]bold[/b]",
        "[color v='#00FF0']x",             // five digits
        "[color v='#00FF00X']x",
        "[color v='00FF00']x",
        "[color v='#GG0000']x",
        "[color v=#00FF00]x",              // unquoted
        "[color  v='#00FF00'",             // unfinished
        "[colorv='#00FF00']x",
        "[color x='#00FF00']x",
        "[COLOR v='#00FF00']x",
        "[p top='0.01']x",
        "[p top=-1]x",
        "[p top=5]x",                      // more space than a whole screen
        "[p top=.]x",
        "[p]x",
        "[img src='ui/unknown:filtered'/]",
        "[img src='ui/icons/ico_cash_tiny:filtered']",  // not self-closing
        "[img src=''/]",
        "[img src='ui/icons/ico cash'/]",
        "[style id='no_such_style']x",
        "[style id='small-hl']x",
        "[br]",
        "[br/ ]",
        "]",
        "[",
        "[/c]",
        "x[/color]",
    };
    for (const char* text : cases) EXPECT_EQ(read(text), "\"" + std::string(text) + "\"") << text;
}

TEST(markup, mismatched_and_unclosed_tags_show_as_text) {
    // Both spellings make a colour node, but a closing tag must match the spelling that opened it.
    // Here "[/color]" stays text and "[/c]" closes.
    EXPECT_EQ(read("[c v='#FF0000']a[/color]b[/c]"), R"(color(#FF0000){"a[/color]b"})");
    EXPECT_EQ(read("[c v='#FF0000']open"), R"("[c v='#FF0000']open")");
    // "[/c]" does not close the innermost "[style]", so nothing closes and all of it is text.
    EXPECT_EQ(read("x[c v='#FF0000']a[style id='small_hl']b[/c]"), R"("x[c v='#FF0000']a[style id='small_hl']b[/c]")");
    EXPECT_EQ(read("x[c v='#FF0000']a[style id='small_hl']b[/style][/c]"),
              R"("x" color(#FF0000){"a" style(small_hl){"b"}})");
    // The two unclosed tags turn into text that joins the "a" after them, while the break inside
    // them still works.
    EXPECT_EQ(read("[p top=0.01][c v='#FF0000']a[br/]b"), R"("[p top=0.01][c v='#FF0000']a" br "b")");
}

TEST(markup, pictures_and_styles_need_the_wired_checks) {
    const char* text = "[img src='ui/icons/ico_cash_tiny:filtered'/][style id='small_hl']x[/style]";
    // With empty checks no id can be confirmed, so even well-formed pictures and styles, closing
    // tag included, stay text.
    EXPECT_EQ(engine::dump_markup(engine::read_markup(text, {})), "\"" + std::string(text) + "\"");
}

TEST(markup, escaped_player_texts_never_open_a_tag) {
    // The names try a full tag, a picture, an already doubled bracket and lone brackets. Each must
    // come back character for character.
    const char* names[] = {"[c v='#FF0000']Boss[/c]", "[img src='ui/icons/ico_cash_tiny:filtered'/]", "a[[b", "[", "]["};
    for (const char* name : names) {
        // The first name contains "[/c]", which unescaped would end the surrounding colour early
        // and leave more than one node.
        std::string text = "[c v='#00FF00']" + engine::escape_markup(name) + "[/c]";
        auto nodes = engine::read_markup(text, checks());
        ASSERT_EQ(nodes.size(), 1u) << name;
        ASSERT_EQ(nodes[0].kind, engine::markup_kind::color);
        ASSERT_EQ(nodes[0].children.size(), 1u) << name;
        EXPECT_EQ(nodes[0].children[0].kind, engine::markup_kind::text);
        EXPECT_EQ(nodes[0].children[0].text, name);
    }
}

TEST(markup, plain_text_of_the_runs) {
    auto nodes = engine::read_markup(
        "Intro[p top=0.01][img src='ui/icons/ico_cash_tiny:filtered'/][c v='#00FF00']Cash[/c] text[/p][p top=0.01]Next[/p]",
        checks());
    // A picture adds nothing to the plain text, and each paragraph is set off from what stands
    // before it by one line feed.
    EXPECT_EQ(engine::markup_plain_text(nodes), "Intro\nCash text\nNext");
    auto colour = engine::read_markup("[c v='#FFD013']x[/c]", checks())[0].colour;
    // The hex pairs FF, D0 and 13 are 255, 208 and 19, each divided by 255; alpha is 1.
    EXPECT_EQ(colour, (engine::color{1.0, 208 / 255.0, 19 / 255.0, 1.0}));
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Counts levels with a loop, as these trees can be too deep for recursion. Where several nodes of
// a level have children it follows only the last of them, so it is meant for trees that are a
// single chain. An empty list gives 0.
std::size_t depth_of(const std::vector<engine::markup_node>& nodes) {
    std::size_t depth = 0;
    const std::vector<engine::markup_node>* level = &nodes;
    while (!level->empty()) {
        ++depth;
        const std::vector<engine::markup_node>* next = nullptr;
        for (const auto& n : *level)
            if (!n.children.empty()) next = &n.children;
        if (!next) break;
        level = next;
    }
    return depth;
}

TEST(markup, nesting_deeper_than_the_limit_is_plain_text) {
    const std::string open = "[c v='#FF0000']", close = "[/c]";
    const std::size_t limit = engine::max_markup_depth;
    struct row {
        std::size_t opens;
        std::size_t closes;
    };
    // Balanced at and past the limit, and a large unclosed run (it made the reader quadratic).
    const row rows[] = {{limit, limit}, {limit + 1, limit + 1}, {100000, 100000}, {200000, 0}};
    for (auto [opens, closes] : rows) {
        std::string text = repeat(open, opens) + "x" + repeat(close, closes);
        auto nodes = engine::read_markup(text, checks());
        // Without closing tags nothing opens at all; otherwise the outermost tags open, up to the
        // limit. One pair past the limit leaves one opening and one closing tag as text.
        std::size_t opened = closes == 0 ? 0 : std::min(opens, limit);
        EXPECT_EQ(depth_of(nodes), opened + 1) << opens;  // the text node sits one level below
        // For 100,000 pairs both counts are 100,000 less the limit. For the unclosed run, all
        // 200,000 openings are shown and no closings.
        std::size_t shown_opens = opens - opened, shown_closes = closes - std::min(closes, opened);
        // Everything not taken as a tag shows as written, and nothing else is added.
        EXPECT_EQ(engine::markup_plain_text(nodes), repeat(open, shown_opens) + "x" + repeat(close, shown_closes))
            << opens;
    }
    // The closing tag paired with a rejected one does not close an outer element early.
    std::string text = repeat("[c v='#FF0000']", limit) + "[p top=0.1]in[/p]out" + repeat("[/c]", limit);
    auto nodes = engine::read_markup(text, checks());
    // The colours use up the whole depth, so the paragraph inside them is one level too many and
    // ends up in the single text node below them.
    EXPECT_EQ(depth_of(nodes), limit + 1);
    EXPECT_EQ(engine::markup_plain_text(nodes), "[p top=0.1]in[/p]out");
}

// A tree deeper than the reader makes, built by code: walking and freeing it must not recurse.
TEST(markup, walks_and_frees_any_depth_without_recursion) {
    constexpr std::size_t depth = 200000;
    engine::markup_node inner;
    inner.text = "x";
    std::vector<engine::markup_node> tree{std::move(inner)};
    // Builds from the inside out: each pass wraps the tree so far in a new parent. The last index
    // is odd, so the outermost node is a style.
    for (std::size_t i = 0; i < depth; ++i) {
        engine::markup_node n;
        n.kind = i % 2 ? engine::markup_kind::style : engine::markup_kind::paragraph;
        n.text = "s";
        // The old tree moves into its new parent before the vector is cleared; the clear then
        // destroys only an emptied node, and no level is copied.
        n.children.push_back(std::move(tree.back()));
        tree.clear();
        tree.push_back(std::move(n));
    }
    EXPECT_EQ(engine::markup_plain_text(tree), "x");
    std::string dump = engine::dump_markup(tree);
    // Each pair of levels takes 5 characters for "p(0){", 9 for "style(s){" and 2 closing braces,
    // 16 in all. With 100,000 pairs and the 3 characters of the quoted x that makes 1,600,003.
    EXPECT_EQ(dump.size(), depth / 2 * (std::string_view("p(0){").size() + std::string_view("style(s){").size() + 2) + 3);
    EXPECT_EQ(dump.substr(0, 14), "style(s){p(0){");
    EXPECT_EQ(dump.find("\"x\""), depth / 2 * 14);  // after every opening, before every closing
    EXPECT_EQ(dump.find_first_not_of('}', depth / 2 * 14 + 3), std::string::npos);
    tree.clear();  // frees 200,000 levels
}

class markup_with_messages : public velmora_test::headless {};

TEST_F(markup_with_messages, formatted_texts_reach_the_reader_with_single_apostrophes) {
    auto& registry = engine::messages();
    // Doubled apostrophes are how the message format writes a literal one; formatting makes them
    // single, which is the form the tag reader expects. The select runs in the same step, so a
    // first argument of 0 yields small_hl_red and 3 yields small_hl before any tag is read.
    registry.add("KEY_CARD_STORAGE",
                 "Storage [style id=''{0,select, 0 {small_hl_red} other {small_hl}}'']{0}[/style]/{1}");
    registry.add("KEY_TERM", "Earn [color v=''#00FF00'']Cash[/color] and don''t get [c v=''#FF0000'']Busted[/c]");
    // The reads below pass no checks of their own, so the known textures and styles have to be
    // wired in here first; otherwise the style tags would stay text.
    engine::markup_hooks() = checks();
    EXPECT_EQ(engine::dump_markup(engine::read_markup(registry.lookup("KEY_CARD_STORAGE", 0, 40))),
              R"("Storage " style(small_hl_red){"0"} "/40")");
    EXPECT_EQ(engine::dump_markup(engine::read_markup(registry.lookup("KEY_CARD_STORAGE", 3, 40))),
              R"("Storage " style(small_hl){"3"} "/40")");
    EXPECT_EQ(engine::dump_markup(engine::read_markup(registry.lookup("KEY_TERM"))),
              R"("Earn " color(#00FF00){"Cash"} " and don't get " color(#FF0000){"Busted"})");
}

}  // namespace
