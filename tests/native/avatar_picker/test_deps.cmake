# The session fixture's scripted server and databases.
set(TEST_DEPS native_server native_db)
