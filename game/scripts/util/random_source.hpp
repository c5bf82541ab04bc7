#pragma once
// util::random_picker: a module's source of whole numbers from `low` to `high`, both included,
// each equally likely. A test sets its own source (`set`) to pick what it needs; without one,
// a generator seeded from the device's entropy on its first use. Callers pass low <= high.

#include <functional>
#include <optional>
#include <random>
#include <utility>

namespace util {

using random_source = std::function<int(int low, int high)>;

class random_picker {
public:
    // Null brings back the default generator.
    void set(random_source source) { source_ = std::move(source); }

    int pick(int low, int high) {
        if (source_) return source_(low, high);
        if (!engine_) engine_.emplace(std::random_device{}());
        return std::uniform_int_distribution<int>(low, high)(*engine_);
    }

private:
    random_source source_;
    std::optional<std::mt19937> engine_;
};

}  // namespace util
