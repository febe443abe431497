/*
 * Seeding overwrites the whole state and leaves the index at its end, so the first draw runs a
 * twist before it reads anything. A twist renews the words in place, and draws then hand them out
 * in order until they run out. The recurrences rely on unsigned arithmetic wrapping modulo 2^32.
 */
#include "effects/MersenneTwister.h"

void MersenneTwister::Seed(Int32U seed)
{
    m_state[0] = seed;
    for (int i = 1; i < N; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + Int32U(i);
    m_nIndex = N;
}

void MersenneTwister::SeedByArray(const Int32U* key, Int32U length)
{
    Seed(19650218u);
    int i = 1;
    Int32U j = 0;
    // Runs max(624, length) times, so a short key repeats and a long one is used in full. length
    // must be at least 1, since key[j] is read before j is checked.
    for (int k = N > int(length) ? N : int(length); k > 0; --k)
    {
        m_state[i] =
            (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1664525u)) + key[j] + j;
        ++i, ++j;
        if (i >= N)
        {
            m_state[0] = m_state[N - 1];
            i = 1;
        }
        if (j >= length)
            j = 0;
    }
    for (int k = N - 1; k > 0; --k)
    {
        m_state[i] =
            (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1566083941u)) - Int32U(i);
        ++i;
        if (i >= N)
        {
            m_state[0] = m_state[N - 1];
            i = 1;
        }
    }
    m_state[0] = 0x80000000u; // the MSB is 1, assuring a non-zero initial array
    m_nIndex = N;
}

void MersenneTwister::Twist()
{
    static const Int32U mag01[2] = {0u, 0x9908b0dfu};
    const Int32U upper = 0x80000000u, lower = 0x7fffffffu;
    int k = 0;
    for (; k < N - M; ++k)
    {
        const Int32U y = (m_state[k] & upper) | (m_state[k + 1] & lower);
        m_state[k] = m_state[k + M] ^ (y >> 1) ^ mag01[y & 1u];
    }
    // From k = 227 on, k + M would pass the end, so the source wraps to words already renewed in
    // this pass: k = 227 reads word 0.
    for (; k < N - 1; ++k)
    {
        const Int32U y = (m_state[k] & upper) | (m_state[k + 1] & lower);
        m_state[k] = m_state[k + (M - N)] ^ (y >> 1) ^ mag01[y & 1u];
    }
    const Int32U y = (m_state[N - 1] & upper) | (m_state[0] & lower);
    m_state[N - 1] = m_state[M - 1] ^ (y >> 1) ^ mag01[y & 1u];
    m_nIndex = 0;
}

Int32U MersenneTwister::Next()
{
    if (m_nIndex >= N)
        Twist();
    Int32U y = m_state[m_nIndex++];
    // Tempering changes only the returned copy; the stored word goes into the next twist as it is.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}
