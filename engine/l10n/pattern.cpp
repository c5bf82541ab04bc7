/*
 * Compiles message texts into pieces (literal runs, placeholders and the '#' of plural branches)
 * and formats those pieces with arguments. message_pattern::compile runs a recursive parser once;
 * a structural error throws and the whole text then shows as written, while a bad style is noted
 * as a problem and costs just its own placeholder. Formatting alternates between format_pieces and
 * format_placeholder, which descends into the chosen branch of a select or plural. Both append to
 * one output string, and a false result travels up through them once the output passes the
 * environment's bound.
 */
#include "engine/l10n/pattern.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

using detail::pattern_piece;
using detail::placeholder;
using detail::placeholder_type;
using detail::plural_number;
using detail::select_branch;

// Kinds outside the four scalar ones give an argument that is not present, so find_arg treats a
// nested table like a missing argument.
message_arg message_arg::from_value(const util::value& v) {
    switch (v.kind()) {
        case util::kind::boolean: return message_arg(v.as_bool());
        case util::kind::integer: return message_arg(static_cast<long long>(v.as_integer()));
        case util::kind::real: return message_arg(v.as_real());
        case util::kind::text: return message_arg(std::string_view(v.as_text()));
        default: return {};
    }
}

namespace {

// The longest value, the lowest 64-bit integer, takes 20 characters with its sign, so the
// conversion can't run out of buffer and its error code needs no check.
void append_decimal(std::string& out, std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_real_plain(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "nan";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    // Whole reals print without a fraction, so 3.0 gives "3". Plural selectors such as "=3" and
    // select branches rely on this form. The 1e18 limit keeps the cast inside the 64-bit range;
    // negative zero comes out as "0".
    if (v == std::trunc(v)) {
        if (std::fabs(v) < 1e18) {
            append_decimal(out, static_cast<std::int64_t>(v));
            return;
        }
        // A whole number stays in plain decimal however large ("1e+20" is no plain form).
        char buf[320];  // the largest double has 309 digits
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        out.append(buf, r.ptr);
        return;
    }
    // Shortest form that reads back as the same double, such as "0.5"; a tiny value may come out
    // with an exponent.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A text argument given to a number form counts as that number when it is one, whole.
bool text_number(std::string_view text, double& out) {
    // `out` may be overwritten even when the answer is false: "12a" stores 12 and then fails the
    // end check. Callers must look at the result before using the number.
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes a minus sign but refuses a leading plus, so the plus is skipped by
    // hand.
    if (*first == '+') ++first;
    auto r = std::from_chars(first, last, out);
    return r.ec == std::errc{} && r.ptr == last;
}

bool number_of(const message_arg& arg, double& out) {
    if (arg.is_number()) {
        out = arg.number();
        return true;
    }
    return arg.type() == message_arg::kind::text && text_number(arg.text(), out);
}

// An integer argument is returned directly because a detour through double would lose digits above
// 2^53. Reals and numeric texts go through whole_number. `ok` turns false for a text that is no
// number, and the caller then prints the argument plainly.
std::int64_t integer_of(const message_arg& arg, bool& ok) {
    ok = true;
    if (arg.type() == message_arg::kind::integer) return arg.integer();
    double v = 0;
    if (number_of(arg, v)) return whole_number(v);
    ok = false;
    return 0;
}

// Carries a structural error out of the recursive descent to message_pattern::compile. `where` is
// a byte offset counted from 0; the reported column counts from 1.
class compile_failure {
public:
    std::size_t where;
    std::string what;
};

// Bounds the recursion of the parser, and with it that of the formatter, which follows the same
// nesting. The top level is depth 0 and a branch body adds one, so a placeholder of any type
// inside eight nested branches fails.
constexpr int max_depth = 8;
// Tested after each digit, so the running index stays below 100000 and a long run of digits can't
// overflow int.
constexpr int max_index = 9999;

// Recursive descent over one text with a single cursor, `pos_`. sequence reads pieces,
// placeholder_at reads one placeholder, and read_branches calls sequence again for the branch
// bodies. Errors that leave the structure unclear go through fail, which throws; errors confined
// to one placeholder go through problem, and parsing goes on.
class parser {
public:
    parser(std::string_view text, std::vector<std::string>& problems) : text_(text), problems_(problems) {}

    // `in_branch` decides whether a '}' ends the sequence or is an error; `plural` decides whether
    // '#' stands for the plural argument or is an ordinary character.
    void sequence(std::vector<pattern_piece>& out, int depth, bool in_branch, bool plural) {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\'') {
                // An apostrophe does not quote braces here: both "it's" and "it''s" give "it's",
                // and "'{0}'" is a placeholder between two apostrophes.
                literal(out) += '\'';
                pos_ += (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') ? 2 : 1;
            } else if (c == '{') {
                ++pos_;
                out.push_back({placeholder_at(depth, plural)});
            } else if (c == '}') {
                // The cursor stays on the '}', which read_branches consumes with expect.
                if (in_branch) return;
                fail(pos_, "'}' without a matching '{'");
            } else if (c == '#' && plural) {
                out.push_back({plural_number{}});
                ++pos_;
            } else {
                literal(out) += c;
                ++pos_;
            }
        }
        if (in_branch) fail(pos_, "unclosed select branch");
    }

private:
    // Neighbouring characters gather in one string piece; a new one starts after a placeholder or
    // a '#'. The reference holds until the next push into `out`, so it is used at once.
    static std::string& literal(std::vector<pattern_piece>& out) {
        if (out.empty() || !std::holds_alternative<std::string>(out.back().v)) out.push_back({std::string()});
        return std::get<std::string>(out.back().v);
    }

    [[noreturn]] void fail(std::size_t where, std::string what) { throw compile_failure{where, std::move(what)}; }

    void problem(std::size_t where, const std::string& what) {
        problems_.push_back("column " + std::to_string(where + 1) + ": " + what);
    }

    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    void blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }
    void expect(char c, const char* what) {
        if (pos_ >= text_.size()) fail(pos_, "the text ends inside a placeholder");
        if (!at(c)) fail(pos_, what);
        ++pos_;
    }

    static bool lower(char c) { return c >= 'a' && c <= 'z'; }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Entered with the cursor just past the '{', so `start` is the brace itself. The slice from
    // there to the closing brace becomes `source`, the text shown when the argument is missing.
    placeholder placeholder_at(int depth, bool plural) {
        std::size_t start = pos_ - 1;
        if (depth >= max_depth) fail(start, "selects nested too deeply");
        placeholder p;
        blanks();
        if (pos_ < text_.size() && digit(text_[pos_])) {
            int index = 0;
            while (pos_ < text_.size() && digit(text_[pos_])) {
                index = index * 10 + (text_[pos_++] - '0');
                if (index > max_index) fail(start, "argument index too large");
            }
            p.index = index;
        } else if (pos_ < text_.size() && lower(text_[pos_])) {
            std::size_t from = pos_;
            while (pos_ < text_.size() && (lower(text_[pos_]) || digit(text_[pos_]) || text_[pos_] == '_')) ++pos_;
            p.name = std::string(text_.substr(from, pos_ - from));
        } else {
            fail(pos_, "argument number or name expected after '{'");
        }
        blanks();
        if (at('}')) {
            ++pos_;
            p.source = std::string(text_.substr(start, pos_ - start));
            return p;
        }
        expect(',', "',' or '}' expected after the argument");
        blanks();
        std::size_t type_at = pos_;
        while (pos_ < text_.size() && (lower(text_[pos_]) || text_[pos_] == '_')) ++pos_;
        std::string_view type = text_.substr(type_at, pos_ - type_at);
        if (type.empty()) fail(type_at, "placeholder type expected");
        if (type == "int") p.type = placeholder_type::integer;
        else if (type == "float") p.type = placeholder_type::real;
        else if (type == "date") p.type = placeholder_type::date;
        else if (type == "time_span") p.type = placeholder_type::time_span;
        else if (type == "time_passed") p.type = placeholder_type::time_passed;
        else if (type == "select") p.type = placeholder_type::select;
        else if (type == "plural") p.type = placeholder_type::plural;
        else fail(type_at, "unknown placeholder type '" + std::string(type) + "'");
        blanks();
        // Once inside a plural, '#' stays active in nested selects too, so the flag is passed on
        // as well as set here. Other types may end without a style; these two need at least their
        // branches.
        bool branches = p.type == placeholder_type::select || p.type == placeholder_type::plural;
        if (at('}')) {
            if (branches) fail(pos_, "select without branches");
            ++pos_;
        } else {
            expect(',', "',' or '}' expected after the placeholder type");
            if (branches) read_branches(p, depth, plural || p.type == placeholder_type::plural);
            else read_style(p);
        }
        p.source = std::string(text_.substr(start, pos_ - start));
        return p;
    }

    // Reads the style and its closing brace before judging it, so the cursor is past the
    // placeholder when a style is refused and parsing can continue. A quoted style may hold
    // braces, and '' inside it stands for one apostrophe; an unquoted one ends at the first brace.
    void read_style(placeholder& p) {
        blanks();
        std::size_t style_at = pos_;
        std::string style;
        bool quoted = at('\'');
        if (quoted) {
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size()) fail(style_at, "unclosed apostrophe in the placeholder style");
                char c = text_[pos_++];
                if (c == '\'') {
                    if (at('\'')) {
                        style += '\'';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                style += c;
            }
            blanks();
        } else {
            while (pos_ < text_.size() && text_[pos_] != '}' && text_[pos_] != '{') style += text_[pos_++];
            while (!style.empty() && (style.back() == ' ' || style.back() == '\t')) style.pop_back();
        }
        expect('}', "'}' expected after the placeholder style");

        std::string why;
        switch (p.type) {
            case placeholder_type::integer:
                // "percent" counts as the keyword just when unquoted: "{0,int,percent}" with 5
                // gives "5%", while a quoted 'percent' is handed to parse_number_style.
                if (!quoted && style == "percent") {
                    p.type = placeholder_type::integer_percent;
                    return;
                }
                if (quoted) {
                    if (auto s = parse_number_style(style, false, why)) {
                        p.number = std::move(*s);
                        p.type = placeholder_type::integer_styled;
                        return;
                    }
                } else {
                    why = "unknown int style '" + style + "'";
                }
                break;
            case placeholder_type::real:
                if (quoted) {
                    if (auto s = parse_number_style(style, true, why)) {
                        p.number = std::move(*s);
                        p.type = placeholder_type::real_styled;
                        return;
                    }
                } else {
                    why = "unknown float style '" + style + "'";
                }
                break;
            case placeholder_type::date:
                if (quoted) {
                    if (auto s = parse_date_style(style, why)) {
                        p.date = std::move(*s);
                        return;
                    }
                } else {
                    why = "unknown date style '" + style + "'";
                }
                break;
            default: why = "this placeholder type takes no style"; break;
        }
        // Reached by a refused style, since the accepted ones return above. The plain type has no
        // case of its own in format_placeholder and falls to the default, which appends the
        // argument unformatted.
        problem(style_at, why + "; the placeholder shows its plain argument");
        p.type = placeholder_type::plain;
    }

    // Reads "selector {body}" pairs up to the closing brace. In "=0 {none} other {# left}" the
    // selectors are "=0" and "other", and the second body becomes a '#' piece followed by " left".
    void read_branches(placeholder& p, int depth, bool plural) {
        bool have_other = false;
        for (;;) {
            blanks();
            if (pos_ >= text_.size()) fail(pos_, "unclosed select");
            if (at('}')) {
                ++pos_;
                break;
            }
            std::size_t selector_at = pos_;
            while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' && text_[pos_] != '{' &&
                   text_[pos_] != '}')
                ++pos_;
            select_branch branch;
            branch.selector = std::string(text_.substr(selector_at, pos_ - selector_at));
            if (branch.selector.empty()) fail(selector_at, "select branch without a selector");
            blanks();
            expect('{', "'{' expected after the selector");
            sequence(branch.body, depth + 1, true, plural);
            expect('}', "'}' expected at the end of the branch");
            // The first "other" is the fallback; a later duplicate is stored but does not move the
            // index.
            if (branch.selector == "other" && !have_other) {
                have_other = true;
                p.other = p.branches.size();
            }
            p.branches.push_back(std::move(branch));
        }
        // format_placeholder indexes the branches with `other` without a check, so a pattern
        // lacking that branch must not compile.
        if (!have_other) fail(pos_ - 1, "select without an 'other' branch");
    }

    std::string_view text_;
    std::vector<std::string>& problems_;
    std::size_t pos_ = 0;
};

// Answers a pointer into the positional arguments, or to `scratch` for a named one, so the
// caller's scratch must live as long as the result is used. Null covers an index out of range, an
// unknown name and a value that is not present.
const message_arg* find_arg(const placeholder& p, const message_args& args, message_arg& scratch) {
    if (p.index >= 0) {
        auto i = static_cast<std::size_t>(p.index);
        if (i < args.positional.size() && args.positional[i].present()) return &args.positional[i];
        return nullptr;
    }
    if (!args.named) return nullptr;
    const util::value* v = args.named->find(util::key(std::string_view(p.name)));
    if (!v) return nullptr;
    scratch = message_arg::from_value(*v);
    return scratch.present() ? &scratch : nullptr;
}

// The argument as the selectors see it.
bool selector_matches(const message_arg& arg, const std::string& selector) {
    // Texts compare exactly, so "01" does not match the selector "1". Numbers compare by their
    // plain form, so both 1 and 1.0 match it.
    if (arg.type() == message_arg::kind::text) return arg.text() == selector;
    std::string text;
    append_plain(text, arg);
    return text == selector;
}

bool format_pieces(std::string& out, const std::vector<pattern_piece>& pieces, const message_args& args,
                   const format_environment& env, const message_arg* plural_value);

// False when the output passed the environment's bound inside a select branch.
bool format_placeholder(std::string& out, const placeholder& p, const message_args& args,
                        const format_environment& env, const message_arg* plural_value) {
    // Holds a named argument for the whole call; a plural passes its address down to the branch
    // body, where '#' reads it.
    message_arg scratch;
    const message_arg* arg = find_arg(p, args, scratch);
    if (p.type == placeholder_type::select) {
        // A missing argument, or one that matches no selector, takes "other"; the placeholder's
        // source is not shown for a select or a plural.
        const select_branch* chosen = &p.branches[p.other];
        if (arg) {
            for (const auto& b : p.branches) {
                if (selector_matches(*arg, b.selector)) {
                    chosen = &b;
                    break;
                }
            }
        }
        return format_pieces(out, chosen->body, args, env, plural_value);
    }
    if (p.type == placeholder_type::plural) {
        const select_branch* chosen = &p.branches[p.other];
        double n = 0;
        if (arg && number_of(*arg, n)) {
            // An exact selector beats the class wherever it stands. With n = 1 and branches "one",
            // "=1" and "other", the loop first notes "one" if that is the class, then replaces it
            // with "=1" and stops. Without rules the class is "other".
            std::string exact = "=";
            append_real_plain(exact, n);
            const select_branch* by_class = nullptr;
            std::string plural_class = env.rules ? env.rules->plural_class(n) : "other";
            for (const auto& b : p.branches) {
                if (b.selector == exact) {
                    by_class = &b;
                    break;
                }
                if (!by_class && b.selector == plural_class) by_class = &b;
            }
            if (by_class) chosen = by_class;
        }
        // The plural's own argument replaces an outer plural's value for '#'. When it is missing,
        // null goes down and '#' prints as itself.
        return format_pieces(out, chosen->body, args, env, arg);
    }
    if (!arg) {
        out += p.source;
        return true;
    }
    bool ok = true;
    double n = 0;
    switch (p.type) {
        case placeholder_type::integer: {
            std::int64_t v = integer_of(*arg, ok);
            if (ok) append_decimal(out, v);
            break;
        }
        case placeholder_type::integer_percent: {
            std::int64_t v = integer_of(*arg, ok);
            if (ok) {
                append_decimal(out, v);
                out += '%';
            }
            break;
        }
        case placeholder_type::integer_styled: {
            std::int64_t v = integer_of(*arg, ok);
            if (ok) append_integer(out, p.number, v);
            break;
        }
        case placeholder_type::real:
            if ((ok = number_of(*arg, n))) append_real_plain(out, n);
            break;
        case placeholder_type::real_styled:
            if ((ok = number_of(*arg, n))) append_real(out, p.number, n);
            break;
        case placeholder_type::date:
            // append_date can refuse the number as well; the argument then shows plainly, as it
            // does when it is no number.
            ok = number_of(*arg, n) && append_date(out, p.date, n, env.utc_offset);
            break;
        case placeholder_type::time_span:
            // Without rules the condition fails before the call, and the number itself is printed.
            if ((ok = env.rules && number_of(*arg, n))) out += env.rules->time_span(n);
            break;
        case placeholder_type::time_passed:
            if ((ok = env.rules && number_of(*arg, n))) out += env.rules->time_passed(n);
            break;
        default: ok = false; break;
    }
    // An argument that doesn't fit its type still shows: "{0,int}" given "abc" prints "abc".
    if (!ok) append_plain(out, *arg);
    return true;
}

// Each piece adds at most one argument, one rule's answer or one literal, so checking after
// every piece keeps the output within the bound plus one piece.
bool format_pieces(std::string& out, const std::vector<pattern_piece>& pieces, const message_args& args,
                   const format_environment& env, const message_arg* plural_value) {
    for (const auto& piece : pieces) {
        if (const auto* text = std::get_if<std::string>(&piece.v)) {
            out += *text;
        } else if (const auto* p = std::get_if<placeholder>(&piece.v)) {
            // A false from a nested branch stops the outer sequences too; what was already written
            // stays in `out`.
            if (!format_placeholder(out, *p, args, env, plural_value)) return false;
        } else if (plural_value) {
            append_plain(out, *plural_value);
        } else {
            out += '#';
        }
        // Compares the whole length of `out`, which works because format_to has already added the
        // starting length to the bound. Reaching the bound exactly is still allowed.
        if (out.size() > env.max_output) return false;
    }
    return true;
}

// Counts the literals of the given level and not those inside branches; the sum just sizes a
// reservation.
std::size_t literal_length(const std::vector<pattern_piece>& pieces) {
    std::size_t n = 0;
    for (const auto& piece : pieces)
        if (const auto* text = std::get_if<std::string>(&piece.v)) n += text->size();
    return n;
}

}  // namespace

