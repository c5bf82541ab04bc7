/*
 * Runs the request core against a scripted server, from the log-in to the state poll. A request is
 * queued, waits for a session, goes out on a later frame and ends in its completion, its error
 * handler or one of the installed callbacks; a failed connection keeps it as the running request
 * until it is repeated. What a reply carries besides its answer (player, clock, market, shops,
 * profiles, news) is checked and taken in by the core. The tests share the fixture's server, clock
 * and recorded callbacks, so answers have to be scripted before the frames that use them.
 */
#include "native/network/network.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.hpp"

#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/core/shops.hpp"
#include "native/core/world.hpp"
#include "native/server/protocol.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::online_request;
using velmora2::request_error;
using velmora2::xml_node;
namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;

const std::string login_path(proto::login_path);
const std::string buy_path = "/api/buy.do";

// `completions` and `errors` gather what the requests built by `recorded` report, in order of
// arrival. Those requests point back at the fixture, so they must not outlive it.
class network_test : public velmora_test::session {
protected:
    // A request to `buy_path` that records what reached it.
    online_request recorded(bool with_error_handler, bool handles = true) {
        online_request r;
        r.url = buy_path;
        r.body = xml_node::element("request", {xml_node::leaf("amount", 3)});
        r.on_completed = [this](const xml_node& reply) { completions.push_back(reply); };
        // Without the flag `on_server_error` stays empty, which is a case of its own: a refusal
        // then has no handler to go to and ends in the critical-error callback.
        if (with_error_handler)
            r.on_server_error = [this, handles](const request_error& e) {
                // The error is noted before the verdict is returned, so a handler that declines
                // still counts as called. True ends the matter; false hands the refusal on to the
                // core, which reports it as critical.
                errors.push_back(e);
                return handles;
            };
        return r;
    }
    std::vector<xml_node> completions;
    std::vector<request_error> errors;
};

TEST_F(network_test, login_sends_the_identities_and_location_and_answers_on_a_later_frame) {
    // The source is a function that the core calls for the log-in, so it has to be installed
    // before `login`; its one identity must turn up in the body below.
    net::set_identity_source([] { return std::vector<velmora2::social_identity>{{"FACEBOOK", "fb-1", "", "tok"}}; });
    server->reply(login_path, login_reply("p7", "Rook", 3, 350, 900, 12, "sess-9"));
    int answered = 0;
    net::login({52.5, 13.4, true}, [&answered] { ++answered; });
    EXPECT_EQ(answered, 0) << "never inside the call";
    EXPECT_TRUE(server->requests().empty()) << "sent on the core's frame";
    run_network();
    EXPECT_EQ(answered, 1);
    ASSERT_EQ(server->paths(), std::vector<std::string>{login_path});
    const auto& body = server->requests()[0].body;
    EXPECT_EQ(body.name, "request");
    EXPECT_EQ(body.child("location")->child("latitude")->number(), 52.5);
    const auto* id = body.child("identities")->child("identity");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->child("network")->text_form(), "FACEBOOK");
    EXPECT_EQ(id->child("token")->text_form(), "tok");
    // A log-in cannot carry a session, as its reply is what brings one; "sess-9" is in force only
    // afterwards.
    EXPECT_EQ(server->requests()[0].wire.session, "");

    ASSERT_TRUE(velmora2::Player_IsCreated());
    auto p = velmora2::Player_GetInstance();
    EXPECT_EQ(p->id(), "p7");
    EXPECT_EQ(p->getLevel(), 3);
    EXPECT_EQ(p->getRespectPoints(), 350);
    EXPECT_EQ(p->getMoney(), 900);
    EXPECT_EQ(p->getGold(), 12);
    EXPECT_EQ(net::session(), "sess-9");
    EXPECT_DOUBLE_EQ(velmora2::server_time(), start_time);
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(network_test, requests_wait_for_a_session_and_then_run_one_at_a_time_in_order) {
    auto first = recorded(false);
    // The first child is the amount. The first request gets 1 while the second keeps the 3 from
    // `recorded`, so the order on the wire can be read from the bodies.
    first.body.children[0].text = 1;
    net::push_back(first);
    net::push_back(recorded(false));
    // Five frames are more than enough to send a request, so the empty list shows that the queue
    // waits for a session and is not merely slow.
    run_network(5);
    EXPECT_TRUE(server->requests().empty()) << "no session yet";
    // Answers scripted for one path are used up in the order they were added, so "ok" belongs to
    // the request with amount 1.
    server->reply(buy_path, {xml_node::leaf("dealResult", "ok")});
    server->reply(buy_path, {xml_node::leaf("dealResult", "second")});
    // The log-in gets past the two requests queued before it. If it waited its turn behind them,
    // none of the three could ever go.
    log_in();
    run_network();
    ASSERT_EQ(server->paths(), (std::vector<std::string>{login_path, buy_path, buy_path}));
    EXPECT_EQ(server->requests()[1].wire.session, "s-1");
    EXPECT_EQ(server->requests()[1].body.child("amount")->integer(), 1);
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[0].child("dealResult")->text_form(), "ok");
    EXPECT_EQ(completions[1].child("dealResult")->text_form(), "second");
}

