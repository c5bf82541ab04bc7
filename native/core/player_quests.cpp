// The player's quests: stable quest objects across server states, the local removal and the
// added and activated signals (native/core/player.hpp, native/core/quests.hpp).

#include <algorithm>
#include <set>

#include "native/core/player.hpp"

namespace velmora2 {

// Matches quest_objects_ to the server's list in state_.quests, then cuts that list down to the
// quests not removed locally. It needs a full server list on each call: run again on the reduced
// one, it would take removed quests for completed and forget their removal.
player::quest_changes player::sync_quests() {
    quest_changes changes;
    std::set<std::string> listed_by_server;
    for (const auto& r : state_.quests) listed_by_server.insert(r.id);

    // Gone from the server's list: completed there. The objects stay readable for their holders.
    for (auto it = quest_objects_.begin(); it != quest_objects_.end();) {
        if (listed_by_server.count(it->first)) {
            ++it;
            continue;
        }
        // Marked before the erase, because holders may still share the object after the map lets
        // go of it.
        it->second->mark_completed();
        it = quest_objects_.erase(it);
    }
    // A removal is remembered only while the server lists the id. If the id drops out and is
    // offered again later, it counts as a new quest.
    std::erase_if(removed_quests_, [&](const std::string& id) { return listed_by_server.count(id) == 0; });

    std::vector<quest_record> kept;
    for (auto& r : state_.quests) {
        const bool removed = std::find(removed_quests_.begin(), removed_quests_.end(), r.id) != removed_quests_.end();
        // Removed quests still get their object created or updated; they are only left out of the
        // signals and the kept list.
        auto it = quest_objects_.find(r.id);
        if (it == quest_objects_.end()) {
            auto q = quests::make_quest(r);
            quest_objects_.emplace(r.id, q);
            // A quest that arrives already activated is reported as added only, not as activated
            // too.
            if (!removed) changes.added.push_back(quests::QuestPtr(q));
        } else {
            // Read before update, which overwrites the record in place and would hide the change
            // from inactive to active.
            const bool was_activated = it->second->isActivated();
            it->second->update(r);
            if (!removed && !was_activated && it->second->isActivated()) changes.activated.push_back(quests::QuestPtr(it->second));
        }
        // The move comes last because the steps above still read r and its id.
        if (!removed) kept.push_back(std::move(r));
    }
    state_.quests = std::move(kept);
    return changes;
}

native_list<quests::QuestPtr> player::getQuests() const {
    std::vector<quests::QuestPtr> out;
    for (const auto& r : state_.quests)
        if (auto it = quest_objects_.find(r.id); it != quest_objects_.end()) out.push_back(quests::QuestPtr(it->second));
    return native_list<quests::QuestPtr>(std::move(out));
}

// The list is checked first, since a locally removed quest still has an object in quest_objects_
// but must come back as null.
quests::QuestPtr player::getQuest(const std::string& quest_id) const {
    auto listed = std::find_if(state_.quests.begin(), state_.quests.end(), [&](const quest_record& r) { return r.id == quest_id; });
    if (listed == state_.quests.end()) return {};
    auto it = quest_objects_.find(quest_id);
    return it == quest_objects_.end() ? quests::QuestPtr() : quests::QuestPtr(it->second);
}

// Only the record goes; the object stays in the map, and the remembered id keeps the next
// sync_quests from listing the quest again.
void player::removeQuest(const std::string& quest_id) {
    auto listed = std::find_if(state_.quests.begin(), state_.quests.end(), [&](const quest_record& r) { return r.id == quest_id; });
    if (listed == state_.quests.end()) return;
    state_.quests.erase(listed);
    removed_quests_.push_back(quest_id);
}

}  // namespace velmora2
