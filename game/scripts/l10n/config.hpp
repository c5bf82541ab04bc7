#pragma once
// The rules of the default catalogue: the time-span text, the time-passed text and the plural
// class, which the message formatter consults. They look their texts up in the default messages
// (TIME_SPAN_DAYS "{0} d {1} h" ...) through the platform's registry; when the platform offers
// no lookup as the rules load, they fall back to the stand-by lookup, which writes the key and
// its arguments to the debug log and answers the key itself.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/l10n/message_rules.hpp"
#include "engine/l10n/messages.hpp"

namespace l10n {

class config final : public engine::message_rules {
public:
    // `platform` is the registry to look texts up in, or null for the stand-by lookup. The
    // registry must outlive the rules (it normally owns them).
    explicit config(const engine::message_registry* platform);

    // The two largest units from the first that is not zero: weeks and days, days and hours,
    // hours and minutes, minutes and seconds, or seconds alone. A fraction stays in the seconds.
    std::string time_span(double seconds) const override;
    // More than a week ago, a week ago, or whole days, hours, minutes (rounded down), or the
    // seconds unchanged.
    std::string time_passed(double seconds) const override;
    // "one" for 1, "other" for every other number.
    std::string plural_class(double number) const override;

    bool uses_stand_by() const { return platform_ == nullptr; }

private:
    std::string look_up(std::string_view key, std::initializer_list<engine::message_arg> args) const;

    const engine::message_registry* platform_;
};

// The stand-by lookup: logs "<key>" followed by its arguments in parentheses to the debug log
// and answers the key unformatted.
std::string stand_by_lookup(std::string_view key, std::span<const engine::message_arg> args);

}  // namespace l10n
