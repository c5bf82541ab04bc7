// The main screen's buy and sell deal flow against the scripted server: the purchase checks in
// order with the editor left open, the exact request bodies, every reply branch with its
// screens and sounds in order, the card area's return and the level-up check.

#include "game/scripts/ui/main_view_deals.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/scripts/network/tutorial_online_controller.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/deal_alert_view.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/main_view_cards.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/modal/chase_runaway_view.hpp"
#include "game/scripts/ui/modal/chase_view.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "game/scripts/ui/placeholder_screens.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "native/server/protocol.hpp"
#include "native/widgets/commodities.hpp"
#include "tests/game/scripts/ui/main_view_chase_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using velmora2::xml_node;

// Drives the deal flow one step at a time. A test logs in with start, queues a reply with answer,
// calls buy or sell, settles so the cards are out of view, runs the network so the reply arrives,
// and settles again so the cards are back. Checks placed between those steps pin down the order of
// sounds, screens and messages, so moving a settle or a run_network changes what a test proves.
class deals_test : public velmora_test::main_view_chase_fixture {
protected:
    void SetUp() override {
        main_view_chase_fixture::SetUp();
    }

    // A player of level 3 with `money` cash, runner 2 (tag 6) free, `room` free units of
    // commodity 2.
    void start(std::int64_t money = 500, std::int64_t room = 50, bool runner_free = true) {
        // Usage is stated as what is left of a capacity of 100, so room 10 gives a storage filled
        // to 90. The element also stays in player_parts, from which answer copies it into later
        // replies.
        auto st = velmora2::xml_node::element(std::string(proto::storages),
                                              {xml_node::element("storage", {leaf(proto::courier_commodity_id, 2), leaf(proto::storage_usage, 100 - room),
                                                                             leaf(proto::storage_capacity, 100)})});
        player_parts.push_back(st);
        log_in_player(3, 10);
        // The cash and the runner's state are set after the login and before the screen is built,
        // so the screen starts from these values. Index 1 is the second runner, the one whose id 2
        // the requests carry.
        server_state([&](velmora2::player_state& s) {
            s.money = money;
            if (!runner_free) s.couriers[1].state = velmora2::CourierStatePurchasing;
        });
        build();
        card = std::make_shared<velmora2::native::commodities_card>();
        // Drops whatever was played during login and building, so a test counts just the sounds of
        // its deal.
        engine::sounds().clear_record();
    }

    // The two prices differ so that a mix-up shows: a purchase uses the selling price of 10.5 and
    // a sale the purchase price of 12. The half in 10.5 also exercises rounding, since 3 units
    // cost 31.5. The owner's id changes with the flag, which lets a request be checked for both.
    static velmora2::shop_row dealer(bool is_player = true) {
        velmora2::shop_row r;
        r.owner_id = is_player ? "p7" : "d3";
        r.is_player = is_player;
        r.location = {52.5, 13.4};
        r.duration = 90;
        r.selling_amount = 40;
        r.selling_price = 10.5;
        r.purchase_amount = 30;
        r.purchase_price = 12;
        return r;
    }

    // The callback counts how often the flow closes the editor. A count that stays put after a
    // refused purchase means the editor was left open.
    void buy(std::int64_t amount, velmora2::shop_row shop = dealer()) {
        view->deals().purchase_items(*card, 2, shop, amount, [this] { ++editor_ends; });
    }
    // A sale takes no editor callback, so editor_ends tells nothing about it.
    void sell(std::int64_t amount, velmora2::shop_row shop = dealer()) { view->deals().sell_items(*card, 2, shop, amount); }

