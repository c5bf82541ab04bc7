#include "engine/core/service.hpp"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> list;
    return list;
}
}  // namespace

void detail::register_service_reset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void reset_services() {
    // A service's destructor may touch another service and so register it again: take the
    // list first and loop until nothing is left.
    while (!resets().empty()) {
        auto list = std::move(resets());
        resets().clear();
        for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
    }
}

}  // namespace engine
