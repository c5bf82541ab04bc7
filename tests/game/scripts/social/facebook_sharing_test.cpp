/*
 * Checks how a Facebook share is composed and how its flow ends. The post builders turn a level,
 * crew member or escape into a title, description and picture, drawing the variant from a random
 * source the fixture scripts. The sharing calls then send that post as a graph request under a
 * waiting overlay. After a successful crew or level-up post they ask the game server for a reward
 * before calling the handler, while a lucky escape ends with the post itself. Tests therefore
 * answer Facebook first and run the network afterwards, and the fixture records each result with
 * the overlays open at that moment.
 */
#include "game/scripts/social/facebook_sharing.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "engine/facebook/facebook_service.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/network/share_reward.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

namespace fs = velmora2::facebook_sharing;
using ui::event_view;

// The expected picture addresses are this prefix plus a path chosen by kind and level.
const std::string base = "https://files.example.com/velmora/fb_zr";

class facebook_sharing_test : public velmora_test::dialog_fixture, protected velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        // Draws are taken from `picks` in order, and an empty queue gives the low end of the
        // range, so a test that sets no picks gets variant 1. A scripted value is returned without
        // being held to the range.
        fs::set_random_source([this](int low, int high) {
            ranges.emplace_back(low, high);
            if (picks.empty()) return low;
            int n = picks.front();
            picks.pop_front();
            return n;
        });
    }

    // Counting the overlays inside the handler shows whether the overlay was already closed when
    // the caller heard the result, which a check after the flow could not tell.
    fs::share_handler recorder() {
        return [this](bool ok) {
            answers.push_back(ok);
            overlay_at_answer.push_back(event_view::count());
        };
    }
    static const engine::graph_request& last_graph() { return engine::facebook().graph_requests().back(); }
    static std::string param(const engine::graph_request& r, const char* name) {
        return r.parameters.get(name).as_text();
    }
    void log_in_at(int level) { log_in(login_reply("p7", "Rook", level)); }

    std::deque<int> picks;
    // The bounds asked for in each draw, which show how many variants there were to choose from.
    std::vector<std::pair<int, int>> ranges;
    std::vector<bool> answers;
    std::vector<std::size_t> overlay_at_answer;
};

TEST_F(facebook_sharing_test, level_up_texts_by_level) {
    // The sets change with the level: 3 is offered up to level 10 and gone at 25, where 2 is in; 4
    // is there at 10 and 25, and by 30 both 4 and 7 have gone. Level 100 still has texts and 101
    // has none.
    const std::pair<int, std::vector<int>> cases[] = {
        {1, {1, 3, 5, 6, 7, 8}},    {5, {1, 3, 5, 6, 7, 8}},    {10, {1, 3, 4, 5, 6, 7, 8}},
        {25, {1, 2, 4, 5, 6, 7, 8}}, {30, {1, 2, 5, 6, 8}},      {100, {1, 2, 5, 6, 8}},
        {101, {}},
    };
    for (const auto& [level, texts] : cases) EXPECT_EQ(fs::levelup_texts(level), texts) << level;
}

TEST_F(facebook_sharing_test, level_up_post_takes_title_and_text_of_one_number) {
    picks = {3};  // the third of 1, 3, 4, 5, 6, 7, 8 at level 10: text 4
    auto post = fs::levelup_post(10, "Kingpin");
    ASSERT_TRUE(post);
    // A single draw over the seven positions, not over the text numbers: position 3 leads to text
    // 4, and the title and description both use that number.
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{1, 7}}));
    EXPECT_EQ(post->name, text("KEY_FB_SHARING_LEVELUP_TITLE_4"));
    EXPECT_EQ(post->description,
              engine::messages().lookup("KEY_FB_SHARING_LEVELUP_DESCRIPTION_4", util::table{{"rank", "Kingpin"}}));
    EXPECT_NE(post->description.find("Kingpin"), std::string::npos);
    // The picture number is one below the level, so level 10 shows picture 9 and level 1 shows
    // picture 0.
    EXPECT_EQ(post->picture, base + "/level/share_rank_9.png");
    EXPECT_EQ(post->caption, "Velmora: Mint Rivals") << "the themed caption";
    EXPECT_EQ(post->link, "https://www.example.com/velmora");
    EXPECT_EQ(fs::levelup_picture(1), base + "/level/share_rank_0.png");
    // Comparing addresses, not texts, shows that both calls return the same stored string.
    EXPECT_EQ(&fs::levelup_picture(1), &fs::levelup_picture(1)) << "made once per level";
}

