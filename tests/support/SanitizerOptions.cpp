// Runtime options of the sanitizer builds, compiled into every program of such a build: each run
// gets them, whether ctest starts it, a test starts the real binaries, or someone runs it by hand.
// UndefinedBehaviorSanitizer stops the program at the first error; LeakSanitizer reads the
// suppressions of leaks inside system libraries (tests/support/lsan.supp).

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" CORVALIS_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
