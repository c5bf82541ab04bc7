# The police pane reads the native player of a logged-in session.
set(TEST_DEPS native_network native_server native_db)
# Until the dealer row stops opening the inbox itself (game/scripts/LAYERS, the exceptions), the
# suites link the screens, after the widgets.
list(APPEND TEST_DEPS game_screens)
