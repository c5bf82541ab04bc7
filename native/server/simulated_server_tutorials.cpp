// The simulated server's tutorials: the trigger it names for a player (the developer hook's, and
// the one world.json's "tutorials" make due) and the steps the player reports
// ("/api/recordTutorialStep.do"; native/server/simulated_server.hpp).

#include <algorithm>
#include <string>

#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

// The empty name is refused first because all_of() is true for an empty range. The letters are
// compared as plain ranges, so the locale has no say and small letters are refused.
bool tutorial_name_well_formed(std::string_view name) {
    return !name.empty() && name.size() <= tutorial_name_max_bytes &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Answers "" on success and otherwise the reason for refusing, with nothing changed. Unlike
// due_tutorial(), it replaces a trigger that is still pending and asks for no rule of that name.
std::string simulated_server::offer_tutorial(const std::string& name) {
    if (!tutorial_name_well_formed(name)) return "a trigger name is 1 to 32 capital letters, digits or underscores";
    account* player = world_.find(session_account_);
    if (!player) return "no player has logged in";
    if (player->finished_tutorials.count(name)) return "the player has finished " + name + " already";
    player->active_trigger = name;
    save();
    return "";
}

// The list counts from 1, and the first rule with the name wins. A nil value stands for "no such
// rule".
util::value simulated_server::tutorial_rule(std::string_view name) const {
    const auto& rules = rules_.get("tutorials");
    if (!rules.is_table()) return {};
    for (std::size_t i = 1; i <= rules.as_table().sequence_size(); ++i) {
        const auto& rule = rules.get(static_cast<std::int64_t>(i));
        if (rule.get("name").text_or("") == name) return rule;
    }
    return {};
}

// Goes through the rules in their listed order and answers the first one due, so the order in the
// list is the priority. A pending trigger holds back all the others until it is cleared.
std::string simulated_server::due_tutorial(const account& player, bool at_bust) const {
    if (!player.active_trigger.empty()) return "";
    const auto& rules = rules_.get("tutorials");
    if (!rules.is_table()) return "";
    // The floor of 1 keeps the division below away from zero. With 100 points, a heat of 50 is a
    // share of 0.5.
    const double max_points = std::max(1.0, rules_.get("police").get("max_points").number_or(100));
    for (std::size_t i = 1; i <= rules.as_table().sequence_size(); ++i) {
        const auto& rule = rules.get(static_cast<std::int64_t>(i));
        const std::string name = rule.get("name").text_or("");
        if (!rule.is_table() || !tutorial_name_well_formed(name) || player.finished_tutorials.count(name)) continue;
        // Every condition the rule gives must hold; a rule without one is never due.
        bool any = false, holds = true;
        // An absent key leaves both flags as they are. For a rule with level 3 and money 500, a
        // player of level 3 with 400 passes the first test and fails the second, so the search
        // moves on to the next rule.
        auto check = [&](std::string_view key, auto&& test) {
            const auto& v = rule.get(key);
            if (v.is_nil()) return;
            any = true;
            holds = holds && test(v);
        };
        check("level", [&](const util::value& v) { return player.level >= v.integer_or(0); });
        check("money", [&](const util::value& v) { return static_cast<double>(player.money) >= v.number_or(0); });
        check("heat_share", [&](const util::value& v) { return heat_at(player, now()) / max_points >= v.number_or(1); });
        // Compared for equality: a rule with "bust" false holds only away from a bust, while a
        // rule without the key may hold in both cases.
        check("bust", [&](const util::value& v) { return at_bust == v.bool_or(false); });
        if (any && holds) return name;
    }
    return "";
}

// Stores what due_tutorial() finds. Once stored, the trigger makes further calls answer "" until
// it is cleared, so a trigger is named once and saved once.
std::string simulated_server::name_due_tutorial(account& player, bool at_bust) {
    std::string name = due_tutorial(player, at_bust);
    if (name.empty()) return name;
    player.active_trigger = name;
    save();
    return name;
}

// Works on a reply that is already built, whose player element may carry the trigger from before.
// The field is overwritten when present and appended otherwise, so it never appears twice. Only
// the first player element is touched; without one, the trigger is still stored in the account.
void simulated_server::name_due_tutorial_in(account& player, xml_node& reply) {
    if (name_due_tutorial(player, false).empty()) return;
    for (auto& part : reply.children) {
        if (part.name != proto::player) continue;
        for (auto& field : part.children)
            if (field.name == proto::active_trigger) {
                field.text = player.active_trigger;
                return;
            }
        part.children.push_back(leaf(proto::active_trigger, player.active_trigger));
        return;
    }
}

// Here "" is accepted and means no trigger. Only the new_player_ template changes: the accounts in
// the world keep theirs, and nothing is saved.
std::string simulated_server::set_new_player_trigger(const std::string& name) {
    if (!name.empty() && !tutorial_name_well_formed(name)) return "a trigger name is 1 to 32 capital letters, digits or underscores";
    new_player_.active_trigger = name;
    return "";
}

// Every field is checked before the account changes, so a refused step leaves no trace.
xml_node simulated_server::record_tutorial_step(account& player, const xml_node& body) {
    const xml_node* name = body.child(proto::tutorial_name);
    const xml_node* step = body.child(proto::tutorial_step_name);
    const xml_node* finalize = body.child(proto::tutorial_finalize);
    if (!name || !step || !finalize) return refusal(proto::error_bad_request, "recordTutorialStep without its fields");
    const std::string tutorial = name->text_form(), step_id = step->text_form(), last = finalize->text_form();
    if (!tutorial_name_well_formed(tutorial) || step_id.empty() || step_id.size() > tutorial_step_max_bytes ||
        (last != "true" && last != "false"))
        return refusal(proto::error_bad_request, "recordTutorialStep with a field out of its form");
    // Only the latest step of each tutorial is kept; a repeated report simply overwrites it.
    player.tutorial_steps[tutorial] = step_id;
    if (last == "true") {
        player.finished_tutorials.insert(tutorial);
        // Finishing one tutorial must not drop the pending trigger of another. Clearing it is what
        // lets due_tutorial() name the next one.
        if (player.active_trigger == tutorial) player.active_trigger.clear();
    }
    save();
    return player_reply(player);
}

}  // namespace velmora2::native
