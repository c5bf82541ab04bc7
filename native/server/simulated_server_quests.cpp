// The simulated server's timed quests: offers from world.json, their completion and the
// player's <quests> (native/server/simulated_server.hpp).

#include <algorithm>
#include <cmath>
#include <optional>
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

// The <story> of a world.json offer's "story" (the giver's name and lines), none when the
// offer has none: the texts are read when the quests are answered, so a changed world file
// speaks with its new lines.
std::optional<xml_node> offer_story(const util::value& rules, const std::string& offer_id) {
    const auto& offers = rules.get("quests").get("offers");
    if (!offers.is_table()) return std::nullopt;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(offers.as_table().size()); ++i) {
        const auto& offer = offers.get(i);
        if (offer.get("id").text_or("") != offer_id) continue;
        const auto& story = offer.get("story");
        if (!story.is_table()) return std::nullopt;
        return el(proto::quest_story, {leaf(proto::story_character_name, story.get("character_name").text_or("")),
                                       leaf(proto::story_brief, story.get("brief").text_or("")),
                                       leaf(proto::story_completed, story.get("completed").text_or("")),
                                       leaf(proto::story_failed, story.get("failed").text_or(""))});
    }
    return std::nullopt;
}

}  // namespace

void simulated_server::offer_quests(account& player) {
    const auto& offers = rules_.get("quests").get("offers");
    if (!offers.is_table()) return;
    const double t = now();
    const geo_point here = player.location.value_or(geo_point{});
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(offers.as_table().size()); ++i) {
        const auto& offer = offers.get(i);
        const std::string offer_id = offer.get("id").text_or("");
        if (offer_id.empty()) continue;
        if (std::any_of(player.quests.begin(), player.quests.end(), [&](const auto& q) { return q.second.offer == offer_id; }))
            continue;
        std::int64_t n = ++player.quests_made;
        const double shows = t + std::max(0.0, offer.get("shows_after").number_or(0));
        const auto& reward = offer.get("reward");
        server_world::quest q;
        q.offer = offer_id;
        q.character = offer.get("character").text_or("default");
        q.available_from = shows;
        q.expires_at = shows + std::max(0.0, offer.get("duration").number_or(0));
        q.progress_started = offer.get("progress_started").bool_or(false);
        q.where = {here.latitude + offer.get("north").number_or(0), here.longitude + offer.get("east").number_or(0)};
        q.commodity_id = non_negative(reward.get("commodity_id"));
        q.commodities_amount = non_negative(reward.get("commodities_amount"));
        q.respect_points = non_negative(reward.get("respect_points"));
        q.gold = non_negative(reward.get("gold"));
        q.cash = non_negative(reward.get("cash"));
        const std::string id = offer_id + "-" + std::to_string(n);
        if (auto* known = player.find_quest(id)) *known = std::move(q);
        else player.quests.emplace_back(id, std::move(q));
    }
}

xml_node simulated_server::complete_quest(account& player, const xml_node& body) {
    const xml_node* quest = body.child(proto::quest);
    const xml_node* id_node = quest ? quest->child(proto::id) : nullptr;
    const std::string id = id_node ? id_node->text_form() : std::string();
    if (id.empty()) return refusal(proto::error_bad_request, "the quest's id is missing");
    const server_world::quest* q = player.find_quest(id);
    const double t = now();
    if (!q) return refusal(proto::error_no_quest, "no open quest " + id);
    if (t < q->available_from) return refusal(proto::error_no_quest, "quest " + id + " is not on show yet");
    if (t < q->expires_at) {
        // The reward as the server stored it with the offer.
        auto& p = player;
        if (q->commodities_amount > 0 && q->commodity_id > 0) {
            const std::int64_t used = units_of(p.storage, q->commodity_id);
            p.storage[q->commodity_id] = used + std::clamp<std::int64_t>(storage_capacity(p) - used, 0, q->commodities_amount);
        }
        const std::int64_t room = std::max<std::int64_t>(0, wallet_capacity(p) - p.money);
        p.money += std::min(room, q->cash);
        p.gold += q->gold;
        credit_respect(p, q->respect_points);
    }
    std::erase_if(player.quests, [&](const auto& entry) { return entry.first == id; });
    save();
    return player_reply(player);
}

xml_node simulated_server::quests_node(const account& player) const {
    std::vector<xml_node> out;
    for (const auto& [id, q] : player.quests) {
        out.push_back(el(proto::quest,
                         {leaf(proto::id, id), leaf(proto::quest_class, std::string(quests::timed_quest_class)),
                          leaf(proto::quest_available_from, q.available_from), leaf(proto::quest_expires_at, q.expires_at),
                          leaf(proto::quest_activated, "true"),
                          leaf(proto::quest_progress_started, q.progress_started ? "true" : "false"),
                          leaf(proto::quest_character, q.character), leaf(proto::latitude, q.where.latitude),
                          leaf(proto::longitude, q.where.longitude),
                          el(proto::quest_reward,
                             {leaf(proto::courier_commodity_id, q.commodity_id),
                              leaf(proto::reward_commodities_amount, q.commodities_amount),
                              leaf(proto::respect_points, q.respect_points), leaf(proto::gold, q.gold),
                              leaf(proto::money, q.cash)})}));
        if (auto story = offer_story(rules_, q.offer)) out.back().children.push_back(std::move(*story));
    }
    return el(proto::quests, std::move(out));
}

}  // namespace velmora2::native
