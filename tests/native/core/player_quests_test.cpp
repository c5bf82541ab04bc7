// The player's quests: objects that stay the same across server states (so a kept holder reads
// the server's latest figures and learns of the completion), the added and activated signals,
// the local removal that a later state does not undo, and the quests part of a server answer.

#include <gtest/gtest.h>

#include <algorithm>

#include "native/core/player.hpp"
#include "tests/support/session.hpp"
#include "tests/support/signal_spy.hpp"

namespace {

using velmora2::xml_node;
namespace p = velmora2::native::protocol;

// Gives the tests a quest with fixed figures, so that a changed one stands out: the reward is 50
// cash unless a test alters it.
velmora2::quest_record quest(std::string id, bool activated = false) {
    velmora2::quest_record q;
    q.id = std::move(id);
    q.class_name = "TimedQuest";
    q.available_from = 100;
    q.expires_at = 200;
    q.activated = activated;
    q.reward.cash = 50;
    return q;
}

class player_quests_test : public velmora_test::session {
protected:
    // The list stands for everything the server knows of: a quest left out of the next state
    // counts as dropped by the server, not as unchanged.
    static velmora2::player_state with(std::vector<velmora2::quest_record> quests) {
        velmora2::player_state s;
        s.id = "p1";
        s.quests = std::move(quests);
        return s;
    }
    // Reads the list in the player's order, so comparisons check order as well as content. A
    // player must exist.
    static std::vector<std::string> ids() {
        std::vector<std::string> out;
        auto list = velmora2::Player_GetInstance()->getQuests();
        for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list.at(i)->getId());
        return out;
    }
};

