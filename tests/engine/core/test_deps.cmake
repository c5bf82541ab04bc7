# The record switch test asks the recording services of the other engine folders.
set(TEST_DEPS engine_views engine_sound engine_textures)
