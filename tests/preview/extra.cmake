# corvalis-preview's whole-program tests run the real program under the test's X server, drive
# it with xdotool, read its log lines and its screenshots, and compare with corvalis-render.
add_dependencies(test_preview corvalis-preview corvalis-render corvalis-data)
target_link_libraries(test_preview PRIVATE PNG::PNG)
