// The simulated game server's store (native/server/simulated_server.hpp says the rules): the
// premium features bought with gold, the platform store's receipts of gold packs, and the free
// gold of the advert networks.

#include <algorithm>
#include <string>

#include "engine/core/digest.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/store/purchase_service.hpp"
#include "native/db/in_app_purchases.hpp"
#include "native/db/premium_features.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

namespace {

// Used when world.json names no key of its own.
constexpr std::string_view default_receipt_key = "simulated-store-receipt-key";
constexpr std::string_view avatar_address_prefix = "https://files.example.com/velmora/avatars/";
constexpr std::int64_t default_video_gold = 5;
constexpr std::int64_t default_offer_wall_gold = 10;

std::int64_t capped_sum(std::int64_t a, std::int64_t b) { return std::min(proto::max_figure, a + b); }

}  // namespace

std::string avatar_address(std::string_view avatar_id) { return std::string(avatar_address_prefix) + std::string(avatar_id) + ".png"; }

std::string simulated_server::receipt_key() const {
    const auto& key = rules_.get("billing").get("receipt_key");
    return key.is_text() && !key.as_text().empty() ? key.as_text() : std::string(default_receipt_key);
}

xml_node simulated_server::buy_premium_item(account& player, const xml_node& body) {
    const xml_node* id = body.child(proto::premium_id);
    const auto price = integer_field(body, proto::premium_price);
    const xml_node* gift = body.child(proto::premium_activate_gift);
    if (!id || !price || !gift) return refusal(proto::error_bad_request, "buyPremiumItem needs the id, the price and activateGift");
    const auto feature = premium::FeaturesDatabase().find(id->text_form());
    if (!feature) return refusal(proto::error_not_available, "no premium item " + engine::log_safe(id->text_form()));
    if (*price != feature->getPrice())
        return refusal(proto::error_price_changed, feature->getId() + " costs " + std::to_string(feature->getPrice()));
    // No gift certificates are handed out by this world: one named is not the player's.
    if (!gift->text_form().empty()) return refusal(proto::error_not_available, "the gift certificate is not the player's");
    if (player.level < feature->getRequiredLevel())
        return refusal(proto::error_not_available, feature->getId() + " needs level " + std::to_string(feature->getRequiredLevel()));
    if (player.gold < feature->getPrice()) return refusal(proto::error_not_enough_gold, feature->getId() + " costs more than the gold");
    const std::string& kind = feature->getClass().getScopedName();
    const xml_node* param = body.child(proto::premium_param);
    const double seconds = feature->getDuration();
    if (kind == premium::cash_boost_class || kind == premium::respect_boost_class || kind == premium::police_protection_class) {
        if (!(seconds > 0)) return refusal(proto::error_not_available, feature->getId() + " has no duration");
        grant(player,
              kind == premium::cash_boost_class      ? granted_boost::cash
              : kind == premium::respect_boost_class ? granted_boost::respect
                                                     : granted_boost::protection,
              seconds);
    } else if (kind == premium::change_id_class) {
        if (!param) return refusal(proto::error_bad_request, "a new nickname needs the name");
        auto max_bytes = static_cast<std::size_t>(rules_.get("nickname").get("max_bytes").integer_or(15));
        const std::string name = param->text_form();
        if (auto problem = nickname_problem(name, max_bytes); !problem.empty())
            return refusal(proto::error_invalid_nickname, "the nickname is refused: " + problem);
        player.nickname = name;
    } else if (kind == premium::change_avatar_class) {
        if (!param) return refusal(proto::error_bad_request, "a new avatar needs the uploaded avatar's id");
        const std::string wanted = param->text_form();
        const auto it = std::find_if(player.avatars.begin(), player.avatars.end(),
                                     [&](const server_world::uploaded_avatar& a) { return a.id() == wanted; });
        if (it == player.avatars.end()) return refusal(proto::error_not_available, "no uploaded avatar of that id");
        // The address is made from the avatar's number, never from the text sent.
        player.avatar_url = avatar_address(it->id());
    } else {
        return refusal(proto::error_not_available, feature->getId() + " is not sold");
    }
    player.gold -= feature->getPrice();
    save();
    return player_reply(player);
}

xml_node simulated_server::verify_purchase(account& player, const xml_node& body) {
    const xml_node* store = body.child(proto::purchase_store);
    if (!store) return refusal(proto::error_bad_request, "verifyPurchase needs the store");
    std::string data, signature;
    if (store->text_form() == engine::google_play_provider) {
        const xml_node* d = body.child(proto::purchase_data);
        const xml_node* s = body.child(proto::purchase_signature);
        if (!d || !s) return refusal(proto::error_bad_request, "a Google Play purchase needs its data and signature");
        data = d->text_form();
        signature = s->text_form();
    } else if (store->text_form() == engine::app_store_provider) {
        const xml_node* r = body.child(proto::purchase_receipt);
        if (!r) return refusal(proto::error_bad_request, "an App Store purchase needs its receipt");
        auto parts = engine::read_app_store_receipt(r->text_form());
        if (!parts) return refusal(proto::error_receipt_refused, "the receipt is not an App Store receipt");
        data = std::move(parts->first);
        signature = std::move(parts->second);
    } else {
        return refusal(proto::error_bad_request, "no platform store of that name");
    }
    if (!engine::constant_time_equal(engine::hmac_sha256_hex(receipt_key(), data), signature))
        return refusal(proto::error_receipt_refused, "the receipt's signature does not hold");
    auto parsed = engine::read_json(data);
    const auto& order = parsed.value.get("orderId");
    const auto& product = parsed.value.get("productId");
    const auto& state = parsed.value.get("purchaseState");
    if (!parsed.ok() || !order.is_text() || order.as_text().empty() || !product.is_text() || !state.is_integer())
        return refusal(proto::error_receipt_refused, "the receipt's purchase data cannot be read");
    const std::string order_id = order.as_text();
    if (state.as_integer() != engine::order_state_purchased)
        return refusal(proto::error_receipt_refused, "order " + engine::log_safe(order_id) + " is not purchased");
    const auto* pack = databases::in_app_purchases().find(product.as_text());
    if (!pack) return refusal(proto::error_receipt_refused, "order " + engine::log_safe(order_id) + " is of no gold pack");
    if (!world_.credited_orders.contains(order_id)) {
        player.gold = capped_sum(player.gold, capped_sum(pack->gold, pack->gratis));
        world_.credited_orders[order_id] = session_account_;
        save();
    }
    auto reply = player_reply(player);
    reply.children.push_back(leaf(proto::purchase_order_id, order_id));
    return reply;
}

std::string simulated_server::reward_free_gold(free_gold_source source) {
    auto* player = world_.find(session_account_);
    if (session_.empty() || !player) return "no player is logged in";
    const auto& rules = rules_.get("free_gold");
    const std::int64_t gold = source == free_gold_source::video ? rules.get("video").integer_or(default_video_gold)
                                                                 : rules.get("offer_wall").integer_or(default_offer_wall_gold);
    if (gold < 0 || gold > proto::max_figure) return "world.json's free_gold is not a whole amount of 0 or more";
    player->gold = capped_sum(player->gold, gold);
    save();
    return {};
}

}  // namespace velmora2::native
