#include "game/scripts/lib/records.hpp"

#include <stdexcept>
#include <vector>

namespace velmora2 {

namespace {

struct entry {
    void** slot;
    void* object;
    void (*destroy)(void*);
};

// A destructor that builds records again without end would keep a reset going forever.
constexpr int max_passes = 64;

void drain(std::vector<entry>& list) {
    // A destructor may reach another record and so register it again: take the list first and
    // loop until nothing is left.
    for (int pass = 0; !list.empty(); ++pass) {
        if (pass == max_passes) throw std::logic_error("game records keep building records while they are dropped");
        auto taken = std::move(list);
        list.clear();
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            // Cleared first: the record's own destructor, or one it calls, finds no record
            // half gone.
            *it->slot = nullptr;
            it->destroy(it->object);
        }
    }
}

struct registry {
    std::vector<entry> process;
    std::vector<entry> session;

    std::vector<entry>& of(detail::lifetime life) { return life == detail::lifetime::process ? process : session; }

    void drop_all() {
        drain(session);
        drain(process);
        drain(session);  // built by a process record's destructor
    }

    ~registry() {
        try {
            drop_all();
        } catch (...) {
            // Nothing can be reported once the process is ending.
        }
    }
};

registry& records() {
    static registry r;
    return r;
}

}  // namespace

void detail::adopt_record(lifetime life, void** slot, void* object, void (*destroy)(void*)) {
    records().of(life).push_back({slot, object, destroy});
    *slot = object;
}

void detail::record_built_recursively() {
    throw std::logic_error("a game record reaches itself while it is being built");
}

void reset_session_records() { drain(records().session); }

void reset_process_records() { records().drop_all(); }

}  // namespace velmora2
