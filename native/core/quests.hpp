#pragma once
// The native quest records: the quests the server has offered the player, as the player object
// holds them (`getQuests`), each a `velmora2::quests::Quest` shared with whoever keeps its
// holder.
//
// A quest object stays the same object for the life of the player: every server state updates
// the quest of its id in place, so a holder kept in a timer or a request callback reads the
// quest as the server last gave it. The same holds for its tasks: a task keeps its object for
// as long as the server lists it under the same id and class, so a task row reads the task's
// newest figures. A quest that leaves the server's list has been completed on the server; its
// object then answers `isCompleted()` and keeps its last figures readable.
//
// A quest is completed (`isCompleted()`) once the server says all its tasks are done, so that
// its reward can be collected; activated (`isActivated()`) once the player has seen it first
// and the server started it. Timed quests (class name "TimedQuest") are
// `velmora2::quests::TimedQuest` objects with the server time at which they expire (set by the
// server when it activates them).
//
// Class names: `getClass().getName()` is the short name the server sends ("TimedQuest",
// "BringCommoditiesTask"); `getScopedName()` the same name in the core's namespace
// ("velmora2::quests::TimedQuest"). A task of a class the core does not know is a plain
// `QuestTask`.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Who gives a quest and what they say; the character's id is the quest's `character`.
struct quest_story_record {
    std::string character_name;
    std::string brief_text;      // while the quest runs
    std::string completed_text;  // once its tasks are done
    std::string failed_text;     // when it expired unfinished
    friend bool operator==(const quest_story_record&, const quest_story_record&) = default;
};

// One task of a quest: reach `amount` of something (units brought, bought, sold; cash earned).
struct quest_task_record {
    int id = 0;
    std::string class_name;        // short: "BringCommoditiesTask", "PurchaseCommoditiesTask", ...
    int commodity_id = 0;          // the goods of a bring, purchase or sale task; 0 for cash
    std::int64_t amount = 0;       // the target
    std::int64_t achieved = 0;     // brought, bought, sold or earned so far
    bool completed = false;
    std::int64_t skip_price = 0;   // the gold that completes it now
    friend bool operator==(const quest_task_record&, const quest_task_record&) = default;
};

// One quest as the server keeps it.
struct quest_record {
    std::string id;
    std::string class_name = "Quest";  // "TimedQuest" for a quest with an expiry time
    double available_from = 0;         // server time from which it shows
    double expires_at = 0;             // server time at which a timed quest expires
    bool activated = false;
    bool completed = false;            // every task done: the reward can be collected
    bool progress_started = false;     // some of its tasks have been done
    std::string character;             // who gives it (the quest characters' id)
    geo_point location{};              // where its pin stands on the map
    quest_reward_record reward{};
    quest_story_record story{};
    std::vector<quest_task_record> tasks{};  // in the server's order
    friend bool operator==(const quest_record&, const quest_record&) = default;
};

namespace quests {

inline constexpr std::string_view scope = "velmora2::quests::";
inline constexpr std::string_view timed_quest_class = "TimedQuest";
inline constexpr std::string_view bring_commodities_task_class = "BringCommoditiesTask";
inline constexpr std::string_view purchase_commodities_task_class = "PurchaseCommoditiesTask";
inline constexpr std::string_view sell_commodities_task_class = "SellCommoditiesTask";
inline constexpr std::string_view earn_cash_task_class = "EarnCashTask";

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

// A quest's or a task's class, by its short name ("TimedQuest") and its scoped one
// ("velmora2::quests::TimedQuest").
class QuestClass {
public:
    explicit QuestClass(std::string name) : name_(std::move(name)), scoped_(std::string(scope) + name_) {}
    const std::string& getName() const { return name_; }
    const std::string& getScopedName() const { return scoped_; }

private:
    std::string name_;
    std::string scoped_;
};

class QuestStory {
public:
    QuestStory(std::string character_id, quest_story_record r) : character_id_(std::move(character_id)), record_(std::move(r)) {}
    const std::string& getCharacterId() const { return character_id_; }
    const std::string& getCharacterName() const { return record_.character_name; }
    const std::string& getQuestBriefText() const { return record_.brief_text; }
    const std::string& getQuestCompletedText() const { return record_.completed_text; }
    const std::string& getQuestFailedText() const { return record_.failed_text; }

private:
    std::string character_id_;
    quest_story_record record_;
};
using QuestStoryPtr = holder<const QuestStory>;

// A task; the kinds below add what they count.
class QuestTask {
public:
    explicit QuestTask(quest_task_record r) : record_(std::move(r)), class_(record_.class_name) {}
    virtual ~QuestTask() = default;
    int getId() const { return record_.id; }
    const QuestClass& getClass() const { return class_; }
    std::int64_t getAmount() const { return record_.amount; }
    int getCommodityId() const { return record_.commodity_id; }
    bool isCompleted() const { return record_.completed; }
    std::int64_t getSkipPrice() const { return record_.skip_price; }
    const quest_task_record& record() const { return record_; }

    // The core's side: the server's newer figures of the same task (id and class stay).
    void update(quest_task_record r) { record_ = std::move(r); }

protected:
    std::int64_t achieved() const { return record_.achieved; }

private:
    quest_task_record record_;
    QuestClass class_;
};
using QuestTaskPtr = holder<const QuestTask>;

class BringCommoditiesTask : public QuestTask {
public:
    using QuestTask::QuestTask;
    std::int64_t getBroughtAmount() const { return achieved(); }
};
class PurchaseCommoditiesTask : public QuestTask {
public:
    using QuestTask::QuestTask;
    std::int64_t getPurchasedAmount() const { return achieved(); }
};
class SellCommoditiesTask : public QuestTask {
public:
    using QuestTask::QuestTask;
    std::int64_t getSoldAmount() const { return achieved(); }
};
class EarnCashTask : public QuestTask {
public:
    using QuestTask::QuestTask;
    std::int64_t getEarnedAmount() const { return achieved(); }
};

// The task object of a record: the kind its class names, a plain `QuestTask` for another.
std::shared_ptr<QuestTask> make_task(quest_task_record r);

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
    // The quest giver's character id (the story's `getCharacterId()`).
    const std::string& getCharacter() const { return record_.character; }
    geo_point getLocation() const { return record_.location; }
    QuestRewardPtr getReward() const { return reward_; }
    QuestStoryPtr getStory() const { return story_; }
    // The tasks in the server's order (indexed from 0; each knows its id).
    native_list<QuestTaskPtr> getTasks() const;
    const quest_record& record() const { return record_; }

    // The core's side: the server's newer figures of the same quest (the id stays). Tasks of
    // the same id and class keep their objects.
    void update(quest_record r);
    // The server no longer lists it: it was completed there.
    void mark_completed();

private:
    void sync_tasks();

    quest_record record_;
    QuestClass class_;
    QuestRewardPtr reward_;
    QuestStoryPtr story_;
    std::vector<std::shared_ptr<QuestTask>> tasks_;
};

class TimedQuest : public Quest {
public:
    using Quest::Quest;
    double getExpiresAt() const { return record().expires_at; }
};

using QuestPtr = holder<const Quest>;

// The quest viewed as a timed quest (the native handle cast), or null when its object is none.
inline const TimedQuest* as_timed(const Quest& q) { return dynamic_cast<const TimedQuest*>(&q); }

// The quest object of a record: a `TimedQuest` for the class "TimedQuest".
std::shared_ptr<Quest> make_quest(quest_record r);

}  // namespace quests
}  // namespace velmora2
