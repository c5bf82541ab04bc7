/*
 * Builds small widget trees, asks for their geometry and compares it with rectangles worked out by
 * hand. Sizes and positions are fractions of the screen, and size policies decide who grows, who
 * shrinks and who keeps its size along a row or column. No test starts a layout pass itself:
 * setters only mark a change, and the next question about geometry brings the tree up to date.
 * That is why many tests ask, change something and ask again.
 */
#include "engine/widgets/layout.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::rect;
using engine::size_policy;
using engine::vec2;
using engine::widget;

// Positions come from sums of decimal fractions that binary doubles cannot hold exactly, so they
// are compared within this tolerance.
constexpr double eps = 1e-9;

// Compares the four numbers one by one; the trace adds the given text to a failure, since the line
// reported lies in here and not in the test.
void expect_rect(const rect& r, rect want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(r.origin.x, want.origin.x, eps);
    EXPECT_NEAR(r.origin.y, want.origin.y, eps);
    EXPECT_NEAR(r.size.x, want.size.x, eps);
    EXPECT_NEAR(r.size.y, want.size.y, eps);
}

// Makes a widget with a set size, which under the default preferred policy is what it asks for,
// not a promise of what it gets.
std::shared_ptr<widget> box(double w, double h, size_policy hp = size_policy::preferred, size_policy vp = size_policy::preferred) {
    auto b = std::make_shared<widget>();
    b->set_size(w, h);
    b->set_size_policy(hp, vp);
    return b;
}

class layout_test : public velmora_test::headless {};

TEST_F(layout_test, a_row_packs_items_with_spacing_and_shares_free_space_with_stretchers) {
    auto root = std::make_shared<widget>();
    root->set_size(1, 0.2);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(0.01);
    auto a = box(0.2, 0.1, size_policy::fixed, size_policy::fixed);
    auto filler = std::make_shared<widget>();
    filler->set_hsize_policy(size_policy::maximum);
    auto b = std::make_shared<widget>();
    b->set_width(0.3);  // no height set: its preferred policy fills across
    row->add_widget(a);
    row->add_widget(filler);
    row->add_widget(b);
    root->set_layout(row);

    EXPECT_EQ(a->parent(), root.get());  // a layout's widgets are its owner's children
    // 1.0 wide: 0.2 + 0.01 + filler + 0.01 + 0.3, the filler takes the rest (0.48).
    expect_rect(a->geometry(), {{0, 0}, {0.2, 0.1}}, "fixed item keeps its size, sits at the top");
    // It starts after a and one spacing, at 0.2 + 0.01 = 0.21.
    expect_rect(filler->geometry(), {{0.21, 0}, {0.48, 0.2}}, "stretcher takes the free width and fills the height");
    // It starts at 0.21 + 0.48 + 0.01 = 0.7 and so ends exactly at the root's right edge.
    expect_rect(b->geometry(), {{0.7, 0}, {0.3, 0.2}}, "preferred across fills the row's height");
    // The filler has no size of its own and adds nothing here, but both spacings count: 0.2 + 0.01
    // + 0.01 + 0.3 = 0.52.
    EXPECT_NEAR(row->preferred_size().x, 0.52, eps);
}

TEST_F(layout_test, free_space_is_packed_by_alignment_when_nothing_stretches) {
    struct row {
        engine::alignment_flags alignment;
        double first_x;
    };
    // The two boxes fill 0.5 of a width of 1, which leaves 0.5 free. None packs from the left at
    // 0, hcenter puts half of the free space in front (0.25), and right puts all of it there
    // (0.5).
    const row rows[] = {{engine::align::none, 0.0}, {engine::align::hcenter, 0.25}, {engine::align::right, 0.5}};
    for (const auto& r : rows) {
        auto root = std::make_shared<widget>();
        root->set_size(1, 1);
        auto l = std::make_shared<engine::horizontal_layout>();
        l->set_alignment(r.alignment);
        auto a = box(0.25, 0.1);
        auto b = box(0.25, 0.1);
        l->add_widget(a);
        l->add_widget(b);
        root->set_layout(l);
        EXPECT_NEAR(a->origin().x, r.first_x, eps);
        EXPECT_NEAR(b->origin().x, r.first_x + 0.25, eps);
    }
}

