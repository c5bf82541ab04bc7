# The notices and the funds prompts read the native player of a logged-in session.
set(TEST_DEPS game_scripts_l10n game_bundle native_network native_server native_db)
# Until the funds prompts stop opening the store and the vault themselves (game/scripts/LAYERS,
# the exceptions), their suites link the screens, after the dialogs.
list(APPEND TEST_DEPS game_screens)
