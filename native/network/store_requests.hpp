#pragma once
// The store's requests (native/server/protocol.hpp says the bodies):
//
// - `buy_premium_item_request(id, price, gift, param)`: a premium feature at the gold price the
//   player saw ("/api/buyPremiumItem.do"): <id>, <price> (also when a gift certificate pays),
//   <activateGift> (the certificate's id, an element without text when gold pays) and, for the
//   nickname and the avatar change only, <param>. The sender attaches its callbacks; the reply's
//   player (gold, bonus, nickname, avatar, certificates) is taken in before they run.
// - `verify_purchase_request(receipt)`: a platform store's receipt of a gold pack for the server
//   to check and credit ("/api/verifyPurchase.do"); the sender attaches its callbacks. The
//   receipt's data and signature are the body's only: nothing of them is logged here.

#include <cstdint>
#include <optional>
#include <string>

#include "native/network/request.hpp"

namespace velmora2::native::network {

online_request buy_premium_item_request(const std::string& id, std::int64_t price,
                                        const std::optional<std::string>& activate_gift,
                                        const std::optional<std::string>& param);

// A receipt as the platform store handed it over: Google Play's data and signature, or the App
// Store's one receipt text.
struct store_receipt {
    std::string store;  // engine::google_play_provider or engine::app_store_provider
    std::string data;
    std::string signature;
    std::string receipt;
};
online_request verify_purchase_request(const store_receipt& receipt);

}  // namespace velmora2::native::network
