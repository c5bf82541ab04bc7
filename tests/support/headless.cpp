#include "tests/support/headless.hpp"

#include <cstdlib>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"
#include "game/scripts/lib/records.hpp"

namespace velmora_test {

void headless::SetUp() {
    // The game first: its records may hold views and handlers of the platform.
    velmora2::reset_process_records();
    engine::reset_services();
    engine::recorder().record(true);  // the engine keeps what happened for the test to ask
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    data_dir_ = pattern;
    engine::files().set_root(data_dir_);
    engine::logs().install([](engine::log_level, std::string_view) {});
    engine::logs().start_recording();
}

void headless::TearDown() {
    velmora2::reset_process_records();
    engine::reset_services();
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
}

void headless::tick(double dt, int frames) {
    for (int i = 0; i < frames; ++i) engine::frames().tick(dt);
}

std::vector<std::string> headless::log_texts(engine::log_level level) const { return engine::logs().texts(level); }

}  // namespace velmora_test
