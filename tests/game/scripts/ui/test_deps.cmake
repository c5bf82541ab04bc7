set(TEST_DEPS native_db native_server native_network)
