// The loan shark's requests and the player parts they lean on: `take_loan` and `pay_loan`
// write the amount, call back once per answer (after the answer's player is in), on a refusal
// too, with the refusal's code for a payment; the player's <loan> and <certificates> parts are
// read whole or not at all.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "native/core/player.hpp"
#include "native/network/loan_requests.hpp"
#include "native/network/network.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::xml_node;
namespace p = velmora2::native::protocol;
namespace net = velmora2::native::network;

// The helpers build the player's parts field by field, so that a test can spoil one value and
// leave the others whole.
class loan_requests_test : public velmora_test::session {
protected:
    // A player node with a loan part.
    static xml_node player_with(std::vector<xml_node> parts) {
        // The extra parts go behind the plain fields of `player_node`, and nothing is checked
        // here, so a broken part reaches the reader just as it was given.
        auto player = player_node("p1", "Rook", 1, 0, 500, 10);
        for (auto& part : parts) player.children.push_back(std::move(part));
        return player;
    }
    // Writes all five elements even when they are 0 or empty, so a refusal can be put down to a
    // value and not to an absent element. `end` is a moment on the server's clock, in seconds:
    // `start_time + 60` is one minute after the start.
    static xml_node loan(std::int64_t debt, std::int64_t total, std::int64_t payment, double end,
                         std::vector<xml_node> offers) {
        return xml_node::element(std::string(p::loan), {xml_node::leaf(std::string(p::loan_debt), debt),
                                                        xml_node::leaf(std::string(p::loan_total), total),
                                                        xml_node::leaf(std::string(p::loan_payment), payment),
                                                        xml_node::leaf(std::string(p::loan_end), end),
                                                        xml_node::element(std::string(p::available_loans), std::move(offers))});
    }
    // The same element name serves for an offer in the reply and for the amount in a request,
    // which `sent_amount` reads. Taking a `util::value` lets a test offer "lots".
    static xml_node amount(util::value v) { return xml_node::leaf(std::string(p::loan_amount), std::move(v)); }
    // Needs a request already sent and an amount in its body: neither the list nor the child is
    // checked before use, so call it only after `run_network`.
    std::string sent_amount() const { return server->requests().back().body.child(p::loan_amount)->text_form(); }
};

TEST_F(loan_requests_test, a_payment_calls_back_once_with_0_or_the_refusal_s_code) {
    log_in();
    struct row {
        const char* name;
        std::optional<int> refusal;
        std::int64_t code;
    };
    // The second row writes 30 in digits beside the named constant, which pins the value callers
    // receive; the third shows that a code with no special meaning for loans is passed on
    // unchanged.
    for (const auto& r : {row{"taken", std::nullopt, 0}, row{"more than the cash", p::error_loan_not_enough_money, 30},
                          row{"another refusal", p::error_price_changed, p::error_price_changed}}) {
        SCOPED_TRACE(r.name);
        if (r.refusal)
            server->error(std::string(p::pay_loan_path), *r.refusal, "refused");
        else
            server->reply(std::string(p::pay_loan_path), {player_with({loan(750, 1250, 250, start_time + 60, {})})});
        // A list in place of a single number catches a callback that runs twice as well as one
        // that brings the wrong code.
        std::vector<std::int64_t> codes;
        // No debt the reader accepts is negative, so -1 can remain only if the callback never ran.
        // After the payment it must be 750, read inside the callback to show that the player came
        // first.
        std::int64_t debt_at_callback = -1;
        net::pay_loan(250, [&](std::int64_t code) {
            codes.push_back(code);
            debt_at_callback = velmora2::Player_GetInstance()->getLoan().debt;
        });
        EXPECT_TRUE(codes.empty());  // never inside the call
        run_network();
        EXPECT_EQ(codes, std::vector<std::int64_t>{r.code});
        EXPECT_EQ(server->requests().back().wire.path, "/api/payLoan.do");
        EXPECT_EQ(sent_amount(), "250");
        if (!r.refusal) {
            EXPECT_EQ(debt_at_callback, 750);
        }
    }
    EXPECT_TRUE(callbacks->calls.empty()) << "a refusal never reaches the critical-error callback";
}

TEST_F(loan_requests_test, a_loan_taken_calls_back_on_every_answer) {
    log_in();
    // The loan is granted first and refused second, so the debt of 1250 checked after the loop
    // also shows that the refusal left the open loan alone.
    for (bool refuse : {false, true}) {
        if (refuse)
            server->error(std::string(p::take_loan_path), p::error_loan_open, "a loan is open");
        else
            server->reply(std::string(p::take_loan_path), {player_with({loan(1250, 1250, 250, start_time + 7 * 86400, {})})});
        int calls = 0;
        // Unlike the one for a payment, this callback gets no code: the caller learns only that an
        // answer came and has to look at the player's loan for the outcome.
        net::take_loan(1000, [&] { ++calls; });
        run_network();
        EXPECT_EQ(calls, 1) << (refuse ? "refused" : "answered");
        EXPECT_EQ(server->requests().back().wire.path, "/api/takeLoan.do");
        EXPECT_EQ(sent_amount(), "1000");
    }
    EXPECT_EQ(velmora2::Player_GetInstance()->getLoan().debt, 1250);
}

TEST_F(loan_requests_test, the_player_s_loan_and_certificates_are_read_whole_or_not_at_all) {
    // Puts one certificate into its list element; the fields are the caller's, so one can be left
    // out.
    auto certificate = [](std::vector<xml_node> fields) {
        return xml_node::element(std::string(p::certificates), {xml_node::element(std::string(p::certificate), std::move(fields))});
    };
    auto reply = login_reply();
    // The player is the last node of the log-in reply and is replaced as a whole, so the rest of
    // the reply, the session among it, stays valid.
    reply.back() = player_with({loan(0, 0, 0, 0, {amount(1000), amount(5000)}),
                                certificate({xml_node::leaf("id", "g-1"), xml_node::leaf("store_id", "CASH_BOOST"),
                                             xml_node::leaf("reason", "A gift")})});
    log_in(reply);
    auto player = velmora2::Player_GetInstance();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->getLoan().available_loans, (std::vector<std::int64_t>{1000, 5000}));
    EXPECT_EQ(player->getLoan().debt, 0);
    ASSERT_EQ(player->getStoreCertificates().size(), 1u);
    EXPECT_EQ(player->getStoreCertificates()[0], (velmora2::store_certificate{"g-1", "CASH_BOOST", "A gift"}));

    // A state poll whose parts are broken leaves the player as it was.
    struct bad {
        const char* name;
        xml_node part;
    };
    // The spoiled parts are an offer that is text, a debt below 0 and a certificate with only its
    // id. Each reply holds a single part.
    for (const auto& b : {bad{"offer not whole", loan(0, 0, 0, 0, {amount("lots")})},
                          bad{"negative debt", loan(-5, 0, 0, 0, {})},
                          bad{"certificate without a store id", certificate({xml_node::leaf("id", "g-2")})}}) {
        SCOPED_TRACE(b.name);
        server->reply(std::string(p::get_state_path), {player_with({b.part})});
        net::request_state({});
        run_network();
        // Both parts are checked in every row, so a broken loan must not cost the certificates,
        // nor a broken certificate the offers 1000 and 5000 taken in at log-in.
        EXPECT_EQ(velmora2::Player_GetInstance()->getLoan().available_loans, (std::vector<std::int64_t>{1000, 5000}));
        EXPECT_EQ(velmora2::Player_GetInstance()->getStoreCertificates().size(), 1u);
    }
}

}  // namespace
