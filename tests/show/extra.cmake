# The show's tests decode the built soundtrack, run corvalis-render over the whole show and start
# the intro itself; they need the built data and both programs.
add_dependencies(test_show corvalis-data corvalis-render corvalis-intro)
target_include_directories(test_show PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(test_show PRIVATE PkgConfig::MPG123 PNG::PNG X11::X11)
# The allocation test drives corvalis-render's loop in-process.
target_link_libraries(test_show PRIVATE corvalis_render)
