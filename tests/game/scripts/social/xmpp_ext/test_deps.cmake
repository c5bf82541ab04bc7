# The extensions build into the state layer.
set(TEST_DEPS game_state)
