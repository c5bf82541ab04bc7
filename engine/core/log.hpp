#pragma once
// The engine's log sinks: info, debug, error and critical. The app writes them to standard
// error with a level prefix; tests install a recorder and read the entries back. The sinks can
// also be absent altogether (the game layer running outside the engine).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class log_level { info, debug, error, critical };

const char* log_level_name(log_level level);

struct log_entry {
    log_level level;
    std::string text;
    friend bool operator==(const log_entry&, const log_entry&) = default;
};

class log_service {
public:
    using sink = std::function<void(log_level, std::string_view)>;

    log_service();

    bool available() const { return static_cast<bool>(sink_); }
    void install(sink s) { sink_ = std::move(s); }
    // The sink in place (empty when there is none), so an installer can recognise its own.
    const sink& installed() const { return sink_; }
    void remove() { sink_ = nullptr; }
    void install_stderr();

    // Keeps every entry (in addition to the installed sink) until `stop_recording`.
    void start_recording() { recording_ = true; }
    void stop_recording() { recording_ = false; }
    const std::vector<log_entry>& entries() const { return entries_; }
    std::vector<std::string> texts(log_level level) const;
    void clear_entries() { entries_.clear(); }

    void write(log_level level, std::string_view text);
    void info(std::string_view text) { write(log_level::info, text); }
    void debug(std::string_view text) { write(log_level::debug, text); }
    void error(std::string_view text) { write(log_level::error, text); }
    void critical(std::string_view text) { write(log_level::critical, text); }

private:
    sink sink_;
    bool recording_ = false;
    std::vector<log_entry> entries_;
};

log_service& logs();

// Outside text (file contents, server replies) as it may appear in a log line: control bytes,
// DEL and bytes that are not well-formed UTF-8 become "\xNN" (upper-case hex), so an entry
// stays one line and a terminal never receives escape codes or broken characters. Text that
// is already safe comes back unchanged, so escaping twice changes nothing.
std::string log_safe(std::string_view text);

}  // namespace engine
