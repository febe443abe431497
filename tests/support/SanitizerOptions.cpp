// Runtime options of the sanitizer builds, compiled into every program of such a build: each run
// gets them, whether ctest starts it, a test starts the real binaries, or someone runs it by hand.
// UndefinedBehaviorSanitizer stops the program at the first error; LeakSanitizer reads the
// suppressions of leaks inside system libraries (tests/support/lsan.supp).
#include <dlfcn.h>

// alloc_dealloc_mismatch is off: tests that count allocations replace the global operator
// new and delete with malloc-based ones. The forms a test leaves out (nothrow, aligned) stay the
// sanitizer's, so a library allocating through one of them and freeing through a replaced
// delete (LLVM inside Mesa does) would be reported as a mismatch that is not one.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
           "alloc_dealloc_mismatch=0";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" CORVALIS_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace
{
// Mesa unloads its software driver when the last GL display closes, long before the leak check
// at exit. What the driver keeps for the process would then look like leaks from an unknown
// module, which no suppression can name. Kept loaded, its blocks stay reachable from its own
// data, and nothing needs suppressing.
__attribute__((constructor)) void KeepMesaDriverLoaded()
{
    const char* paths[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                           "/usr/lib/dri/swrast_dri.so"};
    for (const char* path : paths)
        if (dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE))
            return;
}
} // namespace
