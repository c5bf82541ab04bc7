#pragma once
// The native quest records: the quests the server has offered the player, as the player object
// holds them (`getQuests`), each a `velmora2::quests::Quest` shared with whoever keeps its
// holder.
//
// A quest object stays the same object for the life of the player: every server state updates
// the quest of its id in place, so a holder kept in a timer or a request callback reads the
// quest as the server last gave it. A quest that leaves the server's list has been completed
// on the server; its object then answers `isCompleted()` and keeps its last figures readable.
//
// Timed quests (class name "TimedQuest") are `velmora2::quests::TimedQuest` objects with the
// server time at which they expire.

#include <cstdint>
#include <memory>
#include <string>

#include "native/core/geo.hpp"
#include "native/core/holder.hpp"

namespace velmora2 {

// What completing a quest earns; every figure is the server's.
struct quest_reward_record {
    int commodity_id = 0;
    std::int64_t commodities_amount = 0;
    std::int64_t respect_points = 0;
    std::int64_t gold = 0;
    std::int64_t cash = 0;
    friend bool operator==(const quest_reward_record&, const quest_reward_record&) = default;
};

// What the quest giver says, as the server gives it (none of it is mark-up the game wrote).
struct quest_story_record {
    std::string character_name;  // the speaker line
    std::string brief;           // the task as the giver puts it
    std::string completed_text;  // said when the reward is collected
    std::string failed_text;     // said when a timed quest ran out
    friend bool operator==(const quest_story_record&, const quest_story_record&) = default;
};

// One quest as the server keeps it.
struct quest_record {
    std::string id;
    std::string class_name = "Quest";  // "TimedQuest" for a quest with an expiry time
    double available_from = 0;         // server time from which it shows
    double expires_at = 0;             // server time at which a timed quest expires
    bool activated = false;
    bool completed = false;
    bool progress_started = false;     // some of its tasks have been done
    std::string character;             // who gives it (the quest characters' id)
    geo_point location{};              // where its pin stands on the map
    quest_reward_record reward{};
    quest_story_record story{};        // empty texts when the server gave none
    friend bool operator==(const quest_record&, const quest_record&) = default;
};

namespace quests {

inline constexpr std::string_view timed_quest_class = "TimedQuest";

class QuestReward {
public:
    explicit QuestReward(quest_reward_record r) : record_(r) {}
    std::int64_t getCommoditiesAmount() const { return record_.commodities_amount; }
    int getCommodityId() const { return record_.commodity_id; }
    std::int64_t getRespectPoints() const { return record_.respect_points; }
    std::int64_t getGold() const { return record_.gold; }
    std::int64_t getCash() const { return record_.cash; }

private:
    quest_reward_record record_;
};
using QuestRewardPtr = holder<const QuestReward>;

// The quest giver and their lines; the character id is the quest's character.
class QuestStory {
public:
    QuestStory(std::string character_id, quest_story_record r) : character_id_(std::move(character_id)), record_(std::move(r)) {}
    const std::string& getCharacterId() const { return character_id_; }
    const std::string& getCharacterName() const { return record_.character_name; }
    const std::string& getBrief() const { return record_.brief; }
    const std::string& getQuestCompletedText() const { return record_.completed_text; }
    const std::string& getQuestFailedText() const { return record_.failed_text; }

private:
    std::string character_id_;
    quest_story_record record_;
};
using QuestStoryPtr = holder<const QuestStory>;

// A quest's class, by name ("TimedQuest" or "Quest").
class QuestClass {
public:
    explicit QuestClass(std::string name) : name_(std::move(name)) {}
    const std::string& getName() const { return name_; }

private:
    std::string name_;
};

class Quest {
public:
    explicit Quest(quest_record r);
    virtual ~Quest() = default;
    const std::string& getId() const { return record_.id; }
    const QuestClass& getClass() const { return class_; }
    double getAvailableFrom() const { return record_.available_from; }
    bool isActivated() const { return record_.activated; }
    bool isCompleted() const { return record_.completed; }
    bool isProgressStarted() const { return record_.progress_started; }
    const std::string& getCharacter() const { return record_.character; }
    geo_point getLocation() const { return record_.location; }
    QuestRewardPtr getReward() const { return reward_; }
    QuestStoryPtr getStory() const { return story_; }
    const quest_record& record() const { return record_; }

    // The core's side: the server's newer figures of the same quest (the id stays).
    void update(quest_record r);
    // The server no longer lists it: it was completed there.
    void mark_completed();

private:
    quest_record record_;
    QuestClass class_;
    QuestRewardPtr reward_;
    QuestStoryPtr story_;
};

class TimedQuest : public Quest {
public:
    using Quest::Quest;
    double getExpiresAt() const { return record().expires_at; }
};

using QuestPtr = holder<const Quest>;

// The quest object of a record: a `TimedQuest` for the class "TimedQuest".
std::shared_ptr<Quest> make_quest(quest_record r);

}  // namespace quests
}  // namespace velmora2
