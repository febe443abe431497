# corvalis-render's tests run the real tool on the built data and read its PNGs back.
add_dependencies(test_render corvalis-render corvalis-data)
target_link_libraries(test_render PRIVATE PNG::PNG)