// What the core does with each kind of answer to a request with or without an error handler.
struct answer_case {
    const char* name;
    std::function<void(velmora2::native::scripted_server&)> script;
    bool with_handler;
    // Counts only when `with_handler` is set: it is the value the handler returns.
    bool handles;
    std::size_t completions;
    std::size_t handler_calls;
    std::vector<std::string> callbacks;
    // Set where the request stays the running one after the failure, ready for
    // `repeat_last_request`.
    bool waits_for_repeat;
    double wait = 0;  // seconds of the server's clock after the request went
};

void PrintTo(const answer_case& c, std::ostream* os) { *os << c.name; }

class network_answers : public network_test, public ::testing::WithParamInterface<answer_case> {};

// Walks one request through its answer and counts what reached whom: the sender by `completions`
// and `errors`, the rest by the callbacks. Where the request is kept, it is then repeated with a
// good answer to show that it was neither lost nor finished.
TEST_P(network_answers, reach_the_sender_or_the_callbacks) {
    const auto& c = GetParam();
    log_in();
    c.script(*server);
    net::push_back(recorded(c.with_handler, c.handles));
    run_network(5);
    // The request has already gone out in the frames above, so the clock moves only once its wait
    // has begun. The second round of frames lets the core notice the time-out.
    if (c.wait > 0) {
        velmora2::native::clock().advance(c.wait);
        run_network(5);
    }
    EXPECT_EQ(completions.size(), c.completions);
    EXPECT_EQ(errors.size(), c.handler_calls);
    EXPECT_EQ(callbacks->calls, c.callbacks);
    EXPECT_EQ(net::has_running_request(), c.waits_for_repeat);
    if (c.waits_for_repeat) {
        // The answer has to be scripted before the repeat, as the first one is used up. The three
        // paths at the end are the log-in, the first attempt and the repeat.
        server->reply(buy_path);
        net::repeat_last_request();
        run_network();
        EXPECT_EQ(completions.size(), 1u) << "the repeated request completes";
        EXPECT_EQ(server->paths().size(), 3u);
    }
}

// The message holds `<&>`, characters that XML must escape, so it comes back unchanged only if it
// survives both the writing and the parsing of the reply.
auto error_of(int code) {
    return [code](velmora2::native::scripted_server& s) { s.error(buy_path, code, "refused <&>"); };
}

