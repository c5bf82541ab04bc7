// The widget toolkit's costs: building a 200-widget tree from property records, laying it
// out, and hit-testing 1,000 touches on it; and laying out deep nests (of widgets each holding
// the next, and of layouts inside layouts), whose cost grows linearly with the depth.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/service.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/lib.hpp"

namespace {

namespace lib = ui::core::lib;

// 20 rows of a container and 9 widgets (labels, buttons, pictures): 200 widgets, plus the root.
std::shared_ptr<engine::frame> build_tree() {
    // The tree is assembled from the inside out: each row's nine items go into a list, the row
    // wraps that list in a horizontal layout, and the returned frame stacks the rows in a vertical
    // one.
    lib::list rows;
    for (int r = 0; r < 20; ++r) {
        lib::list items;
        for (int c = 0; c < 9; ++c) {
            // The id joins row and column, such as "w3_7" for r = 3 and c = 7, so it is unique
            // within the tree.
            std::string id = std::string("w").append(std::to_string(r)).append("_").append(std::to_string(c));
            // The kind cycles with the column: columns 0, 3 and 6 are labels, 1, 4 and 7 buttons,
            // and the rest pictures. Over 20 rows that makes 60 of each, and the 20 row containers
            // bring the total to 200.
            switch (c % 3) {
                case 0: items.push_back(lib::text_label({{"id", id}, {"text", std::string("Label ").append(id)}, {"hsize_policy", "maximum"}})); break;
                case 1:
                    items.push_back(lib::text_button({{"id", id},
                                                      {"text", "OK"},
                                                      {"texture", "ui/btn_lower_normal:filtered"},
                                                      {"on_clicked", [](engine::button&) {}}}));
                    break;
                default: items.push_back(lib::picture({{"id", id}, {"texture", "ui/ico_cash_small:filtered"}, {"hsize_policy", "fixed"}})); break;
            }
        }
        rows.push_back(lib::widget({{"id", std::string("row").append(std::to_string(r))},
                                    {"vsize_policy", "maximum"},
                                    {"layout", lib::horizontal_layout({{"spacing", 0.01}, {"items", items}})}}));
    }
    return lib::frame({{"texture", "ui/window_modal_large:filtered"},
                       {"size", engine::vec2{1, 1}},
                       {"layout", lib::vertical_layout({{"spacing", 0.005}, {"items", rows}})}});
}

// A fixed, evenly spread set of touch points.
std::vector<engine::vec2> touches() {
    std::vector<engine::vec2> out;
    out.reserve(1000);
    // A constant seed gives the same points on each run, so timings and hit counts can be compared
    // between runs.
    std::uint32_t s = 12345;
    for (int i = 0; i < 1000; ++i) {
        s = s * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit number, at most 16777215, so dividing by
        // 16777216 gives a value from 0 up to but not including 1.
        double x = (s >> 8) / 16777216.0;
        s = s * 1664525u + 1013904223u;
        double y = (s >> 8) / 16777216.0;
        out.push_back({x, y});
    }
    return out;
}

void BM_build_200_widgets(benchmark::State& state) {
    // The returned pointer is a temporary released inside the loop, so the measured time covers
    // giving up the tree as well as building it.
    for (auto _ : state) benchmark::DoNotOptimize(build_tree());
    engine::reset_services();
}
BENCHMARK(BM_build_200_widgets)->Unit(benchmark::kMicrosecond);

void BM_layout_200_widgets(benchmark::State& state) {
    auto root = build_tree();
    bool wide = false;
    for (auto _ : state) {
        // The first pass uses 1.0, the second 0.99, the third 1.0 again, so no two passes in a row
        // set the same width.
        root->set_width((wide = !wide) ? 1.0 : 0.99);  // dirty again: a full pass each time
        root->update_layout();
    }
    engine::reset_services();
}
BENCHMARK(BM_layout_200_widgets)->Unit(benchmark::kMicrosecond);

void BM_hit_test_1000_touches(benchmark::State& state) {
    auto root = build_tree();
    // Layout is done before the timed loop, which then measures only the touches.
    root->update_layout();
    auto points = touches();
    int hits = 0;
    for (auto _ : state) {
        for (const auto& p : points)
            if (root->touch_target(p)) ++hits;
    }
    benchmark::DoNotOptimize(hits);
    // The hits add up over all iterations, so dividing by their number gives the count for one
    // pass of 1,000 points: 1,350 hits in 3 iterations would report 450.
    state.counters["buttons_hit_per_1000"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    engine::reset_services();
}
BENCHMARK(BM_hit_test_1000_touches)->Unit(benchmark::kMicrosecond);

void BM_build_layout_and_hit_test(benchmark::State& state) {
    auto points = touches();
    for (auto _ : state) {
        // A fresh tree per iteration, with no update_layout call: the touches go straight to a
        // tree that has just been built.
        auto root = build_tree();
        for (const auto& p : points) benchmark::DoNotOptimize(root->touch_target(p));
    }
    engine::reset_services();
}
BENCHMARK(BM_build_layout_and_hit_test)->Unit(benchmark::kMicrosecond);

// A nest `depth` levels deep, the two leaves of its bottom row at the end.
std::shared_ptr<engine::widget> deep_nest(int depth, bool layouts) {
    // Both shapes grow outwards from the same row of two leaves, in a loop rather than by
    // recursion. With depth 100, the layout shape has 3 widgets and 101 layouts, while the widget
    // shape has 104 widgets: the root, 100 wrappers, the row's holder and the leaves.
    auto root = std::make_shared<engine::widget>();
    auto row = std::make_shared<engine::horizontal_layout>();
    for (int i = 0; i < 2; ++i) {
        auto leaf = std::make_shared<engine::widget>();
        leaf->set_size(0.1, 0.05);
        row->add_widget(leaf);
    }
    if (layouts) {
        // Held by the base pointer type because it starts as the horizontal row and then becomes
        // each vertical layout in turn.
        engine::layout_ptr inner = row;
        for (int i = 0; i < depth; ++i) {
            auto outer = std::make_shared<engine::vertical_layout>();
            outer->add_layout(inner);
            inner = outer;
        }
        root->set_layout(inner);
        return root;
    }
    auto holder = std::make_shared<engine::widget>();
    holder->set_layout(row);
    for (int i = 0; i < depth; ++i) {
        auto outer = std::make_shared<engine::widget>();
        auto column = std::make_shared<engine::vertical_layout>();
        column->add_widget(holder);
        outer->set_layout(column);
        holder = outer;
    }
    // The root adds one more level around the outermost wrapper, so even depth 0 has a holder
    // between the root and the row.
    root->set_layout(std::make_shared<engine::vertical_layout>());
    root->layout()->add_widget(holder);
    return root;
}

// The nest is built once, outside the timing. The two argument lists are combined, so this runs
// six times: three depths for each of the two shapes.
void BM_layout_deep_nest(benchmark::State& state) {
    auto root = deep_nest(static_cast<int>(state.range(0)), state.range(1) != 0);
    bool wide = false;
    for (auto _ : state) {
        root->set_width((wide = !wide) ? 1.0 : 0.99);
        root->update_layout();
    }
    state.SetComplexityN(state.range(0));
    engine::reset_services();
}
// Second argument: 0 a nest of widgets, 1 a nest of layouts in one widget.
BENCHMARK(BM_layout_deep_nest)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
