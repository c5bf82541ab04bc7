// The simulated game server's boosts and loan shark (simulated_server.hpp says the rules).

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

namespace {

// Keeps an account's timed boosts and its single loan. A boost is a span of time on the account:
// grant starts or lengthens it, the lookups compare it with a time they are given, and
// bonuses_node reports it to the client. Loans are taken from a fixed list of offers and paid back
// in equal instalments until the debt reaches 0. Both halves change the account in place and save
// afterwards.
struct granted_boost_name {
    std::string_view name;
    granted_boost kind;
    std::string_view bonus_type;
};
// Ties each boost's name to its kind and to the bonus type sent to the client; the three lookups
// below read only this table. A new kind needs a row here and a case in grant.
constexpr granted_boost_name granted_boost_table[] = {
    {"cash", granted_boost::cash, "CashBoostBonus"},
    {"respect", granted_boost::respect, "RespectBoostBonus"},
    {"protection", granted_boost::protection, "PoliceProtectionBonus"},
};

// A boost's factor: x2.
constexpr double boost_factor = 1.0;
constexpr std::int64_t default_offers[] = {1000, 5000, 20000};

// Overlapping boosts do not add up: the largest value wins, and 0 means none is running. The end
// is exclusive, so a boost ending at 100 no longer counts at t = 100.
double factor_at(const std::vector<server_world::cash_boost>& boosts, double t) {
    double m = 0;
    for (const auto& b : boosts)
        if (b.start_time <= t && t < b.end_time) m = std::max(m, b.value);
    return m;
}

// Lengthens the running boost of the factor, or starts one; ended ones are dropped.
void extend(std::vector<server_world::cash_boost>& boosts, double now, double seconds) {
    // Must come before the search. A boost that ended at 100 and was lengthened by 60 at time 500
    // would end at 160, already past, and the grant would be lost.
    std::erase_if(boosts, [now](const server_world::cash_boost& b) { return b.end_time <= now; });
    for (auto& b : boosts) {
        if (b.value == boost_factor) {
            // Time left is kept: at 100, a boost ending at 160 that is given 60 seconds more ends
            // at 220, with its start unchanged.
            b.end_time += seconds;
            return;
        }
    }
    boosts.push_back({boost_factor, now, now + seconds});
}

// The outer span runs from the earliest start to the latest end of the list. The list must not be
// empty, or the start would stay infinite; bonuses_node checks that before calling.
xml_node modifier_bonus_node(std::string_view type, const std::vector<server_world::cash_boost>& boosts) {
    std::vector<xml_node> mods;
    double start = std::numeric_limits<double>::infinity(), end = 0;
    for (const auto& b : boosts) {
        mods.push_back(el(proto::modifier, {leaf(proto::modifier_name, std::string(type)), leaf(proto::modifier_value, b.value),
                                            leaf(proto::start_time, b.start_time), leaf(proto::end_time, b.end_time)}));
        start = std::min(start, b.start_time);
        end = std::max(end, b.end_time);
    }
    return el(proto::bonus, {leaf(proto::bonus_type, std::string(type)), leaf(proto::start_time, start),
                             leaf(proto::end_time, end), el(proto::modifiers, std::move(mods))});
}

}  // namespace

// The match is exact, upper and lower case included; an unknown name gives nothing.
std::optional<granted_boost> granted_boost_named(std::string_view name) {
    for (const auto& e : granted_boost_table)
        if (e.name == name) return e.kind;
    return std::nullopt;
}

std::string granted_boost_names() {
    std::string out;
    for (const auto& e : granted_boost_table) {
        if (!out.empty()) out += ", ";
        out += e.name;
    }
    return out;
}

// The view points at the table's string literals, so it stays valid for the whole run.
std::string_view bonus_type_of(granted_boost kind) {
    for (const auto& e : granted_boost_table)
        if (e.kind == kind) return e.bonus_type;
    return {};
}

double simulated_server::cash_boost_at(const account& player, double t) const { return factor_at(player.cash_boosts, t); }

double simulated_server::respect_boost_at(const account& player, double t) const { return factor_at(player.respect_boosts, t); }

bool simulated_server::protected_at(const account& player, double t) const {
    return player.protection && player.protection->start_time <= t && t < player.protection->end_time;
}

// Neither checks the seconds nor saves: grant_boost does both around it, and any other caller has
// to do the same.
void simulated_server::grant(account& player, granted_boost kind, double seconds) {
    const double t = now();
    switch (kind) {
    case granted_boost::cash:
        extend(player.cash_boosts, t, seconds);
        break;
    case granted_boost::respect:
        extend(player.respect_boosts, t, seconds);
        break;
    case granted_boost::protection:
        // Protection has no factor and so is one span instead of a list. A running one is
        // lengthened; an ended one is replaced, so the new time counts from now.
        if (player.protection && player.protection->end_time > t)
            player.protection->end_time += seconds;
        else
            player.protection = server_world::protection_span{t, t + seconds};
        break;
    }
}

// Returns an empty text on success and the problem otherwise.
std::string simulated_server::grant_boost(granted_boost kind, double seconds) {
    // Not a number compares false with 0 and would pass the second test alone, and an infinite
    // length would never end.
    if (!std::isfinite(seconds) || seconds <= 0) return "the seconds must be a positive number";
    auto* player = world_.find(session_account_);
    if (session_.empty() || !player) return "no player is logged in";
    grant(*player, kind, seconds);
    save();
    return {};
}

