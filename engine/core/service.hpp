#pragma once
// Process-wide platform services. Each service is one object reached through its accessor
// (`engine::logs()`, `engine::frames()`...). `engine::reset_services()` drops every service
// that was created, newest first, so the next access builds a fresh one: tests start from a
// clean engine this way, and nothing else keeps hidden state.

#include <functional>
#include <memory>

namespace engine {

namespace detail {
void register_service_reset(std::function<void()> reset);
}

template <class T>
T& service() {
    static std::unique_ptr<T> instance;
    if (!instance) {
        instance = std::make_unique<T>();
        detail::register_service_reset([] { instance.reset(); });
    }
    return *instance;
}

void reset_services();

}  // namespace engine