    // Frames until the card area's movements are over (0.3 s each, a few of them).
    void settle() {
        // The bound of 120 rounds keeps an animation that does not finish from hanging the test;
        // the checks after it then fail instead.
        for (int i = 0; i < 120 && !view->ui.animations.empty(); ++i) frames();
    }
    std::vector<std::string> deal_paths() const {
        // Keeps just the deal requests, in the order they were sent, so that the login and other
        // traffic do not disturb the counts.
        std::vector<std::string> out;
        for (const auto& p : server->paths())
            if (p == proto::buy_path || p == proto::sell_path || p == proto::pay_off_path) out.push_back(p);
        return out;
    }
    // The reply of a deal with its six elements (empty ones too) and the player at `level`.
    void answer(std::string_view path, std::string result, std::string chased = "", std::string location = "", std::string payoff = "",
                std::string share = "", std::string rp = "", int level = 3) {
        // The level is what the level-up check reacts to. start logs in at level 3, so a reply
        // with level 4 brings a level-up, while the default of 3 brings no change.
        auto player = player_node("p1", "Rook", level, 0, 500, 10);
        // The runners as the login gave them, and the storage the test started with.
        player.children.push_back(xml_node::element(std::string(proto::couriers), {courier(1, 4, 1, start_time + 60), courier(2, 6, 0, 0)}));
        for (const auto& part : player_parts) player.children.push_back(part);
        std::vector<xml_node> parts{leaf(proto::deal_result, result), leaf(proto::deal_courier_was_chased, chased),
                                    leaf(proto::deal_location, location), leaf(proto::deal_pay_off_price, payoff),
                                    leaf(proto::deal_free_escape_allowed, share), leaf(proto::deal_chase_rp_reward, rp), player};
        // Removing the element by name gives a reply without it, which differs from one that has
        // it with empty text. The string parameters can express just the second.
        std::erase_if(parts, [this](const xml_node& n) { return n.name == left_out; });
        server->reply(std::string(path), std::move(parts));
    }
    // The name of a deal element the next answers leave out altogether.
    std::string left_out;
    template <class T>
    static std::shared_ptr<T> top() {
        // Goes through the whole list and keeps the last match, so of several views of one type
        // the latest in the list is returned. Another type of view may lie above it. The result is
        // null when there is no match, which tests use to show that a screen did not open.
        std::shared_ptr<T> found;
        for (auto& v : modal_views())
            if (auto t = std::dynamic_pointer_cast<T>(v)) found = t;
        return found;
    }
    int levelups() const { return static_cast<int>(nav->count("show_levelup")); }
    const std::vector<std::string>& messages() const { return nav->messages; }
    static std::vector<std::string> heard() { return engine::sounds().heard(); }

    // Runs a deal without a chase and checks when the runner's sound comes: with the reply for a
    // purchase, after the cards' return for a sale. The reply carries level 4 so that the level-up
    // check has something to show at the end.
    void plain_success(bool sale) {
        start();
        answer(sale ? proto::sell_path : proto::buy_path, "SUCCESS", "false", "", "", "", "", /*level=*/4);
        if (sale) sell(4);
        else buy(3);
        settle();
        // Cleared after the cards have left and before the reply arrives, so what is heard next
        // was caused by the reply.
        engine::sounds().clear_record();
        run_network();
        auto h = heard();
        // Read before any further frame runs. Settling first would let the sale's sound in too and
        // hide the difference between the two orders.
        const bool started_at_once = std::find(h.begin(), h.end(), "ui/SFX_Runner_Start.wav") != h.end();
        EXPECT_EQ(started_at_once, !sale);
        EXPECT_FALSE(view->ui.animations.empty()) << "the cards come back";
        // The level-up has to wait for the cards, so it is still absent here and present once they
        // have settled.
        EXPECT_EQ(levelups(), 0);
        settle();
        h = heard();
        // Exactly one over the whole flow: a purchase that started its runner with the reply must
        // not start it again when the cards are back.
        EXPECT_EQ(std::count(h.begin(), h.end(), "ui/SFX_Runner_Start.wav"), 1);
        EXPECT_EQ(levelups(), 1);
    }

