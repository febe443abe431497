// MT19937, the published Mersenne Twister in its reference form (32-bit output with the
// standard tempering, the reference seeding procedures), so that sequences drawn from a given
// seed are the same everywhere. Copyable: a copy continues the same sequence.
#pragma once

#include "core/Types.h"

class MersenneTwister
{
public:
    // The reference default seed.
    static const Int32U s_nDefaultSeed = 5489u;

    explicit MersenneTwister(Int32U seed = s_nDefaultSeed) { Seed(seed); }

    // init_genrand.
    void Seed(Int32U seed);
    // init_by_array (its initial seed 19650218).
    void SeedByArray(const Int32U* key, Int32U length);

    // genrand_int32.
    Int32U Next();
    // A real in [0, 1]: Next() / 4294967295.
    Float64 NextReal() { return Next() * (1.0 / 4294967295.0); }

private:
    static const int N = 624;
    static const int M = 397;
    void Twist();

    Int32U m_state[N];
    int m_nIndex;
};
