# The glyph-building benchmark reads the show's font.
target_compile_definitions(bench_effects_font PRIVATE CORVALIS_FONT_FILE="${CORVALIS_FONT_FILE}")
