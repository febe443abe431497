// Coordinate frame: a translation and a rotation relative to an optional parent frame (not owned).
// World values are computed from the chain on every call, never cached.
#pragma once

#include "math/MathUtils.h"
#include "math/Quaternion.h"
#include "math/Vector3D.h"

#include <cstddef>
#include <type_traits>
#include <vector>

template <class T>
class Reference3D
{
public:
    Reference3D() : m_Parent(nullptr) {}
    Reference3D(const Vector3D<T>& position, const Quaternion<T>& orientation)
        : m_Translation(position), m_Rotation(orientation), m_Parent(nullptr)
    {
    }
    Reference3D(const Vector3D<T>& position, const Vector3D<T>& axis, T angle)
        : m_Translation(position), m_Rotation(axis, angle), m_Parent(nullptr)
    {
    }
    // Z along direction, Y as close to up as the roll allows.
    Reference3D(const Vector3D<T>& position, const Vector3D<T>& direction, const Vector3D<T>& up)
        : m_Translation(position), m_Rotation(Vector3D<T>(0, 0, 1), direction), m_Parent(nullptr)
    {
        AlignUp(up);
    }

    Reference3D* GetParent() const { return m_Parent; }

    // Refuses (InvalidArgumentException) a parent whose chain leads back to this frame: every
    // world computation walks the chain and would never end.
    void SetParent(Reference3D* parent)
    {
        for (const Reference3D* f = parent; f; f = f->m_Parent)
            if (f == this)
                MathThrowInvalidArgument(
                    "Reference3D - parent chain would loop back to this frame");
        m_Parent = parent;
    }

    // --- Local values ---

    Vector3D<T> Translation() const { return m_Translation; }
    Quaternion<T> Rotation() const { return m_Rotation; }
    void GetTranslation(T& x, T& y, T& z) const
    {
        x = m_Translation.x;
        y = m_Translation.y;
        z = m_Translation.z;
    }
    void GetRotation(T& x, T& y, T& z, T& w) const
    {
        x = m_Rotation.x;
        y = m_Rotation.y;
        z = m_Rotation.z;
        w = m_Rotation.w;
    }

    void SetTranslation(T x, T y, T z) { m_Translation.Set(x, y, z); }
    void SetTranslation(const Vector3D<T>& t) { m_Translation = t; }
    void SetRotation(T x, T y, T z, T w) { m_Rotation.SetValue(x, y, z, w); }
    void SetRotation(const Quaternion<T>& q) { m_Rotation = q; }
    void SetTranslationAndRotation(const Vector3D<T>& t, const Quaternion<T>& q)
    {
        m_Translation = t;
        m_Rotation = q;
    }
    void SetRotationAxisAngle(T x, T y, T z, T angle)
    {
        m_Rotation.SetAxisAngle(Vector3D<T>(x, y, z), angle);
    }

    // --- World values ---

    Vector3D<T> Position() const { return InverseCoordinatesOf(Vector3D<T>()); }
    void GetPosition(T& x, T& y, T& z) const
    {
        const Vector3D<T> p = Position();
        x = p.x;
        y = p.y;
        z = p.z;
    }

    Quaternion<T> Orientation() const
    {
        Quaternion<T> o = m_Rotation;
        for (const Reference3D* f = m_Parent; f; f = f->m_Parent)
            o = f->m_Rotation * o;
        return o;
    }
    void GetOrientation(T& x, T& y, T& z, T& w) const
    {
        const Quaternion<T> o = Orientation();
        x = o.x;
        y = o.y;
        z = o.z;
        w = o.w;
    }

    void SetPosition(T x, T y, T z) { SetPosition(Vector3D<T>(x, y, z)); }
    void SetPosition(const Vector3D<T>& p)
    {
        m_Translation = m_Parent ? m_Parent->CoordinatesOf(p) : p;
    }

