# Writes the commit the tree is at into a header for the programs' --version, run at every build
# (cmake -P). The header is rewritten only when the commit changes, so an unchanged tree rebuilds
# nothing. A tree with uncommitted changes to tracked files says so with "-dirty".
#   -DSOURCE_DIR=<repository> -DOUTPUT=<header>
set(commit "unknown")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE head_result ERROR_QUIET)
  if(head_result EQUAL 0 AND head)
    set(commit ${head})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} update-index -q --refresh
                    OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} diff-index --quiet HEAD --
                    RESULT_VARIABLE dirty ERROR_QUIET)
    if(NOT dirty EQUAL 0)
      string(APPEND commit "-dirty")
    endif()
  endif()
endif()
file(CONFIGURE OUTPUT ${OUTPUT}
     CONTENT "// Written by the build (cmake/BuildCommit.cmake).\n#define CORVALIS_BUILD_COMMIT \"${commit}\"\n"
     @ONLY)
