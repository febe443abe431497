// Out-of-line scalar helpers: the throwing ones and the floating-point control word.
#include "math/MathUtils.h"

#include "core/Exception.h"
#include "core/String.h"

#include <fenv.h>

// Turns failed preconditions of scalar math into typed exceptions and evaluates clamped ramps. The
// inline and template code calls the throwers only on its failure branches, while both step
// functions share one edge check that must pass before they divide by the edge distance.
void MathThrowNegativeSqrt(Float64 x)
{
    throw InvalidArgumentException(String::Format("negative square root : x = %f", x));
}

void MathThrowDivideByZero(const char* message)
{
    throw DivideByZeroException(String(message));
}

void MathThrowRunTime(const char* message)
{
    throw RunTimeException(String(message));
}

void MathThrowLogic(const char* message)
{
    throw LogicException(String(message));
}

void MathThrowOutOfRange(const char* message)
{
    throw OutOfRangeException(String(message));
}

void MathThrowInvalidArgument(const char* message)
{
    throw InvalidArgumentException(String(message));
}

Float Clampf(Float x, Float min, Float max)
{
    // Equal bounds are accepted and give that bound.
    if (max < min)
        throw InvalidArgumentException(String::Format(
            "invalid clamp range : min (%f) is greater than max (%f)", Float64(min), Float64(max)));
    if (x <= min)
        return min;
    if (x >= max)
        return max;
    // A NaN x fails both comparisons above and comes back as NaN.
    return x;
}

// The edges of a step function: ordered and apart, or the division inside would misbehave.
static void CheckStepEdges(const char* function, Float edge0, Float edge1)
{
    if (edge1 < edge0)
        throw InvalidArgumentException(
            String::Format("%s : edge0 (%f) must be lower than edge1 (%f)", function,
                           Float64(edge0), Float64(edge1)));
    // The tolerance is absolute, so edges 0 and 0.0000005 throw although they differ.
    if (Absf(edge1 - edge0) < g_f32Epsilon)
        throw DivideByZeroException(String::Format("%s : edge0 (%f) edge1 (%f) must not be equal !",
                                                   function, Float64(edge0), Float64(edge1)));
}

Float LerpStepf(Float x, Float edge0, Float edge1)
{
    CheckStepEdges("LerpStep", edge0, edge1);
    if (x <= edge0)
        return 0.0f;
    if (x >= edge1)
        return 1.0f;
    // With edges 2 and 6, x = 3 gives 1 / 4 = 0.25.
    return (x - edge0) / (edge1 - edge0);
}

Float SmoothStepf(Float x, Float edge0, Float edge1)
{
    CheckStepEdges("SmoothStep", edge0, edge1);
    const Float u = Clampf((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    // The cubic is flat at both ends: u = 0.25 gives 2.5 * 0.0625 = 0.15625.
    return (3.0f - 2.0f * u) * u * u;
}

// Once unmasked, these operations raise SIGFPE instead of quietly yielding NaN or infinity.
void EnableFloatingPointExceptions()
{
    // glibc sets both the x87 control word and MXCSR, touching only the three requested masks.
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}
