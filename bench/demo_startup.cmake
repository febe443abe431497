# Runs the real program under its own Xvfb, reading its windows back like the e2e tests.
target_sources(bench_demo_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e/IntroScreen.cpp)
target_include_directories(bench_demo_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_demo_startup PRIVATE CORVALIS_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(bench_demo_startup PRIVATE X11::X11 PNG::PNG)
add_dependencies(bench_demo_startup corvalis-intro corvalis-data)
