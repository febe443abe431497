// Two-component vector value type.
#pragma once

#include "math/MathUtils.h"

// Holds two components and gives them vector arithmetic, where the operand's type picks the
// product: a vector on the right of * gives the dot product, a scalar scales. Norm builds on
// SquaredNorm, and Normalize on Norm and /=, so all three share one definition of length. The
// binary arithmetic operators return new values and leave their operands alone, while the compound
// forms change the vector and return it for chaining.
template <class T>
struct Vector2D
{
    T x, y;

    Vector2D() : x(0), y(0) {}
    explicit Vector2D(T value) : x(value), y(value) {}
    Vector2D(T x_, T y_) : x(x_), y(y_) {}

    void Set(T x_, T y_)
    {
        x = x_;
        y = y_;
    }

    T& X() { return x; }
    T X() const { return x; }
    T& Y() { return y; }
    T Y() const { return y; }

    // Reaching y as element 1 of this pointer relies on x and y being declared side by side in
    // this order.
    T* Address() { return &x; }
    const T* Address() const { return &x; }

    T SquaredNorm() const { return x * x + y * y; }
    T Norm() const { return MathSqrt(SquaredNorm()); }

    // Returns the norm the vector had before.
    T Normalize()
    {
        // The norm is tested here against the same limit as in /=, so a vector that is too short
        // is reported as such. For (3, 4), n is 5 and (0.6, 0.8) is left.
        const T n = Norm();
        if (MathAbs(n) < g_f32Epsilon)
            MathThrowRunTime("Vector2D - Norm of vector is null");
        *this /= n;
        return n;
    }

    bool operator==(const Vector2D& v) const
    {
        return MathNearlyEqual(x, v.x) && MathNearlyEqual(y, v.y);
    }

    Vector2D operator+(const Vector2D& v) const { return Vector2D(x + v.x, y + v.y); }
    Vector2D operator-(const Vector2D& v) const { return Vector2D(x - v.x, y - v.y); }
    Vector2D operator-() const { return Vector2D(-x, -y); }
    Vector2D& operator+=(const Vector2D& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2D& operator-=(const Vector2D& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }

    // Dot product.
    T operator*(const Vector2D& v) const { return x * v.x + y * v.y; }

    Vector2D operator*(T s) const { return Vector2D(x * s, y * s); }
    friend Vector2D operator*(T s, const Vector2D& v) { return Vector2D(s * v.x, s * v.y); }
    Vector2D& operator*=(T s)
    {
        x *= s;
        y *= s;
        return *this;
    }

    // Unchecked by design: a null divisor gives infinities or NaNs (only /= checks).
    Vector2D operator/(T s) const { return Vector2D(x / s, y / s); }
    Vector2D& operator/=(T s)
    {
        if (MathAbs(s) < g_f32Epsilon)
            MathThrowRunTime("Vector2D - null scalar");
        x /= s;
        y /= s;
        return *this;
    }
};

typedef Vector2D<Float> Vector2Df;
typedef Vector2D<int> Vector2Di;
typedef Vector2D<Float64> Vector2Dd;
