# Whole-program tests run the real binaries; the probe is an application on the engine layer.
add_executable(engine-probe ${CMAKE_CURRENT_LIST_DIR}/programs/engine-probe.cpp)
target_link_libraries(engine-probe PRIVATE corvalis_engine PkgConfig::EPOXY)
add_dependencies(test_e2e corvalis-intro engine-probe)
target_link_libraries(test_e2e PRIVATE X11::X11)
# The intro's tests run it on the built data, save screenshots as PNG and encode MP3 fixtures.
add_dependencies(test_e2e corvalis-data)
target_link_libraries(test_e2e PRIVATE PNG::PNG mp3lame_lib)
