#pragma once
// The bust details record: what the police intercepted in one deal. The deal flow makes it from
// the server's reply when a deal ends in a police intercept; the bust screen, its Facebook
// story, the deal outcome and the busting tutorial read it. It is a plain value: each reader
// keeps its own copy, and a bust screen opened again for the same bust gets the same record.

#include <cstdint>
#include <string>

namespace velmora2 {

struct bust_details {
    int commodity_id = 1;      // the commodity bought or sold, 1 to 8
    std::int64_t amount = 0;   // units of the deal
    std::int64_t cash = 0;     // the deal's cash value, whole
    std::string location;      // the place name of the reply
    int courier_tag = 1;       // the runner of the deal, 1 to 8
    bool is_purchasing = false;  // true: a purchase, whose goods are at stake; false: a sale, its cash
    double payoff_price = 0;   // the bribe, in gold

    friend bool operator==(const bust_details&, const bust_details&) = default;
};

}  // namespace velmora2
