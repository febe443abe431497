// Helpers shared by the math tests.
#pragma once

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

// Runs f and expects exactly an E (not a subclass) carrying message.
template <class E, class F>
void ExpectThrowExactly(F&& f, const char* message)
{
    try
    {
        f();
        ADD_FAILURE() << "expected an exception with \"" << message << "\"";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(typeid(e), typeid(E))
            << "wrong exception type, message: " << e.GetMessage().GetBuffer();
        EXPECT_STREQ(e.GetMessage().GetBuffer(), message);
    }
}

template <class V>
::testing::AssertionResult Near(const V& a, const V& b, float tolerance = 1e-5f)
{
    // Every math type is a plain run of floats.
    const float* pa = reinterpret_cast<const float*>(&a);
    const float* pb = reinterpret_cast<const float*>(&b);
    for (unsigned i = 0; i < sizeof(V) / sizeof(float); ++i)
        if (!(std::fabs(pa[i] - pb[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << pa[i] << " vs " << pb[i];
    return ::testing::AssertionSuccess();
}
