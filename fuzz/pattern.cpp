// Message patterns through the registry, with rules that look their own texts up as the game's
// do: the input is split at its first line feed into the text of the rule key and the text
// looked up. One lookup must stay within its output bound however the texts call each other.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/l10n/messages.hpp"
#include "fuzz/quiet.hpp"

namespace {

class looking_up_rules : public engine::message_rules {
public:
    explicit looking_up_rules(const engine::message_registry& r) : registry(r) {}
    std::string time_span(double s) const override { return registry.lookup("TIME_X", s); }
    std::string time_passed(double s) const override { return registry.lookup("KEY", s, s); }
    std::string plural_class(double n) const override { return n == 1 ? "one" : "other"; }
    const engine::message_registry& registry;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_logs();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t split = text.find('\n');
    std::string_view rule = split == std::string_view::npos ? std::string_view() : text.substr(0, split);
    std::string_view message = split == std::string_view::npos ? text : text.substr(split + 1);

    engine::message_registry registry;
    registry.set_rules(std::make_shared<looking_up_rules>(registry));
    registry.add("TIME_X", rule);
    registry.add("KEY", message);
    const std::string long_text(200, 'w');
    util::table named{{"name", "Kingpin"}, {"count", 3}};
    std::string results[] = {registry.lookup("KEY", 61, "text", 2.5, long_text), registry.lookup("KEY", named),
                             registry.lookup("KEY")};
    // One piece past the bound at most: a literal of the text, an argument, or a rule's answer.
    for (const auto& r : results)
        fuzz::require(r.size() <= 2 * engine::max_lookup_output + size + long_text.size(), "bounded lookup output");
    return 0;
}
