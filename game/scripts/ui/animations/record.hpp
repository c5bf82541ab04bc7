#pragma once
// ui::animations::record: one keyed animation, bound to a runner (ui::animations::factory)
// under a name. It runs `value` from 0 to 1 over `duration` seconds per pass and hands
// from + subfunction(value) * (to - from) to `step` at every update, for `times` passes
// (repeating until cancelled when `times` is below 0), after waiting `delay` seconds. `stop`
// runs when the record is cancelled, also when the runner removes it after it has ended.
//
// A record is used in place: `value`, `iteration`, `delay`, `from` and `to` change as it runs,
// so a record that has run is built again (or its fields set back) before it is bound again.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui::animations {

struct record {
    double duration = 1;   // seconds for one pass
    double from = 0;       // value at the start of a pass
    double to = 1;         // value at the end of a pass
    int times = 1;         // number of passes; below 0 for ever
    int iteration = 1;     // number of the current pass
    double delay = 0;      // seconds to wait before the first step
    double value = 0;      // progress of the current pass: 0 at its start, 1 or more at its end
    std::function<void(record&, double)> step{};
    std::function<void(record&)> stop{};
    bool oscillate = false;  // swap `from` and `to` at the start of every further pass
    std::function<double(double)> subfunction{};  // easing of the progress; empty is the identity
    // The caller's own data, kept as given (such as "parent", the view a `stop` finalizes).
    std::map<std::string, std::any, std::less<>> fields{};
};

using record_ptr = std::shared_ptr<record>;

// A record to bind: every field given replaces its default.
inline record_ptr build(record fields = {}) { return std::make_shared<record>(std::move(fields)); }

}  // namespace ui::animations