TEST_F(layout_test, a_column_inside_margins_aligns_narrow_items_across) {
    auto root = std::make_shared<widget>();
    root->set_origin(0.1, 0.3);
    root->set_size(0.8, 0.4);
    // The first two margins are taken off the width, the last two off the height.
    root->set_margins({0.02, 0.02, 0.01, 0.01});
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(0.01);
    auto label = std::make_shared<widget>();
    label->set_vsize_policy(size_policy::maximum);
    auto button = box(0.2, 0.05, size_policy::fixed, size_policy::fixed);
    button->set_alignment(engine::align::hcenter);
    column->add_widget(label);
    column->add_widget(button);
    root->set_layout(column);

    // Width is 0.8 less two margins of 0.02. Height is 0.4 less two margins of 0.01, the spacing
    // of 0.01 and the button's 0.05, which gives 0.32.
    expect_rect(label->geometry(), {{0.02, 0.01}, {0.76, 0.32}}, "label takes the height left by the button");
    // Across, half of the spare 0.76 - 0.2 goes before it: 0.02 + 0.28 = 0.3. Down, it follows the
    // label and the spacing: 0.01 + 0.32 + 0.01 = 0.34.
    expect_rect(button->geometry(), {{0.3, 0.34}, {0.2, 0.05}}, "button centred across the column");
    expect_rect(button->screen_rect(), {{0.4, 0.64}, {0.2, 0.05}}, "on screen, the root's origin added");
}

TEST_F(layout_test, short_space_shrinks_preferred_items_before_minimum_ones_and_never_fixed) {
    auto root = std::make_shared<widget>();
    root->set_size(0.5, 0.1);
    auto l = std::make_shared<engine::horizontal_layout>();
    auto fixed = box(0.2, 0.1, size_policy::fixed);
    auto label_min = std::make_shared<engine::text_label>();
    label_min->set_text("0123456789");  // 10 glyphs of 6 units: 60/360 of the width
    label_min->set_hsize_policy(size_policy::minimum);
    auto label_pref = std::make_shared<engine::text_label>();
    label_pref->set_text("0123456789");
    l->add_widget(fixed);
    l->add_widget(label_min);
    l->add_widget(label_pref);
    root->set_layout(l);
    double glyphs = 60.0 / 360.0;
    // Needed: 0.2 + 2 * glyphs = 0.5333; short by 0.0333, taken from the preferred label.
    EXPECT_NEAR(fixed->size().x, 0.2, eps);
    EXPECT_NEAR(label_min->size().x, glyphs, eps);
    // It gets what the other two leave: 0.5 - 0.2 - 0.1667 = 0.1333, though its text needs 0.1667.
    EXPECT_NEAR(label_pref->size().x, 0.3 - glyphs, eps);
}

TEST_F(layout_test, hidden_items_take_no_space_and_nested_layouts_stretch_with_their_items) {
    auto root = std::make_shared<widget>();
    root->set_size(1, 1);
    auto column = std::make_shared<engine::vertical_layout>();
    auto top = box(1, 0.1, size_policy::preferred, size_policy::fixed);
    auto gone = box(1, 0.3, size_policy::preferred, size_policy::fixed);
    // Hidden before the layout is attached, so the first answers below come from a column that
    // never gave it room.
    gone->hide();
    auto row = std::make_shared<engine::horizontal_layout>();
    auto left = std::make_shared<widget>();
    left->set_width(0.5);
    auto tall = box(0.5, 0.1, size_policy::preferred, size_policy::maximum);
    row->add_widget(left);
    row->add_widget(tall);
    column->add_widget(top);
    column->add_widget(gone);
    column->add_layout(row);
    root->set_layout(column);

    EXPECT_EQ(left->parent(), root.get());  // widgets of nested layouts belong to the owner too
    // The row holds a vertical stretcher, so it takes the 0.9 left below `top`.
    expect_rect(left->geometry(), {{0, 0.1}, {0.5, 0.9}}, "nested row");
    expect_rect(tall->geometry(), {{0.5, 0.1}, {0.5, 0.9}}, "nested stretcher");
    gone->show();
    // The shown item claims 0.3 again, so the row starts at 0.1 + 0.3 = 0.4 and its stretcher is
    // left with 0.6.
    expect_rect(left->geometry(), {{0, 0.4}, {0.5, 0.6}}, "after showing the hidden item");
}

