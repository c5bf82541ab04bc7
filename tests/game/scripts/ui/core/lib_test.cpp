/*
 * Checks the builders that turn a list of named properties into widgets and layouts. A record is
 * looked up against the properties its builder owns or inherits, and an unknown name, a wrong type
 * or an abstract builder raises an assertion error. Finished widgets are nested through the
 * children, items and layout properties, so a tree is built from the leaves up. The tests look at
 * the property tables, the error texts, a laid-out tree and the single kinds. The last test builds
 * the same widgets from records and from layout files and compares the dumps.
 */
#include "game/scripts/ui/core/lib.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace lib = ui::core::lib;
using engine::color_rgba;

class lib_test : public velmora_test::headless {
protected:
    // Runs f and returns the text of its assertion error, which lets a test compare the exact
    // message. Other exception types pass through and fail the test, and "no failure" cannot be
    // mistaken for one of the expected messages.
    template <class F>
    std::string failure(F f) {
        try {
            f();
        } catch (const util::assertion_error& e) {
            return e.what();
        }
        return "no failure";
    }
};

TEST_F(lib_test, a_text_button_record_applies_own_and_inherited_properties) {
    int clicks = 0;
    // One flat record mixes three levels: text and text_style belong to the text button, texture
    // and on_clicked to button, and the rest to widget.
    auto b = lib::text_button({{"id", "ok"},
                               {"texture", "ui/btn_lower_normal:filtered"},
                               {"text", "OK"},
                               {"text_style", ui::core::text_style_builder(14, color_rgba(255, 255, 255), "Dimbo Regular.ttf")},
                               {"width", 0.3},
                               {"hsize_policy", engine::size_policy::fixed},
                               {"alignment", engine::align::hcenter},
                               {"on_clicked", [&](engine::button&) { ++clicks; }}});
    EXPECT_EQ(b->id(), "ok");
    EXPECT_EQ(b->text(), "OK");
    EXPECT_EQ(b->texture(), "ui/btn_lower_normal:filtered");
    ASSERT_NE(b->text_style(), nullptr);
    EXPECT_EQ(b->text_style()->size(), 14);
    EXPECT_EQ(b->requested_width(), 0.3);
    EXPECT_EQ(b->hsize_policy(), engine::size_policy::fixed);
    EXPECT_EQ(b->alignment(), engine::align::hcenter);
    b->click();
    b->click();
    // The handler stays attached after its first call, so two clicks count two.
    EXPECT_EQ(clicks, 2);
}

