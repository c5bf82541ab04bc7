// The leaderboards: the podium's order and shine, the rows with the line after the 10th place
// and their digit-grouped scores against the podium's plain ones, paging through the boards
// with wrap-around and one dot per board, the user's row centred, the friends ranking logged in
// to Facebook or not, replies that come late or for the other category, and taps that open the
// private chat. Boards and rankings come from the scripted server; Facebook from the headless
// service.

#include "game/scripts/ui/top_hustlers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "game/scripts/social/social_ids.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/profile_bar.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/ui/widgets/leaderboard_row.hpp"
#include "native/core/world.hpp"
#include "native/network/network.hpp"
#include "tests/game/scripts/ui/status_panel_fixture.hpp"
#include "tests/support/leaderboards.hpp"
#include "tests/support/recording_navigator.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using ui::top_hustlers;
using velmora_test::ranked_row;
using velmora_test::scripted_board;

constexpr std::int64_t user_respect = 250;

// Every test here starts logged in as "p1". Network replies and Facebook answers arrive only when
// a test scripts them and runs frames, so a reply must be scripted before the frames that send its
// request.
class top_hustlers_test : public velmora_test::status_panel_fixture {
protected:
    void SetUp() override {
        // The base set-up goes first because the login on the next line relies on what it
        // prepares.
        status_panel_fixture::SetUp();
        // The id "p1" and the nickname "Rook" are what later tests look for when they check which
        // row, podium place or shine belongs to the user.
        log_in(login_reply("p1", "Rook", 3, user_respect));
        nav = std::make_shared<velmora_test::recording_navigator>();
    }

    // The next answers to the boards and the friends ranking.
    void boards_are(const std::vector<scripted_board>& boards) {
        // This only stores the answer and sends nothing. Calling it again before a later request
        // gives that request different boards.
        server->reply(std::string(proto::leaderboards_path), velmora_test::boards_reply(boards));
    }
    void friends_are(const std::vector<ranked_row>& rows) {
        server->reply(std::string(proto::friends_path), velmora_test::friends_reply(rows));
    }
    std::size_t requests_to(std::string_view path) const {
        std::size_t n = 0;
        // The comparison adds 0 or 1. Only requests that reached the server are counted, so one
        // still waiting in the network queue does not show up here.
        for (const auto& r : server->requests()) n += r.wire.path == path;
        return n;
    }

    // No frame runs here, so a test can still see the bars at their starting positions or switch
    // category while they slide.
    std::shared_ptr<top_hustlers> open() {
        view = top_hustlers::show(nav);
        return view;
    }
    // Frames until the slides have ended and the replies are in (2.5 s).
    void settle() { tick(0.125, 20); }
    // The reply is scripted before the screen opens, and settling then carries the slide, the
    // request and the drawing through to the end.
    std::shared_ptr<top_hustlers> open_on(const std::vector<scripted_board>& boards) {
        boards_are(boards);
        open();
        settle();
        return view;
    }

    // Opens the screen and runs frames of 1/16 s until the podium stands (no more).
    void open_until_drawn(const std::vector<scripted_board>& boards) {
        // Stopping at the first drawn frame matters for the flash of the rays: it is short, and a
        // full settle would run past its end.
        boards_are(boards);
        open();
        // The limit of 100 frames, 6.25 s, turns a podium that is never drawn into a failed
        // assertion instead of an endless loop.
        for (int i = 0; i < 100 && view->ui.winners.empty(); ++i) tick(0.0625);
        ASSERT_FALSE(view->ui.winners.empty());
    }
    // Opens the screen and runs frames until the boards request is queued, not yet sent.
    void open_until_boards_queued() {
        // This stops in the gap between queueing and sending, so a test can close the screen or
        // change category while the reply is still to come.
        open();
        for (int i = 0; i < 100 && velmora2::native::network::queued_count() == 0; ++i) tick(0.0625);
        ASSERT_EQ(velmora2::native::network::queued_count(), 1u);
        ASSERT_EQ(requests_to(proto::leaderboards_path), 0u);
    }

