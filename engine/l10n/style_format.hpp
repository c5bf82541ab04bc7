#pragma once
// The printf-style and strftime-style patterns that message texts may carry inside a
// placeholder ("{0,int,'%+d%%'}", "{0,date,'%d-%b-%Y'}"). Catalogue data is outside input, so
// these patterns never reach the C library's formatters: they are parsed here against the few
// forms a message needs and formatted by this code. A pattern that holds anything else is
// refused when the message is compiled.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One number conversion with literal text around it, e.g. "%+d%%" or "%3.2f".
struct number_style {
    std::string prefix;      // literal text before the conversion ("%%" already made "%")
    std::string suffix;      // literal text after it
    bool left = false;       // '-': pad on the right
    bool plus = false;       // '+': always show a sign
    bool space = false;      // ' ': a blank where a plus sign would go
    bool zero = false;       // '0': pad with zeros after the sign
    bool alternate = false;  // '#': keep the decimal point of a real with no decimals
    int width = 0;
    int precision = -1;      // -1: none given
    char conversion = 'd';   // 'd' for whole numbers; 'f' or 'F' for reals
};

// The widest field and the most decimals a pattern may ask for; larger ones are refused so a
// catalogue line cannot make a lookup build a huge text.
inline constexpr int max_style_width = 64;
inline constexpr int max_style_precision = 32;

// Parses a pattern holding exactly one conversion: `real` false takes %d or %i, true takes %f
// or %F. Flags, width and precision as in printf; no length modifiers, no '*'. On refusal the
// answer is empty and `why` says what was wrong.
std::optional<number_style> parse_number_style(std::string_view pattern, bool real, std::string& why);

void append_integer(std::string& out, const number_style& style, std::int64_t value);
void append_real(std::string& out, const number_style& style, double value);

// A strftime-style pattern taken apart: literal text and conversion letters.
struct date_style {
    struct piece {
        char letter = 0;      // 0: literal text
        std::string literal;  // the text of a literal piece
    };
    std::vector<piece> pieces;
};

// The letters understood: a A b B c d D e F H I j m M n p R S t T u w x X y Y and %%.
// Month and weekday names are English; %x is the "%m/%d/%y" date form.
std::optional<date_style> parse_date_style(std::string_view pattern, std::string& why);

// Appends the time `seconds` (since 1970-01-01 00:00 UTC) shifted by `utc_offset` seconds into
// the local zone. False, with nothing appended, when the time is not a finite number.
bool append_date(std::string& out, const date_style& style, double seconds, std::int64_t utc_offset);

}  // namespace engine
