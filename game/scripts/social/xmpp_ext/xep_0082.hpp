#pragma once
// `social.jabber.date_time` (module scripts/social/xmpp_ext/xep_0082, "proto.xep_0082",
// "XEP-0082"): chat times as XEP-0082 DateTime stamps. Every chat time is kept as a stamp text
// in UTC, "YYYY-MM-DDThh:mm:ssZ", and turned into seconds only when a time is compared or
// shown.
//
// - `time(stamp)`: the seconds since 1970-01-01T00:00:00Z of the first date in the text
//   (four digits, "-", two digits, "-", two digits); 0 when there is none. When text follows
//   the date, its first "T" followed by hh:mm:ss gives the time of day and whatever follows
//   (fractions of a second, a zone designator) is not read; no text after the date is
//   midnight, text without such a time is noon. Fields out of their range carry over as a
//   calendar does (month 13 is January of the next year).
// - `delay_stamp()`: the device clock now, as a stamp.
// - `stamp_of(stanza)`: the "stamp" of a stanza's child named "delay" (XEP-0203, matched by
//   name only): none without such a child; an empty text when the child carries no stamp.

#include <optional>
#include <string>
#include <string_view>

#include "engine/chat/stanza.hpp"
#include "game/scripts/social/jabber.hpp"

namespace social::xmpp_ext {

inline constexpr std::string_view delay_namespace = "urn:xmpp:delay";

double time(std::string_view stamp);
std::string delay_stamp();
std::optional<std::string> stamp_of(const engine::stanza& s);

class date_time final : public jabber_extension {
public:
    std::string_view name() const override { return "proto.xep_0082"; }
    std::optional<std::string_view> alias() const override { return "date_time"; }
    std::optional<std::string_view> number() const override { return "XEP-0082"; }
    void init(jabber_layer&) override {}

    double time(std::string_view stamp) const { return xmpp_ext::time(stamp); }
    std::string delay_stamp() const { return xmpp_ext::delay_stamp(); }
};

}  // namespace social::xmpp_ext
