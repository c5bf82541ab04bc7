// The simulated game server's boosts and loan shark, end to end through the native core: a
// boost granted lengthens a running one of its kind, rides on every player, and a respect boost
// adds its share to a collection's respect; a loan of an offered amount is paid out and paid back
// in instalments the server prices, with a second loan, a wrong instalment, a payment beyond the
// cash and one without a loan refused.

#include <gtest/gtest.h>

#include <cmath>

#include "native/core/player.hpp"
#include "native/network/complete_deal.hpp"
#include "native/network/loan_requests.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;
using velmora2::native::granted_boost;

class simulated_premium_test : public velmora_test::simulated_app {
protected:
    // The state poll, so that the player takes what the server has now.
    void poll() {
        net::request_state({});
        run_network();
    }
    static double boost_end(std::string_view type) {
        auto b = player().getBonus(type);
        if (auto* m = dynamic_cast<const velmora2::ModifierBonus*>(b.get())) return m->getEndTime(2.0);
        if (auto* p = dynamic_cast<const velmora2::PoliceProtectionBonus*>(b.get())) return p->getEndTime();
        return -1;
    }
};

TEST_F(simulated_premium_test, a_granted_boost_rides_on_the_player_and_a_second_grant_lengthens_it) {
    start_app();
    EXPECT_FALSE(player().getBonus("CashBoostBonus"));
    const double t0 = sim->now();
    struct row {
        granted_boost kind;
        std::string_view type;
    };
    for (const auto& r : {row{granted_boost::cash, "CashBoostBonus"}, row{granted_boost::respect, "RespectBoostBonus"},
                          row{granted_boost::protection, "PoliceProtectionBonus"}}) {
        SCOPED_TRACE(std::string(r.type));
        EXPECT_EQ(sim->grant_boost(r.kind, 60), "");
        poll();
        EXPECT_NEAR(boost_end(r.type), t0 + 60, 1);
        EXPECT_EQ(sim->grant_boost(r.kind, 30), "");
        poll();
        EXPECT_NEAR(boost_end(r.type), t0 + 90, 1) << "lengthened, not raised";
        if (auto* m = dynamic_cast<const velmora2::ModifierBonus*>(player().getBonus(r.type).get())) {
            EXPECT_EQ(m->getModifiers().size(), 1u);
            EXPECT_EQ(m->getCurrentModifierValue(sim->now()), 1.0);
        }
    }
    // Kept across a restart of the app.
    start_app();
    EXPECT_NEAR(boost_end("PoliceProtectionBonus"), t0 + 90, 1);
    EXPECT_EQ(sim->grant_boost(granted_boost::cash, 0), "the seconds must be a positive number");
    EXPECT_EQ(sim->grant_boost(granted_boost::cash, NAN), "the seconds must be a positive number");
    EXPECT_EQ(velmora2::native::granted_boost_named("respect"), granted_boost::respect);
    EXPECT_FALSE(velmora2::native::granted_boost_named("gold"));
}

TEST_F(simulated_premium_test, a_respect_boost_adds_its_share_to_a_collection_s_respect) {
    start_app();
    const double now = sim->now();
    edit_account([now](util::value& a) {
        a["couriers"] = util::table{{"1", util::table{{"state", 2}, {"end_time", now - 1}, {"commodity_id", 1}, {"money", 10},
                                                      {"respect", 7}}}};
    });
    ASSERT_EQ(sim->grant_boost(granted_boost::respect, 600), "");
    EXPECT_EQ(send(net::complete_deal_request(1, net::deal_action_collect, nullptr)), 0);
    EXPECT_EQ(player().getRespectPoints(), 14);
}

TEST_F(simulated_premium_test, a_loan_is_paid_out_and_paid_back_in_the_server_s_instalments) {
    start_app();  // 500 cash
    const auto offers = player().getLoan().available_loans;
    EXPECT_EQ(offers, (std::vector<std::int64_t>{1000, 5000, 20000}));
    EXPECT_EQ(player().getLoan().debt, 0);

    EXPECT_EQ(send(net::take_loan_request(1234, nullptr)), proto::error_not_available) << "not offered";
    const double now = sim->now();
    EXPECT_EQ(send(net::take_loan_request(1000, nullptr)), 0);
    EXPECT_EQ(player().getMoney(), 1500);
    const auto& loan = player().getLoan();
    EXPECT_EQ(loan.debt, 1250);
    EXPECT_EQ(loan.total_loan, 1250);
    EXPECT_EQ(loan.payment, 250);
    EXPECT_NEAR(loan.end_payments_ts, now + 7 * 86400, 1);
    EXPECT_EQ(loan.available_loans, offers);
    EXPECT_EQ(send(net::take_loan_request(1000, nullptr)), proto::error_loan_open) << "one loan at a time";

    EXPECT_EQ(send(net::pay_loan_request(300, nullptr)), proto::error_price_changed) << "not the instalment";
    EXPECT_EQ(send(net::pay_loan_request(250, nullptr)), 0);
    EXPECT_EQ(player().getMoney(), 1250);
    EXPECT_EQ(player().getLoan().debt, 1000);

    // More than the cash: refused, nothing taken; and the loan outlives a restart.
    edit_account([](util::value& a) { a["money"] = 100; });
    EXPECT_EQ(player().getLoan().debt, 1000);
    EXPECT_EQ(send(net::pay_loan_request(250, nullptr)), proto::error_loan_not_enough_money);
    EXPECT_EQ(player().getMoney(), 100);

    // The last instalment takes what is left, and the loan closes.
    edit_account([](util::value& a) {
        a["money"] = 1000;
        a["loan"]["debt"] = 100;
    });
    EXPECT_EQ(send(net::pay_loan_request(250, nullptr)), 0);
    EXPECT_EQ(player().getMoney(), 900);
    EXPECT_EQ(player().getLoan().debt, 0);
    EXPECT_EQ(player().getLoan().payment, 0);
    EXPECT_EQ(send(net::pay_loan_request(250, nullptr)), proto::error_no_loan);
    // A new loan may be taken once the last is paid.
    EXPECT_EQ(send(net::take_loan_request(5000, nullptr)), 0);
    EXPECT_EQ(player().getLoan().debt, 6250);
}

}  // namespace
