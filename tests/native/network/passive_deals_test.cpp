// Passive deals on a server answer: the dealers go into the profile database and the readable
// deals reach the game through `show_activity_log`; the simulated server records them during
// an absence and reports them at every login until they are taken in.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/db/trade.hpp"
#include "native/network/network.hpp"
#include "native/server/passive_trading.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;
using velmora2::xml_node;

// Keeps the deals of every report beside the recorded call.
class deal_recorder : public velmora_test::callback_recorder {
public:
    // Goes through the base recorder first, so `calls` gets its one-line text as in the other
    // session tests, then copies the deals, because that text holds only their number and not
    // their contents.
    void show_activity_log(const std::vector<velmora2::passive_deal>& deals, std::int64_t rp,
                           std::int64_t fame) override {
        callback_recorder::show_activity_log(deals, rp, fame);
        reports.push_back(deals);
    }
    // One entry per report in call order, so `reports.size()` counts the logins that reported
    // something. A test that logs in repeatedly either clears it between logins or counts on.
    std::vector<std::vector<velmora2::passive_deal>> reports;
};

}  // namespace

namespace velmora2 {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// `passive_deal_terms` and not in the anonymous one. A failed comparison then shows, for example,
// "SELL 2 x5 at 30" for item 2, count 5, price 30.
void PrintTo(const passive_deal_terms& t, std::ostream* os) {
    *os << t.deal_type << " " << t.item_id << " x" << t.count << " at " << t.price;
}
}  // namespace velmora2

