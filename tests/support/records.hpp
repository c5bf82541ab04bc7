#pragma once
// What the game leaves in the engine's records for tests to read back (the engine records
// only while its record switch is on, as the headless fixture sets it):
// - `opened_screens()`: the openings of the first-form screens, "<kind> <what it was opened
//   with>", oldest first, from the view controller's events ("opened ..." lines);
// - `full_reset_steps()`: the steps of the last full reset, in the order they ran, from the
//   log's debug lines ("full reset: <step>").
//
// Header only: it needs the game's headers for the prefixes.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/lifecycle/full_reset.hpp"
#include "game/scripts/ui/titled_view.hpp"

namespace velmora_test {

inline std::vector<std::string> opened_screens() {
    std::vector<std::string> out;
    for (const auto& e : engine::views().events())
        if (e.compare(0, ui::opened_prefix.size(), ui::opened_prefix) == 0) out.push_back(e.substr(ui::opened_prefix.size()));
    return out;
}

inline std::vector<std::string> full_reset_steps() {
    const auto prefix = velmora2::full_reset_step_prefix;
    const auto lines = engine::logs().texts(engine::log_level::debug);
    std::vector<std::string> out;
    for (const auto& line : lines) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string step = line.substr(prefix.size());
        if (step == "tutorial") out.clear();  // the first step: a new reset begins
        out.push_back(std::move(step));
    }
    return out;
}

}  // namespace velmora_test
