/*
 * Each path keeps its own state and yields one point per call. The curves compute the point from
 * their parameter and then advance it, while the random walk continues from the point handed in,
 * so its caller must pass the last one back. Walks made without a generator take their seed
 * through a flag and a counter shared by the whole process.
 */
#include "effects/MovementIterator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
// sin and cos of a product first rounded to single precision.
inline Float64 SinOf(Float64 k, Float t)
{
    // The narrowing to Float comes before the sine, which is itself taken in double; dropping it
    // would shift the points slightly.
    return std::sin(Float64(Float(k * t)));
}
inline Float64 CosOf(Float64 k, Float t)
{
    return std::cos(Float64(Float(k * t)));
}

// Seeding without /dev/urandom: the calendar time and the processor clock hashed, plus a
// counter so that walks seeded in the same tick still differ.
Int32U FallbackSeed()
{
    static Int32U s_nSeedings = 0;
    const Int64 now = Int64(std::time(nullptr));
    const std::clock_t ticks = std::clock();
    Byte bytes[8];
    Int32U h1 = 0, h2 = 0;
    std::memcpy(bytes, &now, 8);
    for (Byte b : bytes)
        h1 = h1 * 257u + b;
    // Only the low 32 bits of the clock are hashed, whatever the width of clock_t.
    const Int32U ticks32 = Int32U(ticks);
    std::memcpy(bytes, &ticks32, 4);
    for (int i = 0; i < 4; ++i)
        h2 = h2 * 257u + bytes[i];
    return (h1 + s_nSeedings++) ^ h2;
}

bool g_bRepeatableSeeds = false;
Int32U g_nRepeatableSeedings = 0;

MersenneTwister SeededFromSystem()
{
    // The first walk after a reset gets seed 5489, the second 5490, so creation order decides
    // which walk gets which sequence.
    if (g_bRepeatableSeeds)
        return MersenneTwister(5489u + g_nRepeatableSeedings++);
    MersenneTwister random;
    Int32U key[624];
    bool seeded = false;
    if (std::FILE* file = std::fopen("/dev/urandom", "rb"))
    {
        // A short read counts as a failure, so a partly filled key is never used.
        if (std::fread(key, 4, 624, file) == 624)
        {
            random.SeedByArray(key, 624);
            seeded = true;
        }
        std::fclose(file);
    }
    if (!seeded)
        random.Seed(FallbackSeed());
    return random;
}
} // namespace

void LissajouPath1::Next(Vector3Df& point)
{
    // t is read before it is stepped, so the first call gives the point for t = 0, which is (0, 1,
    // 0).
    const Float t = m_t;
    point.Set(Float(2.0 * SinOf(0.6, t) + 0.5 * SinOf(32.0, t)),
              Float(4.0 * SinOf(0.9, t) + CosOf(32.0, t)),
              Float(4.0 * SinOf(0.66, t) + SinOf(35.2, t)));
    m_t = t + 0.05f;
}

void LissajouPath2::Next(Vector3Df& point)
{
    const Float t = m_t;
    const Float64 a[3] = {0.5 * SinOf(32.0, t), CosOf(48.0, t), SinOf(35.2, t)};
    const Float64 b[3] = {2.0 * SinOf(2.0, t), 4.0 * SinOf(3.0, t), 4.0 * SinOf(2.2, t)};
    // k swings between 0 and 1 and fades the fast wobble a in and out over the slow curve b. At t
    // = 0 it is 0.5, giving the point (0, 0.5, 0).
    const Float64 k = 0.5 * SinOf(3.0, t) + 0.5;
    point.Set(Float(b[0] + k * a[0]), Float(b[1] + k * a[1]), Float(b[2] + k * a[2]));
    m_t = t + 0.05f;
}

void BackgroundPath::Next(Vector3Df& point)
{
    const Float t = m_t;
    point.Set(Float(0.9 * SinOf(2.6, t) + 0.5 * SinOf(32.0, t)),
              Float(SinOf(3.9, t) + CosOf(32.0, t)), Float(SinOf(2.86, t) + SinOf(35.2, t)));
    m_t = t + 0.05f;
}

void SeedRandomPathsRepeatably(bool repeatable)
{
    g_bRepeatableSeeds = repeatable;
    // The counter restarts on every call, so calling again with true replays the same seeds; walks
    // already made keep their generators.
    g_nRepeatableSeedings = 0;
}

RandomRibbonPath::RandomRibbonPath() : RandomRibbonPath(SeededFromSystem())
{
}

RandomRibbonPath::RandomRibbonPath(const MersenneTwister& random)
    : m_direction(1.0f, 0.0f, 0.0f), m_centre(0.0f, 0.0f, 0.0f), m_random(random)
{
}

void RandomRibbonPath::Next(Vector3Df& point)
{
    // Named locals fix the order of the three draws, which C++ leaves open between constructor
    // arguments; another order would change the walk for a given seed.
    const Float u1 = Float(m_random.NextReal());
    const Float u2 = Float(m_random.NextReal());
    const Float u3 = Float(m_random.NextReal());
    const Vector3Df kick(u3 - 0.5f, u2 - 0.5f, u1 - 0.5f);
    // Each component of the scaled kick lies within ±0.75, so it can be up to about 1.3 long and
    // may even reverse the unit direction.
    Vector3Df direction = m_direction + kick * 1.5f;
    // A kick that exactly cancels the direction (never seen in practice) keeps the old one.
    if (direction.Norm() >= g_f32Epsilon)
    {
        direction.Normalize();
        m_direction = direction;
    }
    point += m_direction;
    Vector3Df e = point - m_centre;
    const Float distance = e.Norm();
    if (distance > 5.0f)
    {
        m_direction = -m_direction;
        // At distance 5.5 the factor is about 0.909, which brings the offset back to length 5. The
        // reversed direction serves as the base for the next call's kick.
        e = e * (5.0f / distance);
    }
    point = m_centre + e;
}

// The caller owns the new path. Curves start at t = 0, and a walk is centred on the origin until
// SetCenter is called.
std::unique_ptr<MovementIterator> NewMovementIterator(Int32 kind)
{
    switch (kind)
    {
    case 0:
        return std::make_unique<RandomRibbonPath>();
    case 1:
        return std::make_unique<LissajouPath1>();
    case 2:
        return std::make_unique<LissajouPath2>();
    case 3:
        return std::make_unique<BackgroundPath>();
    default:
        return nullptr;
    }
}
