// The receipt driver of the gold packs against the simulated game server: a purchase's receipt
// waits in its platform's queue until the server's answer, which credits the pack once; a
// receipt whose answer never came (or that never reached the server) goes again at the next
// start's login and is credited once; a receipt the server refuses is dropped, logged by its
// ids; any other refusal keeps it for the next login; an order the store reports again is not
// queued twice.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/store/purchase_service.hpp"
#include "game/scripts/android/play/cache.hpp"
#include "game/scripts/ios/inapp/cache.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/velmora2/billing.hpp"
#include "native/db/in_app_purchases.hpp"
#include "native/server/protocol.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;
namespace billing = velmora2::billing;

constexpr const char* pack_1 = "com.korvath.vq_kpt.gold_pack_1";  // 100 gold

class billing_test : public velmora_test::simulated_app, public ::testing::WithParamInterface<std::string_view> {
protected:
    void SetUp() override {
        simulated_app::SetUp();
        start();
        gold_before = player().getGold();
        pack_gold = velmora2::databases::in_app_purchases().find(pack_1)->gold;
    }
    void TearDown() override {
        velmora2::reset_process_records();
        simulated_app::TearDown();
    }
    // A start of the app: the game's records and the platform go, the queues load their files
    // again, the player logs in and the driver sends what waits.
    void start() {
        velmora2::reset_process_records();
        start_app();
        engine::logs().start_recording();
        auto& store = engine::store();
        store.set_provider_name(std::string(GetParam()));
        store.set_receipt_key(sim->receipt_key());
        billing::install();
        billing::send_pending();
    }
    static void buy(const char* item = pack_1) {
        engine::store().purchase(item);
        engine::store().answer_purchase(engine::purchase_state::purchased);
    }
    static std::size_t waiting() {
        std::size_t n = android::play::queue().state.transactions.size();
        for (const auto& [id, receipts] : ios::inapp::queue().state) n += receipts.size();
        return n;
    }
    bool logged_error(std::string_view part) const {
        for (const auto& t : log_texts(engine::log_level::error))
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    std::int64_t gold_before = 0;
    std::int64_t pack_gold = 0;
};

TEST_P(billing_test, a_receipt_waits_in_its_queue_until_the_server_has_credited_it) {
    buy();
    EXPECT_EQ(waiting(), 1u);
    EXPECT_TRUE(billing::verifying());
    const bool play = GetParam() == engine::google_play_provider;
    EXPECT_EQ(play ? android::play::queue().state.transactions.size() : ios::inapp::queue().state.size(), 1u);
    run_network();
    EXPECT_EQ(player().getGold(), gold_before + pack_gold);
    EXPECT_EQ(waiting(), 0u);
    EXPECT_FALSE(billing::verifying());
    if (play) {
        ASSERT_EQ(sim->world().credited_orders.size(), 1u);
        EXPECT_TRUE(android::play::queue().has_order(sim->world().credited_orders.begin()->first));
    }
}

TEST_P(billing_test, a_receipt_whose_answer_never_came_goes_again_at_the_next_login_and_is_credited_once) {
    for (auto condition : {velmora2::native::raised_condition::answer_lost, velmora2::native::raised_condition::connection_failure}) {
        SCOPED_TRACE(condition == velmora2::native::raised_condition::answer_lost ? "answer lost" : "never arrived");
        const std::int64_t gold = player().getGold();
        sim->raise(condition);
        buy();
        run_network();
        EXPECT_EQ(player().getGold(), gold) << "no answer came";
        EXPECT_EQ(waiting(), 1u);
        start();  // the app stopped; the next start logs in and sends the receipt again
        run_network();
        EXPECT_EQ(player().getGold(), gold + pack_gold) << "credited once";
        EXPECT_EQ(waiting(), 0u);
        start();
        run_network();
        EXPECT_EQ(player().getGold(), gold + pack_gold);
    }
}

TEST_P(billing_test, a_receipt_the_server_refuses_is_dropped_and_logged_by_its_ids_only) {
    engine::store().set_receipt_key("a key the server does not share");
    engine::store().set_order_prefix("GPA.forged");
    buy();
    run_network();
    EXPECT_EQ(player().getGold(), gold_before);
    EXPECT_EQ(waiting(), 0u);
    EXPECT_TRUE(logged_error("billing: the server refused the receipt of"));
    EXPECT_TRUE(callbacks->calls.empty() || callbacks->calls.back().find("critical") == std::string::npos)
        << "the game goes on";
    for (auto level : {engine::log_level::debug, engine::log_level::info, engine::log_level::error})
        for (const auto& t : log_texts(level)) {
            EXPECT_EQ(t.find("orderId"), std::string::npos) << t;
            EXPECT_EQ(t.find("a key the server"), std::string::npos) << t;
        }
    // The next purchase, signed as it should be, is credited.
    engine::store().set_receipt_key(sim->receipt_key());
    buy();
    run_network();
    EXPECT_EQ(player().getGold(), gold_before + pack_gold);
}

TEST_P(billing_test, another_refusal_keeps_the_receipt_for_the_next_login) {
    velmora2::native::network::set_server(server);
    server->error(std::string(proto::verify_purchase_path), proto::error_bad_request, "the server is busy");
    buy();
    run_network();
    EXPECT_EQ(waiting(), 1u);
    EXPECT_FALSE(billing::verifying());
    EXPECT_TRUE(logged_error("waits for the next login"));
    for (const auto& c : callbacks->calls) EXPECT_EQ(c.find("critical_server_error"), std::string::npos) << c;
    velmora2::native::network::set_server(sim);
    billing::send_pending();
    run_network();
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(player().getGold(), gold_before + pack_gold);
}

INSTANTIATE_TEST_SUITE_P(stores, billing_test, ::testing::Values(engine::google_play_provider, engine::app_store_provider),
                         [](const auto& info) { return std::string(info.param); });

class billing_play_test : public billing_test {};

TEST_P(billing_play_test, an_order_the_store_reports_again_is_not_queued_twice) {
    engine::store().set_order_prefix("GPA.again");
    buy();
    const auto again = engine::store().signed_record(pack_1, "GPA.again-1");
    engine::store().report_purchases({again});
    EXPECT_EQ(waiting(), 1u) << "waiting already";
    run_network();
    engine::store().report_purchases({again});
    EXPECT_EQ(waiting(), 0u) << "handled already";
    run_network();
    EXPECT_EQ(player().getGold(), gold_before + pack_gold);
}

INSTANTIATE_TEST_SUITE_P(play, billing_play_test, ::testing::Values(engine::google_play_provider),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
