// The simulated server's quests: offers from world.json, their activation, their tasks (counted
// from the player's trades, skipped for gold, fed with goods), their completion and the
// player's <quests> (native/server/simulated_server.hpp).

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/log.hpp"
#include "native/core/player.hpp"
#include "native/server/protocol.hpp"
#include "native/server/quest_rules.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

namespace {

std::int64_t non_negative(const util::value& v) { return std::max<std::int64_t>(0, v.integer_or(0)); }

bool known_task_kind(std::string_view kind) {
    return kind == quests::bring_commodities_task_class || kind == quests::purchase_commodities_task_class ||
           kind == quests::sell_commodities_task_class || kind == quests::earn_cash_task_class;
}

bool counts_goods(std::string_view kind) { return kind != quests::earn_cash_task_class; }

}  // namespace

namespace quest_rules {

bool task_done(const server_world::quest_task& t) { return t.skipped || t.achieved >= t.amount; }

bool completed(const server_world::quest& q) {
    return std::all_of(q.tasks.begin(), q.tasks.end(), [](const auto& t) { return task_done(t); });
}

bool timed(const server_world::quest& q) { return q.kind == quests::timed_quest_class; }

bool expired(const server_world::quest& q, double now) {
    return timed(q) && q.activated && !completed(q) && now >= q.expires_at;
}

bool open_for_work(const server_world::quest& q, double now) {
    return q.activated && now >= q.available_from && !completed(q) && !expired(q, now);
}

std::int64_t skip_price(const server_world::quest_task& t) {
    if (task_done(t)) return 0;
    const std::int64_t left = t.amount - t.achieved;  // above 0 while not done
    const double share = static_cast<double>(left) / static_cast<double>(t.amount);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(static_cast<double>(t.skip_gold) * share - 1e-9)));
}

}  // namespace quest_rules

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
        const auto& reward = offer.get("reward");
        server_world::quest q;
        q.offer = offer_id;
        q.kind = offer.get("class").text_or(std::string(quests::timed_quest_class));
        q.character = offer.get("character").text_or("default");
        q.character_name = offer.get("character_name").text_or("");
        q.brief = offer.get("brief").text_or("");
        q.completed_text = offer.get("completed").text_or("");
        q.failed_text = offer.get("failed").text_or("");
        q.available_from = t + std::max(0.0, offer.get("shows_after").number_or(0));
        q.duration = std::max(0.0, offer.get("duration").number_or(0));
        q.activated = false;
        q.where = {here.latitude + offer.get("north").number_or(0), here.longitude + offer.get("east").number_or(0)};
        q.commodity_id = non_negative(reward.get("commodity_id"));
        q.commodities_amount = non_negative(reward.get("commodities_amount"));
        q.respect_points = non_negative(reward.get("respect_points"));
        q.gold = non_negative(reward.get("gold"));
        q.cash = non_negative(reward.get("cash"));
        const auto& tasks = offer.get("tasks");
        const std::int64_t count = tasks.is_table() ? static_cast<std::int64_t>(tasks.as_table().size()) : 0;
        for (std::int64_t k = 1; k <= count; ++k) {
            const auto& task = tasks.get(k);
            server_world::quest_task qt;
            qt.kind = task.get("class").text_or("");
            if (!known_task_kind(qt.kind)) {
                engine::logs().error("world.json: quest offer " + offer_id + " has a task of no known class ('" + qt.kind +
                                     "'); it is left out");
                continue;
            }
            qt.commodity_id = counts_goods(qt.kind) ? std::clamp<std::int64_t>(non_negative(task.get("commodity_id")), 0, 8) : 0;
            qt.amount = non_negative(task.get("amount"));
            qt.skip_gold = non_negative(task.get("skip_gold"));
            q.tasks.push_back(std::move(qt));
        }
        const std::string id = offer_id + "-" + std::to_string(n);
        if (auto* known = player.find_quest(id)) *known = std::move(q);
        else player.quests.emplace_back(id, std::move(q));
    }
}

// The quest named by a request's <questId>, or the refusal to answer instead.
std::variant<server_world::quest*, xml_node> simulated_server::requested_quest(account& player, const xml_node& body) {
    const xml_node* id_node = body.child(proto::quest_id);
    const std::string id = id_node ? id_node->text_form() : std::string();
    if (id.empty()) return refusal(proto::error_bad_request, "the quest's id is missing");
    server_world::quest* q = player.find_quest(id);
    if (!q) return refusal(proto::error_no_quest, "no open quest " + id);
    if (now() < q->available_from) return refusal(proto::error_no_quest, "quest " + id + " is not on show yet");
    return q;
}

xml_node simulated_server::activate_quest(account& player, const xml_node& body) {
    auto found = requested_quest(player, body);
    if (auto* refused = std::get_if<xml_node>(&found)) return *refused;
    server_world::quest& q = *std::get<server_world::quest*>(found);
    // Activated once: a second activation changes nothing (its expiry stays).
    if (!q.activated) {
        q.activated = true;
        if (quest_rules::timed(q)) q.expires_at = now() + q.duration;
        save();
    }
    return player_reply(player);
}

// The task of a request's <taskId> in an open quest, with its quest, or the refusal to answer
// instead.
std::variant<simulated_server::quest_work, xml_node> simulated_server::requested_task(account& player, const xml_node& body) {
    auto found = requested_quest(player, body);
    if (auto* refused = std::get_if<xml_node>(&found)) return *refused;
    server_world::quest& q = *std::get<server_world::quest*>(found);
    auto task_id = integer_field(body, proto::task_id);
    if (!task_id || *task_id < 1 || *task_id > static_cast<std::int64_t>(q.tasks.size()))
        return refusal(proto::error_bad_request, "no such task of the quest");
    if (!quest_rules::open_for_work(q, now())) return refusal(proto::error_quest_closed, "the quest takes no more work");
    server_world::quest_task& t = q.tasks[static_cast<std::size_t>(*task_id - 1)];
    if (quest_rules::task_done(t)) return refusal(proto::error_quest_closed, "the task is done already");
    return quest_work{&q, &t};
}

