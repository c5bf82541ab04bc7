/*
 * Builds and reads the chat's stanza records, measures them against a byte limit and formats time
 * stamps. The attribute lookups return pointers or views into the record itself, so a result is
 * good only while that attribute is left alone. Measuring and stamping keep no state, and the
 * stamp goes from seconds to days and rest, then to a calendar date.
 */
#include "engine/chat/stanza.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace engine {

stanza stanza::element(std::string name, std::map<std::string, std::string, std::less<>> attributes,
                       std::vector<stanza> children) {
    stanza s;
    s.name = std::move(name);
    s.attributes = std::move(attributes);
    s.children = std::move(children);
    return s;
}

stanza stanza::text_node(std::string text) {
    stanza s;
    s.text = std::move(text);
    return s;
}

const std::string* stanza::attribute(std::string_view key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? nullptr : &it->second;
}

std::string_view stanza::attribute_or_empty(std::string_view key) const {
    const std::string* v = attribute(key);
    return v ? std::string_view(*v) : std::string_view();
}

const std::string* stanza::inner_text() const {
    if (children.empty() || !children.front().text) return nullptr;
    return &*children.front().text;
}

namespace {

// `counted` is the running total handed down and back. Too much depth returns `limit + 1`, which
// makes the callers' loops stop as a passed limit does.
std::size_t measure(const stanza& s, std::size_t limit, int depth, std::size_t counted) {
    if (depth > max_stanza_depth) return limit + 1;
    counted += s.name.size();
    if (s.text) counted += s.text->size();
    for (const auto& [k, v] : s.attributes) {
        counted += k.size() + v.size();
        if (counted > limit) return counted;
    }
    for (const auto& c : s.children) {
        if (counted > limit) return counted;
        counted = measure(c, limit, depth + 1, counted);
    }
    return counted;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar), and back.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Years run from March here, so a leap day comes last. Day 0 gives era 4, year 1969, day 306
    // of it and month index 10, which the last lines turn into 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

}  // namespace

std::size_t stanza_size(const stanza& s, std::size_t limit) { return measure(s, limit, 0, 0); }

std::string xmpp_stamp(double seconds) {
    constexpr const char* epoch = "1970-01-01T00:00:00Z";
    // Beyond these the year has more than four digits (or is negative).
    constexpr double earliest = -62167219200.0;  // 0000-01-01T00:00:00Z
    constexpr double latest = 253402300799.0;    // 9999-12-31T23:59:59Z
    if (!std::isfinite(seconds) || seconds < earliest || seconds > latest) return epoch;
    const auto whole = static_cast<std::int64_t>(std::floor(seconds));
    std::int64_t days = whole / 86400;
    std::int64_t rest = whole % 86400;
    // Division truncates toward zero, so times before 1970 need a borrowed day: -1.5 floors to -2,
    // giving day -1 and rest 86398, 1969-12-31T23:59:58Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civil_from_days(days, y, m, d);
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(y), m, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return out;
}

}  // namespace engine
