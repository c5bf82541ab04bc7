set(TEST_DEPS game_scripts_l10n game_bundle)
