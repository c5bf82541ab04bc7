#pragma once
// `velmora2.network.fill_wallet`: buys cash for the vault with gold, as one of the vault's
// refill offers: `wallet_size` is the cash the vault held when the offer was made, `cash` the
// cash offered and `gold` its price. The server prices the offer itself and refuses one that
// is not its own (another cash or gold figure, a vault that changed meanwhile, too little
// gold, nothing to buy); the player's new cash and gold come back with the reply.
//
// Body: <request><wallet_size/><cash/><gold/></request> on "/api/fillWallet.do". The callback
// runs exactly once per answer of the server: true when the cash was bought, false when the
// server refused (the refusal is handled here, logged, and never ends in the critical-error
// callback: the vault opens again). A request that gets no readable answer waits in the queue
// like any other; a queue reset drops it with its callback.

#include <cstdint>
#include <functional>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view fill_wallet_path = native::protocol::fill_wallet_path;

online_request fill_wallet_request(double wallet_size, double cash, std::int64_t gold,
                                   std::function<void(bool success)> callback);

void fill_wallet(double wallet_size, double cash, std::int64_t gold, std::function<void(bool success)> callback);

}  // namespace velmora2::native::network
