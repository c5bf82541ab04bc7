#pragma once
// The app over the simulated game server: a fresh engine and native core on the test's data
// folder, logged in to a simulated server that reads the saved world. Tests of the server's
// rules change the saved account, start the app again and send requests through the core; a
// test may give the server its own rules (`use_world_rules`: a copy of the data files with
// world.json changed).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/file_store.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/support/session.hpp"

namespace velmora_test {

class simulated_app : public session {
protected:
    void start_app() {
        engine::reset_services();
        engine::files().set_root(data_dir());
        engine::logs().install([](engine::log_level, std::string_view) {});
        velmora2::native::load_databases();
        callbacks = std::make_shared<callback_recorder>();
        velmora2::native::network::install_callbacks(callbacks);
        sim = std::make_shared<velmora2::native::simulated_server>(rules_dir.empty() ? velmora2::native::default_data_dir()
                                                                                      : rules_dir);
        velmora2::native::network::set_server(sim);
        velmora2::native::network::login({}, [] {});
        run_network();
    }
    // Changes the saved account of the one player and starts the app again over it.
    template <class F>
    void edit_account(F&& edit) {
        auto loaded = engine::load_table_dump_file(velmora2::native::world_state_path);
        ASSERT_TRUE(loaded.ok());
        auto& accounts = loaded.value["accounts"].as_table();
        ASSERT_EQ(accounts.size(), 1u);
        for (auto& [k, v] : accounts) edit(v);
        ASSERT_TRUE(engine::save_table_dump_file(velmora2::native::world_state_path, loaded.value));
        start_app();
    }
    // Sends a request record and answers 0 when the server took it, its refusal code else.
    std::int64_t send(velmora2::online_request r) {
        std::optional<std::int64_t> seen;
        r.on_completed = [&](const velmora2::xml_node&) { seen = 0; };
        r.on_server_error = [&](const velmora2::request_error& e) {
            seen = e.code;
            return true;
        };
        velmora2::native::network::push_back(std::move(r));
        run_network();
        EXPECT_TRUE(seen.has_value());
        return seen.value_or(-99);
    }
    static const velmora2::player& player() { return *velmora2::Player_GetInstance().get(); }

    // From now on the server reads a copy of the data files whose world.json `edit` changed.
    void use_world_rules(const std::function<void(nlohmann::json&)>& edit) {
        rules_dir = data_dir() / "rules";
        std::filesystem::create_directories(rules_dir);
        for (const auto& f : std::filesystem::directory_iterator(velmora2::native::default_data_dir()))
            std::filesystem::copy_file(f.path(), rules_dir / f.path().filename(), std::filesystem::copy_options::overwrite_existing);
        nlohmann::json world;
        std::ifstream(rules_dir / "world.json") >> world;
        edit(world);
        std::ofstream(rules_dir / "world.json") << world.dump(2);
    }

    std::filesystem::path rules_dir;  // empty: the shipped data files

    std::shared_ptr<velmora2::native::simulated_server> sim;
};

}  // namespace velmora_test
