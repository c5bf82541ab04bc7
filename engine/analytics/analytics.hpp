#pragma once
// The analytics tracker: given the Facebook user id and the purchases. Headless: it records
// what it is given, in order, for tests.

#include <string>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {

struct analytics_event {
    std::string kind;    // "facebook_user_id" or "purchase"
    util::value record;  // the id (text) or the purchase record
};

class analytics_tracker {
public:
    void set_facebook_user_id(const std::string& id) { events_.push_back({"facebook_user_id", id}); }
    void log_purchase(const util::value& purchase) { events_.push_back({"purchase", purchase}); }
    const std::vector<analytics_event>& events() const { return events_; }

private:
    std::vector<analytics_event> events_;
};

analytics_tracker& analytics();

}  // namespace engine
