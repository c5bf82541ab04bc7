// The simulated server's timed quests: offers from world.json, their completion and the
// player's <quests> (native/server/simulated_server.hpp).

#include <algorithm>
#include <cmath>
#include <string>

#include "native/core/player.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

namespace {

std::int64_t non_negative(const util::value& v) { return std::max<std::int64_t>(0, v.integer_or(0)); }

}  // namespace

void simulated_server::offer_quests(util::value& player) {
    const auto& offers = rules_.get("quests").get("offers");
    if (!offers.is_table()) return;
    auto& quests = table_of(player, "quests");
    const double t = now();
    const geo_point here{player.get("location").get("latitude").number_or(0), player.get("location").get("longitude").number_or(0)};
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(offers.as_table().size()); ++i) {
        const auto& offer = offers.get(i);
        const std::string offer_id = offer.get("id").text_or("");
        if (offer_id.empty()) continue;
        bool open = false;
        for (const auto& [key, q] : quests.as_table())
            if (q.get("offer").text_or("") == offer_id) open = true;
        if (open) continue;
        std::int64_t n = player.get("quests_made").integer_or(0) + 1;
        player["quests_made"] = n;
        const double shows = t + std::max(0.0, offer.get("shows_after").number_or(0));
        const auto& reward = offer.get("reward");
        quests.as_table().set(offer_id + "-" + std::to_string(n),
                              util::table{{"offer", offer_id},
                                          {"character", offer.get("character").text_or("default")},
                                          {"available_from", shows},
                                          {"expires_at", shows + std::max(0.0, offer.get("duration").number_or(0))},
                                          {"progress_started", offer.get("progress_started").bool_or(false)},
                                          {"latitude", here.latitude + offer.get("north").number_or(0)},
                                          {"longitude", here.longitude + offer.get("east").number_or(0)},
                                          {"commodity_id", non_negative(reward.get("commodity_id"))},
                                          {"commodities_amount", non_negative(reward.get("commodities_amount"))},
                                          {"respect_points", non_negative(reward.get("respect_points"))},
                                          {"gold", non_negative(reward.get("gold"))},
                                          {"cash", non_negative(reward.get("cash"))}});
    }
}

xml_node simulated_server::complete_quest(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    const xml_node* quest = body.child(proto::quest);
    const xml_node* id_node = quest ? quest->child(proto::id) : nullptr;
    const std::string id = id_node ? id_node->text_form() : std::string();
    if (id.empty()) return refusal(proto::error_bad_request, "the quest's id is missing");
    auto& quests = (*player)["quests"];
    util::value* q = quests.is_table() ? quests.as_table().find(id) : nullptr;
    const double t = now();
    if (!q) return refusal(proto::error_no_quest, "no open quest " + id);
    if (t < q->get("available_from").number_or(0)) return refusal(proto::error_no_quest, "quest " + id + " is not on show yet");
    if (t < q->get("expires_at").number_or(0)) {
        // The reward as the server stored it with the offer.
        auto& p = *player;
        const std::int64_t amount = q->get("commodities_amount").integer_or(0);
        const std::int64_t commodity = q->get("commodity_id").integer_or(0);
        if (amount > 0 && commodity > 0) {
            auto& storage = table_of(p, "storage");
            const std::string key = std::to_string(commodity);
            const std::int64_t used = storage.get(key).integer_or(0);
            storage.as_table().set(key, used + std::clamp<std::int64_t>(storage_capacity(p) - used, 0, amount));
        }
        const std::int64_t held = p.get("money").integer_or(0);
        const std::int64_t room = std::max<std::int64_t>(0, wallet_capacity(p) - held);
        p["money"] = held + std::min(room, q->get("cash").integer_or(0));
        p["gold"] = p.get("gold").integer_or(0) + q->get("gold").integer_or(0);
        credit_respect(p, q->get("respect_points").integer_or(0));
    }
    quests.as_table().erase(id);
    save();
    return player_reply(*player);
}

xml_node simulated_server::quests_node(const util::value& player) const {
    std::vector<xml_node> out;
    const auto& quests = player.get("quests");
    if (quests.is_table()) {
        for (const auto& [key, q] : quests.as_table()) {
            if (!key.is_text()) continue;
            out.push_back(el(proto::quest,
                             {leaf(proto::id, key.text()), leaf(proto::quest_class, std::string(quests::timed_quest_class)),
                              leaf(proto::quest_available_from, q.get("available_from").number_or(0)),
                              leaf(proto::quest_expires_at, q.get("expires_at").number_or(0)),
                              leaf(proto::quest_activated, "true"),
                              leaf(proto::quest_progress_started, q.get("progress_started").bool_or(false) ? "true" : "false"),
                              leaf(proto::quest_character, q.get("character").text_or("default")),
                              leaf(proto::latitude, q.get("latitude").number_or(0)),
                              leaf(proto::longitude, q.get("longitude").number_or(0)),
                              el(proto::quest_reward,
                                 {leaf(proto::courier_commodity_id, q.get("commodity_id").integer_or(0)),
                                  leaf(proto::reward_commodities_amount, q.get("commodities_amount").integer_or(0)),
                                  leaf(proto::respect_points, q.get("respect_points").integer_or(0)),
                                  leaf(proto::gold, q.get("gold").integer_or(0)),
                                  leaf(proto::money, q.get("cash").integer_or(0))})}));
        }
    }
    return el(proto::quests, std::move(out));
}

}  // namespace velmora2::native
