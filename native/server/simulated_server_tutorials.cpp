// The simulated server's tutorials: the trigger it names for a player and the steps the player
// reports ("/api/recordTutorialStep.do"; native/server/simulated_server.hpp).

#include <algorithm>
#include <string>

#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

bool tutorial_name_well_formed(std::string_view name) {
    return !name.empty() && name.size() <= tutorial_name_max_bytes &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::string simulated_server::offer_tutorial(const std::string& name) {
    if (!tutorial_name_well_formed(name)) return "a trigger name is 1 to 32 capital letters, digits or underscores";
    account* player = world_.find(session_account_);
    if (!player) return "no player has logged in";
    if (player->finished_tutorials.count(name)) return "the player has finished " + name + " already";
    player->active_trigger = name;
    save();
    return "";
}

std::string simulated_server::set_new_player_trigger(const std::string& name) {
    if (!name.empty() && !tutorial_name_well_formed(name)) return "a trigger name is 1 to 32 capital letters, digits or underscores";
    new_player_.active_trigger = name;
    return "";
}

xml_node simulated_server::record_tutorial_step(account& player, const xml_node& body) {
    const xml_node* name = body.child(proto::tutorial_name);
    const xml_node* step = body.child(proto::tutorial_step_name);
    const xml_node* finalize = body.child(proto::tutorial_finalize);
    if (!name || !step || !finalize) return refusal(proto::error_bad_request, "recordTutorialStep without its fields");
    const std::string tutorial = name->text_form(), step_id = step->text_form(), last = finalize->text_form();
    if (!tutorial_name_well_formed(tutorial) || step_id.empty() || step_id.size() > tutorial_step_max_bytes ||
        (last != "true" && last != "false"))
        return refusal(proto::error_bad_request, "recordTutorialStep with a field out of its form");
    player.tutorial_steps[tutorial] = step_id;
    if (last == "true") {
        player.finished_tutorials.insert(tutorial);
        if (player.active_trigger == tutorial) player.active_trigger.clear();
    }
    save();
    return player_reply(player);
}

}  // namespace velmora2::native
