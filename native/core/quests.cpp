/*
 * Builds quest and task objects from server records and refreshes them in place. The factories
 * pick the type by class name, falling back to the plain base type. Both the constructor and
 * update store the record first and then run sync_tasks, which reads the tasks from it.
 */
#include "native/core/quests.hpp"

#include <utility>

namespace velmora2::quests {

std::shared_ptr<QuestTask> make_task(quest_task_record r) {
    // Refers into r, so it must not be read after a move; each move sits in a branch that returns
    // at once.
    const std::string& c = r.class_name;
    if (c == bring_commodities_task_class) return std::make_shared<BringCommoditiesTask>(std::move(r));
    if (c == purchase_commodities_task_class) return std::make_shared<PurchaseCommoditiesTask>(std::move(r));
    if (c == sell_commodities_task_class) return std::make_shared<SellCommoditiesTask>(std::move(r));
    if (c == earn_cash_task_class) return std::make_shared<EarnCashTask>(std::move(r));
    return std::make_shared<QuestTask>(std::move(r));
}

// The other members are built from record_, not from r, which has been moved from. This relies on
// record_ being declared first in the class.
Quest::Quest(quest_record r)
    : record_(std::move(r)),
      class_(record_.class_name),
      reward_(std::make_shared<const QuestReward>(record_.reward)),
      story_(std::make_shared<const QuestStory>(record_.character, record_.story)) {
    sync_tasks();
}

native_list<QuestTaskPtr> Quest::getTasks() const {
    std::vector<QuestTaskPtr> out;
    out.reserve(tasks_.size());
    for (const auto& t : tasks_) out.push_back(QuestTaskPtr(t));
    return native_list<QuestTaskPtr>(std::move(out));
}

// Reward and story are replaced by new objects, while the tasks are matched to existing ones.
void Quest::update(quest_record r) {
    record_ = std::move(r);
    class_ = QuestClass(record_.class_name);
    reward_ = QuestRewardPtr(std::make_shared<const QuestReward>(record_.reward));
    story_ = QuestStoryPtr(std::make_shared<const QuestStory>(record_.character, record_.story));
    sync_tasks();
}

// Rebuilds the list in the record's order, reusing objects by id and class. If tasks 1 and 2
// become 2 and 3 with 2 keeping its class, object 2 is updated and moves to the front, 3 is
// created and 1 is dropped.
void Quest::sync_tasks() {
    std::vector<std::shared_ptr<QuestTask>> next;
    next.reserve(record_.tasks.size());
    for (const auto& r : record_.tasks) {
        std::shared_ptr<QuestTask> kept;
        for (const auto& t : tasks_)
            if (t->getId() == r.id && t->getClass().getName() == r.class_name) kept = t;
        if (kept) kept->update(r);
        else kept = make_task(r);
        next.push_back(std::move(kept));
    }
    tasks_ = std::move(next);
}

void Quest::mark_completed() { record_.completed = true; }

std::shared_ptr<Quest> make_quest(quest_record r) {
    if (r.class_name == timed_quest_class) return std::make_shared<TimedQuest>(std::move(r));
    return std::make_shared<Quest>(std::move(r));
}

}  // namespace velmora2::quests
