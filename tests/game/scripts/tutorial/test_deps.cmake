set(TEST_DEPS game_boot native_db native_server native_network)
