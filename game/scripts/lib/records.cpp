#include "game/scripts/lib/records.hpp"

#include <vector>

namespace velmora2 {

namespace {
std::vector<std::function<void()>>& resets(detail::lifetime life) {
    static std::vector<std::function<void()>> process;
    static std::vector<std::function<void()>> session;
    return life == detail::lifetime::process ? process : session;
}

void drain(detail::lifetime life) {
    // A destructor may reach another record and so register it again: take the list first and
    // loop until nothing is left.
    auto& list = resets(life);
    while (!list.empty()) {
        auto pass = std::move(list);
        list.clear();
        for (auto it = pass.rbegin(); it != pass.rend(); ++it) (*it)();
    }
}
}  // namespace

void detail::register_record_reset(lifetime life, std::function<void()> reset) {
    resets(life).push_back(std::move(reset));
}

void reset_session_records() { drain(detail::lifetime::session); }

void reset_process_records() {
    drain(detail::lifetime::session);
    drain(detail::lifetime::process);
    drain(detail::lifetime::session);
}

}  // namespace velmora2
