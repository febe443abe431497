# LuaWrapper: the Lua test scripts run through the plain lua5.1 interpreter with LuaWrapper.so
# (test_script runs them once more inside the engine's host), and a real process checks that an
# engine error inside pcall still ends the program.
add_dependencies(test_script LuaWrapper script-fatal-probe)
add_executable(script-fatal-probe ${CMAKE_CURRENT_LIST_DIR}/programs/script-fatal-probe.cpp)
target_link_libraries(script-fatal-probe PRIVATE corvalis_script)

find_program(LUA51_EXECUTABLE NAMES lua5.1 REQUIRED)
set(luawrapper_env "LUA_CPATH=${CMAKE_BINARY_DIR}/?.so" "LUA_PATH=${CMAKE_CURRENT_LIST_DIR}/lua/?.lua")
if(CORVALIS_SANITIZE)
  # LuaWrapper.so is instrumented and the interpreter is not: the sanitizer runtimes go first.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
                  OUTPUT_VARIABLE ubsan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND luawrapper_env "LD_PRELOAD=${asan_runtime} ${ubsan_runtime}")
endif()
file(GLOB lua_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lua/*.lua)
foreach(script ${lua_tests})
  get_filename_component(name ${script} NAME_WE)
  if(name STREQUAL "check")
    continue()
  endif()
  add_test(NAME lua5.1.${name} COMMAND ${LUA51_EXECUTABLE} ${script})
  set_tests_properties(lua5.1.${name} PROPERTIES ENVIRONMENT "${luawrapper_env}" TIMEOUT 120)
endforeach()
# What the README tells demo makers to run.
add_test(NAME lua5.1.require COMMAND ${LUA51_EXECUTABLE} -e "require 'LuaWrapper'")
set_tests_properties(lua5.1.require PROPERTIES ENVIRONMENT "${luawrapper_env}" TIMEOUT 60)
