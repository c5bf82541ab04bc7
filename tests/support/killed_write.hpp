#pragma once
// A process killed in the middle of a stored write, as a phone kills an app: the test's work
// runs in a child process (fork) that stops dead (`_exit`, nothing flushed, no handlers run) when
// the file store reaches a given point of a write of a given path. The test then looks at what
// the data folder holds, as the next start would find it.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/file_store.hpp"

namespace velmora_test {

inline constexpr engine::write_point every_write_point[] = {
    engine::write_point::temporary_created, engine::write_point::half_written, engine::write_point::written,
    engine::write_point::flushed, engine::write_point::renamed,
};

inline const char* write_point_name(engine::write_point point) {
    switch (point) {
    case engine::write_point::temporary_created: return "temporary_created";
    case engine::write_point::half_written: return "half_written";
    case engine::write_point::written: return "written";
    case engine::write_point::flushed: return "flushed";
    case engine::write_point::renamed: return "renamed";
    case engine::write_point::aside_renamed: return "aside_renamed";
    }
    return "?";
}

// Whether the write replaced the file before the kill at `point`.
inline bool write_done_at(engine::write_point point) { return point == engine::write_point::renamed; }

// Runs `work` in a child process that is killed when a write of `game_path` (of any path when
// it is empty) reaches `point` (the `count`-th time it does); answers whether it was killed there, rather than finishing
// (or failing) on its own. `work` must not use the test's assertions: the child's are lost.
inline bool killed_inside_write(std::string_view game_path, engine::write_point point, const std::function<void()>& work,
                                int count = 1) {
    constexpr int killed = 86;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        int seen = 0;
        const std::string path(game_path);
        engine::files().set_write_hook([&](engine::write_point at, std::string_view written) {
            if (at == point && (path.empty() || written == path) && ++seen == count) ::_exit(killed);
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == killed;
}

}  // namespace velmora_test