    // Logs in to Facebook as user 777 (the stored identity that `logged_in` asks for).
    static void connect_facebook() {
        // The login has to be started before it is answered, because the answer below belongs to
        // an attempt already under way.
        velmora2::social_ids().login(velmora2::facebook_network, {});
        answer_facebook_login();
    }
    // Kept apart from connect_facebook so that a test can start the login by tapping the connect
    // button and supply only the answer.
    static void answer_facebook_login() {
        auto& fb = engine::facebook();
        fb.report_login_state(1, "TOKEN", std::nullopt);
        engine::graph_reply me;
        me.data = util::table{{"id", "777"}};
        // The answer goes to the newest graph request, so this relies on the login report above
        // having just made the identity request.
        fb.answer_graph(fb.graph_requests().size() - 1, me);
    }
    // The index of the last graph request to "me/friends", or none.
    static std::optional<std::size_t> friends_graph_request() {
        const auto& all = engine::facebook().graph_requests();
        // The check runs before the decrement, so the unsigned index goes from size - 1 down to 0
        // and an empty list is never entered. Searching from the end finds the latest load when
        // Friends was opened more than once.
        for (std::size_t i = all.size(); i-- > 0;)
            if (all[i].path == "me/friends") return i;
        return std::nullopt;
    }
    // A friends request must already be waiting, since its index is dereferenced without a check;
    // the tests assert that first.
    static void answer_friends_graph(const std::vector<std::string>& ids) {
        engine::graph_reply reply;
        reply.data = util::value::make_table();
        // A reference, so the table assigned next becomes part of the reply itself and not of a
        // copy.
        auto& list = reply.data["data"];
        list = util::value::make_table();
        std::int64_t n = 0;
        // Keys start at 1 and follow the order given: {"fb2", "fb1"} puts fb2 at 1 and fb1 at 2.
        // One test checks that the server request keeps this order.
        for (const auto& id : ids) list[++n] = util::table{{"id", id}, {"name", "Friend " + id}};
        engine::facebook().answer_graph(*friends_graph_request(), reply);
    }

    // What the podium shows, left to right.
    std::vector<std::string> podium(std::string_view part) const {
        // The part is the id of a label, except "shine", which reports whether the column has
        // rays. A column without the label adds nothing, so the result comes out shorter and a
        // comparison fails.
        std::vector<std::string> out;
        for (const auto& w : view->ui.winners) {
            if (part == "shine") out.push_back(w.rays ? "shines" : "-");
            else if (auto l = w.root->find<engine::text_label>(part)) out.push_back(l->text());
        }
        return out;
    }
    // The list's items, top to bottom: a row by its place ("#4"), the other items by name.
    std::vector<std::string> list_items() const {
        std::vector<std::string> out;
        for (const auto& item : view->ui.leaderboard_layout->items()) {
            // Items without a widget are left out, so positions in this result can differ from
            // indices into items().
            if (!item.widget) continue;
            // Both the label and the id must match, so another item that happened to hold a
            // "place" label would still be listed by name.
            if (auto place = item.widget->find<engine::text_label>("place"); place && item.widget->id() == "leaderboard_row")
                out.push_back("#" + place->text());
            else
                out.push_back(item.widget->id());
        }
        return out;
    }
    // The row of a place in the list.
    engine::widget_ptr row_at(const std::string& place) const {
        for (const auto& item : view->ui.leaderboard_layout->items()) {
            if (!item.widget || item.widget->id() != "leaderboard_row") continue;
            // The text compared is the rank the server sent, not the position. With tied ranks the
            // first match from the top is returned.
            if (item.widget->find<engine::text_label>("place")->text() == place) return item.widget;
        }
        // Podium places have no row in the list, so asking for one of them normally ends here with
        // null.
        return nullptr;
    }
    std::string title() const { return view->ui.title->text(); }
    std::vector<std::string> dots() const {
        std::vector<std::string> out;
        // Any texture name that contains "active" counts as on, even "inactive", so the texture of
        // an unlit dot must not contain that word.
        for (const auto& d : view->ui.dots) out.push_back(d->texture().find("active") != std::string::npos ? "on" : "off");
        return out;
    }
    // Rows "q1".."qn" with the user's row at `user_place` (1-based; 0: not on the board).
    static std::vector<ranked_row> rows_with_user(int n, int user_place) {
        auto rows = velmora_test::numbered_rows(n);
        // Only the id changes; the rank and the score stay as generated. The place must not exceed
        // n: place 40 of 60 rewrites rows[39].
        if (user_place > 0) rows[static_cast<std::size_t>(user_place - 1)].id = "p1";
        return rows;
    }

