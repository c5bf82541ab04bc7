#include "native/core/quests.hpp"

#include <utility>

namespace velmora2::quests {

Quest::Quest(quest_record r)
    : record_(std::move(r)),
      class_(record_.class_name),
      reward_(std::make_shared<const QuestReward>(record_.reward)),
      story_(std::make_shared<const QuestStory>(record_.character, record_.story)) {}

void Quest::update(quest_record r) {
    record_ = std::move(r);
    class_ = QuestClass(record_.class_name);
    reward_ = QuestRewardPtr(std::make_shared<const QuestReward>(record_.reward));
    story_ = QuestStoryPtr(std::make_shared<const QuestStory>(record_.character, record_.story));
}

void Quest::mark_completed() { record_.completed = true; }

std::shared_ptr<Quest> make_quest(quest_record r) {
    if (r.class_name == timed_quest_class) return std::make_shared<TimedQuest>(std::move(r));
    return std::make_shared<Quest>(std::move(r));
}

}  // namespace velmora2::quests
