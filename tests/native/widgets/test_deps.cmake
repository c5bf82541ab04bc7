# The picture selector is driven through the engine's view controller.
set(TEST_DEPS engine_views)