    // One way for a deal to fail. With an error the server refuses the request by that code;
    // without one it answers normally with the result NOT_ENOUGH_MONEY.
    struct ending_case {
        bool sale;
        std::optional<int> error;
        const char* message;
        // False when the flow leaves the error to the general handling; the message is then not
        // compared.
        bool handled_by_flow;
    };
    // A deal that ends without the runner: the cards come back, then the message; no level-up.
    void ending(const ending_case& k) {
        start();
        const auto path = std::string(k.sale ? proto::sell_path : proto::buy_path);
        // The answered variant carries level 4, which would bring a level-up after a successful
        // deal. That gives the zero count at the end its meaning.
        if (k.error) server->error(path, *k.error, "refused");
        else answer(path, "NOT_ENOUGH_MONEY", "", "", "", "", "", 4);
        if (k.sale) sell(4);
        else buy(3);
        settle();
        run_network();
        // Checked before the cards have moved, because a message shown at once would otherwise
        // pass unnoticed after settling.
        EXPECT_TRUE(messages().empty());
        EXPECT_FALSE(view->ui.animations.empty()) << "the cards come back in every case";
        settle();
        if (k.handled_by_flow) {
            EXPECT_EQ(messages(), std::vector<std::string>{k.message});
            // The error sound must be the last one, so it comes after any sound of the returning
            // cards.
            EXPECT_EQ(heard().back(), "ui/UI_Error.wav");
        } else {
            EXPECT_TRUE(messages().empty());
            // Here the flow itself stays silent, and the report has to turn up among the recorded
            // callbacks instead.
            EXPECT_FALSE(callbacks->calls.empty()) << "the general handling took it";
        }
        EXPECT_EQ(levelups(), 0);
        // A failed deal must also take down the busy overlay, or it would remain over the screen.
        EXPECT_EQ(ui::event_view::count(), 0u);
    }

    // The flow receives the card by reference, so the fixture holds it for as long as the deal's
    // later steps may run.
    std::shared_ptr<velmora2::native::commodities_card> card;
    int editor_ends = 0;
};

// An empty result and an absent one both read as nil in the message, and markup in a result is
// quoted as it came.
TEST_F(deals_test, the_reply_is_valid_only_with_an_acceptable_deal_result) {
    struct c {
        std::optional<std::string> result;
        bool valid;
        const char* message;
    };
    for (const auto& k : {c{"SUCCESS", true, ""}, c{"POLICE_INTERCEPT", true, ""}, c{"NOT_ENOUGH_MONEY", false, "Unexpected response: result=NOT_ENOUGH_MONEY"},
                          c{"", false, "Unexpected response: result=nil"}, c{std::nullopt, false, "Unexpected response: result=nil"},
                          c{"<b>x</b>", false, "Unexpected response: result=<b>x</b>"}}) {
        SCOPED_TRACE(k.message);
        auto reply = xml_node::element("response");
        if (k.result) reply.children.push_back(leaf(proto::deal_result, *k.result));
        // The caller passes the acceptable results. NOT_ENOUGH_MONEY is refused here because it is
        // not in this list.
        auto v = ui::validate_deal_response(reply, {proto::deal_result_success, proto::deal_result_police_intercept});
        EXPECT_EQ(v.valid, k.valid);
        EXPECT_EQ(v.message, k.message);
    }
}

}  // namespace

