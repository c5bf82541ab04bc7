# The trackers' suites log in through the session fixture: the native request queue and the
# scripted server.
set(TEST_DEPS native_network native_server)
