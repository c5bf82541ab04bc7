/*
 * Loads the settings, then starts the game directly or through the updater.
 */
#include "game/scripts/init.hpp"

#include "engine/location/location_provider.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/login.hpp"
#include "game/scripts/updater.hpp"

namespace velmora2 {

namespace {

void run_game() {
    if (!settings().get("sound_fx_enabled", true).bool_or(true)) engine::sounds().mute();
    engine::locations().wake();
    load_login_module();
}

}  // namespace

void run_entry() {
    settings();
    // A false result means that the updater has not taken over run_game, so it is called here.
    if (!run_updater(run_game)) run_game();
}

}  // namespace velmora2
