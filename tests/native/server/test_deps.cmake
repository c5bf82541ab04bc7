set(TEST_DEPS native_network)