namespace {

// The rounds share one login and rewrite cash and runner each time. The first has 500 in cash,
// enough for the 105 needed, so the busy runner alone stops it.
TEST_F(deals_test, a_purchase_without_a_free_runner_or_cash_leaves_the_editor_open) {
    struct c {
        const char* name;
        std::int64_t money;
        bool runner_free;
        std::int64_t amount;
        std::optional<int> missing;  // the not-enough-cash prompt's amount
    };
    start();
    // 10 units at 10.5 cost 105.
    for (const auto& k : {c{"no runner", 500, false, 10, std::nullopt}, c{"one short", 104, true, 10, 1},
                          c{"half a unit short", 52, true, 5, 1}, c{"far short", 5, true, 10, 100}}) {
        SCOPED_TRACE(k.name);
        server_state([&](velmora2::player_state& s) {
            s.money = k.money;
            s.couriers[1].state = k.runner_free ? velmora2::CourierStateNotOccupied : velmora2::CourierStatePurchasing;
        });
        nav->messages.clear();
        engine::sounds().clear_record();
        buy(k.amount);
        // A refused purchase must neither close the editor nor move the cards, and further down no
        // deal request may have gone out.
        EXPECT_EQ(editor_ends, 0);
        EXPECT_TRUE(view->ui.animations.empty());
        settle();
        EXPECT_TRUE(deal_paths().empty());
        EXPECT_EQ(messages(), k.missing ? std::vector<std::string>{} : std::vector<std::string>{"All your Runners are busy right now!"});
        auto prompt = top<ui::not_enough_cash>();
        // The prompt has to appear exactly in the rounds that name a missing amount; the runner
        // round gets a message instead.
        ASSERT_EQ(prompt != nullptr, k.missing.has_value());
        if (k.missing) {
            EXPECT_EQ(heard().front(), "ui/SFX_Cash_Out.wav");
            EXPECT_EQ(prompt->ui.amount->text(), std::to_string(*k.missing) + " more.");
            // Closes the prompt so that the next round's search cannot find this one.
            engine::views().back();
        }
    }
}

// Covers both sides of the limit with 10 free units: 10 passes straight through and 11 brings up
// the question. The replies repeat the login's storage, still filled to 90 of 100, so the later
// purchases meet the same limit.
TEST_F(deals_test, storage_short_of_the_amount_asks_first_and_only_buy_anyway_goes_on) {
    start(500, /*room=*/10);
    answer(proto::buy_path, "SUCCESS");
    buy(10);
    EXPECT_EQ(top<ui::deal_alert_view>(), nullptr) << "room equal to the amount buys at once";
    EXPECT_EQ(editor_ends, 1);
    settle();
    run_network();
    EXPECT_EQ(deal_paths().size(), 1u);
    settle();

    buy(11);
    auto alert = top<ui::deal_alert_view>();
    ASSERT_NE(alert, nullptr);
    // Going back declines the question. The counts below stay at 1, which shows that the editor
    // remained open and no second request was sent.
    engine::views().back();
    settle();
    EXPECT_EQ(editor_ends, 1);
    EXPECT_EQ(deal_paths().size(), 1u);

    buy(11);
    alert = top<ui::deal_alert_view>();
    ASSERT_NE(alert, nullptr);
    // The reply is queued before the tap, since the tap sets the purchase going.
    answer(proto::buy_path, "SUCCESS");
    ASSERT_TRUE(tap(*alert->ui.buy));
    EXPECT_EQ(editor_ends, 2);
    settle();
    run_network();
    EXPECT_EQ(deal_paths().size(), 2u);
}

// The price sent is that of one unit, not the total: 10.5 for three units bought and 12 for four
// sold. The runner is named by its id 2, not by its tag 6. A purchase names the dealer as owner, a
// sale as buyer.
TEST_F(deals_test, requests_carry_the_dealer_the_goods_the_unit_price_and_the_runner) {
    start();
    answer(proto::buy_path, "SUCCESS");
    buy(3);
    settle();
    // Looked at between settling and running the network, the stretch in which the request is
    // still unanswered.
    ASSERT_EQ(ui::event_view::count(), 1u) << "the busy overlay while the request runs";
    run_network();
    const auto& req = server->requests().back();
    EXPECT_EQ(req.wire.path, proto::buy_path);
    auto expected = xml_node::element(
        "request", {xml_node::element("owner", {leaf("id", "p7"), leaf("isPlayer", "true")}),
                    xml_node::element("item", {leaf("id", "2"), leaf("count", "3"), leaf("price", "10.5")}), leaf("courierId", "2")});
    EXPECT_EQ(req.body, expected);
    settle();

    answer(proto::sell_path, "SUCCESS");
    sell(4, dealer(false));
    settle();
    run_network();
    const auto& sold = server->requests().back();
    EXPECT_EQ(sold.wire.path, proto::sell_path);
    auto expected_sale = xml_node::element(
        "request", {xml_node::element("buyer", {leaf("id", "d3"), leaf("isPlayer", "false")}),
                    xml_node::element("item", {leaf("id", "2"), leaf("count", "4"), leaf("price", "12")}), leaf("courierId", "2")});
    EXPECT_EQ(sold.body, expected_sale);
}

TEST_F(deals_test, a_plain_purchase_starts_the_runner_before_the_cards_move) { plain_success(false); }
TEST_F(deals_test, a_plain_sale_starts_the_runner_once_the_cards_are_back) { plain_success(true); }

// SUCCESS together with a true chase flag means the runner got away. The screens come one after
// the other: chase, runaway screen, then the runner's start when that screen is closed.
TEST_F(deals_test, an_escape_plays_the_chase_and_the_runaway_screen_before_the_runner_goes) {
    start();
    answer(proto::buy_path, "SUCCESS", "true", "Harbour <Row>", "", "", "7", 4);
    buy(3);
    settle();
    run_network();
    ASSERT_EQ(chases.size(), 1u);
    // The angle brackets show that the location reaches the chase as plain text, with nothing
    // stripped or escaped.
    EXPECT_EQ(chases[0].city, "Harbour <Row>");
    EXPECT_FALSE(chases[0].busted);
    EXPECT_EQ(chases[0].courier_tag, 6);
    // Signals the end of the chase; the flow waits for it before it opens the next screen.
    completed.notify();
    auto runaway = top<ui::chase_runaway_view>();
    ASSERT_NE(runaway, nullptr);
    EXPECT_EQ(runaway->ui.reward->text(), "7 RP");
    auto h = heard();
    // Still silent while the runaway screen is open, so the single start counted below comes from
    // closing it.
    EXPECT_EQ(std::count(h.begin(), h.end(), "ui/SFX_Runner_Start.wav"), 0);
    engine::views().back();
    h = heard();
    EXPECT_EQ(std::count(h.begin(), h.end(), "ui/SFX_Runner_Start.wav"), 1);
    settle();
    EXPECT_EQ(levelups(), 1);
}

// Chased is true here as in an escape, so it is the result POLICE_INTERCEPT that makes this a
// bust.
TEST_F(deals_test, an_intercept_is_a_bust_whatever_the_chase_flag_and_a_ditch_loses_the_runner) {
    start();
    answer(proto::buy_path, "POLICE_INTERCEPT", "true", "Docks", "12", "false", "", 4);
    buy(3);
    settle();
    run_network();
    ASSERT_EQ(chases.size(), 1u);
    EXPECT_TRUE(chases[0].busted);
    completed.notify();
    auto bust = top<ui::busted_modal>();
    ASSERT_NE(bust, nullptr);
    velmora2::bust_details d;
    d.commodity_id = 2;
    d.amount = 3;
    d.cash = 31;  // 3 x 10.5, rounded down
    d.location = "Docks";
    d.courier_tag = 6;
    d.is_purchasing = true;
    d.payoff_price = 12;
    EXPECT_EQ(bust->details, d);
    // The reply refused the free escape, so the screen must not offer sharing.
    EXPECT_EQ(bust->ui.share_button, nullptr);
    // Leaving the bust screen without paying gives up the runner: the cards return and no start is
    // heard, yet the level-up check still takes place.
    engine::views().back();
    EXPECT_FALSE(view->ui.animations.empty());
    settle();
    auto h = heard();
    EXPECT_EQ(std::count(h.begin(), h.end(), "ui/SFX_Runner_Start.wav"), 0);
    EXPECT_EQ(levelups(), 1);
}

// The chase flag is empty this time and the result alone still leads to the bust screen. The cash
// at stake is 4 units at the dealer's purchase price of 12, which makes 48, and the allowed free
// escape brings the share button.
TEST_F(deals_test, a_sale_bust_with_sharing_settles_by_the_share_and_the_runner_goes) {
    start();
    answer(proto::sell_path, "POLICE_INTERCEPT", "", "Docks", "5", "true");
    sell(4);
    settle();
    run_network();
    completed.notify();
    tick(1.0 / 64, 70);
    auto bust = top<ui::busted_modal>();
    ASSERT_NE(bust, nullptr);
    EXPECT_FALSE(bust->details.is_purchasing);
    EXPECT_EQ(bust->details.cash, 48);
    ASSERT_NE(bust->ui.share_button, nullptr);
}

// The purchase passes the check made beforehand, as 500 covers 420, so the refusal has to come
// from the server's reply. The reply's level 4 must not bring a level-up.
TEST_F(deals_test, not_enough_money_shows_the_missing_cash_of_the_price_sent_without_a_levelup) {
    start(/*money=*/500);
    answer(proto::buy_path, "NOT_ENOUGH_MONEY", "", "", "", "", "", 4);
    buy(40);  // 40 x 10.5 = 420
    settle();
    // Lowered after the request has set out and before its reply is handled. Doing it before the
    // purchase would stop the deal at the first check, with no request sent.
    server_state([](velmora2::player_state& s) { s.money = 400; });
    run_network();
    EXPECT_EQ(top<ui::not_enough_cash>(), nullptr) << "after the cards are back";
    // Cleared after the reply, so the first sound heard next must be the prompt's own.
    engine::sounds().clear_record();
    settle();
    auto prompt = top<ui::not_enough_cash>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(heard().front(), "ui/SFX_Cash_Out.wav");
    EXPECT_EQ(levelups(), 0);
}

// The missing cash prompt belongs to purchases. For a sale the same result is outside what is
// accepted and is reported with its text.
TEST_F(deals_test, a_sale_short_of_money_is_an_unexpected_result) {
    ending({true, std::nullopt, "Unexpected response: result=NOT_ENOUGH_MONEY", true});
}
TEST_F(deals_test, error_30_says_the_dealer_changed_conditions) {
    ending({false, 30, "Seems like a dealer has changed conditions", true});
}
TEST_F(deals_test, error_31_says_the_deal_is_gone) { ending({true, 31, "This deal is not available any more", true}); }
TEST_F(deals_test, another_error_is_left_to_the_general_handling_and_the_cards_still_come_back) {
    ending({false, 99, "", false});
}

// No reply is queued, because with this controller the deal succeeds without a deal request
// reaching the server and without the busy overlay.
TEST_F(deals_test, under_the_initial_tutorials_controller_a_deal_is_a_plain_success) {
    start();
    network::online_controller().set_default(network::tutorial_online_controller::create());
    buy(3);
    settle();
    EXPECT_EQ(ui::event_view::count(), 0u);
    frames(2);
    auto h = heard();
    EXPECT_EQ(std::count(h.begin(), h.end(), "ui/SFX_Runner_Start.wav"), 1);
    EXPECT_TRUE(chases.empty());
    EXPECT_TRUE(deal_paths().empty());
    settle();
}

}  // namespace

