# The whole display suite once more on SDL's offscreen driver (EGL, no X server); tests that
# need X skip themselves there.
add_test(NAME display_offscreen_driver COMMAND test_display)
set_tests_properties(display_offscreen_driver PROPERTIES
  TIMEOUT 600
  ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:offscreen;DISPLAY=unset:")
