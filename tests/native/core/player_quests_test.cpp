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
    static velmora2::player_state with(std::vector<velmora2::quest_record> quests) {
        velmora2::player_state s;
        s.id = "p1";
        s.quests = std::move(quests);
        return s;
    }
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
    EXPECT_EQ(pl->getQuest("a"), a);
    EXPECT_TRUE(a->isActivated());
    EXPECT_EQ(a->getReward()->getCash(), 70);
    ASSERT_EQ(added.count(), 2u);
    EXPECT_EQ(std::get<0>(added.calls()[0])->getId(), "b");
    EXPECT_EQ(std::get<0>(added.calls()[1])->getId(), "c");
    ASSERT_EQ(activated.count(), 1u);
    EXPECT_EQ(std::get<0>(activated.calls()[0]), a);

    // The same state again tells nothing; "a" gone from the server's list is completed there.
    velmora2::native::receive_player_state(with({quest("a", true), quest("b"), quest("c", true)}));
    velmora2::native::receive_player_state(with({quest("b"), quest("c", true)}));
    EXPECT_EQ(added.count(), 2u);
    EXPECT_EQ(activated.count(), 1u);
    EXPECT_TRUE(a->isCompleted());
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
    EXPECT_FALSE(a->isCompleted());
    // The server still lists it (activated now): it stays off, without signals.
    velmora2::native::receive_player_state(with({quest("a", true), quest("b")}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(added.count(), 0u);
    EXPECT_EQ(activated.count(), 0u);
    EXPECT_TRUE(a->isActivated());
    // Dropped by the server: completed; a later offer of the same id is a new quest.
    velmora2::native::receive_player_state(with({quest("b")}));
    EXPECT_TRUE(a->isCompleted());
    velmora2::native::receive_player_state(with({quest("a"), quest("b")}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(added.count(), 1u);
    EXPECT_NE(pl->getQuest("a"), a);
}

TEST_F(player_quests_test, held_updates_hold_the_quests_back_too) {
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

    for (auto broken : {xml_node::leaf(std::string(p::quest_activated), "yes"), xml_node::element(std::string(p::quest_reward)),
                        xml_node::element(std::string(p::quest_expires_at))}) {
        SCOPED_TRACE(broken.name);
        velmora2::Player_Destroy();
        auto bad = login_reply();
        bad.back().children.push_back(xml_node::element(std::string(p::quests), {quest_node({broken})}));
        log_in(bad);
        EXPECT_FALSE(velmora2::Player_IsCreated());
    }
}

}  // namespace