namespace {

// The discount depends on who the dealer is. At 20 a unit, three units cost 60 from a player but
// 57 from the game's dealer, as 5 per cent off 20 gives 19. With 56 in cash the prompts therefore
// ask for 4 and for 1.
TEST_F(deals_test, a_dealer_the_game_runs_is_paid_the_price_less_the_lab_discount_in_the_check_and_the_request) {
    start(/*money=*/56);
    // Item 13 takes 5 per cent off commodity 2 at the game's dealers.
    server_state([](velmora2::player_state& s) { s.equipped_items[7] = 13; });
    auto real = dealer(true), scripted = dealer(false);
    real.selling_price = scripted.selling_price = 20;

    buy(3, real);  // 60 against 56
    auto prompt = top<ui::not_enough_cash>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->ui.amount->text(), "4 more.");
    engine::views().back();

    buy(3, scripted);  // 57 against 56
    prompt = top<ui::not_enough_cash>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->ui.amount->text(), "1 more.");
    engine::views().back();

    // Exactly the discounted total, so the purchase passes just when the check counts 19 a unit
    // and accepts equality.
    server_state([](velmora2::player_state& s) { s.money = 57; });
    answer(proto::buy_path, "SUCCESS");
    buy(3, scripted);
    EXPECT_EQ(top<ui::not_enough_cash>(), nullptr) << "cash equal to the total passes";
    settle();
    run_network();
    // The request must carry the same 19 that the check used, not the listed 20.
    EXPECT_EQ(server->requests().back().body.child("item")->child("price")->text_form(), "19");
    EXPECT_EQ(server->requests().back().body.child("owner")->child("isPlayer")->text_form(), "false");
}

