#include "native/network/figures.hpp"

#include <cmath>

#include "native/server/protocol.hpp"

namespace velmora2::native::network {

std::optional<double> checked_number(const xml_node* n, double low, double high) {
    auto v = n ? n->number() : std::nullopt;
    // A typed real is taken as it is by `number`, so NaN and infinities are refused here too.
    if (!v || !std::isfinite(*v) || *v < low || *v > high) return std::nullopt;
    return v;
}

std::optional<std::int64_t> checked_integer(const xml_node* n, std::int64_t low, std::int64_t high) {
    auto v = n ? n->integer() : std::nullopt;
    if (!v || *v < low || *v > high) return std::nullopt;
    return v;
}

std::optional<double> checked_figure(const xml_node* n) {
    return checked_number(n, 0, static_cast<double>(protocol::max_figure));
}

std::optional<std::int64_t> checked_count(const xml_node* n) { return checked_integer(n, 0, protocol::max_figure); }

}  // namespace velmora2::native::network
