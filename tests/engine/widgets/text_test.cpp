// Text measurement with the fixed fake metrics, word wrap, rows, elide, rich-text mark-up and
// the animated title label.

#include <gtest/gtest.h>

#include "engine/core/frame_loop.hpp"
#include "engine/l10n/markup.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/text_label.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "engine/widgets/toolkit.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::color_rgba;

constexpr double eps = 1e-9;

// Works out the expected sizes by hand, apart from the label code. At size 12 a glyph is 6 units
// wide, so five of them take 30 / 360 of the screen's width, and a line takes 15 / 640 of its
// height.
class text_test : public velmora_test::headless {
protected:
    // Screen 360 x 640 units; a glyph is half an em wide, a line 1.25 em high.
    double width(int glyphs, double size = 12) { return glyphs * size * 0.5 / 360; }
    double line(double size = 12) { return size * 1.25 / 640; }
    engine::text_style_ptr style(double size) {
        return std::make_shared<engine::text_style>(size, color_rgba(255, 255, 255), "Dimbo Regular.ttf");
    }
};

TEST_F(text_test, labels_measure_glyphs_and_lines) {
    auto l = std::make_shared<engine::text_label>();
    l->set_text("Hello");
    EXPECT_NEAR(l->preferred_size().x, width(5), eps);
    EXPECT_NEAR(l->preferred_size().y, line(), eps);
    l->set_text_style(style(20));
    // The literal is split after the second byte because d and e are hexadecimal digits and would
    // otherwise be read as part of the escape.
    l->set_text("Tr\xc3\xa4" "de\nab");  // four glyphs (one of two bytes) and a second line
    // The longer line sets the width: five glyphs, with the two bytes of the accented letter
    // counted as one.
    EXPECT_NEAR(l->preferred_size().x, width(5, 20), eps);
    EXPECT_NEAR(l->preferred_size().y, 2 * line(20), eps);
    // A row count sets the height whatever the text holds: four lines for a text of two. Setting
    // it to 0 below goes back to counting the lines.
    l->set_rows(4);
    EXPECT_NEAR(l->preferred_size().y, 4 * line(20), eps);
    auto pt = std::make_shared<engine::text_style>(10, color_rgba(0, 0, 0), "HelveticaNeue.ttf", engine::font_unit::points);
    engine::widget_toolkit().metrics.points_per_unit = 2;
    l->set_text_style(pt);
    l->set_rows(0);
    EXPECT_NEAR(l->preferred_size().y, 2 * line(20), eps);  // 10 points count as 20 units here
}

TEST_F(text_test, word_wrap_breaks_at_blanks_within_the_width) {
    auto l = std::make_shared<engine::text_label>();
    l->set_word_wrap(true);
    // Room for 11 glyphs: "one two" takes 7 and a third word would make it 13, so the line breaks
    // there. "three four" takes 10 and fits. The blank at the break belongs to neither line.
    l->set_width(width(11));
    l->set_text("one two three four");
    EXPECT_EQ(l->lines(), (std::vector<std::string>{"one two", "three four"}));
    EXPECT_NEAR(l->preferred_size().y, 2 * line(), eps);
    EXPECT_EQ(l->shown_text(), "one two\nthree four");
}

TEST_F(text_test, elide_cuts_with_dots_and_rows_limit_the_lines) {
    auto l = std::make_shared<engine::text_label>();
    l->set_size(width(6), line());
    l->set_elide(true);
    l->set_text("Nickname");
    // Eight glyphs do not fit in six, and the dots take three of those, which leaves three
    // letters. The shorter name below fits and stays whole.
    EXPECT_EQ(l->shown_text(), "Nic...");
    l->set_text("Nick");
    EXPECT_EQ(l->shown_text(), "Nick");
}

// Rich text labels read their text with the engine's mark-up reader and the checks the game
// wires at start: only known pictures and existing styles are taken as tags.
class rich_text_test : public text_test {
protected:
    void SetUp() override {
        text_test::SetUp();
        // Answers two names only; any other style counts as unknown to the reader.
        engine::text_styles().set_provider([this](std::string_view name) -> engine::text_style_ptr {
            if (name == "small_hl_red") return style(10);
            if (name == "big") return style(24);
            return nullptr;
        });
        engine::markup_hooks().texture_known = [](std::string_view id) { return id == cash_icon; };
        // Asks the registry, and so the provider above, which keeps the names taken as tags the
        // same as the names that give a style.
        engine::markup_hooks().style_exists = [](std::string_view name) {
            return engine::text_styles().find(name) != nullptr;
        };
    }
    static std::shared_ptr<engine::rich_text_label> label(std::string markup) {
        auto l = std::make_shared<engine::rich_text_label>();
        l->set_text(std::move(markup));
        return l;
    }
    // One run as "kind:text" with its style size, tint and paragraph space when it has them.
    static std::vector<std::string> runs_of(const engine::rich_text_label& l) {
        std::vector<std::string> out;
        for (const auto& r : l.runs()) {
            std::string s;
            switch (r.type) {
                case engine::rich_text_run::kind::text: s = "text:" + r.text; break;
                case engine::rich_text_run::kind::image: s = "img:" + r.text; break;
                case engine::rich_text_run::kind::line_break: s = "br"; break;
            }
            // A run without a style of its own adds nothing here; it is drawn in the label's
            // style.
            if (r.style) s += " size " + std::to_string(static_cast<int>(r.style->size()));
            if (r.tint) s += " tint " + engine::color_hex(*r.tint);
            if (r.paragraph_top != 0) s += " top " + engine::dump_text::number(r.paragraph_top);
            out.push_back(s);
        }
        return out;
    }
    static constexpr std::string_view cash_icon = "ui/icons/ico_cash_tiny:filtered";
};

