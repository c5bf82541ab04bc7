// The rank screens and their notices: the level-up modal, the rate-us prompt, the respect modal,
// the deal-completed ribbon, the quest-failed notice and the fame-drop notice, for scripted
// players at the rank boundaries (first rank, rank 6, last rank, equal thresholds), each way out.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/device/device_service.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/deal_completed_ribbon.hpp"
#include "game/scripts/ui/fame_drop_view.hpp"
#include "game/scripts/ui/levelup.hpp"
#include "game/scripts/ui/quest_failed_view.hpp"
#include "game/scripts/ui/rateus.hpp"
#include "game/scripts/ui/respect_modal.hpp"
#include "game/scripts/velmora2/equipment_view_state.hpp"
#include "native/core/player.hpp"
#include "native/db/items.hpp"
#include "native/network/share_reward.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/levels_table.hpp"
#include "tests/support/records.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::levelup;
using ui::rateus;

// Drives the rank screens the way a player would: a test logs in or edits a scripted player, opens
// a view, reads its widgets, leaves by a tap or by back, and checks the handler calls and that no
// modal is left. Player data comes in through player_at and edit, while sounds, opened pages and
// graph posts are read back from the engine's own records. Those records run on through a test, so
// loops over several cases clear them or count from a figure taken before the step.
constexpr std::string_view levelup_sound = "ui/SFX_LevelUp.wav";
constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";
constexpr std::string_view reward_sound = "ui/SFX_Premium_Purchase.wav";

// Joins the dialog fixture with a native session, so one test can tap widgets and also answer
// server requests. Both random sources are replaced in SetUp, which makes the advice line and the
// sharing choice predictable.
class rank_notices_test : public velmora_test::dialog_fixture, protected velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        // Records kept for the whole process are reset here and again in TearDown, so neither an
        // earlier test nor a later one sees this test's slots or settings.
        velmora2::reset_process_records();
        ASSERT_TRUE(load_bundle(velmora_test::game_dir / bundle_file));
        // Notes the range asked for and returns advice_pick, or the low end when no pick is set. A
        // test can therefore check both the bounds of the draw and the text that a given pick
        // leads to.
        levelup::set_random_source([this](int low, int high) {
            advice_ranges.emplace_back(low, high);
            return advice_pick.value_or(low);
        });
        velmora2::facebook_sharing::set_random_source([](int low, int) { return low; });
    }
    void TearDown() override {
        velmora2::reset_process_records();
        dialog_fixture::TearDown();
    }

    // A player of that rank and respect total, logged in.
    void player_at(int level, std::int64_t rp = 0) { log_in(login_reply("p1", "Rook", level, rp)); }
    static velmora2::player& me() { return *velmora2::Player_GetInstance(); }
    // Changes a copy of the player's state and hands it back through the call that takes in a
    // state from the server, so the player is updated by that route and not in place. Needs a
    // logged-in player, since me() dereferences the instance.
    template <class F>
    static void edit(F&& f) {
        auto s = me().state();
        f(s);
        velmora2::native::receive_player_state(std::move(s));
    }
    // Gives null both when no modal is open and when the topmost one is of another type, so one
    // check against null covers either case.
    template <class V>
    static std::shared_ptr<V> top() {
        auto m = modal_views();
        return m.empty() ? nullptr : std::dynamic_pointer_cast<V>(m.back());
    }
    static std::vector<std::string> sounds() { return engine::sounds().heard(); }
    // Answers the newest graph request, taken as the last index of the record, so a post must have
    // been made before the call.
    static void answer_post(bool ok) {
        engine::graph_reply reply;
        reply.ok = ok;
        if (!ok) reply.error_message = "denied";
        engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, reply);
    }
    static void set_rated(bool rated) { velmora2::settings().set("rated", rated); }

    // Must lie within the range the level-up asks for, as the source hands it back unchecked. For
    // rank 3 that is 594 to 636, and the test picks 611.
    std::optional<int> advice_pick;
    std::vector<std::pair<int, int>> advice_ranges;
};

// --- level-up -----------------------------------------------------------------------------------