    std::shared_ptr<velmora_test::recording_navigator> nav;
    // Holding the screen here keeps the object alive after it closes, so tests can still ask
    // whether it is valid and what it stored.
    std::shared_ptr<top_hustlers> view;
};

// --- the podium ---------------------------------------------------------------------------

struct podium_case {
    const char* name;
    // The rows are in the order the server sends them. The expected podium vectors run left to
    // right as drawn, so with two or more rows the winner is the second entry.
    std::vector<ranked_row> rows;
    std::vector<std::string> nicknames, places, scores, shine, list;
};
// GoogleTest finds this function by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const podium_case& c, std::ostream* os) { *os << c.name; }

// Joining the fixture with the parameter interface lets the cases below use the same helpers as
// the plain tests.
class top_hustlers_podium : public top_hustlers_test, public ::testing::WithParamInterface<podium_case> {};

TEST_P(top_hustlers_podium, stands_second_first_third_and_shines_on_the_users_place) {
    const auto& c = GetParam();
    open_on({{"Fame", c.rows}});
    EXPECT_EQ(podium("nickname"), c.nicknames);
    EXPECT_EQ(podium("place"), c.places);
    EXPECT_EQ(podium("score"), c.scores);
    EXPECT_EQ(podium("shine"), c.shine);
    EXPECT_EQ(list_items(), c.list);
    EXPECT_TRUE(view->ui.top_wrapper->visible());
    // The rotation should run exactly when some column shines, so the expected animation is
    // derived from the case and needs no field of its own.
    bool shines = std::find(c.shine.begin(), c.shine.end(), "shines") != c.shine.end();
    EXPECT_EQ(view->animations.animation("rays_rotation_animation") != nullptr, shines);
}