TEST_F(facebook_sharing_test, crew_texts_and_pictures_by_level) {
    struct crew_case {
        std::string type;
        int level;
        std::string text;
        std::string picture;
    };
    // In these rows the picture number is the level minus one, but at least 1, so levels 1 and 2
    // share picture 1. Supplier and accountant texts carry the level itself, while runner texts
    // run one ahead: level 3 uses text 4, and level 1 has the joint text 1_2.
    const crew_case cases[] = {
        {"COURIERS", 1, "RUNNER_DESCRIPTION_1_2", "/crew/runners/share_runner_1.png"},
        {"COURIERS", 2, "RUNNER_DESCRIPTION_3", "/crew/runners/share_runner_1.png"},
        {"COURIERS", 3, "RUNNER_DESCRIPTION_4", "/crew/runners/share_runner_2.png"},
        {"COURIERS", 7, "RUNNER_DESCRIPTION_8", "/crew/runners/share_runner_6.png"},
        {"ITEM", 1, "SUPPLIER_DESCRIPTION_1", "/crew/supplier/share_supplier_1.png"},
        {"ITEM", 7, "SUPPLIER_DESCRIPTION_7", "/crew/supplier/share_supplier_6.png"},
        {"WALLET", 1, "ACCOUNTANT_DESCRIPTION_1", "/crew/accountants/share_accountant_1.png"},
        {"WALLET", 9, "ACCOUNTANT_DESCRIPTION_9", "/crew/accountants/share_accountant_8.png"},
    };
    for (const auto& c : cases) {
        // Each post uses up its pick, so the queue is filled again for every case; 2 selects the
        // second title.
        picks = {2};
        auto post = fs::member_arrived_post(c.type, c.level);
        ASSERT_TRUE(post) << c.type << c.level;
        EXPECT_EQ(post->description, text("KEY_FB_SHARING_" + c.text)) << c.type << c.level;
        EXPECT_EQ(post->picture, base + c.picture);
        const std::string title_prefix = c.type == "COURIERS" ? "RUNNER" : c.type == "ITEM" ? "SUPPLIER" : "ACCOUNTANT";
        EXPECT_EQ(post->name, text("KEY_FB_SHARING_" + title_prefix + "_TITLE_2"));
    }
    // Runners end at level 7 and accountants at 9, level 0 lies below the first supplier, and
    // POLICE is not a crew type that can be shared.
    for (auto [type, level] : {std::pair{"COURIERS", 8}, {"ITEM", 0}, {"WALLET", 10}, {"POLICE", 1}})
        EXPECT_FALSE(fs::member_arrived_post(type, level)) << type << level;
}

TEST_F(facebook_sharing_test, lucky_escape_post_names_runner_place_and_commodity) {
    // The two runners differ in gender, as checked below, yet the post must read the same for
    // both.
    for (int tag : {4, 8}) {
        picks = {2};
        auto post = fs::bust_post(3, tag, "Harbour Row");
        ASSERT_TRUE(post);
        EXPECT_EQ(post->name, "Lucky Escape!");
        // The commodity's name comes from the commodities database's name key.
        EXPECT_EQ(post->description, "Close call in Harbour Row! The Coke made it out, the cops did not.");
        // The picture follows the first argument, 3, and not the runner's number.
        EXPECT_EQ(post->picture, base + "/busted/share_busted_3.png");
    }
    EXPECT_EQ(velmora2::couriers().gender[7], "male") << "runner 8 passes a gender";
    EXPECT_EQ(velmora2::couriers().gender[3], "female");
    // Runner numbers run from 1 to 8, so 9 and 0 fall just outside on either side and give no
    // post.
    EXPECT_FALSE(fs::bust_post(3, 9, "x"));
    EXPECT_FALSE(fs::bust_post(3, 0, "x"));
}