    // Not normalised.
    void SetOrientation(T x, T y, T z, T w) { SetOrientation(Quaternion<T>(x, y, z, w)); }
    void SetOrientation(const Quaternion<T>& q)
    {
        m_Rotation = m_Parent ? m_Parent->Orientation().Inverse() * q : q;
    }
    void SetOrientationAxisAngle(T x, T y, T z, T angle)
    {
        SetOrientation(Quaternion<T>(Vector3D<T>(x, y, z), angle));
    }
    void SetPositionAndOrientation(const Vector3D<T>& p, const Quaternion<T>& q)
    {
        SetPosition(p);
        SetOrientation(q);
    }

    // --- Moves ---

    // In parent coordinates.
    void Translate(T x, T y, T z) { m_Translation += Vector3D<T>(x, y, z); }
    void Translate(const Vector3D<T>& v) { m_Translation += v; }
    // In this frame's own axes.
    void LocalTranslate(const Vector3D<T>& v) { m_Translation += m_Rotation.Rotate(v); }

    // q is expressed in this frame's axes.
    void Rotate(const Quaternion<T>& q)
    {
        m_Rotation = m_Rotation * q;
        m_Rotation.Normalize();
    }
    void Rotate(T x, T y, T z, T angle) { Rotate(Quaternion<T>(Vector3D<T>(x, y, z), angle)); }

    // Turns the frame by q (in its own axes) about a world point, which moves its origin too.
    void RotateAroundPoint(const Quaternion<T>& q, const Vector3D<T>& point)
    {
        Rotate(q);
        T a = 2 * MathAcos(q.w);
        if (a > static_cast<T>(g_fPi))
            a = static_cast<T>(g_fTwoPi) - a;
        const Quaternion<T> r(InverseTransformOf(q.GetAxis()), a);
        // The new origin is a world point; SetPosition brings it back into parent coordinates.
        SetPosition(point + r.Rotate(Position() - point));
    }

    // direction and up are world vectors: the local Z axis ends up along direction and the
    // local Y axis as close to up as the roll allows, whatever the frame's current rotation.
    void LookAt(const Vector3D<T>& direction, const Vector3D<T>& up)
    {
        Rotate(Quaternion<T>(Vector3D<T>(0, 0, 1), TransformOf(direction)));
        AlignUp(up);
    }

    // Z along the world direction, then a half turn about Z.
    void LookAtHPTrickyStuff(const Vector3D<T>& direction)
    {
        Rotate(Quaternion<T>(Vector3D<T>(0, 0, 1), TransformOf(direction)));
        Rotate(Quaternion<T>(Vector3D<T>(0, 0, 1), static_cast<T>(g_fPi)));
    }

    // --- Points and vectors between frames ---

    Vector3D<T> LocalCoordinatesOf(const Vector3D<T>& p) const
    {
        return m_Rotation.InverseRotate(p - m_Translation);
    }
    Vector3D<T> LocalInverseCoordinatesOf(const Vector3D<T>& p) const
    {
        return m_Rotation.Rotate(p) + m_Translation;
    }
    Vector3D<T> LocalTransformOf(const Vector3D<T>& v) const { return m_Rotation.InverseRotate(v); }
    Vector3D<T> LocalInverseTransformOf(const Vector3D<T>& v) const { return m_Rotation.Rotate(v); }

    // World point to this frame.
    Vector3D<T> CoordinatesOf(const Vector3D<T>& p) const
    {
        return DownTo(nullptr, p, [](const Reference3D* f, const Vector3D<T>& r) {
            return f->LocalCoordinatesOf(r);
        });
    }
    // This frame's point to world.
    Vector3D<T> InverseCoordinatesOf(const Vector3D<T>& p) const
    {
        Vector3D<T> r = p;
        for (const Reference3D* f = this; f; f = f->m_Parent)
            r = f->LocalInverseCoordinatesOf(r);
        return r;
    }
    Vector3D<T> TransformOf(const Vector3D<T>& v) const
    {
        return DownTo(nullptr, v, [](const Reference3D* f, const Vector3D<T>& r) {
            return f->LocalTransformOf(r);
        });
    }
    Vector3D<T> InverseTransformOf(const Vector3D<T>& v) const
    {
        Vector3D<T> r = v;
        for (const Reference3D* f = this; f; f = f->m_Parent)
            r = f->LocalInverseTransformOf(r);
        return r;
    }

