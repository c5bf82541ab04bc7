/*
 * Turns `util::value` trees into JSON text and back. Writing first builds a whole nlohmann tree
 * and then dumps it, while reading uses a hand-written recursive parser that fills tables
 * directly. Both directions share one nesting limit and one way of failing: a `refusal` thrown at
 * any depth, which the two entry points turn into an error text with an empty result.
 */
#include "engine/core/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/utf8.hpp"

namespace engine {

namespace {

using json = nlohmann::ordered_json;

// A table of whole-number keys 1..n is written as an array when it has at most this many
// slots, or at most as many gaps as entries; sparser ones as objects, so that a table holding
// [1000000] does not write a million nulls.
constexpr std::int64_t dense_array_slots = 16;

// Thrown from deep inside either recursion and caught by `write_json` or `parser::run`, so callers
// see an error text and not this exception.
struct refusal {
    std::string text;
};

// `depth` counts the tables around `v`; the recursion stops at the nesting limit.
json to_node(const util::value& v, int depth) {
    switch (v.kind()) {
    case util::kind::nil: return nullptr;
    case util::kind::boolean: return v.as_bool();
    case util::kind::integer: return v.as_integer();
    case util::kind::real: {
        double d = v.as_real();
        // The library would write an infinity or NaN as null, losing the number silently, so it is
        // refused here.
        if (!std::isfinite(d)) throw refusal{"JSON has no infinities or NaN"};
        return d;
    }
    case util::kind::text: return v.as_text();
    case util::kind::table: break;
    }
    // Checked for tables only: a plain value at the limit is still written, one more table around
    // it is not.
    if (depth >= util::max_stored_nesting)
        throw refusal{"tables nested more than " + std::to_string(util::max_stored_nesting) + " deep"};
    const auto& t = v.as_table();
    // Keys holding nil are no entries: they are left out.
    std::int64_t count = 0, highest = 0;
    bool whole_positive = true;
    for (const auto& [k, item] : t) {
        if (item.is_nil()) continue;
        ++count;
        if (k.is_integer() && k.integer() > 0) highest = std::max(highest, k.integer());
        else whole_positive = false;
    }
    // An empty table has no keys to tell a list from an object, so it becomes {}, even if it was
    // read from [].
    if (count == 0) return json::object();
    // Keys 1 to 10 and 20 have 11 entries and 9 gaps, so they become an array of 20 slots. Keys 1
    // and 17 exceed 16 slots with 15 gaps against 2 entries, so they become an object.
    if (whole_positive && (highest <= dense_array_slots || highest - count <= count)) {
        json arr = json::array();
        auto& slots = arr.get_ref<json::array_t&>();
        // New slots start as null, so the gaps need no further work. Key 1 goes to slot 0.
        slots.resize(static_cast<std::size_t>(highest));
        for (const auto& [k, item] : t)
            if (!item.is_nil()) slots[static_cast<std::size_t>(k.integer() - 1)] = to_node(item, depth + 1);
        return arr;
    }
    json obj = json::object();
    // The keys are known to differ (checked below for whole numbers against texts), so entries
    // go straight to the end instead of through the object's linear key search.
    auto& members = static_cast<json::object_t::Container&>(obj.get_ref<json::object_t&>());
    members.reserve(static_cast<std::size_t>(count));
    for (const auto& [k, item] : t) {
        if (item.is_nil()) continue;
        if (k.is_integer()) {
            std::string name = std::to_string(k.integer());
            // JSON names are texts, so the number 5 and the text "5" would give the same member
            // twice. Looking from the number's side is enough, since two numbers or two texts in
            // one table already differ.
            const util::value* same = t.find(name);
            if (same && !same->is_nil())
                throw refusal{"the keys " + name + " and \"" + name + "\" would both be \"" + name + "\""};
            members.emplace_back(std::move(name), to_node(item, depth + 1));
        } else {
            members.emplace_back(k.text(), to_node(item, depth + 1));
        }
    }
    return obj;
}

// A reader of RFC 8259 JSON straight into util::value. Its recursion is bounded by the
// nesting limit.
class parser {
public:
    explicit parser(std::string_view text) : s_(text) {}

