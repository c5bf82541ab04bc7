#include "game/scripts/velmora2/inbox.hpp"

#include <algorithm>

#include "game/scripts/lib/records.hpp"

namespace velmora2::inbox {

namespace {

struct inbox_record {
    bool initialised = false;
    int new_conversations = 0;
};

inbox_record& store() { return session_record<inbox_record>(); }

}  // namespace

void init() { store().initialised = true; }

void finalize() {
    auto& s = store();
    if (!s.initialised) return;
    s.new_conversations = 0;
    s.initialised = false;
}

void clear() { store().new_conversations = 0; }

bool initialised() { return store().initialised; }

int new_conversations() { return store().new_conversations; }

void message_received() { ++store().new_conversations; }

void conversation_read(int pending) {
    auto& s = store();
    s.new_conversations = std::max(0, s.new_conversations - std::max(0, pending));
}

}  // namespace velmora2::inbox