namespace {

xml_node leaf(std::string_view name, util::value v) { return xml_node::leaf(std::string(name), std::move(v)); }

// Builds one complete deal as the server would send it. The order of the children matters to the
// tests: the dealer is `children[1]` and the price is the last child, so moving either breaks the
// tests that change a deal by position. The dealer's level is fixed at 4, which later expectations
// rely on.
xml_node deal_node(std::int64_t id, std::int64_t dealer, std::string nickname, bool is_player, std::string type,
                   int item, std::int64_t count, std::int64_t price) {
    return xml_node::element(
        std::string(proto::passive_deal),
        {leaf(proto::id, id),
         xml_node::element(std::string(proto::dealer),
                           {leaf(proto::id, dealer), leaf(proto::nickname, nickname), leaf(proto::level, 4),
                            leaf(proto::avatar_url, "http://a"), leaf(proto::dealer_is_player, is_player ? 1 : 0)}),
         leaf(proto::deal_type, type), leaf(proto::deal_item_id, item), leaf(proto::deal_count, count),
         leaf(proto::deal_price, price)});
}

class passive_deals_test : public velmora_test::session {
protected:
    // The base set-up has to run first, since the recorder then replaces the callbacks. The
    // session's `callbacks` and the network must both get the same object, or checks through one
    // would miss calls made through the other.
    void SetUp() override {
        session::SetUp();
        recorder = std::make_shared<deal_recorder>();
        callbacks = recorder;
        net::install_callbacks(recorder);
    }
    std::shared_ptr<deal_recorder> recorder;
};

TEST_F(passive_deals_test, a_login_answer_with_deals_reports_the_readable_ones) {
    auto reply = login_reply();
    auto broken = deal_node(3, 12, "X", true, "SELL", 1, 1, 1);
    broken.children.pop_back();  // no price
    // The broken deal stands between two good ones, so the test also shows that reading goes on
    // after a deal is left out.
    reply.push_back(xml_node::element(
        std::string(proto::passive_deals),
        {leaf(proto::rp_earned, 6), leaf(proto::fame_earned, 2), deal_node(1, 11, "<Vic>", true, "SELL", 2, 5, 30),
         broken, deal_node(2, 12, "Corner Lab", false, "BUYING", 1, 4, 20)}));
    log_in(reply);
    // The first figure counts the deals that were kept, 2 of the 3 sent; the 6 and the 2 are the
    // earned figures of the answer, unchanged by the deal that was dropped.
    ASSERT_EQ(recorder->calls, (std::vector<std::string>{"show_activity_log(2,6,2)"}));
    const auto& deals = recorder->reports.at(0);
    EXPECT_EQ(deals[0].id, 1);
    EXPECT_EQ(deals[0].deal, (velmora2::passive_deal_terms{"SELL", 2, 5, 30}));
    ASSERT_NE(deals[0].dealer.get(), nullptr);
    EXPECT_EQ(deals[0].dealer->getNickname(), "<Vic>");
    EXPECT_EQ(deals[1].deal, (velmora2::passive_deal_terms{"BUYING", 1, 4, 20}));
    // Dealers are looked up by their id as text, so dealer 12 is found under "12". The entry
    // carries the `is_player` 0 and the level 4 that `deal_node` wrote.
    auto lab = velmora2::ProfileDatabase().get("12");
    ASSERT_TRUE(lab);
    EXPECT_FALSE(lab->isPlayer());
    EXPECT_EQ(lab->getLevel(), 4);
    bool logged = false;
    for (const auto& e : engine::logs().entries()) logged |= e.text.find("passive deal") != std::string::npos;
    EXPECT_TRUE(logged);
}

// One deal of the answer changed in one field: a missing field or a value that is no whole
// number in its range leaves that deal out with its log line; the bounds themselves are taken.
TEST_F(passive_deals_test, a_deal_with_a_bad_value_is_left_out_and_the_bounds_are_taken) {
    const std::string missing = "without its id, dealer, type, item, count or price";
    const std::string bad = "not a whole number in its range";
    // The highest valid level is the size of the level table. It must exceed 1, or the "last
    // level" case (the highest) and the "no level" case (1) would expect the same number.
    const auto highest = static_cast<std::int64_t>(velmora2::LevelsDatabase().size());
    ASSERT_GT(highest, 1);
    struct value_case {
        const char* name;
        bool in_dealer;         // the field is the dealer's
        std::string_view field;
        std::optional<util::value> value;  // nothing: the field is removed
        std::string logged;     // "" when the deal is kept
    };
    // Each row changes a single field of an otherwise valid deal. The rejected values mostly sit
    // just past a limit, such as 2147483648, one above the largest 32-bit int, while the rows with
    // an empty `logged` hold values that must be kept, such as a price of 0 or a negative item id.
    const value_case cases[] = {
        {"no id", false, proto::id, std::nullopt, missing},
        {"no dealer id", true, proto::id, std::nullopt, missing},
        {"no type", false, proto::deal_type, std::nullopt, missing},
        {"no item", false, proto::deal_item_id, std::nullopt, missing},
        {"no count", false, proto::deal_count, std::nullopt, missing},
        {"id text", false, proto::id, util::value("seven"), bad},
        {"dealer id real", true, proto::id, util::value("12.5"), bad},
        {"item text", false, proto::deal_item_id, util::value("gold"), bad},
        {"item beyond int", false, proto::deal_item_id, util::value("2147483648"), bad},
        {"item below int", false, proto::deal_item_id, util::value("-2147483649"), bad},
        {"count negative", false, proto::deal_count, util::value("-1"), bad},
        {"count beyond figures", false, proto::deal_count, util::value(std::to_string(proto::max_figure + 1)), bad},
        {"count beyond 64 bits", false, proto::deal_count, util::value("99999999999999999999"), bad},
        {"price real", false, proto::deal_price, util::value("1.5"), bad},
        {"price nan", false, proto::deal_price, util::value("nan"), bad},
        {"price negative", false, proto::deal_price, util::value("-3"), bad},
        {"level 0", true, proto::level, util::value("0"), bad},
        {"level beyond the table", true, proto::level, util::value(std::to_string(highest + 1)), bad},
        {"level text", true, proto::level, util::value("top"), bad},
        {"count at the bound", false, proto::deal_count, util::value(std::to_string(proto::max_figure)), ""},
        {"price 0", false, proto::deal_price, util::value("0"), ""},
        {"item negative", false, proto::deal_item_id, util::value("-4"), ""},
        {"last level", true, proto::level, util::value(std::to_string(highest)), ""},
        {"no level", true, proto::level, std::nullopt, ""},
        {"is_player text", true, proto::dealer_is_player, util::value("no"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = deal_node(8, 21, "Mo", false, "SELL", 2, 3, 40);
        // The deal and its dealer both have an `id` child, so the flag decides which of the two is
        // searched. The reference points into `changed`, so the edit below alters the deal that is
        // sent.
        xml_node& parent = c.in_dealer ? changed.children[1] : changed;
        auto at = std::find_if(parent.children.begin(), parent.children.end(),
                               [&c](const xml_node& n) { return n.name == c.field; });
        // Stops the case if no child has that name, because writing to or erasing the end iterator
        // would be undefined behaviour.
        ASSERT_NE(at, parent.children.end());
        if (c.value)
            at->text = *c.value;
        else
            parent.children.erase(at);
        auto reply = login_reply();
        // An untouched deal goes first so that there is always a report to inspect. Without it a
        // rejected deal would leave no readable ones, and then nothing is reported at all.
        reply.push_back(xml_node::element(std::string(proto::passive_deals),
                                          {leaf(proto::rp_earned, 1), deal_node(1, 11, "Vic", true, "SELL", 2, 5, 30),
                                           std::move(changed)}));
        // Log and reports are emptied before every login because all cases share one session;
        // otherwise the counts below would include lines and reports of earlier rows.
        engine::logs().clear_entries();
        recorder->reports.clear();
        log_in(reply);
        ASSERT_EQ(recorder->reports.size(), 1u);
        const auto& deals = recorder->reports[0];
        std::size_t lines = 0;
        for (const auto& e : engine::logs().entries())
            lines += e.text.find("passive deal") != std::string::npos;
        if (!c.logged.empty()) {
            // Only the untouched deal, id 1, may remain, and exactly one line may mention a
            // passive deal. The line must also carry the right reason, so a missing field can't
            // pass as a bad value.
            ASSERT_EQ(deals.size(), 1u);
            EXPECT_EQ(deals[0].id, 1);
            ASSERT_EQ(lines, 1u);
            bool right_line = false;
            for (const auto& e : engine::logs().entries()) right_line |= e.text.find(c.logged) != std::string::npos;
            EXPECT_TRUE(right_line) << c.logged;
            continue;
        }
        EXPECT_EQ(lines, 0u);
        ASSERT_EQ(deals.size(), 2u);
        ASSERT_TRUE(deals[1].dealer);
        const std::string field(c.field);
        const auto& kept = deals[1];
        // Checks every figure in every kept case: the changed field shows its new value and the
        // others keep what `deal_node` was given, 3, 40 and 2. This catches a value that lands in
        // the wrong field.
        EXPECT_EQ(kept.deal.count, field == proto::deal_count ? proto::max_figure : 3);
        EXPECT_EQ(kept.deal.price, field == proto::deal_price ? 0 : 40);
        EXPECT_EQ(kept.deal.item_id, field == proto::deal_item_id ? -4 : 2);
        // Level 4 holds unless the level itself was changed; then a given value must arrive as the
        // highest level, and a removed one must read as 1.
        EXPECT_EQ(kept.dealer->getLevel(), field != proto::level ? 4 : c.value ? highest : 1) << "no level is the first";
        // The deal was built with `is_player` 0, so the flag is true only in the row that replaces
        // it with the text "no".
        EXPECT_EQ(kept.dealer->isPlayer(), field == proto::dealer_is_player) << "only 0 says not a player";
    }
}

TEST_F(passive_deals_test, an_answer_without_readable_deals_reports_nothing) {
    auto reply = login_reply();
    // Points were earned, yet the callback stays silent: the deals decide whether there is a
    // report, not the figures beside them.
    reply.push_back(xml_node::element(std::string(proto::passive_deals), {leaf(proto::rp_earned, 6)}));
    log_in(reply);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(passive_deals_test, the_rules_draw_deals_by_the_absence) {
    velmora2::native::passive_trading_rules rules;
    rules.dealers.push_back(util::table{{"id", 9001}, {"nickname", "Sal"}});
    struct case_t {
        double away;
        std::int64_t cash;
        std::size_t sells, buys;
    };
    // One second separates no deal from the first: 599 gives nothing, 600 one sale. At 5400 there
    // are two sales and one purchase, and a very long absence stops at six of each. The last row
    // has no cash, so its 7200 seconds bring sales but no purchase.
    for (auto c : {case_t{599, 10'000, 0, 0}, case_t{600, 10'000, 1, 0}, case_t{3 * 1800, 10'000, 2, 1},
                   case_t{100 * 1800, 1'000'000, 6, 6}, case_t{4 * 1800, 0, 2, 0}}) {
        auto deals = velmora2::native::deals_of_absence(rules, c.away, 2, c.cash, 5, 1);
        std::size_t sells = 0, buys = 0;
        for (const auto& d : deals) {
            (d.get("deal_type").as_text() == "SELL" ? sells : buys) += 1;
            auto item = d.get("item_id").as_integer();
            EXPECT_TRUE(item == 1 || item == 2);
            EXPECT_GE(d.get("price").as_integer(), rules.price_min);
        }
        EXPECT_EQ(sells, c.sells) << c.away;
        EXPECT_EQ(buys, c.buys) << c.away;
    }
    // Equal arguments must give equal deals, so the draw may not depend on hidden state such as a
    // global random generator.
    EXPECT_EQ(velmora2::native::deals_of_absence(rules, 9000, 2, 10'000, 5, 1),
              velmora2::native::deals_of_absence(rules, 9000, 2, 10'000, 5, 1));
}

TEST_F(passive_deals_test, the_simulated_server_reports_an_absence_until_the_deals_are_taken_in) {
    auto sim = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir());
    // Replaces the session's scripted server, so the logins below are answered by the simulated
    // rules and not by prepared replies.
    net::set_server(sim);
    net::login({}, [] {});
    run_network();
    EXPECT_TRUE(recorder->calls.empty()) << "a new player has nothing to report";
    std::string account;
    // The account key is not known beforehand, so it is read from the world. The loop keeps the
    // last key, which is the right one as long as this login's account is the only one.
    for (const auto& [key, value] : sim->world().accounts) account = key;

    engine::frames().tick(2 * 3600);  // two hours away on the server clock
    net::login({}, [] {});
    run_network();
    ASSERT_EQ(recorder->reports.size(), 1u);
    // Copied by value on purpose: the next login appends to `reports`, which may reallocate and
    // leave a reference dangling.
    const auto deals = recorder->reports[0];
    ASSERT_FALSE(deals.empty());
    std::int64_t cash = velmora2::Player_GetInstance()->getMoney();
    for (const auto& d : deals) {
        ASSERT_TRUE(d.dealer);
        EXPECT_TRUE(d.deal.item_id == 1 || d.deal.item_id == 2) << "a new player trades the first two goods";
        // Works out the balance expected once the deals are taken in: a sale adds price times
        // count, anything else subtracts it. A sale of 5 at 30 adds 150, a purchase of 4 at 20
        // takes 80.
        cash += (d.deal.deal_type == "SELL" ? 1 : -1) * d.deal.price * d.deal.count;
    }

    // The clock is not moved before this login, so the same deals with the same ids must come
    // back, not a fresh draw.
    net::login({}, [] {});
    run_network();
    ASSERT_EQ(recorder->reports.size(), 2u) << "reported again until taken in";
    ASSERT_EQ(recorder->reports[1].size(), deals.size());
    for (std::size_t i = 0; i < deals.size(); ++i) {
        EXPECT_EQ(recorder->reports[1][i].id, deals[i].id);
        EXPECT_EQ(recorder->reports[1][i].deal, deals[i].deal);
    }

    // The first call finds deals waiting and succeeds; the second finds none left and returns
    // false, so the deals can't be credited twice.
    EXPECT_TRUE(sim->take_in_passive_deals(account));
    EXPECT_FALSE(sim->take_in_passive_deals(account));
    // This login brings the credited player to the client and must not add a third report.
    net::login({}, [] {});
    run_network();
    EXPECT_EQ(recorder->reports.size(), 2u);
    auto cap = velmora2::Player_GetInstance()->getMaxMoney();
    EXPECT_EQ(velmora2::Player_GetInstance()->getMoney(), std::clamp<std::int64_t>(cash, 0, std::max(cap, cash)));
    // Each deal is worth 2 respect points, so three deals would give 6. The level is then derived
    // from those points, with 1 as the lowest.
    const std::int64_t rp = static_cast<std::int64_t>(deals.size()) * 2;
    EXPECT_EQ(velmora2::Player_GetInstance()->getRespectPoints(), rp);
    EXPECT_EQ(velmora2::Player_GetInstance()->getLevel(), std::max(1, velmora2::native::level_for_points(rp)));
}

}  // namespace
