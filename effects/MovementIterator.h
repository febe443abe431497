// Endless paths generated point by point, for the ribbons' spines: two Lissajous curves, a
// slower background curve (they ignore the point they are given) and a smooth random walk that
// stays inside a sphere of radius 5 around its centre.
#pragma once

#include "effects/MersenneTwister.h"
#include "math/Vector3D.h"

#include <memory>

class MovementIterator
{
public:
    virtual ~MovementIterator() = default;
    // point holds the previous path point and receives the next one.
    virtual void Next(Vector3Df& point) = 0;
    virtual void SetCenter(const Vector3Df&) {}
};

// The curves step their parameter t by 0.05 per point, from 0.
class LissajouPath1 : public MovementIterator
{
public:
    void Next(Vector3Df& point) override;
    Float GetT() const { return m_t; }

private:
    Float m_t = 0.0f;
};

class LissajouPath2 : public MovementIterator
{
public:
    void Next(Vector3Df& point) override;
    Float GetT() const { return m_t; }

private:
    Float m_t = 0.0f;
};

class BackgroundPath : public MovementIterator
{
public:
    void Next(Vector3Df& point) override;
    Float GetT() const { return m_t; }

private:
    Float m_t = 0.0f;
};

// Random walks made from now on are seeded from a fixed sequence (one seed per walk, in the
// order they are made) instead of the system's randomness, so a render can be repeated exactly.
void SeedRandomPathsRepeatably(bool repeatable);

// Unit steps whose direction turns by random kicks; a step that leaves the sphere of radius 5
// around the centre is pulled back onto it and turns the walk around.
class RandomRibbonPath : public MovementIterator
{
public:
    // Seeded from /dev/urandom, or from the time when it cannot be read (or repeatably, see
    // SeedRandomPathsRepeatably).
    RandomRibbonPath();
    // Seeded with the given generator, for reproducible walks.
    explicit RandomRibbonPath(const MersenneTwister& random);

    void Next(Vector3Df& point) override;
    void SetCenter(const Vector3Df& centre) override { m_centre = centre; }

    const Vector3Df& GetDirection() const { return m_direction; }
    const Vector3Df& GetCenter() const { return m_centre; }

private:
    Vector3Df m_direction;
    Vector3Df m_centre;
    MersenneTwister m_random;
};

// The path of a kind (0 random walk, 1 and 2 the Lissajous curves, 3 the background curve), or
// null for any other kind.
std::unique_ptr<MovementIterator> NewMovementIterator(Int32 kind);