    json_result run() {
        json_result r;
        try {
            if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte order mark
            skip();
            r.value = parse_value(0);
            skip();
            if (!at_end()) fail("unexpected text after the value");
        } catch (const refusal& f) {
            // Text after a complete value is noticed only once `value` is set, so the value is
            // cleared again.
            r.value = util::value{};
            r.error = f.text;
        }
        return r;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { fail_at(pos_, what); }

    // The column counts characters: UTF-8 continuation bytes do not advance it.
    [[noreturn]] void fail_at(std::size_t at, const std::string& what) const {
        // Lines and columns are worked out from the start of the text only when something fails,
        // so parsing itself tracks nothing but a byte position. In {"é":x the x is at byte 6 but
        // is reported as column 6, counted from 1, because é counts once.
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at && i < s_.size(); ++i) {
            auto c = static_cast<unsigned char>(s_[i]);
            if (c == '\n') ++line, column = 1;
            else if ((c & 0xC0) != 0x80) ++column;
        }
        throw refusal{"JSON, line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what};
    }

    bool at_end() const { return pos_ >= s_.size(); }
    // Answering '\0' at the end lets callers compare characters without a bounds check. A NUL byte
    // in the text looks the same, so the error messages ask `at_end` to tell the two apart.
    char peek() const { return at_end() ? '\0' : s_[pos_]; }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void skip() {
        while (!at_end() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    // What follows the word is left to the caller: in "truex" the x is refused as unexpected text.
    void literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) fail("value expected");
        pos_ += word.size();
    }

    util::value parse_value(int depth) {
        if (at_end()) fail("value expected, the text ends");
        switch (peek()) {
        case '{': return parse_object(depth);
        case '[': return parse_array(depth);
        case '"': return parse_text();
        case 't': literal("true"); return true;
        case 'f': literal("false"); return false;
        case 'n': literal("null"); return {};
        default: break;
        }
        if (peek() == '-' || digit(peek())) return parse_number();
        fail("value expected");
    }

    // Expects `pos_` on the opening bracket and leaves it on the first character that matters
    // after it. The limit is tested as in `to_node`, with the outermost table at depth 0, so the
    // nesting of written text is accepted when read back.
    void enter(int depth) {
        if (depth >= util::max_stored_nesting) fail("JSON nested too deeply");
        ++pos_;
        skip();
    }

    util::value parse_object(int depth) {
        enter(depth);
        util::table t;
        if (peek() == '}') { ++pos_; return util::value(std::move(t)); }
        while (true) {
            // This check also runs after a comma, so a trailing comma as in {"a":1,} is refused.
            if (peek() != '"') fail(at_end() ? "unfinished object" : "text key expected");
            std::string k = parse_text();
            skip();
            if (peek() != ':') fail("':' expected");
            ++pos_;
            skip();
            util::value v = parse_value(depth + 1);
            t.set(k, std::move(v));  // a repeated key: the last value wins, at the first place
            skip();
            if (peek() == ',') { ++pos_; skip(); continue; }
            if (peek() == '}') { ++pos_; break; }
            fail(at_end() ? "unfinished object" : "',' or '}' expected in an object");
        }
        return util::value(std::move(t));
    }

    util::value parse_array(int depth) {
        enter(depth);
        util::table t;
        if (peek() == ']') { ++pos_; return util::value(std::move(t)); }
        // Indexes start at 1, as `to_node` expects: [10,null,30] is written back unchanged, but a
        // null at the end is dropped, since the highest key with a value sets the array's length.
        for (std::int64_t i = 1;; ++i) {
            // A null keeps its place: the next element keeps its index.
            t.set(i, parse_value(depth + 1));
            skip();
            if (peek() == ',') { ++pos_; skip(); continue; }
            if (peek() == ']') { ++pos_; break; }
            fail(at_end() ? "unfinished array" : "',' or ']' expected in an array");
        }
        return util::value(std::move(t));
    }

    // Starts on the first digit and ends just past the fourth. Text that ends early fails too,
    // since `peek` then answers '\0'.
    unsigned hex4() {
        unsigned code = 0;
        for (int k = 0; k < 4; ++k, ++pos_) {
            char c = peek();
            unsigned d;
            if (digit(c)) d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else fail("four hex digits expected after \\u");
            code = code * 16 + d;
        }
        return code;
    }

    // Expects a code up to 0x10FFFF that is no surrogate; `parse_text` has refused or joined
    // those. For example, 0xE9 becomes the two bytes C3 A9.
    static void append_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Starts on the opening quote and returns with `pos_` past the closing one. Object keys are
    // read here too, so they follow the same rules as text values.
    std::string parse_text() {
        ++pos_;  // '"'
        std::string out;
        while (true) {
            if (at_end()) fail("unfinished text");
            auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') { ++pos_; return out; }
            if (c < 0x20) fail("control character inside a text");
            if (c != '\\') {
                // Whole characters are copied at a time, so a text that is accepted holds valid
                // UTF-8.
                std::size_t n = utf8_sequence_length(s_, pos_);
                if (n == 0) fail("invalid UTF-8 in a text");
                out.append(s_.substr(pos_, n));
                pos_ += n;
                continue;
            }
            // The backslash's place is kept so that an error points at the escape and not at
            // somewhere inside it.
            std::size_t escape = pos_++;
            if (at_end()) fail("unfinished escape");
            char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xDC00 && code <= 0xDFFF) fail_at(escape, "lone low surrogate");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (s_.substr(pos_, 2) != "\\u") fail_at(escape, "high surrogate without its low half");
                    pos_ += 2;
                    unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail_at(escape, "high surrogate without its low half");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, code);
                break;
            }
            default: fail_at(escape, std::string("unknown escape \\") + e);
            }
        }
    }

    // The grammar is checked by hand before `from_chars`, which accepts forms JSON does not, such
    // as "1." or "01". A fraction or an exponent makes the number real even when its value is
    // whole, as in 1.0 or 1e2.
    util::value parse_number() {
        std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        // Nothing more is taken after a leading zero, so in 01 the 1 is left for the caller to
        // refuse.
        if (peek() == '0') ++pos_;
        else if (digit(peek())) while (digit(peek())) ++pos_;
        else fail_at(start, "malformed number");
        std::size_t mantissa_end = pos_;
        bool real = false;
        if (peek() == '.') {
            real = true;
            ++pos_;
            if (!digit(peek())) fail_at(start, "malformed number");
            while (digit(peek())) ++pos_;
            mantissa_end = pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            real = true;
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!digit(peek())) fail_at(start, "malformed number");
            while (digit(peek())) ++pos_;
        }
        std::string_view text = s_.substr(start, pos_ - start);
        const char* first = text.data();
        const char* last = text.data() + text.size();
        if (!real) {
            std::int64_t i = 0;
            auto res = std::from_chars(first, last, i);
            // Whole numbers beyond 64 bits, such as 9223372036854775808, are refused and not
            // turned into a real, which would lose digits.
            if (res.ec != std::errc() || res.ptr != last) fail_at(start, "whole number out of range");
            return i;
        }
        double d = 0;
        auto res = std::from_chars(first, last, d);
        if (res.ec == std::errc::result_out_of_range) {
            // 1e-400 becomes 0 and -1e-400 becomes -0.0, while 1e400 is refused.
            if (!below_one_at_scale(text, mantissa_end - start)) fail_at(start, "number out of range");
            d = text[0] == '-' ? -0.0 : 0.0;
        } else if (res.ec != std::errc() || res.ptr != last) {
            fail_at(start, "malformed number");
        }
        return d;
    }

    // from_chars reports a number too small for a double as out of range, as it does one too
    // large: the first rounds to zero (as other JSON readers do), the second is refused. Tells
    // them apart by the power of ten of the leading digit.
    static bool below_one_at_scale(std::string_view text, std::size_t mantissa_end) {
        std::string_view mantissa = text.substr(0, mantissa_end);
        std::size_t lead = mantissa.find_first_of("123456789");  // there is one: zero is in range
        std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        // The power of ten of the first nonzero digit: 2 for 123.4 and -3 for 0.001. With an
        // exponent, 123.4e-330 gives 2 - 330 = -328, so it is a tiny number.
        auto power = lead < point ? static_cast<std::int64_t>(point - lead) - 1 : -static_cast<std::int64_t>(lead - point);
        std::int64_t exponent = 0;
        std::size_t i = mantissa_end + 1;  // past the 'e'
        bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        // The cap keeps an exponent of many digits from overflowing the sum. Without an exponent
        // `i` is already past the end and the exponent stays 0.
        for (; i < text.size(); ++i) exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
        return power + (negative ? -exponent : exponent) < 0;
    }

    // Not owned: the text must outlive the parser, which `read_json` creates for a single call.
    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

json_text write_json(const util::value& v, bool pretty) {
    json_text r;
    try {
        // The tree is complete before any text is made, so a refusal cannot leave half a document.
        // An indent of -1 puts everything on one line, and non-ASCII characters are written as
        // they are. Invalid UTF-8 is replaced by U+FFFD; by default the library would throw an
        // exception of its own, which the catch below does not handle.
        r.text = to_node(v, 0).dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
    } catch (const refusal& f) {
        r.text.clear();
        r.error = "JSON: " + f.text + ", nothing written";
    }
    return r;
}

json_result read_json(std::string_view text) { return parser(text).run(); }

}  // namespace engine