void append_plain(std::string& out, const message_arg& arg) {
    switch (arg.type()) {
        case message_arg::kind::integer: append_decimal(out, arg.integer()); break;
        case message_arg::kind::real: append_real_plain(out, arg.real()); break;
        case message_arg::kind::text: out += arg.text(); break;
        case message_arg::kind::none: break;
    }
}

std::int64_t whole_number(double value) {
    if (std::isnan(value)) return 0;
    constexpr double top = 9.2e18;
    if (value >= top) return std::numeric_limits<std::int64_t>::max();
    if (value <= -top) return std::numeric_limits<std::int64_t>::min();
    double nearest = std::nearbyint(value);
    // Forgives rounding noise before cutting the fraction: 0.29 * 100 is stored as
    // 28.999999999999996 and gives 29, while 2.7 gives 2 and -2.7 gives -2. The tolerance grows
    // with the value and reaches one half at 5e8, so from there on the nearest whole number is
    // taken.
    double noise = 1e-9 * std::max(1.0, std::fabs(value));
    return static_cast<std::int64_t>(std::fabs(value - nearest) <= noise ? nearest : std::trunc(value));
}

message_pattern message_pattern::compile(std::string_view text) {
    message_pattern m;
    m.source_ = std::string(text);
    // The parser keeps a reference to the problem list, so style problems found before a
    // structural error remain in the pattern beside it.
    parser p(text, m.problems_);
    try {
        p.sequence(m.pieces_, 0, false, false);
    } catch (const compile_failure& f) {
        m.problems_.push_back("column " + std::to_string(f.where + 1) + ": " + f.what +
                              "; the text shows as it is written");
        m.valid_ = false;
        // Pieces parsed before the error are dropped, so half a text can't be formatted.
        m.pieces_.clear();
        m.literal_ = m.source_;
        return m;
    }
    bool literal_only = true;
    for (const auto& piece : m.pieces_)
        if (!std::holds_alternative<std::string>(piece.v)) literal_only = false;
    m.literal_only_ = literal_only;
    // A text without placeholders is folded into one string, which may differ from the source
    // because a doubled apostrophe has become one. An empty text also lands here, with an empty
    // literal.
    if (literal_only) {
        for (const auto& piece : m.pieces_) m.literal_ += std::get<std::string>(piece.v);
        m.pieces_.clear();
    }
    m.literal_size_ = literal_length(m.pieces_);
    return m;
}

// Appends to `out` and answers false when the bound was passed, leaving the partial output in
// place for the caller to deal with. Literal and broken texts are appended whole, without a check
// against the bound.
bool message_pattern::format_to(std::string& out, const message_args& args, const format_environment& env) const {
    if (literal_only_ || !valid_) {
        out += literal_;
        return true;
    }
    out.reserve(out.size() + literal_size_ + 16);
    // The bound counts what this call adds, not what `out` held before.
    format_environment bounded = env;
    // The sum is capped at the largest size instead of wrapping round to a small bound. With 100
    // bytes already in `out` and a bound of 65536, formatting stops once the length exceeds 65636.
    std::size_t room = std::numeric_limits<std::size_t>::max() - out.size();
    bounded.max_output = env.max_output > room ? std::numeric_limits<std::size_t>::max() : out.size() + env.max_output;
    return format_pieces(out, pieces_, args, bounded, nullptr);
}

std::string message_pattern::format(const message_args& args, const format_environment& env) const {
    if (literal_only_ || !valid_) return literal_;
    std::string out;
    // The result is not passed on: output that went over the bound comes back ending with the
    // piece that crossed it. A caller that has to tell the difference needs format_to.
    format_to(out, args, env);
    return out;
}

}  // namespace engine
