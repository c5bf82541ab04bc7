#include "engine/core/log.hpp"

#include <cstdio>

#include "engine/core/service.hpp"

namespace engine {

const char* log_level_name(log_level level) {
    switch (level) {
    case log_level::info: return "info";
    case log_level::debug: return "debug";
    case log_level::error: return "error";
    case log_level::critical: return "critical";
    }
    return "?";
}

log_service::log_service() { install_stderr(); }

void log_service::install_stderr() {
    sink_ = [](log_level level, std::string_view text) {
        std::fprintf(stderr, "[%s] %.*s\n", log_level_name(level), static_cast<int>(text.size()), text.data());
    };
}

std::vector<std::string> log_service::texts(log_level level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

void log_service::write(log_level level, std::string_view text) {
    if (recording_) entries_.push_back({level, std::string(text)});
    if (sink_) sink_(level, text);
}

log_service& logs() { return service<log_service>(); }

}  // namespace engine
