// Three-component vector value type.
#pragma once

#include "math/MathUtils.h"

// Holds three components with the arithmetic that goes with them, and adds the cross product as a
// free function. A vector operand of * gives the dot product and a scalar one scales. Both / and
// Normalize end in /=, so its test for a divisor near zero covers every division here. Comparison
// goes component by component through MathNearlyEqual.
template <class T>
struct Vector3D
{
    T x, y, z;

    Vector3D() : x(0), y(0), z(0) {}
    explicit Vector3D(T value) : x(value), y(value), z(value) {}
    Vector3D(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    void Set(T x_, T y_, T z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    T& X() { return x; }
    T X() const { return x; }
    T& Y() { return y; }
    T Y() const { return y; }
    T& Z() { return z; }
    T Z() const { return z; }

    T* Address() { return &x; }
    const T* Address() const { return &x; }

    T SquaredNorm() const { return x * x + y * y + z * z; }
    T Norm() const { return MathSqrt(SquaredNorm()); }

    // Returns the norm the vector had before.
    T Normalize()
    {
        const T n = Norm();
        if (MathAbs(n) < g_f32Epsilon)
            MathThrowDivideByZero("Vector3D - normalization of a null vector");
        *this /= n;
        return n;
    }

    bool operator==(const Vector3D& v) const
    {
        // Equality within a tolerance does not carry over: a may equal b and b equal c while a
        // differs from c, so this operator does not suit sorting or lookup keys.
        return MathNearlyEqual(x, v.x) && MathNearlyEqual(y, v.y) && MathNearlyEqual(z, v.z);
    }

    Vector3D operator+(const Vector3D& v) const { return Vector3D(x + v.x, y + v.y, z + v.z); }
    Vector3D operator-(const Vector3D& v) const { return Vector3D(x - v.x, y - v.y, z - v.z); }
    Vector3D operator-() const { return Vector3D(-x, -y, -z); }
    Vector3D& operator+=(const Vector3D& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3D& operator-=(const Vector3D& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }

    // Dot product.
    T operator*(const Vector3D& v) const { return x * v.x + y * v.y + z * v.z; }

    Vector3D operator*(T s) const { return Vector3D(x * s, y * s, z * s); }
    friend Vector3D operator*(T s, const Vector3D& v)
    {
        return Vector3D(s * v.x, s * v.y, s * v.z);
    }
    Vector3D& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    Vector3D operator/(T s) const
    {
        // Dividing a copy through /= keeps the zero test and its message in one place.
        Vector3D r(*this);
        r /= s;
        return r;
    }
    Vector3D& operator/=(T s)
    {
        if (MathAbs(s) < g_f32Epsilon)
            MathThrowDivideByZero("Vector3D - division by 0");
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

// The result is perpendicular to both inputs, and swapping them flips its sign: (1, 0, 0) with (0,
// 1, 0) gives (0, 0, 1). Parallel inputs give a null vector, which Normalize reports, so callers
// that normalize the result must rule them out.
template <class T>
inline Vector3D<T> Cross(const Vector3D<T>& a, const Vector3D<T>& b)
{
    return Vector3D<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

typedef Vector3D<Float> Vector3Df;
typedef Vector3D<int> Vector3Di;
typedef Vector3D<Float64> Vector3Dd;