TEST_F(rank_notices_test, the_level_up_shows_the_rank_its_name_and_one_line_of_advice) {
    player_at(3, 300);
    advice_pick = 611;
    // Drops whatever the login and setup played, so the list below holds the level-up's sound
    // alone.
    engine::sounds().clear_record();
    auto v = ui::show_levelup_screen(3);
    ASSERT_EQ(top<levelup>(), v);
    EXPECT_EQ(sounds(), std::vector<std::string>{std::string(levelup_sound)});
    // One entry means one draw per level-up. A second draw would add a range here even if the text
    // came out the same.
    EXPECT_EQ(advice_ranges, (std::vector<std::pair<int, int>>{{594, 636}}));
    const auto& d = v->ui.dialog;
    EXPECT_EQ(d.character->texture(), "ui/characters/ch_advisor_modal:filtered");
    EXPECT_EQ(d.title->text(), text("KEY_LEVELUP"));
    EXPECT_EQ(v->ui.badge->count(), 3);
    EXPECT_EQ(v->ui.badge->texture(), "ui/ico_level_large:filtered");
    EXPECT_EQ(v->ui.rank_name->text(), "Runner");
    EXPECT_EQ(d.speaker->text(), text("KEY_LEVELUP_GUY"));
    EXPECT_EQ(d.text->text(), velmora2::StringsDatabase().get(611));
    EXPECT_FALSE(d.text->text().empty());
    // Sharing and OK exclude each other: with the share button built, the OK pointer stays null.
    ASSERT_TRUE(v->ui.share);
    EXPECT_EQ(v->ui.ok, nullptr);
    const std::string shown = engine::dump_widget_tree(*v->ui.share);
    EXPECT_NE(shown.find("\"Share\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("#reward \"2\""), std::string::npos) << "the present level's sharing reward:\n" << shown;
    // Rectangles are valid only after a layout pass, so this comes before they are read. Portrait
    // and frame are stacked without a gap, and the space above the portrait equals that below the
    // frame: with a screen height of 1, a top at 0.1 goes with a bottom at 0.9.
    d.root->update_layout();
    EXPECT_NEAR(d.character->screen_rect().bottom(), d.frame->screen_rect().top(), 1e-9);
    EXPECT_NEAR(d.character->screen_rect().top(), 1 - d.frame->screen_rect().bottom(), 1e-9) << "the pair centred";
}

TEST_F(rank_notices_test, every_build_marks_the_slots_that_open_at_its_rank) {
    player_at(2, 100);
    namespace evs = velmora2::equipment_view_state;
    std::vector<int> opening;
    // Ids without a slot are passed over. The expected list is read from the database and not
    // written out, so it follows changes in the slot data.
    for (int id = 1; id <= 8; ++id)
        if (auto slot = velmora2::SlotsDatabase().get(id); slot && slot->getUnlockLevel() == 2) opening.push_back(id);
    // Without this an empty list would equal an empty session and the test would pass without
    // having checked a slot.
    ASSERT_FALSE(opening.empty());
    ui::show_levelup_screen(2)->back();
    EXPECT_EQ(evs::load_state().session.slots, opening);
    auto again = opening;
    // Marks are appended, not merged: if slot 3 opens at rank 2, the session holds 3 after the
    // first build and 3, 3 after the second.
    again.insert(again.end(), opening.begin(), opening.end());
    ui::core::show_dialog(ui::core::view::builder<levelup>().build(2, false))->back();
    EXPECT_EQ(evs::load_state().session.slots, again) << "the tutorial's build marks them too";
}

TEST_F(rank_notices_test, rank_names_at_the_first_and_last_rank_and_beyond_the_table) {
    player_at(1);
    // The player stays at rank 1 throughout, so badge and name come from the rank passed in. Rank
    // 12 has the last name; 13 and 40 reuse it while the badge still shows the number given.
    const std::pair<int, std::string> cases[] = {{1, "Corner Kid"}, {12, "Legend"}, {13, "Legend"}, {40, "Legend"}};
    for (const auto& [rank, name] : cases) {
        auto v = ui::show_levelup_screen(rank);
        EXPECT_EQ(v->ui.badge->count(), rank);
        EXPECT_EQ(v->ui.rank_name->text(), name) << rank;
        v->back();
    }
    EXPECT_FALSE(has_modal_views());
}

TEST_F(rank_notices_test, a_sharing_reward_of_0_shows_no_gold_and_no_sharing_shows_ok) {
    velmora_test::load_levels_table(data_dir(), {0, 100, 300});  // rank 1 rewards 0 gold
    player_at(1);
    // The screen announces rank 2 while the player is still at rank 1. The reward follows the
    // player's rank, so it is 0 and both the icon and the number are left out.
    auto v = ui::show_levelup_screen(2);
    const std::string shown = engine::dump_widget_tree(*v->ui.share);
    EXPECT_EQ(shown.find("gold_icon"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("#reward"), std::string::npos) << shown;
    v->back();

    std::vector<std::optional<levelup::result_code>> results;
    // The second argument of build chooses between the two buttons: false leaves out sharing and
    // gives OK in its place.
    auto ok = ui::core::show_dialog(ui::core::view::builder<levelup>().build(2, false),
                                    [&](std::optional<levelup::result_code> r) { results.push_back(r); });
    EXPECT_EQ(ok->ui.share, nullptr);
    ASSERT_TRUE(ok->ui.ok);
    EXPECT_NE(engine::dump_widget_tree(*ok->ui.ok).find("\"OK\""), std::string::npos);
    EXPECT_EQ(ok->ui.ok->texture(), "ui/equipment/btn_64_universal:filtered");
    ASSERT_TRUE(tap(*ok->ui.ok));
    EXPECT_EQ(results, (std::vector<std::optional<levelup::result_code>>{std::nullopt})) << "OK sets no result";
    EXPECT_FALSE(has_modal_views());
}

// Every way out of the level-up, below and from rank 6, rated or not, with what plays and in
// which order the prompt and the level-up end.
TEST_F(rank_notices_test, each_way_out_of_the_level_up) {
    enum class way { close, back, ok, share_ok, share_failed };
    enum class prompt_end { none, close, contact, rate };
    struct way_case {
        const char* name;
        int rank;
        bool rated;
        way how;
        // The prompt comes only from rank 6 on, for a player who has not rated, and after the
        // close button or a share, whether that share succeeds or fails. Back and OK skip it.
        prompt_end prompt;  // none: no prompt is expected
        std::optional<levelup::result_code> result;
        std::vector<std::string> sounds;  // after the level-up's own sound
    };
    const std::string n(notice_sound), r(reward_sound);
    // Close and back report RESULT_CANCEL, while OK and sharing end without a result. The notice
    // sound goes with the prompt and the reward sound with a successful share; at rank 7 both are
    // heard, the notice first.
    const way_case cases[] = {
        {"rank 5 close", 5, false, way::close, prompt_end::none, levelup::RESULT_CANCEL, {}},
        {"rank 5 share", 5, false, way::share_ok, prompt_end::none, std::nullopt, {r}},
        {"rank 5 failed share", 5, false, way::share_failed, prompt_end::none, std::nullopt, {}},
        {"rank 6 close", 6, false, way::close, prompt_end::close, levelup::RESULT_CANCEL, {n}},
        {"rank 6 close, prompt answered", 6, false, way::close, prompt_end::contact, levelup::RESULT_CANCEL, {n}},
        {"rank 6 close, rated", 6, true, way::close, prompt_end::none, levelup::RESULT_CANCEL, {}},
        {"rank 6 back", 6, false, way::back, prompt_end::none, levelup::RESULT_CANCEL, {}},
        {"rank 6 OK", 6, false, way::ok, prompt_end::none, std::nullopt, {}},
        {"rank 7 share, then rate", 7, false, way::share_ok, prompt_end::rate, std::nullopt, {n, r}},
        {"rank 7 failed share, then close", 7, false, way::share_failed, prompt_end::close, std::nullopt, {n}},
        {"rank 12 share, rated", 12, true, way::share_ok, prompt_end::none, std::nullopt, {r}},
    };
    // The player remains at rank 5 for all cases, so it is the rank given to the builder that
    // decides whether the prompt appears.
    player_at(5, 1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because answering the prompt with contact or rate in an earlier
        // case leaves the player marked as rated.
        set_rated(c.rated);
        engine::sounds().clear_record();
        std::vector<std::string> order;
        std::vector<std::optional<levelup::result_code>> results;
        const bool sharing = c.how != way::ok;
        // Built directly and not through show_levelup_screen, which is where the level-up sound is
        // played. That keeps it out of the lists compared below.
        auto v = ui::core::show_dialog(ui::core::view::builder<levelup>().build(c.rank, sharing),
                                       [&](std::optional<levelup::result_code> res) {
                                           // Looks at the modals at the moment the handler runs. A
                                           // prompt or level-up still open then would give the
                                           // other text and fail the order check.
                                           order.push_back(has_modal_views() ? "levelup ended over a modal" : "levelup ended");
                                           results.push_back(res);
                                       });
        switch (c.how) {
        case way::close: ASSERT_TRUE(tap(*v->ui.dialog.close_button)); break;
        case way::back: v->back(); break;
        case way::ok: ASSERT_TRUE(tap(*v->ui.ok)); break;
        case way::share_ok:
        case way::share_failed:
        {
            server->reply(std::string(velmora2::native::network::share_reward_path));
            // The request record is not cleared between cases, so the count is taken first. After
            // two taps it may have grown by one only, which shows that the second tap posted
            // nothing.
            const auto posts = engine::facebook().graph_requests().size();
            ASSERT_TRUE(tap(*v->ui.share));
            EXPECT_TRUE(v->sharing());
            EXPECT_TRUE(v->valid()) << "open while the share runs";
            EXPECT_FALSE(tap(*v->ui.share)) << "a second tap while it runs reaches the busy overlay";
            EXPECT_EQ(engine::facebook().graph_requests().size(), posts + 1);
            // The post is answered first and the network run after it, so that whatever the answer
            // sends to the server is carried through before the checks.
            answer_post(c.how == way::share_ok);
            run_network();
            break;
        }
        }
        // Null here can also mean that the level-up itself is still on top. The order check
        // further down tells the two apart, since it needs the level-up's handler to have run.
        auto prompt = top<rateus>();
        if (c.prompt == prompt_end::none) {
            EXPECT_EQ(prompt, nullptr);
        } else {
            ASSERT_NE(prompt, nullptr);
            EXPECT_TRUE(v->valid()) << "the level-up waits under the prompt";
            // The level-up's handler must wait until the prompt has gone, even though the player
            // has already chosen a way out.
            EXPECT_TRUE(order.empty());
            switch (c.prompt) {
            case prompt_end::close: ASSERT_TRUE(tap(*prompt->ui.dialog.close_button)); break;
            case prompt_end::contact: ASSERT_TRUE(tap(*prompt->ui.contact)); break;
            case prompt_end::rate: ASSERT_TRUE(tap(*prompt->ui.rate)); break;
            case prompt_end::none: break;
            }
            // Closing the prompt keeps it for a later level-up; contact and rate both use it up.
            EXPECT_EQ(rateus::available(), c.prompt == prompt_end::close);
        }
        EXPECT_EQ(order, std::vector<std::string>{"levelup ended"}) << "the prompt closed first";
        EXPECT_EQ(results, (std::vector<std::optional<levelup::result_code>>{c.result}));
        auto heard = sounds();
        // Taken out wherever it occurs, so that a case left by a button and one left by back can
        // be compared with the same kind of list.
        std::erase(heard, "ui/UI_Back.wav");  // the close buttons' click
        EXPECT_EQ(heard, c.sounds);
        EXPECT_FALSE(has_modal_views());
        // Counts views and not just open modals, so a level-up or prompt that was closed but kept
        // alive would be noticed before the next case.
        EXPECT_EQ(ui::event_view::count(), 0u);
    }
}

// No login is made here on purpose. Tapping share must then post nothing, leave the level-up open
// and not set its sharing state, so the player can still go back.
TEST_F(rank_notices_test, a_share_without_a_player_does_nothing) {
    auto v = ui::core::show_dialog(ui::core::view::builder<levelup>().build(3, true));
    ASSERT_TRUE(tap(*v->ui.share));
    EXPECT_TRUE(engine::facebook().graph_requests().empty());
    EXPECT_TRUE(v->valid());
    EXPECT_FALSE(v->sharing());
    v->back();
}

// --- rate-us ------------------------------------------------------------------------------------

TEST_F(rank_notices_test, the_rate_us_prompt_layout) {
    auto v = ui::core::show_dialog(rateus::create());
    const auto& d = v->ui.dialog;
    EXPECT_EQ(d.character->texture(), "ui/characters/ch_runner_modal_1:filtered");
    EXPECT_EQ(d.title->text(), "Rate Velmora");
    EXPECT_EQ(d.speaker->text(), text("KEY_RATEUS_GUY"));
    EXPECT_EQ(d.text->text(), text("KEY_RATEUS_TEXT"));
    EXPECT_EQ(d.text->rows(), 4);
    EXPECT_EQ(v->ui.contact->text(), "Contact Us");
    EXPECT_EQ(v->ui.contact->texture(), "ui/btn_share:filtered");
    EXPECT_EQ(v->ui.rate->text(), "Rate Us");
    EXPECT_EQ(v->ui.rate->texture(), "ui/btn_lower_normal:filtered");
    EXPECT_EQ(d.close_button->click_sound(), "ui/UI_Back.wav");
    v->back();
}

TEST_F(rank_notices_test, contact_and_rate_store_rated_at_once_and_open_their_page) {
    struct choice_case {
        const char* name;
        const char* os;
        bool rate;  // Rate Us, else Contact Us
        std::optional<std::string> opened_prefix;
    };
    const choice_case cases[] = {
        {"contact", "android", false, "url mailto:support@example.com?subject="},
        {"rate on android", "android", true, "url " + bundle().configuration.google_play_link},
        {"rate on iOS", "iOS", true, "url " + bundle().configuration.app_store_link},
        {"rate elsewhere", "Windows Phone", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file goes first and the restart second: a restart takes up what is stored, so the
        // other order would carry the former case's rated mark into this one.
        engine::files().remove(velmora2::settings_path);
        restart_game_records();
        engine::device().clear_opened();
        // Works on a copy of the device facts and changes only the system name, so the other facts
        // stay as the fixture set them.
        auto facts = engine::device().facts();
        facts.os_name = c.os;
        engine::device().set_facts(facts);
        ASSERT_TRUE(rateus::available());
        std::vector<std::optional<rateus::ending>> ends;
        auto v = ui::core::show_dialog(rateus::create(), [&](std::optional<rateus::ending> e) { ends.push_back(e); });
        ASSERT_TRUE(tap(c.rate ? *v->ui.rate : *v->ui.contact));
        EXPECT_EQ(ends, (std::vector<std::optional<rateus::ending>>{c.rate ? rateus::rate_us : rateus::contact_us}));
        EXPECT_FALSE(has_modal_views());
        const auto& opened = engine::device().opened();
        if (c.opened_prefix) {
            ASSERT_EQ(opened.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The mail link needs it because the text after "subject=" is not fixed by the
            // case.
            EXPECT_EQ(describe(opened[0]).rfind(*c.opened_prefix, 0), 0u) << describe(opened[0]);
        } else {
            // On a system with no store page nothing is opened, yet the choice still ends as
            // rate_us and the player still counts as rated.
            EXPECT_TRUE(opened.empty());
        }
        EXPECT_FALSE(rateus::available());
        restart_game_records();
        EXPECT_FALSE(rateus::available()) << "written at once: a restart still knows";
    }
}

TEST_F(rank_notices_test, closing_the_prompt_leaves_it_available) {
    // The second round also shows that the first left nothing behind. The test relies on the
    // settings file being absent at its start, so no setting may be stored before the loop.
    for (bool by_back : {false, true}) {
        auto v = ui::core::show_dialog(rateus::create());
        if (by_back) v->back();
        else ASSERT_TRUE(tap(*v->ui.dialog.close_button));
        EXPECT_FALSE(has_modal_views());
        EXPECT_TRUE(rateus::available());
        EXPECT_FALSE(engine::files().exists(velmora2::settings_path)) << "nothing written";
    }
    EXPECT_TRUE(engine::device().opened().empty());
}

// --- respect modal ------------------------------------------------------------------------------

TEST_F(rank_notices_test, the_respect_modal_shows_rank_points_to_next_and_the_bar) {
    // Ranks at 0, 100, 300, 300 and 700 RP: rank 3 and 4 share a threshold.
    velmora_test::load_levels_table(data_dir(), {0, 100, 300, 300, 700});
    struct respect_case {
        const char* name;
        int level;
        std::int64_t rp;
        std::string rank;
        std::optional<std::string> to_next;
        double bar;
    };
    // The bar is the share of the way from this rank's threshold to the next, held between 0 and
    // 1. At rank 2 with 320 RP it is 220 / 200, shown as 1, and with 90 RP it is -10 / 200, shown
    // as 0. The points to go are not held: 300 - 320 gives -20. With equal thresholds the way is 0
    // long and the bar stays at 0. The last rank has no label and a full bar.
    const respect_case cases[] = {
        {"first rank", 1, 25, "Corner Kid", "75 RP to next Rank", 0.25},
        {"at the threshold", 2, 100, "Lookout", "200 RP to next Rank", 0},
        {"next threshold reached", 2, 320, "Lookout", "-20 RP to next Rank", 1},
        {"below the threshold", 2, 90, "Lookout", "210 RP to next Rank", 0},
        {"equal thresholds", 3, 300, "Runner", "0 RP to next Rank", 0},
        {"top rank", 5, 800, "Dealer", std::nullopt, 1},
        {"beyond the table", 9, 9000, "Dealer", std::nullopt, 1},
    };
    player_at(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit([&](velmora2::player_state& s) {
            s.level = c.level;
            s.respect_points = c.rp;
        });
        auto v = ui::respect_modal::show();
        EXPECT_EQ(v->ui.dialog.title->text(), "Respect");
        EXPECT_EQ(v->ui.dialog.speaker->text(), text("KEY_ADVISOR"));
        EXPECT_EQ(v->ui.hint->text(), text("KEY_RESPECT_INFO_HINT"));
        // The badge shows the level as it is, even 9 in a table of five ranks, while the name
        // stops at the last rank of the table.
        EXPECT_EQ(v->ui.badge->count(), c.level);
        EXPECT_EQ(v->ui.rank_name->text(), c.rank);
        if (c.to_next) {
            ASSERT_TRUE(v->ui.to_next);
            EXPECT_EQ(v->ui.to_next->text(), *c.to_next);
        } else {
            EXPECT_EQ(v->ui.to_next, nullptr);
        }
        EXPECT_DOUBLE_EQ(v->ui.bar->value(), c.bar);
        EXPECT_EQ(v->ui.bar->texture(), "ui/main/bar_topbar_green:filtered");
        EXPECT_TRUE(v->ui.bar->text().empty());
        EXPECT_EQ(v->ui.boosts.frame, nullptr) << "no respect boost";
        v->back();
        EXPECT_EQ(v->result(), ui::respect_modal::RESULT_CANCEL);
        EXPECT_FALSE(has_modal_views());
    }
}

TEST_F(rank_notices_test, respect_boosts_count_down_and_the_box_goes_with_the_last) {
    player_at(2, 150);
    const double now = start_time;
    edit([&](velmora2::player_state& s) {
        // Boosts are grouped by the rounded label, so 2.0 and 2.02 share the x2 row, which counts
        // down to the later end: 3 seconds and not 2. A boost has to have started before now to be
        // listed.
        s.bonuses = {velmora2::bonus_record{"RespectBoostBonus",
                                            {{"a", 2.0, now - 5, now + 3},
                                             {"b", 2.02, now - 5, now + 2},
                                             {"c", 3.0, now - 5, now + 1},
                                             {"d", 4.0, now, now + 9}},
                                            0,
                                            0}};
    });
    auto v = ui::respect_modal::show();
    ASSERT_NE(v->ui.boosts.frame, nullptr);
    EXPECT_EQ(v->boosts.size(), 2u) << "x2 shared by 2.0 and 2.02, x3; x4 starts now and is not listed";
    ASSERT_EQ(v->ui.boosts.rows.count("x2"), 1u);
    EXPECT_EQ(v->ui.boosts.rows.at("x2").title->text(), text("KEY_RP_BOOST_TITLE"));
    v->update(0);
    EXPECT_EQ(v->ui.boosts.rows.at("x2").time_label->text(), ui::format::duration_string(3));
    auto& root = *v->ui.dialog.root;
    const auto& kids = root.children();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0], v->ui.dialog.character);
    EXPECT_EQ(kids[1], v->ui.boosts.frame) << "over the advisor, under the frame";
    EXPECT_EQ(kids[2], v->ui.dialog.frame);
    root.update_layout();
    EXPECT_NEAR(v->ui.boosts.frame->screen_rect().bottom(), v->ui.dialog.frame->screen_rect().top() - 2 * ui::config().vspacing,
                1e-9);

    // Clock and update get the same step, clock first, so the rows are refreshed against the later
    // time. At 1.5 seconds x3, which lasted 1, is hidden, while x2 has 1.5 left and keeps the box
    // open.
    velmora2::native::clock().advance(1.5);
    v->update(1.5);
    EXPECT_TRUE(v->ui.boosts.rows.at("x3").widget->hidden());
    EXPECT_FALSE(v->ui.boosts.frame->hidden());
    velmora2::native::clock().advance(2);
    v->update(2);
    // At 3.5 seconds x2 has ended too and the box goes. The x4 boost is running by now but brings
    // no row, as the rows are those found when the modal was built.
    EXPECT_TRUE(v->ui.boosts.frame->hidden());
    ASSERT_TRUE(tap(*v->ui.dialog.close_button));
    EXPECT_FALSE(has_modal_views());
}

// --- deal-completed ribbon ------------------------------------------------------------------------

TEST_F(rank_notices_test, the_ribbon_fills_fades_and_ends_once_after_about_a_second) {
    player_at(1, 50);
    std::vector<std::optional<ui::deal_completed_ribbon::ending>> ends;
    auto v = ui::deal_completed_ribbon::show(50, [&](std::optional<ui::deal_completed_ribbon::ending> e) { ends.push_back(e); });
    ASSERT_EQ(modal_views().size(), 1u);
    EXPECT_EQ(v->ui.label->text(), "+50");
    // 50 of the 100 points from rank 1 to rank 2, hence 0.5. The bar itself starts at 0 and fills
    // towards this target.
    EXPECT_DOUBLE_EQ(v->target, 0.5);
    EXPECT_DOUBLE_EQ(v->opacity(), 40);
    // Opacity is kept on a scale of 0 to 255 and handed to the tint as a fraction.
    EXPECT_EQ(v->ui.root_widget->tint().a, 40 / 255.0);
    EXPECT_EQ(v->ui.bar->value(), 0);
    EXPECT_TRUE(v->ui.bar->text().empty());
    EXPECT_EQ(v->ui.root_widget->texture(), "ui/modal_wide_window_green:filtered");
    EXPECT_EQ(v->ui.bar_icon->texture(), "ui/ico_rp_sidemenu");

    double peak = 0, elapsed = 0;
    int frames = 0;
    // The limit of 200 frames, 10 seconds of play, turns a ribbon that never ends into a failed
    // check and not an endless loop.
    while (ends.empty() && frames < 200) {
        engine::frames().tick(0.05);
        elapsed += 0.05;
        ++frames;
        if (v->valid()) peak = std::max(peak, v->opacity());
    }
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], ui::deal_completed_ribbon::played);
    EXPECT_DOUBLE_EQ(peak, 255);
    EXPECT_DOUBLE_EQ(v->ui.bar->value(), 0.5) << "the bar keeps its target";
    EXPECT_DOUBLE_EQ(v->opacity(), 40) << "faded back";
    EXPECT_GT(elapsed, 1.0);
    EXPECT_LT(elapsed, 1.5);
    EXPECT_FALSE(has_modal_views());
    // Half a second more, to show that the ended ribbon does not call its handler again.
    for (int i = 0; i < 10; ++i) engine::frames().tick(0.05);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(rank_notices_test, the_ribbons_bar_at_the_boundaries) {
    velmora_test::load_levels_table(data_dir(), {0, 100, 300, 300, 700});
    struct bar_case {
        const char* name;
        int level;
        std::int64_t rp;
        double target;
        bool rank_up;
    };
    // Unlike the respect modal's bar, the target is not cut off at 1: rank 2 with 400 RP gives 300
    // / 200 = 1.5. Reaching the next threshold is what brings the rank-up text, so equal
    // thresholds show it with a target of 0. The top rank has no next threshold and gets neither.
    const bar_case cases[] = {
        {"first rank", 1, 50, 0.5, false},
        {"next threshold reached", 2, 300, 1, true},
        {"beyond it", 2, 400, 1.5, true},
        {"equal thresholds", 3, 300, 0, true},
        {"top rank", 5, 900, 0, false},
    };
    player_at(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit([&](velmora2::player_state& s) {
            s.level = c.level;
            s.respect_points = c.rp;
        });
        // Only created, not shown as a dialog, so the starting values can be read without any
        // frame running. It is finalized by hand before the next case.
        auto v = ui::deal_completed_ribbon::create();
        EXPECT_EQ(v->ui.label->text(), "+0") << "no amount given";
        EXPECT_DOUBLE_EQ(v->target, c.target);
        EXPECT_EQ(v->ui.bar->text(), c.rank_up ? "RANK UP!" : "");
        v->finalize();
    }
}

TEST_F(rank_notices_test, back_ends_the_ribbon_at_once_and_nothing_of_it_runs_afterwards) {
    player_at(1, 50);
    std::vector<std::optional<ui::deal_completed_ribbon::ending>> ends;
    auto v = ui::deal_completed_ribbon::show(50, [&](std::optional<ui::deal_completed_ribbon::ending> e) { ends.push_back(e); });
    // Two ticks bring the ribbon into its fade, which the opacity above 40 confirms. Going back
    // has to interrupt a running phase for the test to mean anything.
    engine::frames().tick(0.1);
    engine::frames().tick(0.1);
    const double shown = v->opacity();
    EXPECT_GT(shown, 40);
    v->back();
    v->back();
    EXPECT_EQ(ends, (std::vector<std::optional<ui::deal_completed_ribbon::ending>>{ui::deal_completed_ribbon::back_key}));
    EXPECT_FALSE(has_modal_views());
    // Two seconds, longer than a whole ribbon takes, so any phase still scheduled would have
    // changed the opacity or called the handler by then.
    for (int i = 0; i < 40; ++i) engine::frames().tick(0.05);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_DOUBLE_EQ(v->opacity(), shown) << "no phase ran afterwards";
}

// --- quest failed -------------------------------------------------------------------------------

TEST_F(rank_notices_test, the_quest_failed_notice_names_the_giver_and_closes_once) {
    player_at(1);
    velmora2::quest_record q;
    q.id = "a";
    q.class_name = "TimedQuest";
    q.character = "Punk Girl";
    // The notice uses the first entry as the speaker's line and the fourth as its text. The colour
    // tags count as markup and are absent from the plain text.
    q.story = {"Punk Girl, Roxy", "Bring it.", "Nice.", "You never [color v='#FF0000']showed[/color]."};
    velmora2::quest_record stranger = q;
    stranger.id = "b";
    // An unknown character falls back to picture 0. The speaker's line still comes from the story,
    // so it is the same for both quests.
    stranger.character = "Nobody we know";
    edit([&](velmora2::player_state& s) { s.quests = {q, stranger}; });

    struct close_case {
        const char* quest;
        bool by_back;
        const char* picture;
    };
    const close_case cases[] = {
        {"a", false, "ui/characters/ch_job_modal_4:filtered"},
        {"b", true, "ui/characters/ch_job_modal_0:filtered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quest);
        // The list of opened screens grows from case to case, so the check is for one more entry
        // than before and not for a fixed size.
        const auto opened_before = velmora_test::opened_screens().size();
        std::vector<std::string> order;
        auto v = ui::quest_failed_view::show(me().getQuest(c.quest), [&](std::optional<ui::quest_failed_view::result_code> result) {
            order.push_back(has_modal_views() ? "handler over a modal" : "handler");
            EXPECT_EQ(result, ui::quest_failed_view::RESULT_CANCEL);
        });
        const auto& d = v->ui.dialog;
        EXPECT_EQ(d.title->text(), "Job Expired!");
        EXPECT_EQ(d.character->texture(), c.picture);
        EXPECT_EQ(d.icon->texture(), "ui/vault/backlight_vault:filtered");
        EXPECT_EQ(d.speaker->text(), "Punk Girl, Roxy");
        EXPECT_EQ(v->ui.text->plain_text(), "You never showed.");
        EXPECT_DOUBLE_EQ(v->ui.text->size().y, ui::quest_failed_view::text_height);
        EXPECT_EQ(d.close_button->click_sound(), "ui/UI_Back.wav");
        if (c.by_back) v->back();
        else ASSERT_TRUE(tap(*d.close_button));
        // A second way out after the tap or back must change nothing: the handler has run once and
        // no further screen is recorded.
        v->back();
        EXPECT_EQ(order, std::vector<std::string>{"handler"});
        const auto opened = velmora_test::opened_screens();
        ASSERT_EQ(opened.size(), opened_before + 1);
        EXPECT_EQ(opened.back(), "ui.quest_failed_view");
    }
}

TEST_F(rank_notices_test, a_quest_without_a_story_shows_the_default_picture_and_no_texts) {
    // Passes no quest and no handler, and no player is logged in. The notice must still build,
    // with picture 0 and empty texts, and close normally.
    auto v = ui::quest_failed_view::show(nullptr);
    EXPECT_EQ(v->ui.dialog.character->texture(), "ui/characters/ch_job_modal_0:filtered");
    EXPECT_TRUE(v->ui.dialog.speaker->text().empty());
    EXPECT_TRUE(v->ui.text->text().empty());
    v->back();
    EXPECT_FALSE(has_modal_views());
}

// --- fame drop ----------------------------------------------------------------------------------

TEST_F(rank_notices_test, the_fame_drop_notice_tells_the_time_away_and_the_fame_lost) {
    struct fame_case {
        std::int64_t fame;
        std::int64_t seconds;
        std::string time;
        std::string loss;
        bool by_back;
    };
    // Times are given in two units, the second kept even at 0: 190800 seconds is 2 d 5 h and 3600
    // is 1 h 0 m, while less than a minute shows seconds alone. The loss always carries its minus
    // sign, so no fame lost reads -0.
    const fame_case cases[] = {
        {25, 2 * 86400 + 5 * 3600, "2 d 5 h", "-25", false},
        {3, 42, "42 s", "-3", true},
        {0, 3600, "1 h 0 m", "-0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        int handled = 0;
        // Back and the button both report RESULT_OK, as the notice offers nothing to cancel. The
        // handler runs after the view has left the modal list, so it could open another one.
        auto v = ui::fame_drop_view::show(c.fame, c.seconds, [&](std::optional<ui::fame_drop_view::result_code> r) {
            EXPECT_FALSE(has_modal_views()) << "closed before the handler";
            EXPECT_EQ(r, ui::fame_drop_view::RESULT_OK);
            ++handled;
        });
        const auto& d = v->ui.dialog;
        EXPECT_EQ(d.title->text(), "Stay sharp!");
        EXPECT_EQ(d.close_button, nullptr) << "no close button";
        EXPECT_EQ(d.character->texture(), "ui/characters/ch_advisor_modal:filtered");
        EXPECT_EQ(d.speaker->text(), text("KEY_ADVISOR_FULL"));
        EXPECT_EQ(d.text->rows(), 3);
        EXPECT_EQ(v->ui.time->text(), c.time);
        EXPECT_EQ(v->ui.loss->text(), c.loss);
        EXPECT_EQ(v->ui.ok->text(), "Lets hustle!");
        if (c.by_back) v->back();
        else ASSERT_TRUE(tap(*v->ui.ok));
        v->back();
        EXPECT_EQ(handled, 1);
    }
}

}  // namespace
