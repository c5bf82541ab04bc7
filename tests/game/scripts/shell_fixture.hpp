#pragma once
// The fixture of the shell's tests: a fresh headless engine with the native core on the
// scripted server (tests/support/session.hpp), the game's start-up (build record, art tables,
// catalogues, start-up modules) as the engine runs it before the entry, scripted randomness,
// and helpers to write the stored settings before the entry runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/table_dump.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/location/location_provider.hpp"
#include "engine/views/view_controller.hpp"
#include "game/boot/boot.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/init.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/login.hpp"
#include "game/scripts/social/social_ids.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "native/server/protocol.hpp"
#include "tests/support/session.hpp"

namespace velmora_test {

inline const std::filesystem::path shell_game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";

class shell_fixture : public session {
protected:
    void SetUp() override {
        session::SetUp();
        boot_game();
    }

    void boot_game() {
        ASSERT_TRUE(velmora2::boot(shell_game_dir).ok());
        ui::event_view::set_random_source([](int low, int) { return low; });
        velmora2::set_ambient_random_source([](int low, int) { return low; });
    }

    // Writes the settings file the entry will read, as an earlier run would have left it.
    static void store_settings(const util::value& tree) {
        ASSERT_TRUE(engine::save_table_dump_file(velmora2::settings_path, tree));
    }

    static util::value facebook_identity() {
        util::value id = util::value::make_table();
        id["id"] = "fb-7";
        id["avatar_url"] = "https://example.invalid/fb-7.png";
        id["token"] = "tok";
        id["network"] = std::string(velmora2::facebook_network);
        return id;
    }

    // The settings an earlier run of this build leaves for a player who logged in with Facebook.
    static void store_facebook_identity() {
        util::value tree = util::value::make_table();
        tree["version"] = std::int64_t(2400);
        tree["social"]["FACEBOOK"] = facebook_identity();
        store_settings(tree);
    }

    static void report_location(double lat = 52.52, double lon = 13.405) {
        engine::locations().report_location({lat, lon, true});
    }

    void queue_login_reply() { server->reply(std::string(velmora2::native::protocol::login_path), login_reply()); }

    std::size_t login_requests() const {
        std::size_t n = 0;
        for (const auto& p : server->paths())
            if (p == velmora2::native::protocol::login_path) ++n;
        return n;
    }

    // The entry with a valid location and a scripted login answer, run until the login is in.
    void start_logged_in() {
        report_location();
        queue_login_reply();
        velmora2::run_entry();
        run_network();
    }

    // A Facebook player on a device that offers it, logged in: the entry starts the game at
    // once, and a re-login with logout leaves Facebook.
    void start_facebook_player() {
        engine::facebook().set_available(true);
        store_facebook_identity();
        start_logged_in();
    }

    static bool tap(const engine::widget& w) { return engine::views().tap(w.screen_rect().center()); }
};

}  // namespace velmora_test