TEST_F(layout_test, layer_layout_stacks_items_filling_or_aligned) {
    auto root = std::make_shared<widget>();
    root->set_size(0.4, 0.2);
    auto layer = std::make_shared<engine::layer_layout>();
    auto back = std::make_shared<widget>();
    auto badge = box(0.1, 0.05, size_policy::fixed, size_policy::fixed);
    badge->set_alignment(engine::align::right | engine::align::bottom);
    layer->add_widget(back);
    layer->add_widget(badge);
    root->set_layout(layer);
    expect_rect(back->geometry(), {{0, 0}, {0.4, 0.2}}, "filling item");
    // Right and bottom put the badge's far corner on the root's: 0.4 - 0.1 = 0.3 and 0.2 - 0.05 =
    // 0.15. Both items share the whole area, and neither pushes the other aside.
    expect_rect(badge->geometry(), {{0.3, 0.15}, {0.1, 0.05}}, "aligned item");
}

TEST_F(layout_test, free_children_use_origin_anchors_offset_and_scale_about_the_pivot) {
    auto root = std::make_shared<widget>();
    root->set_size(0.5, 0.5);
    auto child = box(0.1, 0.1);
    child->set_parent_anchor({0.5, 0.5});
    child->set_self_anchor({0.5, 0.5});
    child->set_origin(0.05, 0);
    root->add_child(child);
    // The parent's anchor lies at 0.25, 0.25. Half the child's size is taken off to put its own
    // centre there, giving 0.2, 0.2, and the origin then adds 0.05 across.
    expect_rect(child->geometry(), {{0.25, 0.2}, {0.1, 0.1}}, "centred, then moved by the origin");
    child->set_offset({0, 0.01});
    expect_rect(child->geometry(), {{0.25, 0.21}, {0.1, 0.1}}, "offset applies after placement");
    child->set_scale(2);
    // The centre at 0.3, 0.26 stays put while the size doubles, so the corner moves out by 0.05
    // each way to 0.2, 0.16. Only the screen rectangle is checked against the scale here.
    expect_rect(child->screen_rect(), {{0.2, 0.16}, {0.2, 0.2}}, "grown about its centre");
    auto grandchild = box(0.05, 0.05);
    child->add_child(grandchild);
    expect_rect(grandchild->screen_rect(), {{0.2, 0.16}, {0.1, 0.1}}, "the subtree grows with it");
    // A point 0.05 into the grandchild lies 0.1 away on screen because of the parent's scale of 2:
    // 0.2 + 0.1 = 0.3.
    EXPECT_NEAR(grandchild->map_to_root({0.05, 0.05}).x, 0.3, eps);
}

TEST_F(layout_test, changes_relayout_lazily_once_per_question) {
    auto root = std::make_shared<widget>();
    root->set_size(1, 1);
    auto l = std::make_shared<engine::vertical_layout>();
    auto a = box(0.1, 0.1);
    l->add_widget(a);
    root->set_layout(l);
    // The counter belongs to the shared toolkit, so the test keeps its present value and counts on
    // from there.
    auto passes = engine::widget_toolkit().layout_passes;
    (void)a->geometry();
    (void)a->screen_rect();
    EXPECT_EQ(engine::widget_toolkit().layout_passes, passes + 1);
    a->set_height(0.2);
    EXPECT_NEAR(a->size().y, 0.2, eps);
    // The setter alone costs no pass; the question after it costs one more.
    EXPECT_EQ(engine::widget_toolkit().layout_passes, passes + 2);
}

TEST_F(layout_test, removing_a_child_takes_it_out_of_the_layout) {
    auto root = std::make_shared<widget>();
    root->set_size(1, 1);
    auto l = std::make_shared<engine::vertical_layout>();
    auto a = box(0.1, 0.1);
    auto b = box(0.1, 0.1);
    l->add_widget(a);
    l->add_widget(b);
    root->set_layout(l);
    EXPECT_NEAR(b->origin().y, 0.1, eps);
    EXPECT_TRUE(root->remove_child(*a));
    EXPECT_FALSE(l->holds(*a));
    EXPECT_EQ(a->parent(), nullptr);
    // With a gone, b moves up into its place.
    EXPECT_NEAR(b->origin().y, 0, eps);
    // The root is already the parent of b, so adding it below b would close a loop.
    EXPECT_THROW(b->add_child(root), util::assertion_error);  // no cycles
}