// The boards have 0, 1, 2, 3 and 5 rows, so each size of podium is covered. In the last case q2
// has server rank 1 but stands as "2nd", because the podium counts positions, while q4 in fourth
// position is listed as "#3", its server rank.
INSTANTIATE_TEST_SUITE_P(
    cases, top_hustlers_podium,
    ::testing::Values(
        podium_case{"no_rows_the_user_alone_with_the_respect_points",
                    {},
                    {"Rook"},
                    {"1st"},
                    {std::to_string(user_respect)},
                    {"shines"},
                    {"facebook_row_item", "end"}},
        podium_case{"one_row", {{"q1", 1, 50}}, {"Nick q1"}, {"1st"}, {"50"}, {"-"}, {"facebook_row_item", "end"}},
        podium_case{"two_rows_second_then_first",
                    {{"q1", 1, 50}, {"q2", 2, 40}},
                    {"Nick q2", "Nick q1"},
                    {"2nd", "1st"},
                    {"40", "50"},
                    {"-", "-"},
                    {"facebook_row_item", "end"}},
        podium_case{"the_user_third",
                    {{"q1", 1, 50}, {"q2", 2, 40}, {"p1", 3, 30}},
                    {"Nick q2", "Nick q1", "Rook"},
                    {"2nd", "1st", "3rd"},
                    {"40", "50", "30"},
                    {"-", "-", "shines"},
                    {"facebook_row_item", "end"}},
        podium_case{"places_by_position_rows_by_the_servers_rank",
                    {{"q1", 1, 9}, {"q2", 1, 9}, {"q3", 3, 7}, {"q4", 3, 7}, {"q5", 5, 1}},
                    {"Nick q2", "Nick q1", "Nick q3"},
                    {"2nd", "1st", "3rd"},
                    {"9", "9", "7"},
                    {"-", "-", "-"},
                    {"#3", "#5", "facebook_row_item", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The podium takes the first three rows, so each expected list begins at "#4".
struct separator_case {
    int rows;
    std::vector<std::string> list;
};

TEST_F(top_hustlers_test, the_white_line_stands_between_the_10th_and_the_11th_place) {
    // Ten rows are the edge: nothing follows the 10th place, so no line is drawn. The eleventh row
    // brings it in, and further rows do not add a second one.
    for (const auto& c : {separator_case{10, {"#4", "#5", "#6", "#7", "#8", "#9", "#10", "facebook_row_item", "end"}},
                          separator_case{11, {"#4", "#5", "#6", "#7", "#8", "#9", "#10", "separator", "#11",
                                              "facebook_row_item", "end"}},
                          separator_case{13, {"#4", "#5", "#6", "#7", "#8", "#9", "#10", "separator", "#11", "#12",
                                              "#13", "facebook_row_item", "end"}}}) {
        open_on({{"Fame", velmora_test::numbered_rows(c.rows)}});
        EXPECT_EQ(list_items(), c.list) << c.rows << " rows";
        // Each pass closes its screen before the next one opens.
        view->finalize();
    }
    open_on({{"Fame", velmora_test::numbered_rows(11)}});
    // The rows #4 to #10 take the indices 0 to 6, which puts the line at 7.
    auto separator = view->ui.leaderboard_layout->items()[7].widget;
    auto line = separator->find<engine::picture>("white_line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->texture(), "ui/top_hustler/line_white:filtered");
    // Starting at 2 * hspacing with a width of 1 - 4 * hspacing, the line ends at 1 - 2 *
    // hspacing, so both margins are equal.
    EXPECT_NEAR(line->size().x, 1 - 4 * ui::config().hspacing, 1e-12);
    EXPECT_NEAR(line->size().y, 0.004, 1e-12);
    EXPECT_NEAR(line->geometry().origin.x, 2 * ui::config().hspacing, 1e-12);
    EXPECT_NEAR(separator->size().x, view->ui.leaderboard->size().x, 1e-12) << "as wide as the list";
}

TEST_F(top_hustlers_test, podium_scores_are_plain_numbers_and_row_scores_digit_groups) {
    // q3 and q4 have the same score on purpose: the third stands on the podium and the fourth in
    // the list, so one number is seen in both formats. 999 is the largest score that needs no
    // grouping.
    std::vector<ranked_row> rows{{"q1", 1, 3'400'000}, {"q2", 2, 2'100'000}, {"q3", 3, 1'200'005},
                                 {"q4", 4, 1'200'005}, {"q5", 5, 999}};
    open_on({{"Fame", rows}});
    EXPECT_EQ(podium("score"), (std::vector<std::string>{"2100000", "3400000", "1200005"}));
    EXPECT_EQ(row_at("4")->find<engine::text_label>("score")->text(), "1 200 005");
    EXPECT_EQ(row_at("5")->find<engine::text_label>("score")->text(), "999");
}

// --- paging ---------------------------------------------------------------------------------

TEST_F(top_hustlers_test, the_arrows_page_round_the_boards_with_one_dot_per_board) {
    // The row counts differ so that the list shows which board is drawn, and the empty board C
    // checks that paging does not skip it.
    open_on({{"A", velmora_test::numbered_rows(5)}, {"B", velmora_test::numbered_rows(6)}, {"C", {}}});
    EXPECT_EQ(title(), "A");
    EXPECT_EQ(dots(), (std::vector<std::string>{"on", "off", "off"}));
    std::vector<std::string> seen;
    // Three steps over three boards make a full round, so the last tap has to wrap from C back to
    // A.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tap(*view->ui.next));
        seen.push_back(title());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "C", "A"}));
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        // Going backwards, the wrap comes with the first tap instead, from A to C.
        ASSERT_TRUE(tap(*view->ui.prev));
        // current_tab counts from 1, hence the - 1. A "?" is added when the dot of the current
        // board is not lit, so the one comparison below covers titles and dots.
        seen.push_back(title() + (dots()[view->current_tab - 1] == "on" ? "" : "?"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"C", "B", "A"}));
    tap(*view->ui.next);
    EXPECT_EQ(view->current_tab, 2u);
    // Board B has six rows, three on the podium and three listed; board A would have ended at
    // "#5".
    EXPECT_EQ(list_items(), (std::vector<std::string>{"#4", "#5", "#6", "facebook_row_item", "end"}));
    EXPECT_EQ(requests_to(proto::leaderboards_path), 1u) << "the boards are loaded once";
}

TEST_F(top_hustlers_test, with_one_board_both_arrows_draw_it_again_and_restart_the_shine) {
    // The user must stand on the podium here, since without a shining place there would be no
    // flash to watch.
    open_until_drawn({{"Only", rows_with_user(4, 1)}});
    ASSERT_NE(view->animations.animation("rays_flash_animation"), nullptr);
    // Ten frames of 0.125 s make 1.25 s, enough for the flash to run out.
    tick(0.125, 10);
    EXPECT_EQ(view->animations.animation("rays_flash_animation"), nullptr) << "one flash, up and down";
    // With a single board the wrap-around leads back to the same one, and it is still drawn
    // afresh.
    ASSERT_TRUE(tap(*view->ui.next));
    EXPECT_EQ(title(), "Only");
    EXPECT_NE(view->animations.animation("rays_flash_animation"), nullptr) << "drawn again, it flashes again";
    ASSERT_TRUE(tap(*view->ui.prev));
    EXPECT_EQ(title(), "Only");
    EXPECT_EQ(dots(), (std::vector<std::string>{"on"}));
}

TEST_F(top_hustlers_test, no_boards_leave_the_busy_item_and_the_next_switch_asks_again) {
    open_on({});
    EXPECT_EQ(title(), "loading...");
    EXPECT_EQ(list_items(), (std::vector<std::string>{"loading"}));
    EXPECT_TRUE(dots().empty());
    // With no boards there is nothing to page to: the arrows neither change the list nor send
    // another request.
    tap(*view->ui.next);
    tap(*view->ui.prev);
    EXPECT_EQ(list_items(), (std::vector<std::string>{"loading"}));
    EXPECT_EQ(requests_to(proto::leaderboards_path), 1u);

    // Leaving All Time and coming back is what triggers a new request, because the empty answer
    // left no boards stored.
    view->set_active_category(top_hustlers::CATEGORY_FRIENDS);
    settle();
    // The new answer has to be in place before the switch back, which sends the second request.
    boards_are({{"Later", velmora_test::numbered_rows(3)}});
    view->set_active_category(top_hustlers::CATEGORY_ALL_TIME);
    settle();
    EXPECT_EQ(requests_to(proto::leaderboards_path), 2u);
    EXPECT_EQ(title(), "Later");
}

// --- the user's row -------------------------------------------------------------------------

TEST_F(top_hustlers_test, the_users_row_is_centred_in_the_list_as_far_as_it_scrolls) {
    // Place 40 of 60 has enough rows above and below it for the list to scroll the row to the
    // exact middle.
    open_on({{"Fame", rows_with_user(60, 40)}});
    ASSERT_NE(view->ui.own_row, nullptr);
    const auto list = view->ui.leaderboard->screen_rect();
    const auto own = view->ui.own_row->screen_rect();
    EXPECT_NEAR(own.origin.y + own.size.y / 2, list.origin.y + list.size.y / 2, 1e-9) << "its middle at the list's";
    EXPECT_EQ(view->ui.own_row->find<engine::container_button>("own_row")->texture(), ui::widgets::row_own_texture);
    view->finalize();

    // Near the top the list cannot scroll far enough: it stays at its top.
    open_on({{"Fame", rows_with_user(60, 5)}});
    ASSERT_NE(view->ui.own_row, nullptr);
    // Place 5 is only the second row of the list, so centring it would need a scroll position
    // above the top.
    EXPECT_EQ(view->ui.leaderboard->scroll_position().y, 0);
    view->finalize();

    // Neither case gives the user a row in the list, so there is nothing to centre on.
    for (int place : {0, 2}) {  // not on the board; on the podium
        open_on({{"Fame", rows_with_user(60, place)}});
        EXPECT_EQ(view->ui.own_row, nullptr) << place;
        EXPECT_EQ(view->ui.leaderboard->scroll_position().y, 0) << place;
        // This makes the zero above meaningful: a list too short to scroll would stay at 0
        // whatever the code did.
        EXPECT_GT(view->ui.leaderboard->overflow().y, 0) << "the list could scroll";
        view->finalize();
    }
}

// --- replies --------------------------------------------------------------------------------

TEST_F(top_hustlers_test, a_reply_after_the_screen_closed_is_dropped) {
    boards_are({{"Fame", velmora_test::numbered_rows(5)}});
    // The screen has to close after the request is queued and before its reply, or there would be
    // no late reply to drop.
    open_until_boards_queued();
    view->back();
    EXPECT_FALSE(view->valid());
    EXPECT_FALSE(has_modal_views());
    settle();
    EXPECT_TRUE(view->leaderboards.empty());
    EXPECT_FALSE(has_modal_views());
    // Finding q1's profile proves that the reply did arrive, so the empty boards above are not
    // just the result of a request that was never answered.
    EXPECT_TRUE(velmora2::ProfileDatabase().hasProfile("q1")) << "the core took the reply in all the same";
}

TEST_F(top_hustlers_test, boards_that_come_while_friends_show_are_stored_and_drawn_at_the_switch_back) {
    boards_are({{"Fame", velmora_test::numbered_rows(5)}, {"Cash", {}}});
    // The switch to Friends must come while the boards request is pending, so that its reply finds
    // the other category shown.
    open_until_boards_queued();
    view->set_active_category(top_hustlers::CATEGORY_FRIENDS);
    settle();
    EXPECT_EQ(view->leaderboards.size(), 2u);
    EXPECT_EQ(dots().size(), 2u) << "one dot per board";
    EXPECT_EQ(title(), "loading...") << "not drawn";
    ASSERT_TRUE(view->ui.facebook);
    EXPECT_FALSE(view->ui.facebook->invites) << "Friends shows the connect form";

    view->set_active_category(top_hustlers::CATEGORY_ALL_TIME);
    settle();
    EXPECT_EQ(title(), "Fame");
    EXPECT_EQ(list_items(), (std::vector<std::string>{"#4", "#5", "facebook_row_item", "end"}));
    // Still one request: the switch back draws the stored boards and does not load them again.
    EXPECT_EQ(requests_to(proto::leaderboards_path), 1u);
}

TEST_F(top_hustlers_test, switching_to_friends_during_the_opening_slide_draws_no_board) {
    boards_are({{"Fame", velmora_test::numbered_rows(5)}});
    open();
    // One short frame leaves the opening slide unfinished. The boards are requested only when that
    // slide ends, so switching now means no request is made.
    tick(0.125);
    view->set_active_category(top_hustlers::CATEGORY_FRIENDS);
    settle();
    EXPECT_EQ(requests_to(proto::leaderboards_path), 0u) << "the All Time slide never ended";
    view->set_active_category(top_hustlers::CATEGORY_ALL_TIME);
    settle();
    EXPECT_EQ(title(), "Fame");
}

TEST_F(top_hustlers_test, a_friends_ranking_that_comes_while_all_time_shows_is_stored_not_drawn) {
    // Facebook is connected before the screen opens, so the switch to Friends starts loading the
    // friends list.
    connect_facebook();
    open_on({{"Fame", velmora_test::numbered_rows(5)}});
    view->set_active_category(top_hustlers::CATEGORY_FRIENDS);
    settle();
    ASSERT_TRUE(friends_graph_request());
    // The switch back comes before the graph answer, so the whole friends ranking arrives while
    // All Time is shown.
    view->set_active_category(top_hustlers::CATEGORY_ALL_TIME);
    // Scripted before the graph answer, because that answer is what sets off the request for the
    // ranking.
    friends_are({{"q9", 1, 70}, {"p1", 2, 10}});
    answer_friends_graph({"fb9"});
    settle();
    ASSERT_TRUE(view->friends);
    EXPECT_EQ(view->friends->rows.size(), 2u);
    EXPECT_EQ(title(), "Fame");
    // q9 leads the friends ranking, so its absence here shows that the podium is still the one
    // from the board.
    EXPECT_EQ(podium("nickname"), (std::vector<std::string>{"Nick q2", "Nick q1", "Nick q3"}));
}

// --- friends --------------------------------------------------------------------------------

TEST_F(top_hustlers_test, friends_without_facebook_show_the_user_alone_and_the_connect_row_filling_the_list) {
    open_on({{"Fame", velmora_test::numbered_rows(5)}});
    view->set_active_category(top_hustlers::CATEGORY_FRIENDS);
    settle();
    EXPECT_FALSE(friends_graph_request()) << "nothing to load";
    EXPECT_EQ(requests_to(proto::friends_path), 0u);
    EXPECT_EQ(podium("nickname"), (std::vector<std::string>{"Rook"}));
    EXPECT_EQ(podium("shine"), (std::vector<std::string>{"shines"}));
    EXPECT_EQ(list_items(), (std::vector<std::string>{"facebook_row_item"}));
    ASSERT_TRUE(view->ui.facebook);
    EXPECT_FALSE(view->ui.facebook->invites);
    const double list_height = view->ui.leaderboard->size().y;
    // Without other rows the connect form takes the full height of the list, less one vertical
    // spacing.
    EXPECT_NEAR(view->ui.facebook->frame->size().y, list_height - ui::config().vspacing, 1e-9);
    EXPECT_NEAR(view->ui.leaderboard->screen_rect().origin.y + list_height, 1, 1e-9) << "down to the screen's bottom";
    // An origin of 1 is the lower edge of the screen, so the bar lies just below what is visible.
    EXPECT_NEAR(view->ui.bottom_navigation->geometry().origin.y, 1, 1e-9) << "the bottom bar slid out";
    EXPECT_EQ(title(), "Fame") << "the title and the dots are left as they are";

    // Connecting draws Friends again from the stored (empty) ranking, now with the invite row.
    ASSERT_TRUE(tap(*view->ui.facebook->button));
    // No frame runs between this answer and the checks, so the redraw has to happen while the
    // login is being reported.
    answer_facebook_login();
    EXPECT_EQ(list_items(), (std::vector<std::string>{"facebook_row_item", "end"}));
    ASSERT_TRUE(view->ui.facebook);
    EXPECT_TRUE(view->ui.facebook->invites);
    EXPECT_EQ(requests_to(proto::friends_path), 0u) << "the friends come at the next switch";
}

TEST_F(top_hustlers_test, friends_logged_in_are_loaded_at_every_switch_and_drawn_with_the_invite_row) {
    connect_facebook();
    open_on({{"Fame", velmora_test::numbered_rows(5)}});
    view->set_active_category(top_hustlers::CATEGORY_FRIENDS);
    settle();
    // Kept so that the later switch can be shown to make a request of its own.
    auto index = friends_graph_request();
    ASSERT_TRUE(index);
    const auto& g = engine::facebook().graph_requests()[*index];
    EXPECT_EQ(g.method, "GET");
    EXPECT_EQ(g.permissions, (std::vector<std::string>{"user_friends"}));
    EXPECT_TRUE(g.parameters.is_nil() || g.parameters.as_table().empty());
    EXPECT_EQ(list_items(), (std::vector<std::string>{"loading"}));

    // q3 has the highest score but rank 4. It stays in the list, so the order follows the server
    // and not the scores, and 1500 also shows the digit grouping.
    friends_are({{"q1", 1, 70}, {"q2", 2, 60}, {"p1", 3, 50}, {"q3", 4, 1500}});
    answer_friends_graph({"fb2", "fb1", "fb3"});
    settle();
    // The friends' ids go to the server in the order the graph gave them, not sorted, with their
    // number in front.
    EXPECT_EQ(velmora_test::body_line(server->requests().back().body), "request(count=3,ids(id=fb2,id=fb1,id=fb3))");
    EXPECT_EQ(podium("nickname"), (std::vector<std::string>{"Nick q2", "Nick q1", "Rook"}));
    EXPECT_EQ(podium("shine"), (std::vector<std::string>{"-", "-", "shines"}));
    EXPECT_EQ(list_items(), (std::vector<std::string>{"#4", "facebook_row_item", "end"}));
    EXPECT_EQ(row_at("4")->find<engine::text_label>("score")->text(), "1 500");
    ASSERT_TRUE(view->ui.facebook);
    EXPECT_TRUE(view->ui.facebook->invites);

    // A failed friends list at the next switch leaves the busy item.
    view->set_active_category(top_hustlers::CATEGORY_ALL_TIME);
    settle();
    view->set_active_category(top_hustlers::CATEGORY_FRIENDS);
    settle();
    ASSERT_NE(friends_graph_request(), index) << "loaded again";
    // A failed answer ends the load: no ids are known, so no ranking is requested and the count
    // below stays at 1.
    engine::facebook().answer_graph(*friends_graph_request(), {false, "offline", {}});
    settle();
    EXPECT_EQ(list_items(), (std::vector<std::string>{"loading"}));
    EXPECT_EQ(requests_to(proto::friends_path), 1u);
}

// --- taps, slides and closing -----------------------------------------------------------------

TEST_F(top_hustlers_test, taps_on_other_players_open_the_chat_and_the_users_own_do_nothing) {
    open_on({{"Fame", {{"q1", 1, 90}, {"p1", 2, 80}, {"q3", 3, 70}, {"q4", 4, 60}, {"p1x", 5, 50}}}});
    // The tap lands on a label inside the row, so this also checks that touching a child opens the
    // chat.
    ASSERT_TRUE(tap(*row_at("4")->find_child("nickname")));
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"open_chat q4"}));
    nav->calls.clear();
    // The columns stand as p1, q1, q3. The tap on the user's own avatar is accepted but records no
    // call.
    for (const auto& w : view->ui.winners) ASSERT_TRUE(tap(*w.avatar));
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"open_chat q1", "open_chat q3"})) << "left to right, the user's skipped";
    EXPECT_EQ(view->get_type(), top_hustlers::kind_name);
    EXPECT_TRUE(view->valid()) << "the leaderboards stay under the chat";
}