TEST_F(lib_test, every_builder_knows_its_own_and_its_parents_properties_and_nothing_else) {
    const auto& t = lib::builders();
    struct row {
        const lib::widget_builder& b;
        const char* parent;
        // Holds names the builder must accept, whether it declares them itself or inherits them;
        // the loop checks them with knows, not has_own.
        std::vector<const char*> own;
    };
    // The table fixes each builder's parent. A decorator hangs below picture and a cash_bar below
    // progress_bar, so they also take their parent's properties, such as mode for a decorator.
    const row rows[] = {
        {t.widget, "", {"id", "origin", "size", "offset", "width", "height", "enabled", "left_margin", "right_margin", "top_margin",
                        "bottom_margin", "hsize_policy", "vsize_policy", "layout", "scale", "hidden", "alignment", "self_anchor",
                        "parent_anchor", "pivot", "layout_alignment", "children"}},
        {t.button, "widget", {"on_clicked"}},
        {t.frame, "widget", {"texture", "relative_size"}},
        {t.decorator, "picture", {"texture", "style"}},
        {t.text_label, "widget", {"text", "text_style", "text_alignment", "word_wrap", "elide", "rows", "color", "rotate", "zoom"}},
        {t.rich_text, "widget", {"text", "text_style", "horizontal_alignment"}},
        {t.picture, "widget", {"texture", "mode", "color", "effect", "scissors"}},
        {t.text_button, "button", {"texture", "text", "text_style"}},
        {t.price_button, "button", {"texture", "currency", "price", "text", "text_style"}},
        {t.image_button, "button", {"texture"}},
        {t.container_button, "button", {"texture", "animation"}},
        {t.scroll_widget, "widget", {"scroll_enabled", "scroll_type", "scroll_bar_texture"}},
        {t.clip_widget, "widget", {}},
        {t.progress_bar, "widget", {"texture", "value", "text_style", "text", "left_to_right"}},
        {t.cash_bar, "progress_bar", {"texture", "value", "text_style", "text", "left_to_right", "color", "brightness"}},
        {t.police_exposure_bar, "widget", {"heat", "text", "texture", "text_style"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.b.name());
        // The root builder has a null parent, which is turned into an empty string to match the ""
        // in the widget row.
        EXPECT_EQ(r.b.parent() ? r.b.parent()->name() : std::string(), r.parent);
        // The builder's properties come from its kind's registry, inherited along the kinds.
        for (const char* p : r.own) EXPECT_TRUE(r.b.knows(p)) << p;
        EXPECT_TRUE(r.b.knows("id"));  // every widget builder inherits the widget properties
        // Spacing belongs to layouts, so a widget builder that accepts it would be mixing the two
        // families.
        EXPECT_FALSE(r.b.knows("spacing"));
    }
    EXPECT_TRUE(t.text_button.has_own("text"));
    // The row above lists texture for text_button and it passes there because knows follows the
    // parents; has_own stops at the builder itself.
    EXPECT_FALSE(t.text_button.has_own("texture"));  // every button's
    EXPECT_TRUE(t.button.has_own("on_clicked"));
    EXPECT_TRUE(t.text_button.knows("on_clicked"));
    EXPECT_FALSE(t.frame.knows("on_clicked"));
    // Layouts have a chain of their own that does not lead to widget. They take items and
    // alignment flags but no origin, and a layer_layout, unlike a vertical one, has no spacing.
    EXPECT_TRUE(t.vertical_layout.knows("items"));
    EXPECT_TRUE(t.vertical_layout.knows("layout_alignment_flags"));
    EXPECT_FALSE(t.vertical_layout.knows("origin"));
    EXPECT_FALSE(t.layer_layout.knows("spacing"));
    // Abstract builders exist to be inherited from; calling one is an error, as the next test
    // shows.
    EXPECT_TRUE(t.button.abstract());
    EXPECT_TRUE(t.layout.abstract());
}

TEST_F(lib_test, unknown_properties_and_abstract_builders_are_programmer_errors) {
    // Origin is a valid widget property, but a layout is no widget, so the lookup fails with the
    // same message as for a made-up name.
    EXPECT_EQ(failure([] { lib::vertical_layout({{"origin", engine::vec2{0, 0}}}); }), "object does not have 'origin' property");
    EXPECT_EQ(failure([] { lib::frame({{"text", "x"}}); }), "object does not have 'text' property");
    EXPECT_EQ(failure([] { lib::picture({{"on_clicked", [](engine::button&) {}}}); }), "object does not have 'on_clicked' property");
    // Even an empty record is refused, so the error comes from the builder being abstract and not
    // from a property.
    EXPECT_EQ(failure([] { lib::button({}); }), "abstract builder 'button' makes no object");
    EXPECT_EQ(failure([] { lib::layout({}); }), "abstract builder 'layout' makes no object");
    // Here the name is known and the value has the wrong type, which gives a different message
    // naming the property and what it expects.
    EXPECT_EQ(failure([] { lib::text_label({{"rows", "three"}}); }), "property 'rows' expects a whole number");
}

TEST_F(lib_test, nested_records_build_a_laid_out_tree_in_list_order) {
    // The leaves are built first and kept in variables, so that the finished tree can be checked
    // through the same objects that were passed into the lists.
    auto title = lib::text_label({{"id", "title"}, {"text", "Account"}});
    auto ok = lib::text_button({{"id", "ok"}, {"text", "OK"}, {"hsize_policy", "minimum"}});
    auto cancel = lib::text_button({{"id", "cancel"}, {"text", "Cancel"}, {"hsize_policy", "minimum"}});
    // The badge goes in through children and not through items, so it keeps its own origin and no
    // layout moves it.
    auto badge = lib::picture({{"id", "badge"}, {"texture", "ui/ico_notification:filtered"}, {"origin", engine::vec2{0.7, 0}}});
    auto root = lib::frame(
        {{"texture", "ui/window_modal_large:filtered"},
         {"origin", engine::vec2{0.1, 0.3}},
         {"size", engine::vec2{0.8, 0.4}},
         {"children", lib::list{badge}},
         {"layout", lib::vertical_layout({{"spacing", 0.01},
                                          {"size_policy", engine::size_policy::maximum},
                                          {"items", lib::list{title, lib::horizontal_layout({{"spacing", 0.02},
                                                                                           {"layout_alignment_flags", engine::align::hcenter},
                                                                                           {"items", lib::list{ok, cancel}}})}}})}});
    // The button sits two layouts deep, yet its parent is the frame: layouts only place widgets
    // and are not part of the parent chain.
    EXPECT_EQ(ok->parent(), root.get());
    EXPECT_EQ(badge->parent(), root.get());
    EXPECT_LT(ok->screen_rect().left(), cancel->screen_rect().left());
    // Screen y grows downwards, so the row listed after the title has the larger top.
    EXPECT_GT(ok->screen_rect().top(), title->screen_rect().top());
    // The row is centred: equal space on both sides within the frame's content width.
    auto row_left = ok->screen_rect().left() - root->screen_rect().left() - root->margins().left;
    // The two gaps run from the inside of the frame's margins to the outer edges of the row, left
    // of ok and right of cancel. Leaving the margins out would compare the wrong area if they
    // differed from side to side.
    auto row_right = root->screen_rect().right() - root->margins().right - cancel->screen_rect().right();
    // The positions are sums of fractions, so a tiny tolerance takes up the rounding.
    EXPECT_NEAR(row_left, row_right, 1e-9);
    // Children and layout items keep their list order; which of the two properties applied
    // first is not defined, so the free badge may come before or after the layout's widgets.
    std::string dump = engine::dump_widget_tree(*root);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the dump
    // starts with the frame line.
    EXPECT_EQ(dump.rfind("frame [ui/window_modal_large:filtered]\n", 0), 0u);
    // Three lines are searched as one string, which also proves that they follow each other
    // directly and share one indentation, with no line for the nested row layout.
    EXPECT_NE(dump.find("  text_label #title \"Account\"\n  text_button #ok \"OK\"\n  text_button #cancel \"Cancel\"\n"),
              std::string::npos);
    EXPECT_NE(dump.find("  picture #badge [ui/ico_notification:filtered]\n"), std::string::npos);
}

TEST_F(lib_test, the_remaining_builders_set_their_kinds) {
    auto bar = lib::cash_bar({{"texture", "ui/main/bar_topbar_green:filtered"}, {"value", 0.5}, {"brightness", 2.0},
                              {"color", color_rgba(255, 255, 255, 128)}, {"left_to_right", false}, {"text", "500"}});
    EXPECT_EQ(bar->value(), 0.5);
    EXPECT_EQ(bar->brightness(), 2.0);
    EXPECT_FALSE(bar->left_to_right());
    auto heat = lib::police_exposure_bar({{"heat", 0.25}, {"text", "Low"}});
    EXPECT_EQ(heat->heat(), 0.25);
    auto price = lib::price_button({{"currency", "ui/ico_gold_small:filtered"}, {"price", "12"}, {"text", "Boost"}});
    EXPECT_EQ(price->price(), "12");
    auto scroll = lib::scroll_widget({{"scroll_type", engine::scroll_type::horizontal}, {"scroll_enabled", false},
                                      {"scroll_bar_texture", "ui/scroll:filtered"}});
    EXPECT_EQ(scroll->type(), engine::scroll_type::horizontal);
    EXPECT_FALSE(scroll->scroll_enabled());
    // Enum values may be given by name, a single scale number fills both axes so that 1.5 becomes
    // {1.5, 1.5}, and a bare pair of numbers is taken as a vector for pivot.
    auto pic = lib::picture({{"mode", "keep_aspect"}, {"scissors", engine::rect{{0, 0}, {0.5, 1}}}, {"scale", 1.5}, {"pivot", {0.5, 1.0}}});
    EXPECT_EQ(pic->mode(), engine::picture_mode::keep_aspect);
    EXPECT_EQ(pic->scale(), (engine::vec2{1.5, 1.5}));
    EXPECT_EQ(pic->pivot(), (engine::vec2{0.5, 1.0}));
    // Flag names joined by a bar are combined, so "left|vcenter" equals left | vcenter.
    auto label = lib::text_label({{"rows", 3}, {"word_wrap", true}, {"elide", true}, {"zoom", 1.2}, {"rotate", 90},
                                  {"text_alignment", "left|vcenter"}});
    EXPECT_EQ(label->rows(), 3);
    EXPECT_EQ(label->text_alignment(), engine::align::left | engine::align::vcenter);
    // plain_text drops the colour markup and keeps the characters between the tags: the 5 inside
    // the tag and the /10 after it give "5/10".
    auto rich = lib::rich_text({{"text", "[c v='#FF0000']5[/c]/10"}, {"horizontal_alignment", engine::align::right}});
    EXPECT_EQ(rich->plain_text(), "5/10");
    // An empty items list is valid and still makes a layout for the button.
    auto holder = lib::container_button({{"animation", "pulse"}, {"layout", lib::layer_layout({{"items", lib::list{}}})}});
    EXPECT_EQ(holder->animation(), "pulse");
    // The kind is the engine's name for the widget and may differ from the builder's: clip_widget
    // makes a "clip_area".
    EXPECT_STREQ(lib::clip_widget({})->kind(), "clip_area");
    EXPECT_STREQ(lib::decorator({{"style", "strip"}})->kind(), "decorator");
    EXPECT_STREQ(lib::image_button({})->kind(), "image_button");
    EXPECT_STREQ(lib::widget({{"hidden", true}})->kind(), "widget");
    EXPECT_STREQ(lib::progress_bar({{"value", 2}})->kind(), "progress_bar");
}

// One registry serves both: a record and a layout file that give the same properties build
// the same widget.
TEST_F(lib_test, builders_and_layout_files_set_properties_through_the_same_registry) {
    // Answers each style name with the same kind of style, so the texts in the layout files do not
    // depend on the game's style table. This and the kind registration come before the first
    // layout file is loaded.
    engine::text_styles().set_provider([](std::string_view) { return std::make_shared<engine::text_style>(10, engine::color{}, "Dimbo Regular.ttf"); });
    velmora2::native::register_widget_kinds();
    struct row {
        // A function and not a finished widget, so each tree is built inside the loop, next to the
        // file it is compared with and under that file's trace.
        std::function<engine::widget_ptr()> build;
        const char* file;
    };
    // The two sides deliberately write values differently: color_rgba(255, 0, 0) against
    // "#FF0000", and 2.0 against a plain 2. Both forms have to end up as the same property value.
    const row rows[] = {
        {[] { return lib::text_label({{"text", "Saved"}, {"rows", 2}, {"text_alignment", "center"}, {"color", color_rgba(255, 0, 0)}}); },
         R"({"kind": "text_label", "text": "Saved", "rows": 2, "text_alignment": "center", "color": "#FF0000"})"},
        {[] { return lib::decorator({{"texture", "ui/strip:filtered"}, {"style", "wide"}, {"mode", "tile"}}); },
         R"({"kind": "decorator", "texture": "ui/strip:filtered", "style": "wide", "mode": "tile"})"},
        {[] { return lib::cash_bar({{"value", 0.25}, {"brightness", 2.0}, {"left_to_right", false}, {"hidden", true}}); },
         R"({"kind": "cash_bar", "value": 0.25, "brightness": 2, "left_to_right": false, "hidden": true})"},
        {[] {
             // The file on the other side names no kind for its root, and still has to match
             // lib::widget, so a plain widget is the default. The root size of 1 by 1 gives the
             // right-aligned button an area to be placed in.
             return lib::widget({{"size", engine::vec2{1, 1}},
                                 {"layout", lib::horizontal_layout({{"spacing", 0.01}, {"layout_alignment_flags", "right"},
                                                                    {"items", lib::list{lib::text_button({{"id", "ok"}, {"text", "OK"}, {"tag", 2}})}}})}});
         },
         R"({"size": [1, 1], "layout": {"kind": "horizontal_layout", "spacing": 0.01, "layout_alignment_flags": "right",
             "items": [{"kind": "text_button", "id": "ok", "text": "OK", "tag": 2}]}})"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        auto built = r.build();
        auto loaded = engine::load_ui_text(r.file, "same.ui");
        EXPECT_TRUE(log_texts(engine::log_level::error).empty());
        // The dump compares the whole tree as text, nested items included, while the rectangle
        // check after it compares the position and size of the root.
        EXPECT_EQ(engine::dump_widget_tree(*built), engine::dump_widget_tree(*loaded));
        EXPECT_EQ(built->screen_rect(), loaded->screen_rect());
    }
}

}  // namespace
