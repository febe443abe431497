// 4x4 matrix value type: column-major storage, column vectors (M*v), A*B applies B first.
// Element (row r, column c) lives at index 4*c + r; the translation is column 3.
#pragma once

#include "math/MathUtils.h"
#include "math/Vector3D.h"
#include "math/Vector4D.h"

template <class T>
struct Matrix4x4
{
    T m[16];

    // All zeros, not the identity.
    Matrix4x4()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = T(0);
    }

    // Values are given row by row, as a matrix is written on paper.
    Matrix4x4(T m00, T m01, T m02, T m03, T m10, T m11, T m12, T m13, T m20, T m21, T m22, T m23,
              T m30, T m31, T m32, T m33)
    {
        Set(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
    }

    // Copies 16 values in storage (column-major) order.
    explicit Matrix4x4(const T* values)
    {
        for (int i = 0; i < 16; ++i)
            m[i] = values[i];
    }

    void Set(T m00, T m01, T m02, T m03, T m10, T m11, T m12, T m13, T m20, T m21, T m22, T m23,
             T m30, T m31, T m32, T m33)
    {
        m[0] = m00, m[4] = m01, m[8] = m02, m[12] = m03;
        m[1] = m10, m[5] = m11, m[9] = m12, m[13] = m13;
        m[2] = m20, m[6] = m21, m[10] = m22, m[14] = m23;
        m[3] = m30, m[7] = m31, m[11] = m32, m[15] = m33;
    }

    void Set(const Matrix4x4& other) { *this = other; }

    T* Address() { return m; }
    const T* Address() const { return m; }

    // Out-of-range rows and columns throw OutOfRangeException (scripts can pass anything).
    T& operator()(IntU row, IntU col)
    {
        CheckIndex(row, col);
        return m[4 * col + row];
    }
    T operator()(IntU row, IntU col) const
    {
        CheckIndex(row, col);
        return m[4 * col + row];
    }

    Vector4D<T> GetColumn(IntU i) const
    {
        CheckIndex(0, i);
        return Vector4D<T>(m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]);
    }
    Vector4D<T> GetColumn0() const { return GetColumn(0); }
    Vector4D<T> GetColumn1() const { return GetColumn(1); }
    Vector4D<T> GetColumn2() const { return GetColumn(2); }
    Vector4D<T> GetTrans() const { return GetColumn(3); }

    void SetColumn(IntU i, const Vector4D<T>& v)
    {
        CheckIndex(0, i);
        m[4 * i] = v.x, m[4 * i + 1] = v.y, m[4 * i + 2] = v.z, m[4 * i + 3] = v.w;
    }
    // Rows 0..2 only; row 3 is left as it was.
    void SetColumn(IntU i, const Vector3D<T>& v)
    {
        CheckIndex(0, i);
        m[4 * i] = v.x, m[4 * i + 1] = v.y, m[4 * i + 2] = v.z;
    }
    void SetColumn0(const Vector4D<T>& v) { SetColumn(0, v); }
    void SetColumn1(const Vector4D<T>& v) { SetColumn(1, v); }
    void SetColumn2(const Vector4D<T>& v) { SetColumn(2, v); }
    void SetColumn0(const Vector3D<T>& v) { SetColumn(0, v); }
    void SetColumn1(const Vector3D<T>& v) { SetColumn(1, v); }
    void SetColumn2(const Vector3D<T>& v) { SetColumn(2, v); }
    void SetTrans(const Vector4D<T>& v) { SetColumn(3, v); }
    void SetTrans(const Vector3D<T>& v) { SetColumn(3, v); }

    // The bottom row's first three elements.
    Vector3D<T> GetScale() const { return Vector3D<T>(m[3], m[7], m[11]); }
    void SetScale(const Vector3D<T>& s) { m[3] = s.x, m[7] = s.y, m[11] = s.z; }

    // M * diag(s): scales rows 0..2 of columns 0, 1 and 2.
    Matrix4x4& Scale(const Vector3D<T>& s)
    {
        const T k[3] = {s.x, s.y, s.z};
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                m[4 * c + r] *= k[c];
        return *this;
    }

    Matrix4x4& MakeZero()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = T(0);
        return *this;
    }

    Matrix4x4& MakeIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? T(1) : T(0);
        return *this;
    }

    // These turn column vectors by -a about the axis: MakeRotZ(a) maps (1,0,0) to (cos a, -sin a, 0).
    Matrix4x4& MakeRotX(T a)
    {
        const T c = static_cast<T>(std::cos(a)), s = static_cast<T>(std::sin(a));
        MakeIdentity();
        m[5] = c, m[9] = s, m[6] = -s, m[10] = c;
        return *this;
    }
    Matrix4x4& MakeRotY(T a)
    {
        const T c = static_cast<T>(std::cos(a)), s = static_cast<T>(std::sin(a));
        MakeIdentity();
        m[0] = c, m[8] = -s, m[2] = s, m[10] = c;
        return *this;
    }
    Matrix4x4& MakeRotZ(T a)
    {
        const T c = static_cast<T>(std::cos(a)), s = static_cast<T>(std::sin(a));
        MakeIdentity();
        m[0] = c, m[4] = s, m[1] = -s, m[5] = c;
        return *this;
    }

    static Matrix4x4 ROT_X(T a) { return Matrix4x4().MakeRotX(a); }
    static Matrix4x4 ROT_Y(T a) { return Matrix4x4().MakeRotY(a); }
    static Matrix4x4 ROT_Z(T a) { return Matrix4x4().MakeRotZ(a); }

    Matrix4x4& MakePYR(T pitch, T yaw, T roll)
    {
        *this = ROT_X(pitch) * ROT_Y(yaw) * ROT_Z(roll);
        return *this;
    }
    static Matrix4x4 PYR(T pitch, T yaw, T roll) { return Matrix4x4().MakePYR(pitch, yaw, roll); }

    Matrix4x4& FromEuler(const Vector3D<T>& e) { return MakePYR(e.x, e.y, e.z); }

    // Angles (x, y, z) such that FromEuler(GetEuler()) rebuilds the rotation part.
    Vector3D<T> GetEuler() const
    {
        const T eps = static_cast<T>(g_f32Epsilon);
        T s = At(0, 2);
        if (s < T(-1))
            s = T(-1);
        if (s > T(1))
            s = T(1);
        T e = MathSqrt(static_cast<T>(T(1) - s * s));
        if (At(0, 0) < T(0) && At(2, 2) < T(0))
            e = -e;
        if (MathAbs(e) > eps)
        {
            // M(0,2) is -sin(y) for ROT_X(x)*ROT_Y(y)*ROT_Z(z), hence the -s.
            return Vector3D<T>(static_cast<T>(std::atan2(At(1, 2) / e, At(2, 2) / e)),
                               static_cast<T>(std::atan2(-s, e)),
                               static_cast<T>(std::atan2(At(0, 1) / e, At(0, 0) / e)));
        }
        // Gimbal lock: only x - z (or x + z) is defined, so z is taken as 0.
        return Vector3D<T>(static_cast<T>(std::atan2(-At(2, 1), At(1, 1))),
                           static_cast<T>(-std::asin(s)), T(0));
    }

    Matrix4x4& Transpose()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = r + 1; c < 4; ++c)
            {
                const T t = m[4 * c + r];
                m[4 * c + r] = m[4 * r + c];
                m[4 * r + c] = t;
            }
        return *this;
    }

    // Kept for scripts (with this spelling); it leaves the matrix as it is.
    Matrix4x4& OrhtoNormalize() { return *this; }

    // Columns 0..2, as 4-component vectors, divided by their length; column 3 untouched. All three
    // are checked before anything is written, so a null column leaves the matrix unchanged.
    Matrix4x4& Normalize()
    {
        Vector4D<T> c0 = GetColumn(0), c1 = GetColumn(1), c2 = GetColumn(2);
        c0.Normalize();
        c1.Normalize();
        c2.Normalize();
        SetColumn(0, c0);
        SetColumn(1, c1);
        SetColumn(2, c2);
        return *this;
    }

    T Trace() const { return m[0] + m[5] + m[10] + m[15]; }

    // Signed 3x3 minor; rows and columns are taken cyclically (row+1, row+2, row+3 mod 4), which is
    // an even permutation of the sorted order, so only the (-1)^(row+col) sign remains.
    T CoFactor(IntU row, IntU col) const
    {
        CheckIndex(row, col);
        const IntU r0 = (row + 1) & 3, r1 = (row + 2) & 3, r2 = (row + 3) & 3;
        const IntU c0 = (col + 1) & 3, c1 = (col + 2) & 3, c2 = (col + 3) & 3;
        const T d = At(r0, c0) * At(r1, c1) * At(r2, c2) + At(r0, c1) * At(r1, c2) * At(r2, c0) +
                    At(r0, c2) * At(r1, c0) * At(r2, c1) - At(r0, c2) * At(r1, c1) * At(r2, c0) -
                    At(r0, c1) * At(r1, c0) * At(r2, c2) - At(r0, c0) * At(r1, c2) * At(r2, c1);
        return ((row + col) & 1) ? -d : d;
    }

    T Determinant() const
    {
        T d = T(0);
        for (IntU r = 0; r < 4; ++r)
            d += At(r, 0) * CoFactor(r, 0);
        return d;
    }

    // Adjugate over determinant; throws LogicException and leaves the matrix unchanged when the
    // determinant is below g_f32Epsilon in magnitude.
    Matrix4x4& Invert()
    {
        const T d = Determinant();
        if (MathAbs(d) < g_f32Epsilon)
            MathThrowLogic("Matrix is not invertible!");
        Matrix4x4 inv;
        for (IntU i = 0; i < 4; ++i)
            for (IntU j = 0; j < 4; ++j)
                inv.m[4 * j + i] = CoFactor(j, i) / d;
        *this = inv;
        return *this;
    }

    bool IsIdentity() const
    {
        for (int i = 0; i < 16; ++i)
            if (!MathNearlyEqual(m[i], (i % 5 == 0) ? T(1) : T(0)))
                return false;
        return true;
    }

    bool operator==(const Matrix4x4& o) const
    {
        for (int i = 0; i < 16; ++i)
            if (!MathNearlyEqual(m[i], o.m[i]))
                return false;
        return true;
    }

    Matrix4x4 operator+(const Matrix4x4& o) const
    {
        Matrix4x4 r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = m[i] + o.m[i];
        return r;
    }

    Matrix4x4 operator-(const Matrix4x4& o) const
    {
        Matrix4x4 r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = m[i] - o.m[i];
        return r;
    }

    Matrix4x4 operator*(const Matrix4x4& o) const
    {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                r.m[4 * c + row] = m[row] * o.m[4 * c] + m[4 + row] * o.m[4 * c + 1] +
                                   m[8 + row] * o.m[4 * c + 2] + m[12 + row] * o.m[4 * c + 3];
        return r;
    }

    Vector4D<T> operator*(const Vector4D<T>& v) const
    {
        return Vector4D<T>(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                           m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                           m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                           m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
    }

    Matrix4x4 operator*(T s) const
    {
        Matrix4x4 r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = m[i] * s;
        return r;
    }

    // No null-divisor check: a zero gives infinities or NaNs.
    Matrix4x4 operator/(T s) const
    {
        Matrix4x4 r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = m[i] / s;
        return r;
    }

private:
    T At(IntU row, IntU col) const { return m[4 * col + row]; }

    static void CheckIndex(IntU row, IntU col)
    {
        if (row > 3 || col > 3)
            MathThrowOutOfRange("Matrix4x4 - row or column index out of range [0, 3]");
    }
};

typedef Matrix4x4<Float> Matrix4x4f;
typedef Matrix4x4<int> Matrix4x4i;
typedef Matrix4x4<Float64> Matrix4x4d;
