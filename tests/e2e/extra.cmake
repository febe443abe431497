# Whole-program tests run the real binaries; the probe is an application on the engine layer.
add_executable(engine-probe ${CMAKE_CURRENT_LIST_DIR}/programs/engine-probe.cpp)
target_link_libraries(engine-probe PRIVATE corvalis_engine PkgConfig::EPOXY)
add_dependencies(test_e2e corvalis-intro engine-probe)
target_link_libraries(test_e2e PRIVATE X11::X11)
# The intro's tests run it on the built data, save screenshots as PNG and encode MP3 fixtures.
add_dependencies(test_e2e corvalis-data)
target_link_libraries(test_e2e PRIVATE PNG::PNG mp3lame_lib)
# The installed programs (InstallTest.cpp): cmake --install of this tree into a scratch prefix.
add_dependencies(test_e2e corvalis-render corvalis-release-files)
target_compile_definitions(test_e2e PRIVATE CORVALIS_CMAKE_COMMAND="${CMAKE_COMMAND}")
if(TARGET corvalis-preview)
  add_dependencies(test_e2e corvalis-preview)
endif()
