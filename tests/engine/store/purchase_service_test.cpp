#include "engine/store/purchase_service.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless.hpp"

namespace {

class purchase_service_test : public velmora_test::headless {};

TEST_F(purchase_service_test, reports_reach_the_listener_and_a_failure_sets_the_last_error) {
    std::vector<std::string> seen;
    engine::purchase_listener l;
    l.purchase_state_updated = [&](const std::string& item, engine::purchase_state s, const std::optional<std::string>& order) {
        seen.push_back(item + " " + engine::purchase_state_name(s) + " " + order.value_or("-"));
    };
    auto& store = engine::store();
    store.report_purchase_state("early", engine::purchase_state::purchased, "o0");
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u) << "a report before the set-up is dropped, logged";
    store.set_up(l);
    store.purchase("gold_1");
    store.report_purchase_state("gold_1", engine::purchase_state::purchased, "o1");
    store.report_purchase_state("gold_2", engine::purchase_state::failed, std::nullopt, "card refused");
    store.report_purchase_state("gold_3", engine::purchase_state::declined);
    EXPECT_EQ(seen, (std::vector<std::string>{"gold_1 purchased o1", "gold_2 failed -", "gold_3 declined -"}));
    EXPECT_EQ(store.last_error(), "card refused");
    EXPECT_EQ(store.purchases(), (std::vector<std::string>{"gold_1"}));
}

}  // namespace
