# Test tracks are encoded by the tests themselves with libmp3lame.
target_link_libraries(test_sound PRIVATE mp3lame_lib)