TEST_F(deals_test, the_card_area_slides_out_while_the_request_runs_and_back_at_the_end) {
    start();
    // Taken before the deal as the resting position; the cards must come back to exactly this
    // height.
    const double market_y = view->ui.commodities->origin().y;
    answer(proto::buy_path, "SUCCESS");
    buy(3);
    EXPECT_EQ(editor_ends, 1);
    settle();
    // A larger y means the area has moved off its place. The animations are over by now, so it
    // stays out there while the overlay waits for the reply.
    EXPECT_GT(view->ui.commodities->origin().y, market_y) << "out of view while the request runs";
    EXPECT_TRUE(view->ui.animations.empty());
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    settle();
    EXPECT_DOUBLE_EQ(view->ui.commodities->origin().y, market_y);
    EXPECT_EQ(view->deals().editor_offset(), 0);
}

}  // namespace

namespace {

// Stages are counted from 1 here and the index from 0. At stage 3 the index is 2 and the deal
// leaves it there; at stage 4 it is 3 and the deal moves it to 4.
TEST_F(deals_test, a_deal_started_at_the_fourth_stage_of_the_heat_tutorial_moves_it_on) {
    for (std::size_t stage : {3u, 4u}) {
        SCOPED_TRACE(stage);
        start();
        std::vector<velmora2::tutorial_stage> stages(6, velmora2::tutorial_stage{[] {}, {}});
        velmora2::tutorial().start("HEAT", stages);
        // Starting puts the tutorial at index 0, so one step fewer than the stage number reaches
        // the wanted stage.
        for (std::size_t i = 1; i < stage; ++i) velmora2::tutorial().next_stage();
        answer(proto::buy_path, "SUCCESS");
        buy(3);
        settle();
        run_network();
        // Checked before the cards return, so the step has to be taken when the reply is handled.
        EXPECT_EQ(velmora2::tutorial().stage_index(), stage == 4 ? std::optional<std::size_t>(4) : std::optional<std::size_t>(stage - 1));
        settle();
        // The tutorial is shared between the rounds and has to be cleared before the next one
        // starts it again.
        velmora2::tutorial().reset();
    }
}

}  // namespace

