#pragma once
// The headless test fixture: a fresh engine and fresh game records (process and session) for
// every test, recording what happens (the engine's record switch on), a private data folder and
// recorded log entries (sinks installed, so the game's start-up helpers find the engine's
// logging).
// Suites of the game layer run `util::bootstrap()` in their own SetUp.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace velmora_test {

class headless : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Steps the frame loop `frames` times by `dt` seconds.
    void tick(double dt, int frames = 1);

    std::vector<std::string> log_texts(engine::log_level level) const;
    const std::filesystem::path& data_dir() const { return data_dir_; }

private:
    std::filesystem::path data_dir_;
};

}  // namespace velmora_test