TEST_F(player_quests_test, a_quest_object_lives_on_through_server_states_and_tells_what_changed) {
    velmora2::native::receive_player_state(with({quest("a")}));
    auto pl = velmora2::Player_GetInstance();
    // The spies connect after the first state, because there is no player to connect to before it.
    velmora_test::signal_spy<velmora2::quests::QuestPtr> added(pl->getQuestAddedSignalProxy());
    velmora_test::signal_spy<velmora2::quests::QuestPtr> activated(pl->getQuestActivatedSignalProxy());
    auto a = pl->getQuest("a");
    ASSERT_TRUE(a);
    ASSERT_NE(dynamic_cast<const velmora2::quests::TimedQuest*>(a.get()), nullptr);
    EXPECT_EQ(added.count(), 0u);  // the creating state tells nothing

    // "a" turns activated, "b" comes, "c" comes activated: one signal each.
    auto a2 = quest("a", true);
    a2.reward.cash = 70;
    velmora2::native::receive_player_state(with({a2, quest("b"), quest("c", true)}));
    // The same object, not an equal one: the holder taken before the update sees the new
    // activation and reward through it.
    EXPECT_EQ(pl->getQuest("a"), a);
    EXPECT_TRUE(a->isActivated());
    EXPECT_EQ(a->getReward()->getCash(), 70);
    ASSERT_EQ(added.count(), 2u);
    EXPECT_EQ(std::get<0>(added.calls()[0])->getId(), "b");
    EXPECT_EQ(std::get<0>(added.calls()[1])->getId(), "c");
    // Quest "c" arrived already activated and counts as added; the activated signal is for a known
    // quest that turns active.
    ASSERT_EQ(activated.count(), 1u);
    EXPECT_EQ(std::get<0>(activated.calls()[0]), a);

    // The same state again tells nothing; "a" gone from the server's list is completed there.
    velmora2::native::receive_player_state(with({quest("a", true), quest("b"), quest("c", true)}));
    velmora2::native::receive_player_state(with({quest("b"), quest("c", true)}));
    EXPECT_EQ(added.count(), 2u);
    EXPECT_EQ(activated.count(), 1u);
    EXPECT_TRUE(a->isCompleted());
    // The state before the drop had brought the reward back from 70 to 50, and the dropped object
    // keeps the last figures it was given.
    EXPECT_EQ(a->getReward()->getCash(), 50);  // still readable
    EXPECT_FALSE(pl->getQuest("a"));
    EXPECT_EQ(ids(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(player_quests_test, a_quest_removed_locally_stays_off_until_the_server_drops_it) {
    velmora2::native::receive_player_state(with({quest("a"), quest("b")}));
    auto pl = velmora2::Player_GetInstance();
    velmora_test::signal_spy<velmora2::quests::QuestPtr> added(pl->getQuestAddedSignalProxy());
    velmora_test::signal_spy<velmora2::quests::QuestPtr> activated(pl->getQuestActivatedSignalProxy());
    auto a = pl->getQuest("a");
    pl->removeQuest("a");
    pl->removeQuest("zz");  // unknown: nothing
    EXPECT_EQ(ids(), (std::vector<std::string>{"b"}));
    // A local removal hides the quest but does not complete it. Completion is left to the server.
    EXPECT_FALSE(a->isCompleted());
    // The server still lists it (activated now): it stays off, without signals.
    velmora2::native::receive_player_state(with({quest("a", true), quest("b")}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(added.count(), 0u);
    EXPECT_EQ(activated.count(), 0u);
    // The hidden object still receives the server's figures, so the pointer taken before the
    // removal stays up to date.
    EXPECT_TRUE(a->isActivated());
    // Dropped by the server: completed; a later offer of the same id is a new quest.
    velmora2::native::receive_player_state(with({quest("b")}));
    EXPECT_TRUE(a->isCompleted());
    velmora2::native::receive_player_state(with({quest("a"), quest("b")}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
    // The local removal is forgotten once the server drops the quest; otherwise the new offer
    // would stay hidden. The old object is still held here, so the differing pointers prove that a
    // new one was made.
    EXPECT_EQ(added.count(), 1u);
    EXPECT_NE(pl->getQuest("a"), a);
}

TEST_F(player_quests_test, held_updates_hold_the_quests_back_too) {
    // An empty state creates the player first, so the quest that follows is an addition to an
    // existing player and would be signalled if updates were not locked.
    velmora2::native::receive_player_state(with({}));
    auto pl = velmora2::Player_GetInstance();
    velmora_test::signal_spy<velmora2::quests::QuestPtr> added(pl->getQuestAddedSignalProxy());
    pl->lockUpdates();
    velmora2::native::receive_player_state(with({quest("a")}));
    EXPECT_EQ(added.count(), 0u);
    pl->unlockUpdates();
    EXPECT_EQ(added.count(), 1u);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a"}));
}

// Builds a complete, valid quest node and then applies the edits. An edit replaces the field of
// the same name, and an edit with neither text nor children removes that field. Its name must be
// one of the fields listed here, because the search result is used without a check.
xml_node quest_node(std::vector<xml_node> drop_or_change = {}) {
    auto leaf = [](std::string_view n, util::value v) { return xml_node::leaf(std::string(n), std::move(v)); };
    std::vector<xml_node> fields{
        leaf(p::id, "q-1"), leaf(p::quest_class, "TimedQuest"), leaf(p::quest_available_from, 10.5),
        leaf(p::quest_expires_at, 99), leaf(p::quest_activated, "true"), leaf(p::quest_progress_started, "false"),
        leaf(p::quest_character, "Hipster"), leaf(p::latitude, 52.5), leaf(p::longitude, 13.4),
        xml_node::element(std::string(p::quest_reward),
                          {leaf(p::courier_commodity_id, 2), leaf(p::reward_commodities_amount, 4), leaf(p::respect_points, 15),
                           leaf(p::gold, 1), leaf(p::money, 30)})};
    for (auto& c : drop_or_change) {
        auto it = std::find_if(fields.begin(), fields.end(), [&](const xml_node& f) { return f.name == c.name; });
        if (c.text.is_nil() && c.children.empty()) fields.erase(it);
        else *it = c;
    }
    return xml_node::element(std::string(p::quest), std::move(fields));
}

TEST_F(player_quests_test, a_server_answer_gives_the_quests_and_a_broken_one_is_an_incomplete_reply) {
    auto reply = login_reply();
    reply.back().children.push_back(xml_node::element(std::string(p::quests), {quest_node()}));
    log_in(reply);
    auto q = velmora2::Player_GetInstance()->getQuest("q-1");
    ASSERT_TRUE(q);
    EXPECT_DOUBLE_EQ(q->getAvailableFrom(), 10.5);
    // The cast relies on the class name sent in the node, which makes this quest a TimedQuest.
    EXPECT_DOUBLE_EQ(static_cast<const velmora2::quests::TimedQuest&>(*q).getExpiresAt(), 99);
    EXPECT_TRUE(q->isActivated());
    EXPECT_FALSE(q->isProgressStarted());
    EXPECT_EQ(q->getCharacter(), "Hipster");
    EXPECT_DOUBLE_EQ(q->getLocation().latitude, 52.5);
    EXPECT_EQ(q->getReward()->getCommodityId(), 2);
    EXPECT_EQ(q->getReward()->getCommoditiesAmount(), 4);
    EXPECT_EQ(q->getReward()->getRespectPoints(), 15);
    EXPECT_EQ(q->getReward()->getGold(), 1);
    EXPECT_EQ(q->getReward()->getCash(), 30);

    // Three ways to break a quest: a flag that is neither "true" nor "false", a missing reward and
    // a missing expiry. The last two are empty elements, which quest_node takes as a removal.
    for (auto broken : {xml_node::leaf(std::string(p::quest_activated), "yes"), xml_node::element(std::string(p::quest_reward)),
                        xml_node::element(std::string(p::quest_expires_at))}) {
        SCOPED_TRACE(broken.name);
        // The player of the login before must go first, or the check below would find that one and
        // say nothing about the broken reply.
        velmora2::Player_Destroy();
        auto bad = login_reply();
        bad.back().children.push_back(xml_node::element(std::string(p::quests), {quest_node({broken})}));
        log_in(bad);
        EXPECT_FALSE(velmora2::Player_IsCreated());
    }
}

}  // namespace

namespace {

// The values are matched to the record's fields by position, so this line depends on their order.
// Tests vary the achieved amount and the completed flag; the other figures are fixed.
velmora2::quest_task_record task(int id, std::string kind, std::int64_t achieved = 0, bool done = false) {
    return {id, std::move(kind), 2, 10, achieved, done, 4};
}

TEST_F(player_quests_test, tasks_keep_their_objects_by_id_and_class_and_read_as_their_own_kind) {
    auto a = quest("a", true);
    a.tasks = {task(1, "BringCommoditiesTask"), task(2, "PurchaseCommoditiesTask"), task(3, "SellCommoditiesTask"),
               task(4, "EarnCashTask"), task(5, "GuardTheCornerTask")};
    velmora2::native::receive_player_state(with({a}));
    // The quest and its first task list are held across the next state, so that objects from
    // before and after can be compared.
    auto held = velmora2::Player_GetInstance()->getQuest("a");
    auto tasks = held->getTasks();
    ASSERT_EQ(tasks.size(), 5u);
    namespace q = velmora2::quests;
    EXPECT_NE(dynamic_cast<const q::BringCommoditiesTask*>(tasks.at(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<const q::PurchaseCommoditiesTask*>(tasks.at(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<const q::SellCommoditiesTask*>(tasks.at(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<const q::EarnCashTask*>(tasks.at(3).get()), nullptr);
    // A class name without a type of its own still makes a task, and the name sent is kept as its
    // class name.
    EXPECT_EQ(tasks.at(4)->getClass().getScopedName(), "velmora2::quests::GuardTheCornerTask");  // a plain task
    EXPECT_EQ(tasks.at(0)->getClass().getScopedName(), "velmora2::quests::BringCommoditiesTask");
    EXPECT_EQ(tasks.at(0)->getClass().getName(), "BringCommoditiesTask");

    // A newer state: task 1 moved on, task 2 changed its class, task 3 is gone, task 6 is new.
    a.tasks = {task(1, "BringCommoditiesTask", 7, false), task(2, "SellCommoditiesTask", 10, true), task(4, "EarnCashTask", 300),
               task(6, "EarnCashTask")};
    a.completed = true;
    velmora2::native::receive_player_state(with({a}));
    auto now = held->getTasks();
    ASSERT_EQ(now.size(), 4u);
    // Objects are matched by id and class, not by position. Task 4 was at position 3 and is now at
    // 2, since task 3 went, and it is still the same object. Task 2 kept its id but changed its
    // class, so it needs a new object of the other type.
    EXPECT_EQ(now.at(0), tasks.at(0));
    EXPECT_EQ(static_cast<const q::BringCommoditiesTask&>(*tasks.at(0)).getBroughtAmount(), 7) << "the kept holder reads it";
    EXPECT_NE(now.at(1), tasks.at(1));
    EXPECT_NE(dynamic_cast<const q::SellCommoditiesTask*>(now.at(1).get()), nullptr);
    EXPECT_TRUE(now.at(1)->isCompleted());
    EXPECT_EQ(now.at(2), tasks.at(3));
    EXPECT_EQ(static_cast<const q::EarnCashTask&>(*now.at(2)).getEarnedAmount(), 300);
    EXPECT_EQ(now.at(3)->getId(), 6);
    EXPECT_EQ(static_cast<const q::PurchaseCommoditiesTask&>(*tasks.at(1)).getPurchasedAmount(), 0) << "a dropped task keeps its figures";
    // The quest is still in the server's list and is completed by its flag, while in the earlier
    // test being dropped completed it.
    EXPECT_TRUE(held->isCompleted());
}

TEST_F(player_quests_test, a_server_answer_gives_the_story_tasks_and_completion_and_a_broken_task_is_an_incomplete_reply) {
    auto leaf = [](std::string_view n, util::value v) { return xml_node::leaf(std::string(n), std::move(v)); };
    // Works like quest_node, with the same rules for edits: an empty element removes the field of
    // its name, anything else replaces it.
    auto task_node = [&](std::vector<xml_node> drop_or_change = {}) {
        std::vector<xml_node> fields{leaf(p::id, 3), leaf(p::quest_class, "SellCommoditiesTask"), leaf(p::courier_commodity_id, 2),
                                     leaf(p::task_amount, 10), leaf(p::task_achieved, 4), leaf(p::quest_completed, "false"),
                                     leaf(p::task_skip_price, 5)};
        for (auto& c : drop_or_change) {
            auto it = std::find_if(fields.begin(), fields.end(), [&](const xml_node& f) { return f.name == c.name; });
            if (c.text.is_nil() && c.children.empty()) fields.erase(it);
            else *it = c;
        }
        return xml_node::element(std::string(p::quest_task), std::move(fields));
    };
    // Adds the completion, the story and the tasks, which quest_node leaves out; the earlier login
    // without them succeeded, so they are optional. The quest is sent as completed and its task as
    // not completed, which shows up a mix-up of the two flags that share a name.
    auto with_parts = [&](xml_node task) {
        auto q = quest_node();
        q.children.push_back(leaf(p::quest_completed, "true"));
        q.children.push_back(xml_node::element(std::string(p::quest_story),
                                               {leaf(p::story_character_name, "Big Tony"), leaf(p::story_brief, "Bring it."),
                                                leaf(p::story_completed_text, "Thanks."), leaf(p::story_failed_text, "Too late.")}));
        q.children.push_back(xml_node::element(std::string(p::quest_tasks), {std::move(task)}));
        auto reply = login_reply();
        reply.back().children.push_back(xml_node::element(std::string(p::quests), {q}));
        return reply;
    };
    log_in(with_parts(task_node()));
    auto q = velmora2::Player_GetInstance()->getQuest("q-1");
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->isCompleted());
    // The story node carries no character id; this one is the quest's own character field.
    EXPECT_EQ(q->getStory()->getCharacterId(), "Hipster");
    EXPECT_EQ(q->getStory()->getCharacterName(), "Big Tony");
    EXPECT_EQ(q->getStory()->getQuestBriefText(), "Bring it.");
    EXPECT_EQ(q->getStory()->getQuestCompletedText(), "Thanks.");
    EXPECT_EQ(q->getStory()->getQuestFailedText(), "Too late.");
    ASSERT_EQ(q->getTasks().size(), 1u);
    const auto& t = static_cast<const velmora2::quests::SellCommoditiesTask&>(*q->getTasks().at(0));
    EXPECT_EQ(t.getId(), 3);
    EXPECT_EQ(t.getCommodityId(), 2);
    EXPECT_EQ(t.getAmount(), 10);
    EXPECT_EQ(t.getSoldAmount(), 4);
    EXPECT_FALSE(t.isCompleted());
    EXPECT_EQ(t.getSkipPrice(), 5);

    // An unreadable flag, a negative amount, a missing class and a missing skip price. The -1 is a
    // proper number but out of range, and it is refused, not raised to 0.
    for (auto broken : {leaf(p::quest_completed, "done"), leaf(p::task_amount, -1), xml_node::element(std::string(p::quest_class)),
                        xml_node::element(std::string(p::task_skip_price))}) {
        SCOPED_TRACE(broken.name);
        velmora2::Player_Destroy();
        log_in(with_parts(task_node({broken})));
        // One bad task is enough to refuse the whole login, although the quest around it is valid.
        EXPECT_FALSE(velmora2::Player_IsCreated());
    }
}

}  // namespace
