# The application tests run from folders holding a copy of the built data.
add_dependencies(test_demo corvalis-data)
target_link_libraries(test_demo PRIVATE mp3lame_lib)
