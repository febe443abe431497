// Rotation quaternion (x, y, z, w), w being the scalar part; identity is (0, 0, 0, 1).
#pragma once

#include "math/MathUtils.h"
#include "math/Vector3D.h"

template <class T>
struct Quaternion
{
    T x, y, z, w;

    Quaternion() : x(0), y(0), z(0), w(1) {}
    Quaternion(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    // qx(a) * qy(b) * qz(c).
    Quaternion(T a, T b, T c)
    {
        const Quaternion qx(static_cast<T>(std::sin(a / 2)), 0, 0, static_cast<T>(std::cos(a / 2)));
        const Quaternion qy(0, static_cast<T>(std::sin(b / 2)), 0, static_cast<T>(std::cos(b / 2)));
        const Quaternion qz(0, 0, static_cast<T>(std::sin(c / 2)), static_cast<T>(std::cos(c / 2)));
        *this = qx * qy * qz;
    }

    Quaternion(const Vector3D<T>& axis, T angle) { SetAxisAngle(axis, angle); }

    // Rotation turning from toward to; identity when either is null.
    Quaternion(const Vector3D<T>& from, const Vector3D<T>& to)
    {
        const T eps = static_cast<T>(g_f32Epsilon);
        const T f = from.SquaredNorm();
        const T t = to.SquaredNorm();
        if (f < eps || t < eps)
        {
            SetValue(0, 0, 0, 1);
            return;
        }
        Vector3D<T> axis = Cross(from, to);
        const T s = axis.SquaredNorm();
        // Parallel test on sin^2 of the angle, so it does not depend on the vectors' lengths.
        if (s < eps * f * t)
            axis = PerpendicularTo(from, f);
        // Same angle as asin(|from x to| / (|from| |to|)), folded to pi - angle for a negative dot
        // product, but atan2 stays accurate near a right angle, where asin loses ~3e-4 rad in float.
        const T angle = static_cast<T>(std::atan2(MathSqrt(s), from * to));
        SetAxisAngle(axis, angle);
    }

    void SetValue(T x_, T y_, T z_, T w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    // Identity for a null axis; the axis need not be unit length.
    void SetAxisAngle(const Vector3D<T>& axis, T angle)
    {
        const T n = MathSqrt(axis.SquaredNorm());
        if (MathAbs(n) < g_f32Epsilon)
        {
            SetValue(0, 0, 0, 1);
            return;
        }
        const T k = static_cast<T>(std::sin(angle / 2)) / n;
        SetValue(k * axis.x, k * axis.y, k * axis.z, static_cast<T>(std::cos(angle / 2)));
    }

    // In [0, pi].
    T GetAngle() const
    {
        const T a = 2 * MathAcos(w);
        return a > static_cast<T>(g_fPi) ? static_cast<T>(g_fTwoPi) - a : a;
    }

    // Matches GetAngle: negated when the raw angle exceeds pi.
    Vector3D<T> GetAxis() const
    {
        Vector3D<T> axis(x, y, z);
        const T n = MathSqrt(axis.SquaredNorm());
        if (n >= g_f32Epsilon)
            axis = Vector3D<T>(x / n, y / n, z / n);
        if (MathAcos(w) > static_cast<T>(g_fHalfPi))
            axis = -axis;
        return axis;
    }

    void GetAxisAngle(Vector3D<T>& axis, T& angle) const
    {
        angle = 2 * MathAcos(w);
        axis.Set(x, y, z);
        const T n = MathSqrt(axis.SquaredNorm());
        if (n >= g_f32Epsilon)
            axis = Vector3D<T>(x / n, y / n, z / n);
        if (angle > static_cast<T>(g_fPi))
        {
            angle = static_cast<T>(g_fTwoPi) - angle;
            axis = -axis;
        }
    }

    Quaternion Inverse() const { return Quaternion(-x, -y, -z, w); }

    void Invert()
    {
        x = -x;
        y = -y;
        z = -z;
    }

    void Negate()
    {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }

    // No null check: a null quaternion gives non-finite components.
    T Normalize()
    {
        const T n = MathSqrt(static_cast<T>(x * x + y * y + z * z + w * w));
        x /= n;
        y /= n;
        z /= n;
        w /= n;
        return n;
    }

    // R(q) * v, q not normalised first.
    Vector3D<T> Rotate(const Vector3D<T>& v) const
    {
        const T xx = 2 * x * x, yy = 2 * y * y, zz = 2 * z * z;
        const T xy = 2 * x * y, xz = 2 * x * z, yz = 2 * y * z;
        const T xw = 2 * x * w, yw = 2 * y * w, zw = 2 * z * w;
        return Vector3D<T>((1 - yy - zz) * v.x + (xy - zw) * v.y + (xz + yw) * v.z,
                           (xy + zw) * v.x + (1 - xx - zz) * v.y + (yz - xw) * v.z,
                           (xz - yw) * v.x + (yz + xw) * v.y + (1 - xx - yy) * v.z);
    }

    // R(q)^T * v.
    Vector3D<T> InverseRotate(const Vector3D<T>& v) const
    {
        const T xx = 2 * x * x, yy = 2 * y * y, zz = 2 * z * z;
        const T xy = 2 * x * y, xz = 2 * x * z, yz = 2 * y * z;
        const T xw = 2 * x * w, yw = 2 * y * w, zw = 2 * z * w;
        return Vector3D<T>((1 - yy - zz) * v.x + (xy + zw) * v.y + (xz - yw) * v.z,
                           (xy - zw) * v.x + (1 - xx - zz) * v.y + (yz + xw) * v.z,
                           (xz + yw) * v.x + (yz - xw) * v.y + (1 - xx - yy) * v.z);
    }

    // Hamilton product; the right operand is applied first when rotating.
    Quaternion operator*(const Quaternion& b) const
    {
        return Quaternion(
            x * b.w + w * b.x + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            z * b.w + w * b.z + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z);
    }

    Vector3D<T> operator*(const Vector3D<T>& v) const { return Rotate(v); }

    bool operator==(const Quaternion& q) const
    {
        return MathNearlyEqual(x, q.x) && MathNearlyEqual(y, q.y) && MathNearlyEqual(z, q.z) &&
               MathNearlyEqual(w, q.w);
    }

    static T Dot(const Quaternion& a, const Quaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Not normalised. With allowFlip, a negative dot product takes the shorter arc.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, T t, bool allowFlip = true)
    {
        const T c = Dot(a, b);
        T k0, k1;
        if (1 - MathAbs(c) < static_cast<T>(0.01))
        {
            k0 = 1 - t;
            k1 = t;
        }
        else
        {
            const T theta = MathAcos(MathAbs(c));
            const T sinTheta = static_cast<T>(std::sin(theta));
            k0 = static_cast<T>(std::sin((1 - t) * theta)) / sinTheta;
            k1 = static_cast<T>(std::sin(t * theta)) / sinTheta;
        }
        if (allowFlip && c < T(0))
            k0 = -k0;
        return Quaternion(k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z,
                          k0 * a.w + k1 * b.w);
    }

    static Quaternion Squad(const Quaternion& a, const Quaternion& tgA, const Quaternion& tgB,
                            const Quaternion& b, T t)
    {
        const Quaternion ab = Slerp(a, b, t, true);
        const Quaternion g = Slerp(tgA, tgB, t, false);
        return Slerp(ab, g, 2 * t * (1 - t), false);
    }

    Quaternion Log() const
    {
        const T len = MathSqrt(static_cast<T>(x * x + y * y + z * z));
        if (MathAbs(len) < g_f32Epsilon)
            return Quaternion(x, y, z, 0);
        const T k = MathAcos(w) / len;
        return Quaternion(k * x, k * y, k * z, 0);
    }

    Quaternion Exp() const
    {
        const T theta = MathSqrt(static_cast<T>(x * x + y * y + z * z));
        const T c = static_cast<T>(std::cos(theta));
        if (MathAbs(theta) < g_f32Epsilon)
            return Quaternion(x, y, z, c);
        const T k = static_cast<T>(std::sin(theta)) / theta;
        return Quaternion(k * x, k * y, k * z, c);
    }

    static Quaternion LnDif(const Quaternion& a, const Quaternion& b)
    {
        Quaternion d = a.Inverse() * b;
        d.Normalize();
        return d.Log();
    }

    static Quaternion SquadTangent(const Quaternion& before, const Quaternion& center,
                                   const Quaternion& after)
    {
        const Quaternion l1 = LnDif(center, before);
        const Quaternion l2 = LnDif(center, after);
        const T k = static_cast<T>(-0.25);
        const Quaternion e(k * (l1.x + l2.x), k * (l1.y + l2.y), k * (l1.z + l2.z),
                           k * (l1.w + l2.w));
        return center * e.Exp();
    }

private:
    // A non-null axis perpendicular to v (|v|^2 = sqNorm > 0), built from the basis vector least
    // aligned with v; ties prefer Z, then Y, so (0,1,0) -> (0,-1,0) turns about Z.
    static Vector3D<T> PerpendicularTo(const Vector3D<T>& v, T sqNorm)
    {
        const T ax = MathAbs(v.x), ay = MathAbs(v.y), az = MathAbs(v.z);
        Vector3D<T> c;
        if (az <= ax && az <= ay)
            c.Set(0, 0, 1);
        else if (ay <= ax)
            c.Set(0, 1, 0);
        else
            c.Set(1, 0, 0);
        return c - v * ((c * v) / sqNorm);
    }
};

typedef Quaternion<Float> Quaternionf;
typedef Quaternion<Float64> Quaterniond;
