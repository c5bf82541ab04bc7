/*
 * Translates size policies and alignment flags to and from their names by searching two tables, so
 * a new value needs its row there.
 */
#include "engine/widgets/geometry.hpp"

#include <array>
#include <utility>

namespace engine {

namespace {

constexpr std::array<std::pair<const char*, size_policy>, 5> policy_names{{
    {"preferred", size_policy::preferred},
    {"fixed", size_policy::fixed},
    {"minimum", size_policy::minimum},
    {"maximum", size_policy::maximum},
    {"expanding", size_policy::expanding},
}};

// The row order is also the order in which alignment_name() writes the words.
constexpr std::array<std::pair<const char*, alignment_flags>, 8> alignment_names{{
    {"left", align::left},
    {"right", align::right},
    {"hcenter", align::hcenter},
    {"top", align::top},
    {"bottom", align::bottom},
    {"vcenter", align::vcenter},
    {"center", align::center},
    {"none", align::none},
}};

}  // namespace

const char* size_policy_name(size_policy p) {
    for (const auto& [name, value] : policy_names)
        if (value == p) return name;
    // Reached just for a value outside the enum.
    return "preferred";
}

bool parse_size_policy(const std::string& name, size_policy& out) {
    for (const auto& [n, value] : policy_names) {
        if (name == n) {
            out = value;
            return true;
        }
    }
    return false;
}

bool parse_alignment(const std::string& text, alignment_flags& out) {
    alignment_flags result = align::none;
    std::size_t start = 0;
    // The <= lets an empty last word be seen, so "left|" and an empty text are refused.
    // "left|vcenter" gives 0x01 | 0x40 = 0x41.
    while (start <= text.size()) {
        std::size_t bar = text.find('|', start);
        std::string word = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        bool found = false;
        for (const auto& [name, value] : alignment_names) {
            if (word == name) {
                result |= value;
                found = true;
                break;
            }
        }
        if (!found) return false;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Written only once each word is known, so a failed parse leaves the caller's value alone.
    out = result;
    return true;
}

std::string alignment_name(alignment_flags a) {
    std::string out;
    auto add = [&](const char* word) {
        if (!out.empty()) out += '|';
        out += word;
    };
    // Both centre bits fold into one word and are cleared, so 0x45 reads "center|left" and not
    // "left|hcenter|vcenter".
    if ((a & align::center) == align::center) {
        add("center");
        a &= ~align::center;
    }
    for (const auto& [name, value] : alignment_names) {
        if (value != align::none && value != align::center && (a & value) == value) add(name);
    }
    return out.empty() ? "none" : out;
}

}  // namespace engine