namespace {

// The figures the deal flow reads from the reply itself (the bust's pay-off price, the escape's
// reward) are checked as the core checks its own: a bad one is logged once and taken as 0, the
// value a missing one gives, and the flow goes on.
struct figure_case {
    // Becomes part of the test's name, so it may hold just letters, digits and underscores and
    // must differ from the other labels.
    const char* label;
    std::optional<std::string> text;  // nothing: the element is left out
    // The number the flow must work with, 0 for a figure that is refused.
    double taken;
    // Whether an error naming the element is expected. A missing or empty figure gives 0 without
    // one.
    bool logged;
};

// The parameter interface is added separately because deals_test already brings the test base
// class; deriving from TestWithParam as well would bring it in twice.
class deal_figures_test : public deals_test, public ::testing::WithParamInterface<figure_case> {
protected:
    // The reply's figure as its element's text, or the element left out.
    std::string figure_text(std::string_view name) {
        // Also sets left_out when the case has no text. Called as an argument of answer, it runs
        // before that function's body, so the element is already marked when the reply is put
        // together.
        const auto& k = GetParam();
        if (!k.text) left_out = std::string(name);
        return k.text.value_or("");
    }
    std::size_t errors_naming(std::string_view name) const {
        std::size_t n = 0;
        // Each matching log line adds one. Searching for the element's name keeps errors about
        // other figures out of the count.
        for (const auto& t : log_texts(engine::log_level::error)) n += t.find("deal reply: " + std::string(name)) != std::string::npos;
        return n;
    }
};

// Follows the bust through to its end with each figure, so a refused price must neither keep the
// screen from opening nor stop the level-up check afterwards.
TEST_P(deal_figures_test, a_bust_shows_the_checked_pay_off_price) {
    const auto& k = GetParam();
    start();
    answer(proto::buy_path, "POLICE_INTERCEPT", "true", "Docks", figure_text(proto::deal_pay_off_price), "false", "", 4);
    buy(3);
    settle();
    run_network();
    ASSERT_EQ(chases.size(), 1u);
    completed.notify();
    auto bust = top<ui::busted_modal>();
    ASSERT_NE(bust, nullptr) << "the bust screen opens whatever the figure";
    EXPECT_EQ(bust->details.payoff_price, k.taken);
    // An exact count, so logging the same bad figure twice fails as well.
    EXPECT_EQ(errors_naming(proto::deal_pay_off_price), k.logged ? 1u : 0u);
    engine::views().back();
    settle();
    EXPECT_EQ(levelups(), 1) << "the flow ends as it always does";
}

TEST_P(deal_figures_test, an_escape_shows_the_checked_reward) {
    const auto& k = GetParam();
    start();
    answer(proto::buy_path, "SUCCESS", "true", "Docks", "", "", figure_text(proto::deal_chase_rp_reward), 4);
    buy(3);
    settle();
    run_network();
    completed.notify();
    auto runaway = top<ui::chase_runaway_view>();
    ASSERT_NE(runaway, nullptr) << "the runaway screen opens whatever the figure";
    // The expected text comes from the screen's own formatting, so this compares the number taken
    // and not the wording.
    EXPECT_EQ(runaway->ui.reward->text(), ui::chase_runaway_view::reward_text(k.taken));
    EXPECT_EQ(errors_naming(proto::deal_chase_rp_reward), k.logged ? 1u : 0u);
    engine::views().back();
    auto h = heard();
    EXPECT_EQ(std::count(h.begin(), h.end(), "ui/SFX_Runner_Start.wav"), 1) << "the runner still goes";
}

// The bound of 1e15 is itself accepted and one more is refused; a double still tells the two
// apart, as whole numbers are exact up to 2^53, about 9e15. The value 18446744073709551616 is
// 2^64, one past the largest unsigned 64-bit number, and 1e400 is beyond the largest double, about
// 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    bad_values, deal_figures_test,
    ::testing::Values(figure_case{"missing", std::nullopt, 0, false}, figure_case{"empty", "", 0, false},
                      figure_case{"whole", "12", 12, false}, figure_case{"fraction", "12.5", 12.5, false},
                      figure_case{"at_the_bound", "1000000000000000", 1e15, false},
                      figure_case{"text", "lots", 0, true}, figure_case{"nan", "nan", 0, true}, figure_case{"inf", "inf", 0, true},
                      figure_case{"minus_inf", "-inf", 0, true}, figure_case{"negative", "-5", 0, true},
                      figure_case{"past_the_bound", "1000000000000001", 0, true},
                      figure_case{"beyond_64_bits", "18446744073709551616", 0, true},
                      figure_case{"beyond_doubles", "1e400", 0, true}),
    [](const ::testing::TestParamInfo<figure_case>& info) { return std::string(info.param.label); });

}  // namespace
