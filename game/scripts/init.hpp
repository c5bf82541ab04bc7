#pragma once
// The entry (module scripts/init): what the engine runs once its start-up helpers, the build
// record and the message catalogues are in place. It loads the settings store, lets the
// version migrations run when the stored build number differs from the running one, and then
// runs the game: mutes the sound pool when "sound_fx_enabled" is false, wakes the location
// provider (a phone asks for the location permission then), and loads the login module, which
// shows the login screen or starts the game at once. The game runs exactly once per process:
// at once, or from the update screen's finish.

namespace velmora2 {

void run_entry();

}  // namespace velmora2
