#pragma once
// The rules a message formatter consults for the placeholder types that depend on the language:
// "time_span", "time_passed" and the plural class of the "plural" select. The game installs its
// own rules before any lookup; without rules those placeholders show their plain argument and
// the plural select takes its "other" branch.

#include <string>

namespace engine {

class message_rules {
public:
    virtual ~message_rules() = default;

    // A number of seconds as a span of the two largest units ("1 d 1 h").
    virtual std::string time_span(double seconds) const = 0;
    // A number of elapsed seconds as a text of how long ago ("5m ago").
    virtual std::string time_passed(double seconds) const = 0;
    // The plural class of a number ("one", "other").
    virtual std::string plural_class(double number) const = 0;
};

// What the font map answers for a font file and size: the file and size to draw with.
struct font_choice {
    std::string path;
    double size = 0;
    friend bool operator==(const font_choice&, const font_choice&) = default;
};

}  // namespace engine
