#pragma once
// The checked readers of the figures a reply carries, shared by the core's request queue and by
// the screens that read fields of a reply themselves (the deal flow's pay-off and chase reward).
//
// Each answers nothing, never a wrong number, for an element that is missing, holds no number
// of its kind, is not finite (NaN, infinities) or lies outside its range; the caller decides
// what a missing figure means (the core takes the reply as incomplete, a screen falls back).
// A figure (cash, gold, points, counts) lies from 0 to `protocol::max_figure`, so a value beyond
// the whole numbers of 64 bits never reaches a conversion.

#include <cstdint>
#include <limits>
#include <optional>

#include "native/server/xml.hpp"

namespace velmora2::native::network {

// A real from `low` to `high`, both included.
std::optional<double> checked_number(const xml_node* n, double low = -std::numeric_limits<double>::infinity(),
                                     double high = std::numeric_limits<double>::infinity());
// A whole number from `low` to `high`, both included.
std::optional<std::int64_t> checked_integer(const xml_node* n, std::int64_t low, std::int64_t high);

// A figure that may have a fraction (a price, an amount of money).
std::optional<double> checked_figure(const xml_node* n);
// A whole figure (a count, cash, gold, points).
std::optional<std::int64_t> checked_count(const xml_node* n);

}  // namespace velmora2::native::network
