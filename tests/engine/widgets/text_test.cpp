// Text measurement with the fixed fake metrics, word wrap, rows, elide, rich-text mark-up and
// the animated title label.

#include <gtest/gtest.h>

#include "engine/core/frame_loop.hpp"
#include "engine/widgets/text_label.hpp"
#include "engine/widgets/toolkit.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::color_rgba;

constexpr double eps = 1e-9;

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
    l->set_text("Tr\xc3\xa4" "de\nab");  // four glyphs (one of two bytes) and a second line
    EXPECT_NEAR(l->preferred_size().x, width(5, 20), eps);
    EXPECT_NEAR(l->preferred_size().y, 2 * line(20), eps);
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
    EXPECT_EQ(l->shown_text(), "Nic...");
    l->set_text("Nick");
    EXPECT_EQ(l->shown_text(), "Nick");
}

TEST_F(text_test, rich_text_reads_colours_breaks_paragraphs_pictures_and_styles) {
    engine::text_styles().set_provider([this](std::string_view name) -> engine::text_style_ptr {
        if (name == "small_hl_red") return style(10);
        return nullptr;
    });
    auto runs = engine::parse_rich_text(
        "Storage [style id='small_hl_red']0[/style]/40[br/][c v='#FF0000']busted[/c] "
        "[p top=0.02][img src='ui/icons/ico_cash_tiny:filtered'/] cash[/p]");
    ASSERT_EQ(runs.size(), 9u);
    EXPECT_EQ(runs[0].text, "Storage ");
    EXPECT_EQ(runs[1].text, "0");
    ASSERT_NE(runs[1].style, nullptr);
    EXPECT_EQ(runs[1].style->size(), 10);
    EXPECT_EQ(runs[2].text, "/40");
    EXPECT_EQ(runs[2].style, nullptr);
    EXPECT_EQ(runs[3].type, engine::rich_text_run::kind::line_break);
    EXPECT_EQ(runs[4].text, "busted");
    EXPECT_EQ(runs[4].tint, color_rgba(255, 0, 0));
    EXPECT_EQ(runs[5].text, " ");
    EXPECT_FALSE(runs[5].tint.has_value());
    EXPECT_EQ(runs[6].type, engine::rich_text_run::kind::line_break);  // the paragraph starts a line
    EXPECT_EQ(runs[7].type, engine::rich_text_run::kind::image);
    EXPECT_EQ(runs[7].text, "ui/icons/ico_cash_tiny:filtered");
    EXPECT_NEAR(runs[7].paragraph_top, 0.02, eps);
    EXPECT_EQ(runs[8].text, " cash");
    EXPECT_EQ(engine::text_styles().requests(), (std::vector<std::string>{"small_hl_red"}));

    auto label = std::make_shared<engine::rich_text_label>();
    label->set_text("a[br/]b\n[color v='#00FF00']c[/color] [unknown]");
    EXPECT_EQ(label->plain_text(), "a\nb\nc [unknown]");
    EXPECT_NEAR(label->preferred_size().y, 3 * line(), eps);
}

TEST_F(text_test, the_title_label_animates_on_the_frame_clock) {
    auto title = std::make_shared<engine::animated_title_label>();
    title->push_state("", "");
    tick(0.2);
    title->push_state("ui/ico_crew:filtered", "Crew");
    EXPECT_TRUE(title->animating());
    EXPECT_EQ(title->previous().title, "");
    EXPECT_EQ(title->current().title, "Crew");
    tick(0.0625);
    EXPECT_NEAR(title->progress(), 0.5, eps);
    tick(0.0625);
    EXPECT_FALSE(title->animating());
    EXPECT_EQ(title->history().size(), 2u);
}

}  // namespace