TEST_F(rich_text_test, each_tag_becomes_its_runs) {
    struct row {
        const char* markup;
        std::vector<std::string> runs;
        const char* plain;
    };
    // A paragraph starts on its own line: it brings a break unless it opens the text or a break
    // comes right before it. Its space goes on its first run only, be that a picture or the empty
    // run of an empty paragraph. An inner style replaces the outer size but keeps the outer tint.
    // Pictures leave nothing in the plain text, and a doubled opening bracket stands for one
    // literal bracket.
    const row rows[] = {
        {"plain", {"text:plain"}, "plain"},
        {"[color v='#00FF00']Cash[/color] in", {"text:Cash tint #00FF00FF", "text: in"}, "Cash in"},
        {"[c v='#FF0000']Busted[/c]!", {"text:Busted tint #FF0000FF", "text:!"}, "Busted!"},
        {"one[br/]two\nthree", {"text:one", "br", "text:two", "br", "text:three"}, "one\ntwo\nthree"},
        {"Intro[p top=0.02]Para[/p][p top=0.01]Next[/p]",
         {"text:Intro", "br", "text:Para top 0.02", "br", "text:Next top 0.01"},
         "Intro\nPara\nNext"},
        {"[p top=0.02]First[/p]", {"text:First top 0.02"}, "First"},
        {"a[br/][p top=0.01]b[/p]", {"text:a", "br", "text:b top 0.01"}, "a\nb"},
        {"x[p top=0.5][/p]", {"text:x", "br", "text: top 0.5"}, "x\n"},
        {"+ [img src='ui/icons/ico_cash_tiny:filtered'/] 5",
         {"text:+ ", "img:ui/icons/ico_cash_tiny:filtered", "text: 5"},
         "+  5"},
        {"Storage [style id='small_hl_red']0[/style]/40", {"text:Storage ", "text:0 size 10", "text:/40"}, "Storage 0/40"},
        {"[style id='big'][c v='#FF0000']red [style id='small_hl_red']small[/style][/c] big[/style]",
         {"text:red  size 24 tint #FF0000FF", "text:small size 10 tint #FF0000FF", "text: big size 24"},
         "red small big"},
        {"[c v='#FF0000'][c v='#00FF00']in[/c]out[/c]", {"text:in tint #00FF00FF", "text:out tint #FF0000FF"}, "inout"},
        {"[p top=0.01][img src='ui/icons/ico_cash_tiny:filtered'/][c v='#00FF00'] Cash[/c] text[/p]",
         {"img:ui/icons/ico_cash_tiny:filtered top 0.01", "text: Cash tint #00FF00FF", "text: text"},
         " Cash text"},
        {"a [[c v='#FF0000']b", {"text:a [c v='#FF0000']b"}, "a [c v='#FF0000']b"},
    };
    for (const auto& r : rows) {
        auto l = label(r.markup);
        EXPECT_EQ(runs_of(*l), r.runs) << r.markup;
        EXPECT_EQ(l->plain_text(), r.plain) << r.markup;
        // The dump shows the plain text, so tags and pictures cannot be seen in it.
        EXPECT_EQ(engine::dump_line(*l), "rich_text " + engine::dump_text::quoted(r.plain)) << r.markup;
    }
}

TEST_F(rich_text_test, anything_the_reader_rejects_shows_as_plain_text) {
    const char* cases[] = {
        "[b]bold[/b]",                                 // unknown tag
        "[unknown]",
        "[color v='#00FF0']x[/color]",                 // bad colour
        "[c v='#GG0000']x[/c]",
        "[img src='ui/icons/no_such_icon:filtered'/]",  // a picture the manifest lacks
        "[style id='no_such_style']x[/style]",          // a style that does not exist
        "[c v='#FF0000']never closed",
        "[p top=5]too much space[/p]",
    };
    for (const char* text : cases) {
        auto l = label(text);
        // The text comes back whole as one run with no style or tint, closing tags included.
        EXPECT_EQ(runs_of(*l), (std::vector<std::string>{std::string("text:") + text})) << text;
        EXPECT_EQ(l->plain_text(), text);
    }
    // Without the checks wired, pictures and styles are never taken as tags.
    engine::markup_hooks() = {};
    const char* unchecked = "[img src='ui/icons/ico_cash_tiny:filtered'/][style id='big']x[/style]";
    // With empty hooks, even the picture and style accepted in the tests above stay text.
    EXPECT_EQ(label(unchecked)->plain_text(), unchecked);
}

