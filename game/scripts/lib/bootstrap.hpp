#pragma once
// Start-up helpers: the first game code the engine runs. They install loading of modules by
// path, the two logging operations `print` and `error`, the text splitter, two record helpers
// and JSON encoding and decoding.

#include <functional>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/table_dump.hpp"
#include "engine/core/value.hpp"

namespace util {

// Raised by `error` and by the error and critical sinks when the game layer runs without the
// engine's log sinks: then there is nowhere to report to, so the current operation stops.
class script_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the start-up steps in their order. Safe to call again (tests do): it starts over from
// an empty module registry (a module required again runs its step again, rebuilding what it
// loads) and picks the logging mode from the engine as it is now.
void bootstrap();

// True when the engine offered its log sinks at the last bootstrap.
bool has_log_sinks();

// --- module loading ---------------------------------------------------------------------

// The registry of modules is a process record: what a module loaded stays through the full
// reset, and a module's step runs once per process (once per `bootstrap`).

using module_step = std::function<void()>;

// A module that does work when it loads (looks texts up once, fills a table, loads sounds):
// its path and its step. Such a module offers its definition as a constant, so that the
// start-up defines it by path, and its own accessors require it, defining it first when no
// start-up ran (a test that uses one module alone).
struct module_definition {
    std::string_view path;
    void (*step)();
};

// Makes a module known under its path ("ui/core/view"). Defining a path twice replaces the step
// unless the module already ran.
void define_module(std::string path, module_step step);
void define_module(const module_definition& module);
// Runs the module's step the first time its path is asked for; later calls do nothing. An
// unknown path is a programmer error.
void require(std::string_view path);
// The same for a module that defines itself: a path not known yet is defined first.
void require(const module_definition& module);
bool module_loaded(std::string_view path);

// Reads and parses a table dump file every time it is asked for.
engine::dump_result load_file(std::string_view game_path);

// --- logging ------------------------------------------------------------------------------

namespace detail {
void write_print(const std::vector<value>& parts);
}

// Joins the text forms of the present arguments (nil and empty optionals are absent) with no
// separator and writes them as one debug entry; nothing at all when no argument is present.
template <class... Args>
void print(const Args&... args) {
    std::vector<value> parts;
    parts.reserve(sizeof...(Args));
    [[maybe_unused]] auto add = [&parts](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (requires { a.has_value(); *a; } && !std::is_same_v<T, value>) {
            if (a.has_value()) parts.emplace_back(*a);
            else parts.emplace_back();
        } else {
            parts.emplace_back(a);
        }
    };
    (add(args), ...);
    detail::write_print(parts);
}

// Writes one error report and returns. Level 0 leaves out the location; any other level names
// the location passed in, which defaults to the caller of `error`. (A helper that reports for
// its own caller takes a std::source_location parameter and passes it on.)
void error(const value& message = value{}, int level = 2,
           std::source_location where = std::source_location::current());

// The stack trace appended to error reports: one line per frame, the function and where it
// lies. It never shows argument or variable values, which may hold passwords or tokens.
std::string stack_trace(int skip_frames = 0);

// The short source name of a compiled file, relative to the project (also when the compiler was
// given it relative to a build folder inside the project).
std::string short_source_name(std::string_view file_name);

// --- text and record helpers ----------------------------------------------------------------

// The maximal runs of characters not in `separators`; empty fields are dropped.
std::vector<std::string> split(std::string_view text, std::string_view separators = ":");

// A table whose keys are the list's values, each mapped to true; read up to the first nil.
// A real with a whole value is the whole-number key (2.0 is the key 2).
table set(const std::vector<value>& list);

// The key of an entry whose value equals `v`, or nothing. Numbers are equal by value, so the
// code 304 is found whether it came as a whole number or a real.
std::optional<key> find(const table& record, const value& v);

// The record encoded as JSON; a record JSON cannot hold exactly is logged and gives "".
std::string to_json(const value& record, bool pretty = false);
// The record that the text encodes; malformed JSON is logged and gives nil.
value from_json(std::string_view text);

}  // namespace util
