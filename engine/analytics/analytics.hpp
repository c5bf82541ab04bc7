#pragma once
// The analytics tracker: given the Facebook user id, the purchases and the game's own event
// records (a table with a "type" and the fields of that type). Headless: it records what it is
// given, in order, for tests.

#include <string>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {

struct analytics_event {
    std::string kind;    // "facebook_user_id", "purchase" or "event"
    util::value record;  // the id (text), the purchase record or the event record
};

class analytics_tracker {
public:
    void set_facebook_user_id(const std::string& id) { events_.push_back({"facebook_user_id", id}); }
    void log_purchase(const util::value& purchase) { events_.push_back({"purchase", purchase}); }
    void log_event(const util::value& record) { events_.push_back({"event", record}); }
    const std::vector<analytics_event>& events() const { return events_; }

private:
    std::vector<analytics_event> events_;
};

analytics_tracker& analytics();

}  // namespace engine
