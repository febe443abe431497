# The show's tests decode the built soundtrack, run corvalis-render over the whole show and start
# the intro itself; they need the built data and both programs.
add_dependencies(test_show corvalis-data corvalis-render corvalis-intro)
target_include_directories(test_show PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(test_show PRIVATE PkgConfig::MPG123 PNG::PNG X11::X11)
# The allocation test drives corvalis-render's loop in-process.
target_link_libraries(test_show PRIVATE corvalis_render)
# Can the invitation be read: the whole show at 2 frames a second through tesseract. It reads
# every frame, so it runs in the normal tree only (the sanitizer tree renders the same pictures,
# several times slower).
if(NOT CORVALIS_SANITIZE)
  add_test(NAME show_legible
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-legible.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(show_legible PROPERTIES TIMEOUT 900 PROCESSORS 2)
endif()
