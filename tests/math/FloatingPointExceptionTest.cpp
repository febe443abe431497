// EnableFloatingPointExceptions: exactly three masks cleared, on the calling thread only.
#include "math/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fenv.h>
#include <thread>

namespace
{

#if defined(__x86_64__) || defined(__i386__)
// Both units hold masks: the x87 control word (bits 0-5) and MXCSR (bits 7-12), in the order
// invalid, denormal, divide-by-zero, overflow, underflow, precision. A set bit means masked.
unsigned X87Masks()
{
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw & 0x3Fu;
}

unsigned SseMasks()
{
    unsigned csr;
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    return (csr >> 7) & 0x3Fu;
}
#endif

struct Masks
{
    int glibc;
    unsigned x87, sse;
};

// Runs on a fresh thread, which restores its environment before it ends.
Masks EnableOnThread(int alreadyEnabled)
{
    Masks after{};
    std::thread worker([&] {
        fenv_t saved;
        fegetenv(&saved);
        fedisableexcept(FE_ALL_EXCEPT);
        feenableexcept(alreadyEnabled);
        EnableFloatingPointExceptions();
        after.glibc = fegetexcept();
#if defined(__x86_64__) || defined(__i386__)
        after.x87 = X87Masks();
        after.sse = SseMasks();
#endif
        fesetenv(&saved);
    });
    worker.join();
    return after;
}

// Under AddressSanitizer the signal is caught and reported as "FPE" before the process exits.
#if defined(__SANITIZE_ADDRESS__)
#define CORVALIS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVALIS_ASAN 1
#endif
#endif

} // namespace

TEST(FloatingPointExceptions, UnmasksExactlyInvalidDivideByZeroAndOverflow)
{
    const int three = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    const int initial[] = {0, FE_UNDERFLOW, FE_INEXACT | FE_UNDERFLOW, FE_DIVBYZERO};
    for (int already : initial)
    {
        const Masks m = EnableOnThread(already);
        EXPECT_EQ(m.glibc, three | already) << "initially enabled: " << already;
#if defined(__x86_64__) || defined(__i386__)
        // Denormal (bit 1) stays masked; the others follow the requested set.
        unsigned expected = 0x3Fu & ~(0x01u | 0x04u | 0x08u);
        if (already & FE_UNDERFLOW)
            expected &= ~0x10u;
        if (already & FE_INEXACT)
            expected &= ~0x20u;
        EXPECT_EQ(m.x87, expected) << "initially enabled: " << already;
        EXPECT_EQ(m.sse, expected) << "initially enabled: " << already;
#endif
    }
    // The test thread itself was never touched.
    EXPECT_EQ(fegetexcept(), 0);
}

TEST(FloatingPointExceptionsDeathTest, DivisionByZeroRaisesSigfpe)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnableFloatingPointExceptions();
            volatile float zero = 0.0f;
            volatile float r = 1.0f / zero;
            (void)r;
            std::_Exit(0);
        },
#ifdef CORVALIS_ASAN
        ::testing::ExitedWithCode(1), "AddressSanitizer: FPE");
#else
        ::testing::KilledBySignal(SIGFPE), "");
#endif
    // Without the call the same division quietly gives infinity.
    volatile float zero = 0.0f;
    EXPECT_TRUE(std::isinf(1.0f / zero));
}
