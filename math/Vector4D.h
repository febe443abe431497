// Four-component vector value type (homogeneous points and matrix columns).
#pragma once

#include "math/MathUtils.h"

// Holds four components and treats w like the other three in sums, products, norms and
// comparisons. Nothing here gives w a special meaning, so a caller that uses it as a homogeneous
// coordinate must do the division by w itself. Normalize and / both go through /=, which tests the
// divisor against g_f32Epsilon first.
template <class T>
struct Vector4D
{
    T x, y, z, w;

    Vector4D() : x(0), y(0), z(0), w(0) {}
    explicit Vector4D(T value) : x(value), y(value), z(value), w(value) {}
    Vector4D(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    void Set(T x_, T y_, T z_, T w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    T& X() { return x; }
    T X() const { return x; }
    T& Y() { return y; }
    T Y() const { return y; }
    T& Z() { return z; }
    T Z() const { return z; }
    T& W() { return w; }
    T W() const { return w; }

    T* Address() { return &x; }
    const T* Address() const { return &x; }

    // Since w counts, a homogeneous point's norm is not its distance from the origin: (0, 0, 0, 1)
    // has norm 1. Normalize scales w as well, so (2, 2, 2, 2), with norm 4, becomes 0.5 in each
    // component.
    T SquaredNorm() const { return x * x + y * y + z * z + w * w; }
    T Norm() const { return MathSqrt(SquaredNorm()); }

    // Returns the norm the vector had before.
    T Normalize()
    {
        const T n = Norm();
        if (MathAbs(n) < g_f32Epsilon)
            MathThrowDivideByZero("Vector4D - normalization of a null vector");
        *this /= n;
        return n;
    }

    bool operator==(const Vector4D& v) const
    {
        return MathNearlyEqual(x, v.x) && MathNearlyEqual(y, v.y) && MathNearlyEqual(z, v.z) &&
               MathNearlyEqual(w, v.w);
    }

    Vector4D operator+(const Vector4D& v) const
    {
        return Vector4D(x + v.x, y + v.y, z + v.z, w + v.w);
    }
    Vector4D operator-(const Vector4D& v) const
    {
        return Vector4D(x - v.x, y - v.y, z - v.z, w - v.w);
    }
    Vector4D operator-() const { return Vector4D(-x, -y, -z, -w); }
    Vector4D& operator+=(const Vector4D& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    Vector4D& operator-=(const Vector4D& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }

    // Dot product over all four components.
    T operator*(const Vector4D& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    Vector4D operator*(T s) const { return Vector4D(x * s, y * s, z * s, w * s); }
    friend Vector4D operator*(T s, const Vector4D& v)
    {
        return Vector4D(s * v.x, s * v.y, s * v.z, s * v.w);
    }
    Vector4D& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }

    Vector4D operator/(T s) const
    {
        Vector4D r(*this);
        r /= s;
        return r;
    }
    // The divisor is taken by value, so a component of the same vector can be passed: (2, 4, 6, 2)
    // divided by its own w gives (1, 2, 3, 1). With a reference, dividing by x would change the
    // divisor after the first line.
    Vector4D& operator/=(T s)
    {
        if (MathAbs(s) < g_f32Epsilon)
            MathThrowDivideByZero("Vector4D - division by 0");
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
};

typedef Vector4D<Float> Vector4Df;
typedef Vector4D<int> Vector4Di;
typedef Vector4D<Float64> Vector4Dd;
