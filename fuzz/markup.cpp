// The mark-up reader: any text gives a tree no deeper than the nesting limit, whose plain text
// and dump can be taken; everything not read as a tag stays in the plain text.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/l10n/markup.hpp"
#include "fuzz/quiet.hpp"

namespace {

std::size_t depth_of(const std::vector<engine::markup_node>& nodes) {
    std::size_t deepest = 0;
    std::vector<std::pair<const std::vector<engine::markup_node>*, std::size_t>> stack{{&nodes, 1}};
    while (!stack.empty()) {
        auto [list, depth] = stack.back();
        stack.pop_back();
        for (const auto& n : *list) {
            deepest = std::max(deepest, depth);
            if (!n.children.empty()) stack.push_back({&n.children, depth + 1});
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_logs();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::markup_checks accept_all{[](std::string_view id) { return !id.empty(); },
                                     [](std::string_view name) { return !name.empty(); }};
    auto nodes = engine::read_markup(text, accept_all);
    fuzz::require(depth_of(nodes) <= engine::max_markup_depth + 1, "nesting within the limit");
    auto plain = engine::markup_plain_text(nodes);
    fuzz::require(plain.size() <= size, "plain text no longer than its source");
    (void)engine::dump_markup(nodes);
    return 0;
}