TEST_F(layout_test, frames_and_buttons_take_their_borders_texture_insets_as_margins) {
    // Knows one texture, of size 0.2 x 0.1 with its own insets; any other id has no answer.
    engine::widget_toolkit().set_texture_provider([](std::string_view id) -> std::optional<engine::texture_info> {
        if (id == "ui/frame") return engine::texture_info{{0.2, 0.1}, {0.03, 0.03, 0.02, 0.02}};
        return std::nullopt;
    });
    auto f = std::make_shared<engine::frame>();
    f->set_texture("ui/frame");
    EXPECT_EQ(f->margins(), (engine::edges{0.03, 0.03, 0.02, 0.02}));
    // Setting one side overrides that side only; the other three still come from the texture.
    f->set_left_margin(0.015);  // half the texture's left inset
    EXPECT_EQ(f->margins(), (engine::edges{0.015, 0.03, 0.02, 0.02}));
    auto l = std::make_shared<engine::vertical_layout>();
    l->add_widget(box(0.3, 0.1));
    f->set_layout(l);
    // The box plus the margins on either side: 0.3 + 0.015 + 0.03 = 0.345 across, and 0.1 + 0.02 +
    // 0.02 = 0.14 down.
    EXPECT_NEAR(f->preferred_size().x, 0.345, eps);
    EXPECT_NEAR(f->preferred_size().y, 0.14, eps);
}

}  // namespace

namespace {

// Deep nests, of widgets each holding the next in its layout and of layouts inside layouts:
// a change at the bottom reaches the top, also after sizes were remembered by earlier passes
// and after direct questions between passes.
TEST_F(layout_test, deep_nests_follow_every_change_at_the_bottom) {
    for (bool layouts : {false, true}) {
        SCOPED_TRACE(layouts ? "layouts" : "widgets");
        auto root = std::make_shared<widget>();
        auto leaf = box(0.2, 0.1);
        auto sibling = box(0.1, 0.1);
        if (layouts) {
            auto top = std::make_shared<engine::vertical_layout>();
            engine::layout_ptr l = top;
            // Each turn hangs a new row into the last one and steps down into it, so the two boxes
            // end up in the innermost of 1000 rows.
            for (int i = 0; i < 1000; ++i) {
                auto n = std::make_shared<engine::horizontal_layout>();
                l->add_layout(n);
                l = n;
            }
            l->add_widget(leaf);
            l->add_widget(sibling);
            root->set_layout(top);
        } else {
            widget* at = root.get();
            for (int i = 0; i < 1000; ++i) {
                auto next = std::make_shared<widget>();
                auto l = std::make_shared<engine::vertical_layout>();
                l->add_widget(next);
                at->set_layout(l);
                // A bare pointer is enough to walk down: the tree under the root keeps each new
                // widget alive once its layout is set.
                at = next.get();
            }
            auto l = std::make_shared<engine::horizontal_layout>();
            l->add_widget(leaf);
            l->add_widget(sibling);
            at->set_layout(l);
        }
        // The root has no size yet, so the width must come up from the bottom: 0.2 + 0.1.
        EXPECT_NEAR(root->preferred_size().x, 0.3, eps);
        expect_rect(sibling->screen_rect(), {{0.2, 0}, {0.1, 0.1}}, "after the first pass");
        leaf->set_width(0.4);
        EXPECT_NEAR(root->preferred_size().x, 0.5, eps);
        expect_rect(sibling->screen_rect(), {{0.4, 0}, {0.1, 0.1}}, "the leaf grew");
        // A question straight to a level between passes, then a change below it.
        leaf->hide();
        // With the leaf hidden, only the sibling's 0.1 counts. This asks for the preferred size
        // alone and no rectangle, so remembered sizes have to be given up on this path as well.
        EXPECT_NEAR(root->preferred_size().x, 0.1, eps);
        leaf->show();
        expect_rect(sibling->screen_rect(), {{0.4, 0}, {0.1, 0.1}}, "shown again");
        leaf->set_hsize_policy(size_policy::maximum);
        root->set_width(1);
        // The root is now 1 wide and the sibling keeps 0.1, so 0.9 is left for the leaf. Its
        // policy has to count at every level above, or the levels between would not pass the width
        // down.
        expect_rect(leaf->screen_rect(), {{0, 0}, {0.9, 0.1}}, "the leaf stretches through every level");
    }
}

}  // namespace
