# The real-effect cases drive the engine's own effects.
target_link_libraries(bench_script_demo_classes PRIVATE corvalis_effects)