// Spans are listed by presence, not by time: an ended one is still sent, with its past end time,
// until a later grant of the same kind drops or replaces it.
xml_node simulated_server::bonuses_node(const account& p) const {
    std::vector<xml_node> bonuses;
    if (!p.cash_boosts.empty()) bonuses.push_back(modifier_bonus_node(bonus_type_of(granted_boost::cash), p.cash_boosts));
    if (!p.respect_boosts.empty())
        bonuses.push_back(modifier_bonus_node(bonus_type_of(granted_boost::respect), p.respect_boosts));
    if (p.protection)
        bonuses.push_back(el(proto::bonus, {leaf(proto::bonus_type, std::string(bonus_type_of(granted_boost::protection))),
                                            leaf(proto::start_time, p.protection->start_time),
                                            leaf(proto::end_time, p.protection->end_time)}));
    return el(proto::bonuses, std::move(bonuses));
}

// The configured offers count as a whole or not at all: one bad entry, or one too many, brings
// back the defaults.
std::vector<std::int64_t> simulated_server::loan_offers() const {
    std::vector<std::int64_t> out;
    const auto& offers = rules_.get("loans").get("offers");
    if (offers.is_table()) {
        for (const auto& [k, v] : offers.as_table()) {
            auto amount = v.is_integer() ? std::optional<std::int64_t>(v.integer_or(0)) : std::nullopt;
            // The size is tested before the push, so a list of exactly loan_offers_max amounts is
            // still accepted.
            if (!amount || *amount <= 0 || *amount > proto::max_figure || out.size() == loan_offers_max) {
                engine::logs().error("simulated server: world.json's loans/offers must be up to " +
                                     std::to_string(loan_offers_max) + " whole amounts above 0; the default offers stand");
                out.clear();
                break;
            }
            out.push_back(*amount);
        }
    }
    // Also reached when the rules have no offers or an empty table, in which case nothing is
    // logged.
    if (out.empty()) out.assign(std::begin(default_offers), std::end(default_offers));
    return out;
}

xml_node simulated_server::loan_node(const account& p) const {
    std::vector<xml_node> offers;
    for (auto amount : loan_offers()) offers.push_back(leaf(proto::loan_amount, amount));
    return el(proto::loan, {leaf(proto::loan_debt, p.loan.debt), leaf(proto::loan_total, p.loan.total),
                            leaf(proto::loan_payment, p.loan.payment), leaf(proto::loan_end, p.loan.end_time),
                            el(proto::available_loans, std::move(offers))});
}

xml_node simulated_server::take_loan(account& player, const xml_node& body) {
    auto amount = integer_field(body, proto::loan_amount);
    if (!amount) return refusal(proto::error_bad_request, "takeLoan needs the amount");
    // One loan at a time; since pay_loan clears a settled loan, a debt above 0 marks an open one.
    if (player.loan.debt > 0) return refusal(proto::error_loan_open, "a loan is open already");
    auto offers = loan_offers();
    // The amount has to be one of the offers, so a client cannot choose its own figure.
    if (std::find(offers.begin(), offers.end(), *amount) == offers.end())
        return refusal(proto::error_not_available, "no loan of " + std::to_string(*amount) + " is offered");
    // ceil(1.25 x amount) and ceil(total / parts), in whole numbers.
    const std::int64_t total = (*amount * 5 + 3) / 4;
    // An offer of 1000 gives a total of (5000 + 3) / 4 = 1250. Rounding the instalment up makes
    // the parts cover the total, so the last may be smaller: in 7 parts it would be 179 six times,
    // then 176.
    const std::int64_t payment = (total + loan_parts - 1) / loan_parts;
    player.money += *amount;
    // The debt starts at the full total, the surcharge included, although only the amount itself
    // was paid out.
    player.loan = server_world::loan_state{total, total, payment, now() + loan_days * 86400};
    save();
    return player_reply(player);
}

xml_node simulated_server::pay_loan(account& player, const xml_node& body) {
    auto amount = integer_field(body, proto::loan_amount);
    if (!amount) return refusal(proto::error_bad_request, "payLoan needs the amount");
    if (player.loan.debt <= 0) return refusal(proto::error_no_loan, "no loan is open");
    // The client names the regular instalment even for the last, smaller payment; what is really
    // taken is worked out below.
    if (*amount != player.loan.payment)
        return refusal(proto::error_price_changed, "an instalment is " + std::to_string(player.loan.payment));
    // With 176 owed and an instalment of 179, only 176 is charged. The debt therefore never drops
    // below 0 and meets exactly 0 at the end.
    const std::int64_t charge = std::min(player.loan.payment, player.loan.debt);
    if (charge > player.money)
        return refusal(proto::error_loan_not_enough_money, "the instalment is more than the cash");
    player.money -= charge;
    player.loan.debt -= charge;
    // Clears the total, the instalment and the end time along with the debt, so the client sees no
    // leftovers of a settled loan.
    if (player.loan.debt == 0) player.loan = {};
    save();
    return player_reply(player);
}

}  // namespace velmora2::native
