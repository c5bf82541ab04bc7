#include "game/scripts/lib/bootstrap.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "engine/core/assertion.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/lib/records.hpp"

namespace util {

namespace {

struct module_entry {
    module_step step;
    bool loaded = false;
};

struct bootstrap_state {
    std::map<std::string, module_entry, std::less<>> modules;
    bool sinks = true;
};

bootstrap_state& state() { return velmora2::process_record<bootstrap_state>(); }

// No engine sinks: info and debug go to standard output, error and critical stop the
// current operation, as there is nobody to tell. A type of its own, so that a later bootstrap
// recognises these sinks as its own stand-ins and not as the engine's.
struct plain_sinks {
    void operator()(engine::log_level level, std::string_view text) const {
        if (level == engine::log_level::error || level == engine::log_level::critical)
            throw script_error(std::string(text));
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
};

bool engine_sinks_available() {
    const auto& sink = engine::logs().installed();
    return sink && sink.target<plain_sinks>() == nullptr;
}

// Numbers compare by value whatever their kind (304 finds 304.0), as in the scripts.
bool same_value(const value& a, const value& b) {
    if (a.is_integer() && b.is_real()) return same_value(b, a);
    if (a.is_real() && b.is_integer()) {
        double d = a.as_real();
        return d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d) &&
               static_cast<std::int64_t>(d) == b.as_integer();
    }
    return a == b;
}

}  // namespace

void bootstrap() {
    auto& s = state();
    s.modules.clear();
    // The math helpers exist before any other module loads.
    s.modules["lib/math"] = module_entry{[] {}, true};
    s.sinks = engine_sinks_available();
    if (!s.sinks) engine::logs().install(plain_sinks{});
}

bool has_log_sinks() { return state().sinks; }

void define_module(std::string path, module_step step) {
    auto& m = state().modules[std::move(path)];
    if (!m.loaded) m.step = std::move(step);
}

void define_module(const module_definition& module) { define_module(std::string(module.path), module.step); }

void require(const module_definition& module) {
    if (state().modules.find(module.path) == state().modules.end()) define_module(module);
    require(module.path);
}

void require(std::string_view path) {
    auto& modules = state().modules;
    auto it = modules.find(path);
    ensure(it != modules.end(), "module '" + std::string(path) + "' not found");
    if (it->second.loaded) return;
    // Marked before it runs, so that two modules that load each other stop instead of looping.
    // A step that fails part way leaves the module unloaded: the next request runs it again
    // rather than pretending it is there.
    it->second.loaded = true;
    if (!it->second.step) return;
    try {
        it->second.step();
    } catch (...) {
        auto again = modules.find(path);
        if (again != modules.end()) again->second.loaded = false;
        throw;
    }
}

bool module_loaded(std::string_view path) {
    auto& modules = state().modules;
    auto it = modules.find(path);
    return it != modules.end() && it->second.loaded;
}

engine::dump_result load_file(std::string_view game_path) { return engine::load_table_dump_file(game_path); }

void detail::write_print(const std::vector<value>& parts) {
    std::string line;
    bool any = false;
    if (has_log_sinks()) {
        for (const auto& p : parts) {
            if (p.is_nil()) continue;
            line += to_text(p);
            any = true;
        }
        if (any) engine::logs().debug(line);
        return;
    }
    // Outside the engine the arguments go to standard output, tab-separated.
    for (const auto& p : parts) {
        if (any) line += '\t';
        line += to_text(p);
        any = true;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

std::string short_source_name(std::string_view file_name) {
#ifdef VELMORA_SOURCE_DIR
    constexpr std::string_view root = VELMORA_SOURCE_DIR;
    if (file_name.substr(0, root.size()) == root) file_name.remove_prefix(root.size());
#endif
    // A compiler cache may name the file relative to the build folder ("../tests/x.cpp" from
    // "<project>/build"), so that builds in different folders share its results.
    while (file_name.substr(0, 3) == "../") file_name.remove_prefix(3);
    return std::string(file_name);
}

std::string stack_trace(int skip_frames) {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    std::string out = "stack traceback:";
    for (int i = 1 + skip_frames; i < count; ++i) {
        Dl_info info{};
        std::string function = "?";
        std::string where = "?";
        if (::dladdr(frames[i], &info)) {
            if (info.dli_sname) {
                int status = 0;
                std::unique_ptr<char, decltype(&std::free)> demangled(
                    abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
                function = status == 0 && demangled ? demangled.get() : info.dli_sname;
            }
            if (info.dli_fname) where = info.dli_fname;
        }
        char offset[32];
        auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        std::snprintf(offset, sizeof offset, "+0x%zx",
                      static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(frames[i]) - base));
        out += "\n\t" + function + " (" + where + offset + ")";
    }
    return out;
}

void error(const value& message, int level, std::source_location where) {
    if (!has_log_sinks()) throw script_error(message.is_nil() ? std::string() : to_text(message));
    std::string report;
    if (level != 0) {
        report += '\'' + short_source_name(where.file_name()) + "':" + std::to_string(where.line()) + ": ";
    }
    if (!message.is_nil()) report += to_text(message);
    report += '\n';
    report += stack_trace(1);
    engine::logs().error(report);
}

std::vector<std::string> split(std::string_view text, std::string_view separators) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = text.find_first_not_of(separators, pos);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        out.emplace_back(text.substr(start, end - start));
        pos = end;
    }
    return out;
}

table set(const std::vector<value>& list) {
    table out;
    for (const auto& v : list) {
        if (v.is_nil()) break;
        if (v.is_real() && same_value(v, value(v.integer_or(0)))) out.set(v.integer_or(0), true);
        else if (v.is_integer()) out.set(v.as_integer(), true);
        else if (v.is_text()) out.set(v.as_text(), true);
        else error("set: only texts and whole numbers can be keys");
    }
    return out;
}

std::optional<key> find(const table& record, const value& v) {
    for (const auto& [k, item] : record)
        if (same_value(item, v)) return k;
    return std::nullopt;
}

std::string to_json(const value& record, bool pretty) {
    auto r = engine::write_json(record, pretty);
    if (!r.ok()) error("to_json: " + r.error);
    return r.text;
}

value from_json(std::string_view text) {
    auto r = engine::read_json(text);
    if (!r.ok()) {
        error("from_json: " + r.error);
        return {};
    }
    return r.value;
}

}  // namespace util
