# The quest pages read the native player of a logged-in session and the game's catalogues.
set(TEST_DEPS game_scripts_l10n game_bundle native_network native_server native_db)