xml_node simulated_server::skip_quest_task(account& player, const xml_node& body) {
    auto agreed = integer_field(body, proto::task_price);
    if (!agreed) return refusal(proto::error_bad_request, "skipping a task needs the price agreed to");
    auto found = requested_task(player, body);
    if (auto* refused = std::get_if<xml_node>(&found)) return *refused;
    auto [q, t] = std::get<quest_work>(found);
    const std::int64_t price = quest_rules::skip_price(*t);
    if (*agreed != price) return refusal(proto::error_price_changed, "the task's price is " + std::to_string(price));
    if (player.gold < price) return refusal(proto::error_not_enough_gold, "not enough gold to skip the task");
    player.gold -= price;
    t->skipped = true;
    q->progress_started = true;
    save();
    return player_reply(player);
}

xml_node simulated_server::update_quest_task(account& player, const xml_node& body) {
    auto amount = integer_field(body, proto::task_amount);
    if (!amount || *amount < 1) return refusal(proto::error_bad_request, "handing goods over needs a count from 1");
    auto found = requested_task(player, body);
    if (auto* refused = std::get_if<xml_node>(&found)) return *refused;
    auto [q, t] = std::get<quest_work>(found);
    if (t->kind != quests::bring_commodities_task_class) return refusal(proto::error_bad_request, "the task takes no goods");
    const std::int64_t held = units_of(player.storage, t->commodity_id);
    if (*amount > held) return refusal(proto::error_not_enough_goods, "the storage holds " + std::to_string(held));
    // At most what the task still needs is taken.
    const std::int64_t taken = std::min(*amount, t->amount - t->achieved);
    player.storage[t->commodity_id] = held - taken;
    t->achieved += taken;
    q->progress_started = true;
    save();
    return player_reply(player);
}

void simulated_server::count_quest_trade(account& player, bool purchase, int commodity_id, std::int64_t units,
                                         std::int64_t cash) {
    const double t = now();
    for (auto& [id, q] : player.quests) {
        if (!quest_rules::open_for_work(q, t)) continue;
        for (auto& task : q.tasks) {
            if (quest_rules::task_done(task)) continue;
            std::int64_t by = 0;
            if (task.kind == quests::purchase_commodities_task_class && purchase && task.commodity_id == commodity_id) by = units;
            if (task.kind == quests::sell_commodities_task_class && !purchase && task.commodity_id == commodity_id) by = units;
            if (task.kind == quests::earn_cash_task_class && !purchase) by = cash;
            if (by <= 0) continue;
            task.achieved += by;
            q.progress_started = true;
        }
    }
}

xml_node simulated_server::complete_quest(account& player, const xml_node& body) {
    const xml_node* quest = body.child(proto::quest);
    const xml_node* id_node = quest ? quest->child(proto::id) : nullptr;
    const std::string id = id_node ? id_node->text_form() : std::string();
    if (id.empty()) return refusal(proto::error_bad_request, "the quest's id is missing");
    const server_world::quest* q = player.find_quest(id);
    if (!q) return refusal(proto::error_no_quest, "no open quest " + id);
    if (now() < q->available_from) return refusal(proto::error_no_quest, "quest " + id + " is not on show yet");
    if (q->activated && quest_rules::completed(*q)) {
        // The reward as the server stored it with the offer, once: the quest goes with it.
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
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    std::vector<xml_node> out;
    for (const auto& [id, q] : player.quests) {
        std::vector<xml_node> tasks;
        int task_id = 0;
        for (const auto& t : q.tasks)
            tasks.push_back(el(proto::quest_task, {leaf(proto::id, ++task_id), leaf(proto::quest_class, t.kind),
                                                   leaf(proto::courier_commodity_id, t.commodity_id),
                                                   leaf(proto::task_amount, t.amount), leaf(proto::task_achieved, t.achieved),
                                                   leaf(proto::quest_completed, flag(quest_rules::task_done(t))),
                                                   leaf(proto::task_skip_price, quest_rules::skip_price(t))}));
        out.push_back(el(proto::quest,
                         {leaf(proto::id, id), leaf(proto::quest_class, q.kind), leaf(proto::quest_available_from, q.available_from),
                          leaf(proto::quest_expires_at, q.expires_at), leaf(proto::quest_activated, flag(q.activated)),
                          leaf(proto::quest_progress_started, flag(q.progress_started)),
                          leaf(proto::quest_character, q.character), leaf(proto::latitude, q.where.latitude),
                          leaf(proto::longitude, q.where.longitude),
                          el(proto::quest_reward,
                             {leaf(proto::courier_commodity_id, q.commodity_id),
                              leaf(proto::reward_commodities_amount, q.commodities_amount),
                              leaf(proto::respect_points, q.respect_points), leaf(proto::gold, q.gold),
                              leaf(proto::money, q.cash)}),
                          leaf(proto::quest_completed, flag(quest_rules::completed(q))),
                          el(proto::quest_story, {leaf(proto::story_character_name, q.character_name), leaf(proto::story_brief, q.brief),
                                                  leaf(proto::story_completed_text, q.completed_text),
                                                  leaf(proto::story_failed_text, q.failed_text)}),
                          el(proto::quest_tasks, std::move(tasks))}));
    }
    return el(proto::quests, std::move(out));
}

}  // namespace velmora2::native
