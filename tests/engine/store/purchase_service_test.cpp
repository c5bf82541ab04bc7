/*
 * Checks the store service, which queues purchases until they are answered and tells its listeners
 * the outcome. A listener must be set up before a report can be delivered; further ones can be
 * added and removed by handle. An answer of purchased first produces a signed receipt with an
 * order id and then the state report, while a declined one produces the state report alone. The
 * tests also cover the App Store form of a receipt and order ids that differ between service
 * objects.
 */
#include "engine/store/purchase_service.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/digest.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/json.hpp"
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
    // This report carries no message, so last_error keeps "card refused" from the one before.
    store.report_purchase_state("gold_3", engine::purchase_state::declined);
    EXPECT_EQ(seen, (std::vector<std::string>{"gold_1 purchased o1", "gold_2 failed -", "gold_3 declined -"}));
    EXPECT_EQ(store.last_error(), "card refused");
    // Only what was asked for through purchase() is listed; gold_2 and gold_3 were merely
    // reported.
    EXPECT_EQ(store.purchases(), (std::vector<std::string>{"gold_1"}));
}

TEST_F(purchase_service_test, every_report_reaches_every_listener_the_added_ones_first) {
    std::vector<std::string> seen;
    // The handlers copy name because they are called long after this lambda has returned, when its
    // parameter is gone.
    auto listener = [&](std::string name) {
        engine::purchase_listener l;
        l.purchase_state_updated = [&seen, name](const std::string& item, engine::purchase_state s,
                                                 const std::optional<std::string>&) {
            seen.push_back(name + ":" + item + " " + engine::purchase_state_name(s));
        };
        l.purchases_data_updated = [&seen, name](const std::vector<engine::purchase_record>& list) {
            seen.push_back(name + ":receipts " + std::to_string(list.size()));
        };
        return l;
    };
    auto& store = engine::store();
    // The returned handle is what remove_listener needs later; the listener given to set_up has no
    // handle and is exchanged by another set_up.
    const auto store_window = store.add_listener(listener("store"));
    store.set_up(listener("shell"));
    store.purchase("gold_1");
    store.purchase("gold_2");
    EXPECT_EQ(store.waiting().size(), 2u);
    // Answers go to the oldest waiting purchase first: gold_1 is purchased, gold_2 declined, and
    // the third call finds the queue empty and returns false.
    ASSERT_TRUE(store.answer_purchase(engine::purchase_state::purchased));
    ASSERT_TRUE(store.answer_purchase(engine::purchase_state::declined));
    EXPECT_FALSE(store.answer_purchase(engine::purchase_state::purchased)) << "nothing waits";
    // Each step goes to both listeners before the next begins, so both have the receipt before
    // either hears that gold_1 was purchased. The declined gold_2 brings no receipts call.
    EXPECT_EQ(seen, (std::vector<std::string>{"store:receipts 1", "shell:receipts 1", "store:gold_1 purchased",
                                              "shell:gold_1 purchased", "store:gold_2 declined", "shell:gold_2 declined"}));
    seen.clear();
    store.remove_listener(store_window);
    store.set_up(listener("shell again"));
    store.report_purchase_state("gold_3", engine::purchase_state::failed, std::nullopt, "no card");
    EXPECT_EQ(seen, (std::vector<std::string>{"shell again:gold_3 failed"})) << "the set-up's listener is replaced";
    EXPECT_EQ(store.last_error(), "no card");
    // One added listener was removed and "shell" was replaced, which leaves just the latest
    // set-up's listener.
    EXPECT_EQ(store.listener_count(), 1u);
}

TEST_F(purchase_service_test, a_purchase_yields_a_receipt_signed_with_the_store_key_and_an_order_id_of_the_run) {
    auto& store = engine::store();
    // A fixed key and prefix make the signature and the order ids predictable below.
    store.set_receipt_key("shared-secret");
    store.set_order_prefix("GPA.run1");
    std::vector<engine::purchase_record> receipts;
    std::vector<std::optional<std::string>> orders;
    engine::purchase_listener l;
    l.purchases_data_updated = [&](const std::vector<engine::purchase_record>& list) {
        receipts.insert(receipts.end(), list.begin(), list.end());
    };
    l.purchase_state_updated = [&](const std::string&, engine::purchase_state, const std::optional<std::string>& o) {
        orders.push_back(o);
    };
    store.set_up(l);
    // Moves the frame counter on first, so that a frame left at zero would not pass the check
    // below.
    tick(1.0 / 60, 3);
    store.purchase("gold_1");
    EXPECT_EQ(store.waiting().front().frame, engine::frames().frame_count()) << "the frame it was asked on";
    store.answer_purchase(engine::purchase_state::purchased);
    // Buying the same item again gives a separate order: the number after the prefix goes from 1
    // to 2.
    store.purchase("gold_1");
    store.answer_purchase(engine::purchase_state::purchased);
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(receipts[0].order_id, "GPA.run1-1");
    EXPECT_EQ(receipts[1].order_id, "GPA.run1-2");
    EXPECT_EQ(orders, (std::vector<std::optional<std::string>>{"GPA.run1-1", "GPA.run1-2"}));
    const auto& r = receipts[0];
    EXPECT_EQ(r.item_id, "gold_1");
    EXPECT_EQ(r.state, engine::order_state_purchased);
    // The signature covers the exact text of data, so that text has to be passed on unchanged;
    // parsing it and writing it anew could break the match.
    EXPECT_EQ(r.signature, engine::hmac_sha256_hex("shared-secret", r.data));
    auto data = engine::read_json(r.data);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data.value.get("orderId"), util::value("GPA.run1-1"));
    EXPECT_EQ(data.value.get("productId"), util::value("gold_1"));
    EXPECT_EQ(data.value.get("purchaseState"), util::value(std::int64_t(0)));
    // Neither the key nor the signature may appear in the log at these levels.
    for (auto level : {engine::log_level::debug, engine::log_level::info, engine::log_level::error})
        for (const auto& t : log_texts(level)) {
            EXPECT_EQ(t.find(r.signature), std::string::npos) << t;
            EXPECT_EQ(t.find("shared-secret"), std::string::npos) << t;
        }

    // The App Store's one receipt text carries the same data and signature.
    auto parts = engine::read_app_store_receipt(engine::app_store_receipt(r));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->first, r.data);
    EXPECT_EQ(parts->second, r.signature);
    for (const char* bad : {"", "no point here", "%%%.abc"}) EXPECT_FALSE(engine::read_app_store_receipt(bad)) << bad;
}

TEST_F(purchase_service_test, two_runs_make_different_order_ids) {
    // Two service objects stand for two runs; with no prefix set, each has to come up with its
    // own.
    engine::purchase_service a, b;
    a.purchase("x");
    b.purchase("x");
    std::string first, second;
    engine::purchase_listener la, lb;
    la.purchase_state_updated = [&](const std::string&, engine::purchase_state, const std::optional<std::string>& o) { first = *o; };
    lb.purchase_state_updated = [&](const std::string&, engine::purchase_state, const std::optional<std::string>& o) { second = *o; };
    // The purchases were made before the set-up and stay waiting, so a listener only has to be in
    // place before the answer. If neither answer were delivered, both strings would stay empty and
    // the comparison would fail.
    a.set_up(la);
    b.set_up(lb);
    a.answer_purchase(engine::purchase_state::purchased);
    b.answer_purchase(engine::purchase_state::purchased);
    EXPECT_NE(first, second);
}

}  // namespace