// Refusals end the request, while failures to get a readable answer keep it for a repeat. A banned
// user and an expired token go past the handler even when there is one, hence 0 handler calls. An
// `<error>` without a code is still a refusal. The 502 is judged by its status, not by its HTML
// body, and `<html/>` parses well but has the wrong root.
INSTANTIATE_TEST_SUITE_P(
    cases, network_answers,
    ::testing::Values(
        answer_case{"reply", [](auto& s) { s.reply(buy_path); }, true, true, 1, 0, {}, false},
        answer_case{"handled_error", error_of(30), true, true, 0, 1, {}, false},
        answer_case{"error_left_to_the_core", error_of(30), true, false, 0, 1,
                    {"critical_server_error(refused <&>)"}, false},
        answer_case{"error_without_handler", error_of(31), false, false, 0, 0,
                    {"critical_server_error(refused <&>)"}, false},
        answer_case{"user_not_allowed", error_of(proto::error_user_not_allowed), true, true, 0, 0,
                    {"user_not_allowed()"}, false},
        answer_case{"token_expired", error_of(proto::error_facebook_token_expired), true, true, 0, 0,
                    {"facebook_token_expired()"}, false},
        answer_case{"error_without_code", [](auto& s) { s.reply(buy_path, {xml_node::element("error")}); }, true,
                    true, 0, 1, {}, false},
        answer_case{"connection_failure", [](auto& s) { s.connection_failure(buy_path); }, true, true, 0, 0,
                    {"network_state_error()"}, true},
        answer_case{"http_502", [](auto& s) { s.reply_raw(buy_path, "<html>bad gateway</html>", 502); }, true, true,
                    0, 0, {"http_connection_error(502)"}, true},
        answer_case{"garbled", [](auto& s) { s.reply_raw(buy_path, "<response><unclosed>"); }, true, true, 0, 0,
                    {"server_not_recognized()"}, true},
        answer_case{"other_root", [](auto& s) { s.reply_raw(buy_path, "<html/>"); }, true, true, 0, 0,
                    {"server_not_recognized()"}, true},
        answer_case{"silence_past_the_time_out", [](auto& s) { s.silence(buy_path); }, true, true, 0, 0,
                    {"network_state_error()"}, true, net::default_request_timeout}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(network_test, a_login_reply_that_lacks_a_player_field_is_a_server_error_not_a_crash) {
    auto reply = login_reply();
    // Index 2 of the reply is the player, and index 2 within it the level; both rest on the order
    // in which `login_reply` builds its nodes and have to follow if that changes.
    reply[2].children.erase(reply[2].children.begin() + 2);  // no level
    reply[2].children[0].text = "p1";
    int answered = 0;
    server->reply(login_path, reply);
    net::login({}, [&answered] { ++answered; });
    run_network();
    EXPECT_EQ(answered, 0);
    // The reply is refused before any of it is used: there is no player, not even a partial one,
    // and the log-in's own callback does not run.
    EXPECT_FALSE(velmora2::Player_IsCreated());
    ASSERT_EQ(callbacks->calls.size(), 1u);
    EXPECT_EQ(callbacks->calls[0], "critical_server_error(reply to /api/login.do lacks <player><level>)");

    // A text where a number belongs is reported in the same words as an absent field. That this
    // second log-in is answered at all shows that the failed one did not block the queue.
    auto bad_number = login_reply();
    bad_number[2].children[3].text = "lots";  // respect points
    server->reply(login_path, bad_number);
    net::login({}, [&answered] { ++answered; });
    run_network();
    EXPECT_EQ(callbacks->calls.back(), "critical_server_error(reply to /api/login.do lacks <player><respect_points>)");
}

// A figure out of its range is taken as a missing one: the reply is incomplete, names the
// field, and nothing of it reaches the player.
struct range_case {
    const char* name;
    // Gets the player node and the reply's other nodes apart, so a case can change a field, add a
    // part to the player or add a part beside it.
    std::function<void(xml_node& player, std::vector<xml_node>& reply)> spoil;
    const char* field;
};

void PrintTo(const range_case& c, std::ostream* os) { *os << c.name; }

// A separate fixture class because the parameter type differs from that of `network_answers`; it
// adds nothing to the shared fixture.
class out_of_range_figures : public network_test, public ::testing::WithParamInterface<range_case> {};

TEST_P(out_of_range_figures, make_the_reply_incomplete) {
    log_in();
    // Level 2, money 480 and gold 9 all differ from the 1, 500 and 10 of the log-in. Had the core
    // taken in the sound fields before it met the bad one, the checks at the end would show it.
    auto reply = login_reply("p1", "Rook", 2, 150, 480, 9);
    xml_node player = reply[2];
    reply.erase(reply.begin() + 2);
    GetParam().spoil(player, reply);
    std::vector<xml_node> children{player};
    // The session node is left out because this becomes the answer to an ordinary request, not to
    // a log-in. The player goes first and whatever the case added follows.
    for (auto& r : reply)
        if (r.name != proto::session) children.push_back(r);
    server->reply(buy_path, children);
    net::push_back(recorded(false));
    run_network();
    // Compares the full list, so a second report for the same reply would fail too, as would a
    // message that names a different field.
    EXPECT_EQ(callbacks->calls,
              std::vector<std::string>{"critical_server_error(reply to /api/buy.do lacks " + std::string(GetParam().field) + ")"});
    auto p = velmora2::Player_GetInstance();
    EXPECT_EQ(p->getMoney(), 500) << "the player as it was";
    EXPECT_EQ(p->getGold(), 10);
    EXPECT_EQ(p->getLevel(), 1);
    EXPECT_TRUE(completions.empty());
}

// Changes each child with that name and does nothing when there is none. A mistyped name therefore
// leaves the reply sound, and the case fails because no error was reported.
void set_field(xml_node& n, std::string_view name, util::value v) {
    for (auto& c : n.children)
        if (c.name == name) c.text = std::move(v);
}
// The name is captured as a view and read only when the test runs, so pass something that lives as
// long as the program, as the protocol's constants do.
auto player_field(std::string_view name, util::value v) {
    return [name, v](xml_node& player, std::vector<xml_node>&) { set_field(player, name, v); };
}
// Adds the part behind the player's plain fields, which stay valid, so the error can come only
// from the part itself.
auto player_part(xml_node part) {
    return [part](xml_node& player, std::vector<xml_node>&) { player.children.push_back(part); };
}
xml_node el(std::string_view name, std::vector<xml_node> children) { return xml_node::element(std::string(name), std::move(children)); }
xml_node lf(std::string_view name, util::value v) { return xml_node::leaf(std::string(name), std::move(v)); }

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
// Kept in 64 bits on purpose: `int_max + 1` is then the ordinary number 2147483648, whereas the
// same sum in `int` would overflow.
constexpr std::int64_t int_max = std::numeric_limits<int>::max();

// A complete market row of commodity 5, and the same with one field set to `v`.
xml_node market_row() {
    return el(proto::shop_item, {lf(proto::shop_item_commodity_id, 5), lf(proto::shop_owner, "npc-1"),
                                 lf(proto::shop_item_is_player, false), lf(proto::latitude, 52.5), lf(proto::longitude, 13.4),
                                 lf(proto::shop_item_duration, 60), lf(proto::selling_amount, 3), lf(proto::selling_price, 12.5),
                                 lf(proto::purchase_amount, 4), lf(proto::purchase_price, 11)});
}
// Only the named field differs from a row that is known to be accepted, so a refusal can be pinned
// on that field.
xml_node market_row(std::string_view name, util::value v) {
    auto row = market_row();
    set_field(row, name, std::move(v));
    return row;
}
// The market goes beside the player, not inside it, which is why the fields expected for these
// cases begin with `<shop_items>`.
auto market_field(std::string_view name, util::value v) {
    return [name, v](xml_node&, std::vector<xml_node>& reply) { reply.push_back(el(proto::shop_items, {market_row(name, v)})); };
}

// Most cases sit just outside a limit (-1, level 0, the bound plus 1) or at the far end of the
// type, where a careless cast would wrap into range. Two market messages name the row and not a
// field: a purchase price of 1e300 is finite, so it reads as a number and fails only the later
// check of bounds, whereas an infinite selling price already fails as a field. The duration of -1
// is likewise caught by a check on the row.
INSTANTIATE_TEST_SUITE_P(
    cases, out_of_range_figures,
    ::testing::Values(
        range_case{"money_below_0", player_field(proto::money, -1), "<player><money>"},
        range_case{"money_largest", player_field(proto::money, int64_max), "<player><money>"},
        range_case{"money_above_the_bound", player_field(proto::money, proto::max_figure + 1), "<player><money>"},
        range_case{"gold_smallest", player_field(proto::gold, int64_min), "<player><gold>"},
        range_case{"gold_below_0", player_field(proto::gold, -1), "<player><gold>"},
        range_case{"max_money_below_0", player_field(proto::max_money, -1), "<player><max_money>"},
        range_case{"respect_below_0", player_field(proto::respect_points, -1), "<player><respect_points>"},
        range_case{"level_0", player_field(proto::level, 0), "<player><level>"},
        range_case{"level_below_0", player_field(proto::level, -1), "<player><level>"},
        range_case{"level_largest", player_field(proto::level, int64_max), "<player><level>"},
        range_case{"level_past_the_table", player_field(proto::level, 13), "<player><level>"},
        range_case{"runner_load_below_0",
                   player_part(el(proto::couriers, {el(proto::courier, {lf(proto::id, 1), lf(proto::courier_tag, 1),
                                                                        lf(proto::courier_state, 1), lf(proto::end_time, 0),
                                                                        lf(proto::courier_commodity_id, 1),
                                                                        lf(proto::courier_items_amount, -4), lf(proto::money, 0)})})),
                   "<player><couriers/courier/items_amount>"},
        range_case{"runner_id_past_int",
                   player_part(el(proto::couriers, {el(proto::courier, {lf(proto::id, int64_max), lf(proto::courier_tag, 1),
                                                                        lf(proto::courier_state, 0), lf(proto::end_time, 0)})})),
                   "<player><couriers/courier/id>"},
        range_case{"storage_above_the_bound",
                   player_part(el(proto::storages, {el(proto::storage, {lf(proto::courier_commodity_id, 1),
                                                                        lf(proto::storage_usage, 1),
                                                                        lf(proto::storage_capacity, int64_max)})})),
                   "<player><storages/storage/capacity>"},
        range_case{"quest_gold_below_0",
                   player_part(el(proto::quests,
                                  {el(proto::quest, {lf(proto::id, "q"), lf(proto::quest_class, "timed"),
                                                     lf(proto::quest_available_from, 0), lf(proto::quest_expires_at, 1),
                                                     lf(proto::quest_activated, "true"), lf(proto::quest_progress_started, "false"),
                                                     lf(proto::quest_character, "x"), lf(proto::latitude, 0), lf(proto::longitude, 0),
                                                     el(proto::quest_reward, {lf(proto::courier_commodity_id, 1),
                                                                              lf(proto::reward_commodities_amount, 1),
                                                                              lf(proto::respect_points, 1), lf(proto::gold, -5),
                                                                              lf(proto::money, 1)})})})),
                   "<player><quests/quest/reward/gold>"},
        range_case{"dealer_level_past_the_table",
                   [](xml_node&, std::vector<xml_node>& reply) {
                       // This profile belongs to another player, yet its bad level makes the whole
                       // reply incomplete, the sound player node included.
                       reply.push_back(el(proto::profiles, {el(proto::profile, {lf(proto::id, "d1"), lf(proto::nickname, "Sal"),
                                                                                lf(proto::profile_level, int64_max)})}));
                   },
                   "<profiles/profile/level>"},
        range_case{"market_commodity_below_0", market_field(proto::shop_item_commodity_id, -1),
                   "<shop_items/shop_item/commodity_id>"},
        range_case{"market_commodity_past_int", market_field(proto::shop_item_commodity_id, int_max + 1),
                   "<shop_items/shop_item/commodity_id>"},
        range_case{"market_commodity_with_a_fraction", market_field(proto::shop_item_commodity_id, "2.5"),
                   "<shop_items/shop_item/commodity_id>"},
        range_case{"market_commodity_text", market_field(proto::shop_item_commodity_id, "lots"),
                   "<shop_items/shop_item/commodity_id>"},
        range_case{"market_selling_amount_above_the_bound", market_field(proto::selling_amount, proto::max_figure + 1),
                   "<shop_items/shop_item/selling_amount>"},
        range_case{"market_selling_amount_beyond_64_bits", market_field(proto::selling_amount, "18446744073709551616"),
                   "<shop_items/shop_item/selling_amount>"},
        range_case{"market_purchase_amount_below_0", market_field(proto::purchase_amount, -1),
                   "<shop_items/shop_item/purchase_amount>"},
        range_case{"market_purchase_amount_smallest", market_field(proto::purchase_amount, int64_min),
                   "<shop_items/shop_item/purchase_amount>"},
        range_case{"market_purchase_amount_typed_real", market_field(proto::purchase_amount, 1e300),
                   "<shop_items/shop_item/purchase_amount>"},
        range_case{"market_purchase_amount_nan", market_field(proto::purchase_amount, "nan"),
                   "<shop_items/shop_item/purchase_amount>"},
        range_case{"market_latitude_nan", market_field(proto::latitude, "nan"), "<shop_items/shop_item/latitude>"},
        range_case{"market_selling_price_typed_inf", market_field(proto::selling_price, std::numeric_limits<double>::infinity()),
                   "<shop_items/shop_item/selling_price>"},
        range_case{"market_purchase_price_above_the_bound", market_field(proto::purchase_price, 1e300),
                   "<shop_items/shop_item with a price beyond bounds>"},
        range_case{"market_duration_below_0", market_field(proto::shop_item_duration, -1),
                   "<shop_items/shop_item with a negative figure>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The market's whole figures at both ends of their ranges are taken as they are.
TEST_F(network_test, market_rows_at_the_ends_of_their_ranges_are_taken_in) {
    log_in();
    // Five rows: the plain one, the smallest and largest commodity, the largest selling amount and
    // a purchase amount of 0. They are the accepted neighbours of values refused in the cases
    // above.
    std::vector<xml_node> rows{market_row(), market_row(proto::shop_item_commodity_id, 0),
                               market_row(proto::shop_item_commodity_id, int_max),
                               market_row(proto::selling_amount, proto::max_figure), market_row(proto::purchase_amount, 0)};
    // The commodity is the row's first child. Without the change this row would join the others of
    // commodity 5 and could not be looked up alone.
    rows[4].children[0].text = 6;  // its own commodity
    server->reply(buy_path, {el(proto::shop_items, rows)});
    net::push_back(recorded(false));
    run_network();
    EXPECT_TRUE(callbacks->calls.empty());
    ASSERT_EQ(completions.size(), 1u);
    const velmora2::shop_row row{5, "npc-1", false, {52.5, 13.4}, 60, 3, 12.5, 4, 11};
    // Copies the expected row and applies one change, so each check below states only what differs
    // from `row`.
    auto with = [&row](auto change) {
        auto r = row;
        change(r);
        return r;
    };
    // Commodity 5 has two rows, the plain one and the one with the largest selling amount, in the
    // order of the reply. The rows of 0, `int_max` and 6 each went to a shop of their own.
    EXPECT_EQ(velmora2::Shops().get(5)->rows(), (std::vector<velmora2::shop_row>{
                                                    row, with([](auto& r) { r.selling_amount = proto::max_figure; })}));
    EXPECT_EQ(velmora2::Shops().get(0)->rows(), (std::vector<velmora2::shop_row>{with([](auto& r) { r.commodity_id = 0; })}));
    EXPECT_EQ(velmora2::Shops().get(int_max)->rows(),
              (std::vector<velmora2::shop_row>{with([](auto& r) { r.commodity_id = int_max; })}));
    EXPECT_EQ(velmora2::Shops().get(6)->rows(), (std::vector<velmora2::shop_row>{with([](auto& r) {
                  r.commodity_id = 6;
                  r.purchase_amount = 0;
              })}));
}

TEST_F(network_test, an_expired_session_renews_silently_and_the_request_goes_again) {
    log_in();
    // Two answers for one request: the first attempt is told that its session has expired, the
    // second goes through after the new log-in.
    server->error(buy_path, proto::error_session_expired, "expired");
    server->reply(buy_path);
    net::push_back(recorded(true));
    run_network(3);
    EXPECT_EQ(callbacks->calls, std::vector<std::string>{"session_expired(true)"});
    // In contrast to a failed connection, the request goes back to waiting and does not stay the
    // running one, so it cannot stand in the way of the log-in. Its error handler hears nothing.
    EXPECT_FALSE(net::has_running_request()) << "the silent renewal may go ahead";
    EXPECT_TRUE(errors.empty());
    run_network(3);
    // The two paths are the log-in and the first attempt; the request is still queued but may not
    // go out under the expired session.
    EXPECT_EQ(server->paths().size(), 2u) << "nothing goes without a session";
    // The old session has to be dropped before the new log-in. The waiting request is then sent
    // without being queued again, and carries "s-2".
    net::reset_session();
    log_in(login_reply("p1", "Rook", 1, 0, 500, 10, "s-2"));
    run_network();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(server->requests().back().wire.session, "s-2");
}

TEST_F(network_test, reset_queue_drops_every_request_and_a_late_answer_does_nothing) {
    log_in();
    // The server takes the request and never answers, which keeps it running for as long as the
    // test needs.
    server->silence(buy_path);
    net::push_back(recorded(true));
    net::push_back(recorded(true));
    run_network(3);
    EXPECT_TRUE(net::has_running_request());
    // One and not two: requests go one at a time, so the second still sits in the queue when
    // everything is dropped.
    EXPECT_EQ(server->unanswered(), 1u);
    net::reset_queue();
    EXPECT_FALSE(net::has_running_request());
    EXPECT_EQ(net::queued_count(), 0u);
    run_network(3);
    EXPECT_TRUE(completions.empty());
    // Still the log-in and the first request. The second was dropped before it was sent and does
    // not slip out in the frames after the reset.
    EXPECT_EQ(server->paths().size(), 2u);
}

TEST_F(network_test, every_request_carries_an_id_of_its_own_kept_when_it_goes_again) {
    server->reply(login_path, login_reply());
    net::login({}, [] {});
    run_network();
    // The four answers are used in pairs: a failed connection and a reply for the first request,
    // an expired session and a reply for the second.
    server->connection_failure(buy_path);
    server->reply(buy_path);
    server->error(buy_path, proto::error_session_expired, "expired");
    server->reply(buy_path);
    net::push_back(recorded(true));
    run_network();
    net::repeat_last_request();  // after the failed connection
    run_network();
    net::push_back(recorded(true));
    // A few frames are enough for the refusal to arrive; the request then waits for the session
    // that the next lines bring.
    run_network(3);              // refused: the session expired
    net::reset_session();
    log_in(login_reply("p1", "Rook", 1, 0, 500, 10, "s-2"));
    run_network();
    const auto& r = server->requests();
    // The indices below follow this list: 1 and 2 are the two attempts of the first request, 3 and
    // 5 those of the second, 0 and 4 the log-ins. A kept id lets a server recognise a repeat of
    // something it may already have carried out.
    ASSERT_EQ(server->paths(), (std::vector<std::string>{login_path, buy_path, buy_path, buy_path, login_path, buy_path}));
    for (const auto& q : r) EXPECT_FALSE(q.request_id.empty()) << q.wire.path;
    EXPECT_EQ(r[1].request_id, r[2].request_id) << "repeated after a failed connection";
    EXPECT_EQ(r[3].request_id, r[5].request_id) << "sent again after the new session";
    EXPECT_NE(r[1].request_id, r[3].request_id);
    EXPECT_NE(r[0].request_id, r[4].request_id);
    EXPECT_NE(r[0].request_id, r[1].request_id);
    EXPECT_EQ(completions.size(), 2u);
}

// A server that keeps each answer until the test hands it over.
class held_server : public velmora2::native::server {
public:
    // Keeps the function that delivers the answer and never calls it, so each request stays open
    // until the test does. The request itself is not needed and is let go.
    void submit(velmora2::native::wire_request, deliver_fn deliver) override { held.push_back(std::move(deliver)); }
    // In order of sending, one entry for each attempt: a request sent again adds a second entry
    // and leaves the first usable.
    std::vector<deliver_fn> held;
};

TEST_F(network_test, a_request_without_an_answer_fails_at_its_time_out_on_the_server_clock) {
    log_in();
    auto slow = std::make_shared<held_server>();
    // Swapped in only after the log-in, since this server answers nothing by itself and the log-in
    // would never finish. The test keeps its own pointer in order to reach `held`.
    net::set_server(slow);
    net::set_request_timeout(5);
    net::push_back(recorded(true));
    // These frames send the request, and its wait starts there. Moving the clock before them would
    // not count towards the time-out.
    run_network(3);
    ASSERT_EQ(slow->held.size(), 1u);
    velmora2::native::clock().advance(4.9);
    run_network(3);
    EXPECT_TRUE(callbacks->calls.empty()) << "frames alone never end the wait";
    // 4.9 and 0.1 seconds make up the 5 that were set, so the wait ends when the limit is reached
    // and need not go past it.
    velmora2::native::clock().advance(0.1);
    run_network(3);
    EXPECT_EQ(callbacks->calls, std::vector<std::string>{"network_state_error()"});
    EXPECT_TRUE(net::has_running_request()) << "it waits to be sent again";
    // The answer that comes after the time-out does nothing; the request sent again completes.
    slow->held[0](velmora2::native::wire_reply::ok("<response/>"));
    run_network(3);
    EXPECT_TRUE(completions.empty());
    // The repeat is a new attempt with its own delivery function, `held[1]`. The late answer
    // through `held[0]` belongs to the attempt already given up, and must not complete this one.
    net::repeat_last_request();
    run_network(3);
    ASSERT_EQ(slow->held.size(), 2u);
    slow->held[1](velmora2::native::wire_reply::ok("<response/>"));
    run_network(3);
    EXPECT_EQ(completions.size(), 1u);
    // Just the one report of the time-out: neither the late answer nor the repeat adds another.
    EXPECT_EQ(callbacks->calls.size(), 1u);
}

TEST_F(network_test, silent_retry_sends_a_timed_out_request_again) {
    log_in();
    // With this on, a time-out leads straight to another attempt: the core repeats the request
    // itself and no callback is told.
    net::set_silent_retry(true);
    server->silence(buy_path);
    server->reply(buy_path);
    net::push_back(recorded(true));
    run_network(3);
    // The full default time-out passes in one step, after the frames that sent the request. The
    // next frames have to notice it, send again and take in the scripted reply.
    velmora2::native::clock().advance(net::default_request_timeout);
    run_network();
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(network_test, a_time_out_that_is_no_positive_number_is_refused) {
    std::vector<std::string> errors_logged;
    // Keeps errors only, so lines of other levels cannot upset the count at the end.
    engine::logs().install([&](engine::log_level level, std::string_view text) {
        if (level == engine::log_level::error) errors_logged.emplace_back(text);
    });
    // A valid value comes first so that there is something to keep: each refused one must leave 12
    // in force.
    net::set_request_timeout(12);
    // NaN needs a check of its own, as every ordered comparison with it is false and a plain test
    // for 0 or less would let it through. Infinity is positive but would mean a wait without end.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        net::set_request_timeout(bad);
    EXPECT_EQ(net::request_timeout(), 12);
    EXPECT_EQ(errors_logged.size(), 4u);
}

TEST_F(network_test, silent_retry_sends_a_failed_connection_again_without_a_callback) {
    log_in();
    net::set_silent_retry(true);
    // Two failures in a row show that the retry is not limited to one. The four paths are the
    // log-in, the two failed attempts and the one that succeeds.
    server->connection_failure(buy_path);
    server->connection_failure(buy_path);
    server->reply(buy_path);
    net::push_back(recorded(true));
    run_network();
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(server->paths().size(), 4u);
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(network_test, replies_carry_the_players_state_the_clock_news_and_notifications) {
    log_in();
    auto p = velmora2::Player_GetInstance();
    // The lock is taken before the reply arrives, so the new player state has to be put aside
    // until the unlock.
    p->lockUpdates();
    server->reply(buy_path,
                  {player_node("p1", "Rook", 2, 150, 480, 9), xml_node::leaf("server_time", start_time + 60),
                   xml_node::element("news", {xml_node::element("item", {xml_node::leaf("title", "Hot")}),
                                              xml_node::element("item", {xml_node::leaf("title", "Cold")})}),
                   xml_node::element("notifications",
                                     {xml_node::element("notification", {xml_node::leaf("type", "FAME_DROP"),
                                                                         xml_node::leaf("fame", 4),
                                                                         xml_node::leaf("time_passed", 90)})})});
    net::push_back(recorded(true));
    run_network();
    // Only the player's state is held back. The clock in the same reply moves on at once, as the
    // next check shows.
    EXPECT_EQ(p->getMoney(), 500) << "held while the screen's lock is on";
    EXPECT_DOUBLE_EQ(velmora2::server_time(), start_time + 60);
    p->unlockUpdates();
    // The held state is applied by the unlock itself, with no frame run in between.
    EXPECT_EQ(p->getMoney(), 480);
    // News comes before notifications, one call for each kind with the number of entries, and not
    // one call for each entry.
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"show_latest_news(2)", "notifications_received(1)"}));
    EXPECT_EQ(callbacks->last_news[1].title, "Cold");
    EXPECT_EQ(callbacks->last_notifications[0].fame, 4);
    EXPECT_EQ(callbacks->last_notifications[0].time_passed, 90);
}

TEST_F(network_test, without_installed_callbacks_each_call_is_logged) {
    // Takes away the recorder that the fixture installed, so a failure has no callback to go to
    // and the log is the only place left for it.
    net::install_callbacks(nullptr);
    log_in();
    server->connection_failure(buy_path);
    net::push_back(recorded(true));
    run_network(3);
    auto errs = log_texts(engine::log_level::error);
    ASSERT_FALSE(errs.empty());
    // Looks only for the name of the callback in the newest error, so the wording around it is
    // free to change.
    EXPECT_NE(errs.back().find("network_state_error"), std::string::npos);
}

}  // namespace

namespace {

// Takes the fields as given, so that a test can also build a tile that lacks some.
xml_node tile_part(std::vector<xml_node> fields) { return xml_node::element(std::string(proto::tile), std::move(fields)); }

TEST_F(network_test, the_players_tile_place_and_the_tiles_shops_and_profiles_are_taken_in) {
    auto reply = login_reply();
    // A reference into the vector: adding nodes to `reply` can move its contents and leave it
    // dangling, so the player's parts have to be added before the profiles and shops are pushed.
    auto& player = reply.back();
    player.children.push_back(tile_part({xml_node::leaf("zoom", 14), xml_node::leaf("x", 8802), xml_node::leaf("y", 5373),
                                         xml_node::leaf("country", "Germany"), xml_node::leaf("place", "Berlin")}));
    player.children.push_back(xml_node::element("location", {xml_node::leaf("latitude", 52.5), xml_node::leaf("longitude", 13.4)}));
    reply.push_back(xml_node::element(
        "profiles", {xml_node::element("profile", {xml_node::leaf("id", "npc-1"), xml_node::leaf("nickname", "Slim"),
                                                   xml_node::leaf("level", 4), xml_node::leaf("is_player", false)})}));
    reply.push_back(xml_node::element(
        "shops", {xml_node::element("shop", {xml_node::leaf("id", "s1"), xml_node::leaf("owner", "npc-1"),
                                             xml_node::leaf("kind", "lab"), xml_node::leaf("latitude", 52.51),
                                             xml_node::leaf("longitude", 13.41)})}));
    int shop_signals = 0;
    // The connection lasts as long as `c`, so it has to be kept in a variable through the log-in;
    // a discarded result would disconnect at once.
    auto c = velmora2::native::connect_scoped(velmora2::ShopsNetwork().getChangedSignalProxy(), [&] { ++shop_signals; });
    log_in(reply);
    auto tile = velmora2::Player_GetInstance()->getTileInfo();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->getZoom(), 14);
    EXPECT_EQ(tile->getTileIndex(), (velmora2::tile_index{8802, 5373}));
    EXPECT_EQ(tile->getCountryName(), "Germany");
    EXPECT_EQ(tile->getLocationName(), "Berlin");
    EXPECT_EQ(velmora2::Player_GetInstance()->getLocation(), (velmora2::geo_point{52.5, 13.4}));
    // The list is announced once for the whole reply, and connecting before the log-in is what
    // lets the signal be counted.
    EXPECT_EQ(shop_signals, 1);
    ASSERT_EQ(velmora2::ShopsNetwork().size(), 1u);
    EXPECT_EQ(velmora2::ShopsNetwork().getShops()[0], (velmora2::shop_record{"s1", "npc-1", "lab", {52.51, 13.41}}));
    auto profile = velmora2::ProfileDatabase().get("npc-1");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->getNickname(), "Slim");
    EXPECT_FALSE(profile->isPlayer());
    EXPECT_FALSE(velmora2::ProfileDatabase().hasProfile("npc-2"));
}

TEST_F(network_test, a_player_without_a_tile_has_an_empty_tile_holder) {
    log_in();
    EXPECT_FALSE(velmora2::Player_GetInstance()->getTileInfo());
    // With no location in the reply the player has the default point, not an absent one, so
    // callers cannot tell from the value alone that none was sent.
    EXPECT_EQ(velmora2::Player_GetInstance()->getLocation(), (velmora2::geo_point{}));
}

TEST_F(network_test, an_incomplete_tile_or_shop_is_an_incomplete_reply) {
    log_in();
    // Sends one position update against the given reply and returns how often its callback ran.
    // The frames run before the return, which keeps the reference to the local `done` valid.
    auto update = [&](std::vector<xml_node> children) {
        server->reply(std::string(proto::update_geo_position_path), std::move(children));
        int done = 0;
        net::update_geo_position({52.5, 13.4, true, 12}, [&done] { ++done; });
        run_network();
        return done;
    };
    auto player = player_node("p1", "Rook", 1, 0, 500, 10);
    // This tile has a zoom and an x but no y, country or place, and half a tile must not be
    // stored.
    player.children.push_back(tile_part({xml_node::leaf("zoom", 14), xml_node::leaf("x", 1)}));
    EXPECT_EQ(update({player}), 1) << "the caller's routine runs all the same";
    EXPECT_FALSE(velmora2::Player_GetInstance()->getTileInfo()) << "nothing of that reply was taken in";
    // The shop has only an id. As with the tile, the callback still runs once while the list of
    // shops stays empty.
    EXPECT_EQ(update({xml_node::element("shops", {xml_node::element("shop", {xml_node::leaf("id", "s1")})})}), 1);
    EXPECT_EQ(velmora2::ShopsNetwork().size(), 0u);
    // For an ordinary request without a handler the same kind of reply ends in the critical-error
    // callback; a position update goes on without troubling the player.
    EXPECT_TRUE(callbacks->calls.empty()) << "the core handles a refused position update itself";
    const auto& body = server->requests().back().body;
    EXPECT_EQ(body.child("location")->child("accuracy")->number(), 12);
}

TEST_F(network_test, the_state_poll_asks_after_the_queue_was_idle_for_its_period) {
    log_in();
    // A period of one second, measured here in frames of a sixtieth, which the loops below tick by
    // hand.
    net::set_state_poll_interval(1);
    server->reply(std::string(proto::get_state_path), {player_node("p1", "Rook", 2, 0, 500, 10)});
    // 59 frames make about 0.98 seconds, just short of the period, so the log-in is still the only
    // request.
    for (int i = 0; i < 59; ++i) engine::frames().tick(1.0 / 60);
    EXPECT_EQ(server->paths().size(), 1u);
    // Three more make 62 frames, about 1.03 seconds. The margin matters, since sixty rounded
    // sixtieths need not add up to exactly 1.
    for (int i = 0; i < 3; ++i) engine::frames().tick(1.0 / 60);
    EXPECT_EQ(server->paths().back(), proto::get_state_path);
    run_network();
    EXPECT_EQ(velmora2::Player_GetInstance()->getLevel(), 2);
    // A period of 0 turns the poll off. The 200 frames that follow last over 3 seconds, enough for
    // three more polls if it were still running; the two paths are the log-in and the single poll.
    net::set_state_poll_interval(0);
    for (int i = 0; i < 200; ++i) engine::frames().tick(1.0 / 60);
    EXPECT_EQ(server->paths().size(), 2u) << "off again";
}

}  // namespace
