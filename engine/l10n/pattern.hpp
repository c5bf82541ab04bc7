#pragma once
// A message text compiled once into pieces, so that a lookup only walks the pieces and writes
// the arguments; nothing is parsed at lookup time.
//
// Text format:
//   - "''" stands for one apostrophe; a single apostrophe in running text is an ordinary
//     apostrophe and quotes nothing.
//   - A placeholder is "{" argument [ "," type [ "," style ] ] "}". The argument is a decimal
//     index from 0 or a lower-case field name. Types: none, int, float, date, time_span,
//     time_passed, select, plural. Styles: "percent" for int; a printf-style pattern in single
//     apostrophes for int and float; a strftime-style pattern in single apostrophes for date;
//     the branches "selector {text} ... other {text}" for select and plural. Inside a
//     plural branch "#" stands for the number.
//   - Everything else, mark-up included, is passed through unchanged.
// A text that breaks these rules structurally (unbalanced braces, unknown type, bad argument,
// broken branches) is kept as it is and shows verbatim. A style pattern that is not allowed
// (see style_format.hpp) only costs its placeholder: that one shows the plain argument.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/value.hpp"
#include "engine/l10n/message_rules.hpp"
#include "engine/l10n/style_format.hpp"

namespace engine {

// One argument of a lookup: a whole number, a real number or a text. It does not own a text
// it is given; the text must outlive the lookup (temporaries do).
class message_arg {
public:
    enum class kind { none, integer, real, text };

    message_arg() = default;
    message_arg(int v) : kind_(kind::integer), integer_(v) {}
    message_arg(long v) : kind_(kind::integer), integer_(v) {}
    message_arg(long long v) : kind_(kind::integer), integer_(v) {}
    message_arg(unsigned v) : kind_(kind::integer), integer_(v) {}
    message_arg(unsigned long v) : kind_(kind::integer), integer_(static_cast<std::int64_t>(v)) {}
    message_arg(unsigned long long v) : kind_(kind::integer), integer_(static_cast<std::int64_t>(v)) {}
    message_arg(double v) : kind_(kind::real), real_(v) {}
    message_arg(float v) : kind_(kind::real), real_(v) {}
    message_arg(bool v) : kind_(kind::text), text_(v ? "true" : "false") {}
    message_arg(const char* v) : kind_(v ? kind::text : kind::none), text_(v ? v : "") {}
    message_arg(std::string_view v) : kind_(kind::text), text_(v) {}
    message_arg(const std::string& v) : kind_(kind::text), text_(v) {}

    // A dynamic value as an argument: nil and tables are no argument, booleans are texts.
    static message_arg from_value(const util::value& v);

    kind type() const { return kind_; }
    bool present() const { return kind_ != kind::none; }
    bool is_number() const { return kind_ == kind::integer || kind_ == kind::real; }
    std::int64_t integer() const { return integer_; }
    double real() const { return real_; }
    std::string_view text() const { return text_; }
    double number() const { return kind_ == kind::integer ? static_cast<double>(integer_) : real_; }

private:
    kind kind_ = kind::none;
    std::int64_t integer_ = 0;
    double real_ = 0;
    std::string_view text_;
};

// Where a lookup takes its arguments from: a list of positional ones, or one record of named
// ones. A placeholder whose argument is not there shows as written; a select takes "other".
struct message_args {
    std::span<const message_arg> positional;
    const util::table* named = nullptr;
};

// What formatting needs beside the arguments.
struct format_environment {
    const message_rules* rules = nullptr;
    std::int64_t utc_offset = 0;  // seconds east of UTC, for dates
    // The most bytes one formatting may add; past it the formatting stops (see `format_to`).
    std::size_t max_output = std::numeric_limits<std::size_t>::max();
};

// Appends the plain text form of an argument: a text verbatim, a whole number in decimal, a
// real with no fraction as a whole number, any other real in its shortest exact form.
void append_plain(std::string& out, const message_arg& arg);
// The whole number the int forms show: a real that misses a whole number only by rounding
// noise (29.000000000000004 from 0.29 * 100) is that number; any other fraction is cut off.
std::int64_t whole_number(double value);

namespace detail {

enum class placeholder_type { plain, integer, integer_percent, integer_styled, real, real_styled, date, time_span,
                              time_passed, select, plural };

struct pattern_piece;

struct select_branch {
    std::string selector;
    std::vector<pattern_piece> body;
};

struct placeholder {
    int index = -1;    // positional argument, or -1 for a named one
    std::string name;  // named argument
    placeholder_type type = placeholder_type::plain;
    number_style number;
    date_style date;
    std::vector<select_branch> branches;
    std::size_t other = 0;  // index of the "other" branch
    std::string source;     // the placeholder as written, shown when its argument is absent
};

// Literal text, a placeholder, or the "#" of a plural branch.
struct plural_number {};
struct pattern_piece {
    std::variant<std::string, placeholder, plural_number> v;
};

}  // namespace detail

class message_pattern {
public:
    message_pattern() = default;

    // Compiles a text. Problems are collected in `problems()`; see the header comment for
    // which ones make the whole text verbatim.
    static message_pattern compile(std::string_view text);

    const std::string& source() const { return source_; }
    // False when the text broke the structural rules and shows verbatim.
    bool valid() const { return valid_; }
    const std::vector<std::string>& problems() const { return problems_; }
    bool has_placeholders() const { return !literal_only_; }

    // Appends the formatted text. False when it would add more than `env.max_output` bytes: it
    // then stops within one piece past the bound and `out` holds a cut text the caller drops.
    // A text without placeholders (or a verbatim one) is added whole and always fits.
    bool format_to(std::string& out, const message_args& args, const format_environment& env) const;
    std::string format(const message_args& args, const format_environment& env) const;

private:
    std::string source_;
    std::string literal_;  // the finished text when there is no placeholder (or the text is invalid)
    std::vector<detail::pattern_piece> pieces_;
    std::vector<std::string> problems_;
    std::size_t literal_size_ = 0;
    bool valid_ = true;
    bool literal_only_ = true;
};

}  // namespace engine
