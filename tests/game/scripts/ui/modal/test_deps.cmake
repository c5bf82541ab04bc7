# The notices and the funds prompts read the native player of a logged-in session.
set(TEST_DEPS game_scripts_l10n game_bundle native_network native_server native_db)
# The funds prompts' suite checks the store window a navigator of its own pushes.
list(APPEND TEST_DEPS game_screens)