    // This frame's point expressed in frame in (null: world). Walks up while it can, so an
    // ancestor costs only the steps to reach it.
    Vector3D<T> CoordinatesOfIn(const Vector3D<T>& p, const Reference3D* in) const
    {
        Vector3D<T> r = p;
        const Reference3D* f = this;
        for (; f && f != in; f = f->m_Parent)
            r = f->LocalInverseCoordinatesOf(r);
        return (f == in || in == nullptr) ? r : in->CoordinatesOf(r);
    }
    // A point of frame from (null: world) expressed in this frame.
    Vector3D<T> CoordinatesOfFrom(const Vector3D<T>& p, const Reference3D* from) const
    {
        return DownTo(
            from, p,
            [](const Reference3D* f, const Vector3D<T>& r) { return f->LocalCoordinatesOf(r); },
            [from](const Vector3D<T>& r) { return from->InverseCoordinatesOf(r); });
    }
    Vector3D<T> TransformOfIn(const Vector3D<T>& v, const Reference3D* in) const
    {
        Vector3D<T> r = v;
        const Reference3D* f = this;
        for (; f && f != in; f = f->m_Parent)
            r = f->LocalInverseTransformOf(r);
        return (f == in || in == nullptr) ? r : in->TransformOf(r);
    }
    Vector3D<T> TransformOfFrom(const Vector3D<T>& v, const Reference3D* from) const
    {
        return DownTo(
            from, v,
            [](const Reference3D* f, const Vector3D<T>& r) { return f->LocalTransformOf(r); },
            [from](const Vector3D<T>& r) { return from->InverseTransformOf(r); });
    }

    // --- Inverses ---

    // Same parent.
    Reference3D Inverse() const
    {
        Reference3D r(*this);
        r.m_Translation = -m_Rotation.InverseRotate(m_Translation);
        r.m_Rotation = m_Rotation.Inverse();
        return r;
    }
    void Invert() { *this = Inverse(); }

    // The inverse of the world transform, without parent.
    Reference3D WorldInverse() const
    {
        const Quaternion<T> o = Orientation();
        return Reference3D(-o.InverseRotate(Position()), o.Inverse());
    }
    void WorldInvert() { *this = WorldInverse(); }

private:
    // Applies step to r frame by frame, from the topmost ancestor below stop (the root when stop
    // is null or no ancestor) down to this frame: the order a recursion up the chain would give,
    // as a loop, so a chain of any depth needs no stack. When the walk passed the root without
    // meeting a non-null stop, r first goes through fromRoot (stop's own frame to world).
    template <class Step, class FromRoot = std::nullptr_t>
    Vector3D<T> DownTo(const Reference3D* stop, Vector3D<T> r, Step step,
                       FromRoot fromRoot = nullptr) const
    {
        int depth = 0;
        const Reference3D* f = this;
        for (; f && f != stop; f = f->m_Parent)
            ++depth;
        if constexpr (!std::is_same_v<FromRoot, std::nullptr_t>)
        {
            if (f == nullptr && stop != nullptr)
                r = fromRoot(r);
        }
        // Most chains are short: their frames fit here; longer ones take a block of their own.
        constexpr int kShortChain = 32;
        const Reference3D* shortChain[kShortChain];
        std::vector<const Reference3D*> longChain;
        const Reference3D** chain = shortChain;
        if (depth > kShortChain)
        {
            longChain.resize(static_cast<std::size_t>(depth));
            chain = longChain.data();
        }
        int n = 0;
        for (f = this; f && f != stop; f = f->m_Parent)
            chain[n++] = f;
        while (n > 0)
            r = step(chain[--n], r);
        return r;
    }

    // Rolls about the local Z axis so that the local Y axis comes as close to the world up as it can.
    void AlignUp(const Vector3D<T>& up)
    {
        m_Rotation.Normalize();
        Vector3D<T> u = TransformOf(up);
        u.z = 0;
        Rotate(Quaternion<T>(Vector3D<T>(0, 1, 0), u));
    }

    Vector3D<T> m_Translation;
    Quaternion<T> m_Rotation;
    Reference3D* m_Parent;
};

typedef Reference3D<Float> Reference3Df;