TEST_F(facebook_sharing_test, a_crew_share_posts_then_asks_for_the_reward) {
    log_in_at(3);
    // The reward answer is scripted ahead, because the request goes out as soon as Facebook has
    // answered.
    server->reply(std::string(velmora2::native::network::share_reward_path));
    fs::member_arrived("skill-12", "COURIERS", 3, recorder());
    EXPECT_EQ(event_view::titles(), std::vector<std::string>{"Sharing"});
    const auto& g = last_graph();
    EXPECT_EQ(g.path, "me/feed");
    EXPECT_EQ(g.method, "POST");
    EXPECT_EQ(g.permissions, std::vector<std::string>{"publish_actions"});
    EXPECT_EQ(param(g, "description"), text("KEY_FB_SHARING_RUNNER_DESCRIPTION_4"));
    EXPECT_EQ(param(g, "picture"), base + "/crew/runners/share_runner_2.png");
    EXPECT_EQ(param(g, "caption"), text("KEY_FB_SHARING_APP_NAME"));
    EXPECT_EQ(param(g, "link"), "https://www.example.com/velmora");
    // No pick is set, so the draw gives its low end and the title is number 1. The description
    // does not depend on the draw: runner level 3 means text 4.
    EXPECT_EQ(param(g, "name"), text("KEY_FB_SHARING_RUNNER_TITLE_1"));

    // A default graph reply counts as success, so this takes the flow from the post to the reward
    // request.
    engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, {});
    EXPECT_EQ(event_view::titles(), std::vector<std::string>{text("KEY_PROFILE_RENEW")}) << "the overlay opens again";
    EXPECT_TRUE(answers.empty()) << "not before the reward request has been answered";
    run_network();
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The overlay is already closed when the handler runs, so the caller may open its own screen
    // from there.
    EXPECT_EQ(overlay_at_answer, std::vector<std::size_t>{0});
    const auto& sent = server->requests().back();
    EXPECT_EQ(sent.wire.path, "/api/shareReward.do");
    EXPECT_EQ(sent.body.child("type")->text_form(), "crew");
    EXPECT_EQ(sent.body.child("upgradeId")->text_form(), "skill-12");
    EXPECT_EQ(sent.body.child("level")->text_form(), "3");
}

TEST_F(facebook_sharing_test, a_level_up_share_asks_for_the_level_up_reward) {
    log_in_at(5);
    auto player = velmora2::Player_GetInstance();
    ASSERT_TRUE(player);
    // The bonuses are what the caller can offer before sharing: 3 gold for this level 5 player, 5
    // for a level 4 supplier.
    EXPECT_EQ(fs::levelup_bonus(*player), 3);
    EXPECT_EQ(fs::member_arrived_bonus("ITEM", 4), 5);
    server->reply(std::string(velmora2::native::network::share_reward_path));
    fs::levelup(*player, recorder());
    // The level comes from the player object: level 5 gives picture 4.
    EXPECT_EQ(param(last_graph(), "picture"), base + "/level/share_rank_4.png");
    EXPECT_EQ(param(last_graph(), "description"),
              engine::messages().lookup("KEY_FB_SHARING_LEVELUP_DESCRIPTION_1", util::table{{"rank", "Dealer"}}));
    engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, {});
    run_network();
    EXPECT_EQ(answers, std::vector<bool>{true});
    const auto& sent = server->requests().back();
    EXPECT_EQ(sent.body.child("type")->text_form(), "levelUp");
    // A level-up has no upgrade behind it, so the field is missing from the request altogether,
    // not sent empty.
    EXPECT_EQ(sent.body.child("upgradeId"), nullptr);
    EXPECT_EQ(event_view::count(), 0u);
}

