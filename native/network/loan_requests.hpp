#pragma once
// `velmora2.network.take_loan` and `velmora2.network.pay_loan`: the loan shark's requests. The
// server keeps the loan (`velmora2.profile`'s `loan`): a loan of an offered amount is paid out in
// cash and owed back with 25% interest in five instalments within 7 days; the answer's player
// carries the new loan, so `profile_updated` reaches the profile's delegates before the
// callback runs.
//
// Bodies on "/api/takeLoan.do" and "/api/payLoan.do": <request><amount>cash</amount></request>
// (the offer's amount; the instalment the player agreed to).
//
// Each callback runs exactly once per answer of the server, also when the server refused the
// request (the refusal is logged and handled here, never passed to the critical-error
// callback), so a caller always gets to close what it opened:
// - `take_loan`: `callback()` without an argument, whatever the answer;
// - `pay_loan`: `callback(code)` with 0 for a payment taken, else the server's error code
//   (`protocol::error_loan_not_enough_money`, 30: more than the player's cash).
// A request that gets no readable answer waits in the queue like any other and is sent again by
// `repeat_last_request`; a queue reset drops it with its callback.

#include <cstdint>
#include <functional>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view take_loan_path = native::protocol::take_loan_path;
inline constexpr std::string_view pay_loan_path = native::protocol::pay_loan_path;

// The request records the two functions queue (for tests and the server's side).
online_request take_loan_request(std::int64_t amount, std::function<void()> callback);
online_request pay_loan_request(std::int64_t amount, std::function<void(std::int64_t code)> callback);

void take_loan(std::int64_t amount, std::function<void()> callback);
void pay_loan(std::int64_t amount, std::function<void(std::int64_t code)> callback);

}  // namespace velmora2::native::network
