# The package tests read the .deb that scripts/package.sh makes of this tree (lintian errors fail
# it); it is made once, before them, by the release.BuildPackage fixture. Only the normal tree
# is packaged.
if(NOT CORVALIS_SANITIZE AND NOT CORVALIS_FUZZ)
  add_test(NAME release.BuildPackage
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/package.sh --build ${CMAKE_BINARY_DIR} --no-build)
  set_tests_properties(release.BuildPackage PROPERTIES FIXTURES_SETUP corvalis_package TIMEOUT 900)
  set(test_properties FIXTURES_REQUIRED corvalis_package)
endif()
target_link_libraries(test_release PRIVATE PNG::PNG)
add_dependencies(test_release corvalis-intro corvalis-render corvalis-release-files)
