# Catalogues and the build record for the runner and link suites; the trackers' suites log in
# through the session fixture (the native request queue and the scripted server).
set(TEST_DEPS game_scripts_l10n game_bundle native_network native_server)