TEST_F(rich_text_test, an_escaped_player_name_shows_literally) {
    const std::string name = "[c v='#FF0000']x[/c]";
    // Only the name is escaped; the colour tag around it is added afterwards and must still work
    // as a tag.
    auto l = label("From [c v='#00FF00']" + engine::escape_markup(name) + "[/c]:");
    // The name's own tags come out as letters, and all of it carries the outer green, not the red
    // it asks for.
    EXPECT_EQ(runs_of(*l), (std::vector<std::string>{"text:From ", "text:" + name + " tint #00FF00FF", "text::"}));
    EXPECT_EQ(l->plain_text(), "From " + name + ":");
    EXPECT_EQ(engine::dump_line(*l), "rich_text \"From [c v='#FF0000']x[/c]:\"");
}

TEST_F(rich_text_test, measures_lines_styles_pictures_and_paragraph_space) {
    engine::widget_toolkit().set_texture_provider([](std::string_view id) -> std::optional<engine::texture_info> {
        if (id == cash_icon) return engine::texture_info{{0.05, 0.1}, {}};
        return std::nullopt;
    });
    auto l = label("a[br/]b\n[color v='#00FF00']c[/color] [unknown]");
    EXPECT_EQ(l->plain_text(), "a\nb\nc [unknown]");
    EXPECT_NEAR(l->preferred_size().y, 3 * line(), eps);
    // The widest line is the last, "c [unknown]" with 11 glyphs. The rejected tag is measured as
    // text, while the colour tag beside it still works and takes no width.
    EXPECT_NEAR(l->preferred_size().x, width(11), eps);

    // A taller style and a taller picture make their line taller; a paragraph adds its space.
    l->set_text("ab[style id='big']cd[/style][p top=0.02]x[img src='ui/icons/ico_cash_tiny:filtered'/][/p]");
    // The first line is 12 + 24 units, 0.1 of the width. The second is one glyph plus the picture,
    // about 0.067, so the first decides.
    EXPECT_NEAR(l->preferred_size().x, std::max(width(2) + width(2, 24), width(1) + 0.05), eps);
    // Each line is as tall as its tallest part: the big style on the first, the picture's 0.1 on
    // the second, with the paragraph's 0.02 between them.
    EXPECT_NEAR(l->preferred_size().y, line(24) + 0.02 + 0.1, eps);

    // The default style is the label's.
    l->set_text_style(style(20));
    l->set_text("plain");
    EXPECT_NEAR(l->preferred_size().y, line(20), eps);
    EXPECT_NEAR(l->preferred_size().x, width(5, 20), eps);
}

TEST_F(text_test, the_title_label_animates_on_the_frame_clock) {
    auto title = std::make_shared<engine::animated_title_label>();
    title->push_state("", "");
    // Time for the first change to end, so that the next one starts from a title at rest.
    tick(0.2);
    title->push_state("ui/ico_crew:filtered", "Crew");
    EXPECT_TRUE(title->animating());
    EXPECT_EQ(title->previous().title, "");
    EXPECT_EQ(title->current().title, "Crew");
    tick(0.0625);
    // Half way after 0.0625 s means that a change lasts 0.125 s, which the second tick completes.
    EXPECT_NEAR(title->progress(), 0.5, eps);
    tick(0.0625);
    EXPECT_FALSE(title->animating());
    // The empty first state counts too.
    EXPECT_EQ(title->history().size(), 2u);
}

TEST_F(rich_text_test, deep_nesting_is_cut_to_the_readers_limit) {
    // Past the reader's nesting limit the tags are plain text inside the innermost element.
    std::string open, close;
    for (int i = 0; i < 50000; ++i) {
        open += "[c v='#00FF00']";
        close += "[/c]";
    }
    auto l = label(open + "deep" + close);
    // The tags that count all set the same colour, and the tags beyond the limit join the word
    // between them as plain text, so a single run is left.
    ASSERT_EQ(l->runs().size(), 1u);
    EXPECT_EQ(l->runs()[0].tint, (engine::color{0, 1, 0, 1}));
    // The outer levels up to the limit are taken as tags; those left over stay visible.
    std::size_t shown = 50000 - engine::max_markup_depth;
    // An opening tag is 15 characters long and a closing one 4. All of a kind are alike, so it
    // does not matter from which end the leftover ones are cut.
    EXPECT_EQ(l->plain_text(), open.substr(0, shown * 15) + "deep" + close.substr(0, shown * 4));
    // The levels nest in one another, so only the outermost element stands at the top.
    EXPECT_EQ(l->nodes().size(), 1u);
}

}  // namespace
