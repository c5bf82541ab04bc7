/*
 * Checks how the location provider holds reports back under its update lock. While the lock count
 * is above zero, a reported location is kept without being announced, and the unlock that brings
 * the count to zero sends the latest one through update_signal. Mock locations and failures go to
 * their signals in spite of the lock. The fixture listens to both signals and gathers what arrives
 * in two vectors for the tests to compare.
 */
#include "engine/location/location_provider.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/headless.hpp"

namespace {

using engine::location;

class location_provider_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        updates = provider().update_signal.connect_scoped([this](const location& l) { seen.push_back(l); });
        failures = provider().failure_signal.connect_scoped([this](engine::location_error e) { errors.push_back(e); });
    }
    static engine::location_provider& provider() { return engine::locations(); }

    std::vector<location> seen;
    std::vector<engine::location_error> errors;
    // Declared after the vectors, so they are destroyed first, while the vectors their handlers
    // fill still exist.
    engine::scoped_connection updates, failures;
};

const location berlin{52.52, 13.405, true};
const location paris{48.8566, 2.3522, true};

TEST_F(location_provider_test, starts_locked_and_hands_over_the_latest_location_at_the_last_unlock) {
    EXPECT_EQ(provider().lock_count(), 1);
    EXPECT_FALSE(provider().valid());
    provider().report_location(berlin);
    provider().report_location(paris);
    EXPECT_TRUE(seen.empty());
    // The count goes 1, 2, 1, so nothing is sent yet; the next unlock reaches 0 and sends paris
    // alone.
    provider().lock_updates();
    provider().unlock_updates();
    EXPECT_TRUE(seen.empty()) << "one lock is still held";
    provider().unlock_updates();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], paris);
    EXPECT_EQ(provider().current(), paris);
    provider().report_location(berlin);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(location_provider_test, an_unlock_without_a_lock_is_logged_and_changes_nothing) {
    provider().unlock_updates();
    provider().unlock_updates();
    EXPECT_EQ(provider().lock_count(), 0);
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u);
}

TEST_F(location_provider_test, a_mock_location_passes_a_lock_and_failures_are_never_held) {
    ASSERT_TRUE(provider().locked());
    // The default location is invalid and is delivered all the same, so a subscriber has to look
    // at its valid flag.
    provider().set_mock_location(location{});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].valid);
    provider().report_failure(engine::location_error::timeout);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], engine::location_error::timeout);
    EXPECT_EQ(provider().events(),
              (std::vector<std::string>{"mock invalid", "update invalid", "failure timeout"}));
}

}  // namespace
