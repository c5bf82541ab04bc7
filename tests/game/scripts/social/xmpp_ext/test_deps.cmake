# The extensions build into the social library.
set(TEST_DEPS game_scripts_social)
