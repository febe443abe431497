# A small program on the real entry point that runs a script with the demo classes and the
# effect kinds, for whole-process tests of how script errors end a run.
add_executable(effect-script-probe ${CMAKE_CURRENT_LIST_DIR}/programs/effect-script-probe.cpp)
target_link_libraries(effect-script-probe PRIVATE corvalis_effects)
add_dependencies(test_effects effect-script-probe)
# Font and text tests draw with the show's font.
target_compile_definitions(test_effects PRIVATE CORVALIS_FONT_FILE="${CORVALIS_FONT_FILE}")
# The text frames test runs the render tool.
if(TARGET corvalis-render)
  add_dependencies(test_effects corvalis-render)
endif()
