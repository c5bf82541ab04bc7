// The checked readers of a reply's figures: what each takes and what it refuses, for elements
// as replies carry them (texts) and as senders put them (typed numbers).

#include "native/network/figures.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "native/server/protocol.hpp"

namespace {

using velmora2::xml_node;
namespace network = velmora2::native::network;

// One element's text with what both readers make of it; an empty optional means the reader refuses
// the element. The text is a `util::value`, so a row can hold a string as well as a typed number.
struct figure_case {
    const char* label;
    util::value text;
    std::optional<double> figure;       // checked_figure
    std::optional<std::int64_t> count;  // checked_count
};

TEST(figures_test, figures_lie_from_0_to_the_bound_and_anything_else_is_refused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::int64_t top = velmora2::native::protocol::max_figure;
    // The two readers part only on "12.5", which is a figure but no count. The bound itself is
    // still taken and one more is refused. 18446744073709551616 is 2 to the 64th, which fits no
    // 64-bit integer, and 1e400 is beyond the largest double, about 1.8e308; neither may wrap or
    // turn into a value that passes.
    for (const auto& k : {figure_case{"whole", "12", 12.0, 12}, figure_case{"fraction", "12.5", 12.5, std::nullopt},
                          figure_case{"zero", "0", 0.0, 0}, figure_case{"at_the_bound", std::to_string(top), static_cast<double>(top), top},
                          figure_case{"past_the_bound", std::to_string(top + 1), std::nullopt, std::nullopt},
                          figure_case{"negative", "-5", std::nullopt, std::nullopt}, figure_case{"text", "lots", std::nullopt, std::nullopt},
                          figure_case{"empty", "", std::nullopt, std::nullopt}, figure_case{"nan", "nan", std::nullopt, std::nullopt},
                          figure_case{"inf", "inf", std::nullopt, std::nullopt},
                          figure_case{"beyond_64_bits", "18446744073709551616", std::nullopt, std::nullopt},
                          figure_case{"beyond_doubles", "1e400", std::nullopt, std::nullopt},
                          figure_case{"typed_nan", nan, std::nullopt, std::nullopt},
                          figure_case{"typed_inf", inf, std::nullopt, std::nullopt},
                          figure_case{"typed_whole", std::int64_t{7}, 7.0, 7}}) {
        SCOPED_TRACE(k.label);
        const auto n = xml_node::leaf("figure", k.text);
        EXPECT_EQ(network::checked_figure(&n), k.figure);
        EXPECT_EQ(network::checked_count(&n), k.count);
    }
    // A null pointer stands for an element that the reply lacks, so callers can pass on a failed
    // lookup without a check of their own.
    EXPECT_EQ(network::checked_figure(nullptr), std::nullopt) << "a missing element";
    EXPECT_EQ(network::checked_count(nullptr), std::nullopt);
}

TEST(figures_test, the_general_readers_take_both_ends_of_their_range) {
    // A negative value, which `checked_figure` would refuse, shows that here the range comes from
    // the arguments alone: -3 passes from -3 to 3 and fails from -2 to 3.
    const auto n = xml_node::leaf("n", "-3");
    EXPECT_EQ(network::checked_integer(&n, -3, 3), -3);
    EXPECT_EQ(network::checked_integer(&n, -2, 3), std::nullopt);
    EXPECT_EQ(network::checked_number(&n, -3, -3), -3.0);
    // With one bound given it is the lower one: -3 lies below -2.5 and is refused.
    EXPECT_EQ(network::checked_number(&n, -2.5), std::nullopt);
    EXPECT_EQ(network::checked_number(&n), -3.0) << "no range but finiteness";
}

}  // namespace
