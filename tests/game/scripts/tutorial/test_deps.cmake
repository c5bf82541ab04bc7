# The tutorials run in the whole game (its boot) over the simulated game server.
set(TEST_DEPS game_boot native_db native_server native_network)
