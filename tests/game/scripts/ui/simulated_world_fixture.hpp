#pragma once
// The crew and equipment screens' fixture: the status panel's fixture with the upgrades
// tracker and a clock driver on the test's frame loop. `start_world` logs a new player in on
// the simulated game server; `network_swap` sends later requests to the scripted server (the
// session's token stays). `sounds()` are those played since the last `mark_sounds()`.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/file_store.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/server_time.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/game/scripts/ui/status_panel_fixture.hpp"

namespace velmora_test {

class simulated_world_fixture : public status_panel_fixture {
protected:
    void SetUp() override {
        status_panel_fixture::SetUp();
        velmora2::upgrades_tracker::init();
        driver = std::make_unique<velmora2::native::clock_driver>();  // on this test's frame loop
    }
    void TearDown() override {
        driver.reset();
        status_panel_fixture::TearDown();
    }

    // A new player with these figures, `world_max_money` and crew level 1 of each skill.
    void start_world(std::int64_t money, std::int64_t gold, int level = 5) {
        {
            std::ofstream f(world_dir.path() / "world.json");
            f << R"({"new_player": {"level": )" << level << R"(, "money": )" << money << R"(, "gold": )" << gold
              << R"(, "max_money": )" << world_max_money << R"(, "skills": {"COURIERS": 1, "ITEM": 1, "WALLET": 1}}})";
        }
        // A fresh world each time: the saved one would keep the last player.
        engine::files().remove(velmora2::native::world_state_path);
        simulated = std::make_shared<velmora2::native::simulated_server>(world_dir.path());
        velmora2::native::network::set_server(simulated);
        velmora2::native::network::login({}, [] {});
        run_network();
        ASSERT_TRUE(velmora2::Player_IsCreated());
    }

    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        const auto& all = engine::sounds().played();
        for (std::size_t i = sound_mark; i < all.size(); ++i) out.push_back(all[i].id);
        return out;
    }
    void mark_sounds() { sound_mark = engine::sounds().played().size(); }
    bool played(std::string_view id) const {
        for (const auto& s : sounds())
            if (s == id) return true;
        return false;
    }
    void network_swap() { velmora2::native::network::set_server(server); }
    template <class T>
    std::shared_ptr<T> modal() const {
        for (const auto& v : modal_views())
            if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
        return nullptr;
    }

    std::int64_t world_max_money = 2000;
    temp_dir world_dir;
    std::unique_ptr<velmora2::native::clock_driver> driver;
    std::shared_ptr<velmora2::native::simulated_server> simulated;
    std::size_t sound_mark = 0;
};

}  // namespace velmora_test
