# The police pane reads the native player of a logged-in session.
set(TEST_DEPS native_network native_server native_db)
