set(TEST_DEPS native_network native_server native_db)