TEST_F(top_hustlers_test, the_bars_slide_in_and_the_close_button_and_back_close_the_screen) {
    boards_are({{"Fame", velmora_test::numbered_rows(4)}});
    open();
    // Checked before any frame: both bars start just outside the screen, the top one above it by
    // its own height.
    EXPECT_NEAR(view->ui.top->geometry().origin.y, -view->top_height(), 1e-9);
    EXPECT_NEAR(view->ui.bottom_navigation->geometry().origin.y, 1, 1e-9);
    settle();
    EXPECT_NEAR(view->ui.top->geometry().origin.y, 0, 1e-9);
    EXPECT_NEAR(view->ui.bottom_navigation->geometry().origin.y, 1 - view->bottom_height(), 1e-9);
    EXPECT_EQ(view->ui.buttons[top_hustlers::CATEGORY_ALL_TIME]->texture(), top_hustlers::active_button_texture);
    EXPECT_EQ(view->ui.buttons[top_hustlers::CATEGORY_FRIENDS]->texture(), top_hustlers::inactive_button_texture);
    const auto shown = list_items();
    // Tapping the category already shown must neither redraw the list nor start the slides again.
    ASSERT_TRUE(tap(*view->ui.buttons[top_hustlers::CATEGORY_ALL_TIME]));
    settle();
    EXPECT_EQ(list_items(), shown) << "the shown category again does nothing";
    EXPECT_EQ(view->animations.animation("bottom_animation"), nullptr);

    ASSERT_TRUE(tap(*view->ui.close));
    EXPECT_FALSE(view->valid());
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(engine::sounds().played().back().id, "ui/UI_Back.wav");

    // A new screen is needed because the first one is finished; this one closes through back()
    // instead of the button.
    open_on({{"Fame", {}}});
    view->back();
    EXPECT_FALSE(has_modal_views());
}