TEST_F(facebook_sharing_test, a_refused_reward_still_ends_the_flow_once_with_success) {
    log_in_at(2);
    server->error(std::string(velmora2::native::network::share_reward_path), 10, "no reward today");
    fs::member_arrived("skill-1", "WALLET", 2, recorder());
    engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, {});
    run_network();
    // The result reports the post, which did go through, so an error from the reward request does
    // not turn it into a failure.
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(event_view::count(), 0u) << "no overlay left open";
    EXPECT_TRUE(callbacks->calls.empty()) << "the refusal is handled, not a critical error";
}

TEST_F(facebook_sharing_test, failed_and_lucky_escape_posts_ask_for_no_reward) {
    log_in_at(2);
    // Counted after the login, so the login's own request does not blur the comparison at the end.
    const auto sent_before = server->requests().size();
    fs::member_arrived("skill-1", "ITEM", 2, recorder());
    engine::graph_reply failed;
    failed.ok = false;
    failed.error_message = "denied";
    engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, failed);
    fs::bust(3, 12, 8, "Dock 9", recorder());
    // One overlay is open: the failed share has closed its own, and this one belongs to the second
    // post, still waiting for Facebook.
    EXPECT_EQ(event_view::count(), 1u);
    engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, {});
    run_network();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(overlay_at_answer, (std::vector<std::size_t>{0, 0}));
    // Neither flow reached the server: the first ended at Facebook's refusal, and a lucky escape
    // asks for no reward even when its post succeeds.
    EXPECT_EQ(server->requests().size(), sent_before);
}

TEST_F(facebook_sharing_test, a_post_that_cannot_be_made_fails_at_once) {
    fs::bust(3, 1, 9, "x", recorder());
    fs::member_arrived("s", "COURIERS", 8, recorder());
    // Both handlers have run before the calls returned, with no graph answer or network run in
    // between, so callers must be ready for an immediate failure.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_TRUE(engine::facebook().graph_requests().empty());
    EXPECT_EQ(event_view::count(), 0u);
}

TEST_F(facebook_sharing_test, share_button_with_and_without_reward) {
    int clicks = 0;
    auto with = fs::create_button("Share", 7, [&](engine::button&) { ++clicks; });
    auto none = fs::create_button("Share", 0, nullptr);
    // A missing reward and a reward of 0 are expected to give the same button.
    auto absent = fs::create_button("Share", std::nullopt, nullptr);
    EXPECT_EQ(with.button->texture(), "ui/btn_share:filtered");
    EXPECT_EQ(with.button->vsize_policy(), engine::size_policy::minimum);
    EXPECT_EQ(with.button->find<engine::picture>("facebook_icon")->texture(), "ui/ico_facebook_share:filtered");
    EXPECT_EQ(with.button->find<engine::text_label>("reward")->text(), "7");
    EXPECT_EQ(with.button->find<engine::picture>("gold_icon")->texture(), "ui/ico_gold_small:filtered");
    // The reward adds three layout items to the four every share button has, so its part has to be
    // left out whole when there is nothing to offer.
    EXPECT_EQ(with.button->layout()->items().size(), 7u);
    for (const auto* b : {&none, &absent}) {
        EXPECT_EQ(b->button->find_child("gold_icon"), nullptr);
        EXPECT_EQ(b->button->layout()->items().size(), 4u);
    }
    // The height is handed out with the button so that a caller can reserve the space for it.
    EXPECT_DOUBLE_EQ(with.height, with.button->preferred_size().y);
    with.button->click();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
