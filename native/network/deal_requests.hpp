#pragma once
// The deal requests of `velmora2.network`: a purchase from a dealer or a sale to one, and the
// pay-off of a bust. They give the request records (URL path and body) for a request
// controller; the sender attaches its own callbacks, as the deal flow reads the reply's deal
// fields itself (native/server/protocol.hpp names them).
//
// - `deal_request`: "/api/buy.do" <request><owner><id/><isPlayer/></owner><item><id/><count/>
//   <price/></item><courierId/></request> for a purchase; "/api/sell.do" the same with <buyer>
//   in place of <owner> for a sale. `unit_price` is the unit price the player agreed to.
// - `pay_off_request`: "/api/payOff.do" <request type="gold|fb_share"><cost>gold</cost>
//   </request>, the bribe the player agreed to.

#include <cstdint>
#include <string>
#include <string_view>

#include "native/network/request.hpp"

namespace velmora2::native::network {

struct deal_params {
    bool purchase = true;      // false: a sale
    std::string dealer_id;     // the dealer's (shop owner's) id
    bool dealer_is_player = false;
    int commodity_id = 0;
    std::int64_t amount = 0;
    double unit_price = 0;     // as agreed
    int courier_id = 0;        // the runner that goes
};

online_request deal_request(const deal_params& params);
online_request pay_off_request(std::string_view type, double cost);

}  // namespace velmora2::native::network