TEST_F(top_hustlers_test, the_shining_rays_turn_for_ever_and_flash_once) {
    open_until_drawn({{"Fame", rows_with_user(3, 1)}});
    ASSERT_EQ(view->ui.winners.size(), 3u);
    // Index 1 is the middle column, where the first place stands once there are three winners.
    auto rays = view->ui.winners[1].rays;
    ASSERT_NE(rays, nullptr);
    EXPECT_EQ(rays->texture(), "ui/top_hustler/rays_top_hustler:filtered");
    double alpha_max = 0;
    double last_rotation = 0;
    // Forty frames of 1/16 s cover 2.5 s, long enough for the flash to rise and fall. Its peak is
    // collected along the way because only the resting value is left at the end.
    for (int i = 0; i < 40; ++i) {
        tick(0.0625);
        alpha_max = std::max(alpha_max, rays->tint().a);
        // Each frame is compared with the one before, so a single step in the other direction
        // fails the test.
        EXPECT_LE(rays->rotation(), last_rotation + 1e-9) << "turning the negative way";
        last_rotation = rays->rotation();
    }
    EXPECT_NEAR(alpha_max, 1.0, 1e-9);
    EXPECT_NEAR(rays->tint().a, 127.0 / 255, 1e-9) << "back to its rest";
    EXPECT_LT(last_rotation, 0);
    EXPECT_NE(view->animations.animation("rays_rotation_animation"), nullptr);
    tick(0.25, 40);  // past a whole turn of 10 s
    EXPECT_NE(view->animations.animation("rays_rotation_animation"), nullptr) << "until cancelled";
    // After 12.5 s in all the angle has begun a second turn, so staying above -360 shows that it
    // starts over instead of growing without limit.
    EXPECT_GE(rays->rotation(), -360);
}

TEST_F(top_hustlers_test, the_side_menus_entry_opens_the_leaderboards_through_the_games_navigator) {
    // The module is loaded first, and the check below then confirms that the side menu's entry is
    // filled in.
    util::require(ui::top_hustlers_module);
    // The recorder takes the navigator's place, so the entry's call is noted and can be compared.
    velmora2::window_frame().navigator = nav;
    ASSERT_TRUE(ui::side_menu_screens_record().leaderboard);
    ui::side_menu_screens_record().leaderboard();
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"show_leaderboard"}));
}

}  // namespace
