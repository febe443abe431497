/*
 * Keeps a growing list of points taken from a path generator, gives them coordinate frames and
 * bends meshes along them. Extend sets the range in use and adds nodes, UpdateFrames computes
 * frames from the first node in use onwards, and Bend and BendSpiral place vertices by blending
 * the frames of neighbouring nodes. The calls must come in this order, since a new node has no
 * computed frame yet. One unit of z is one node: 7.25 lies a quarter of the way from node 7 to
 * node 8.
 */
#include "effects/RibbonSpine.h"

#include "effects/MovementIterator.h"

#include <cmath>

RibbonSpine::RibbonSpine() : m_pPath(nullptr), m_start(-1.0f), m_end(-1.0f)
{
    // Extend continues from the last node, and the other methods subtract 1 from the unsigned
    // size, so the list must not be empty.
    m_nodes.PushBack(
        SpineNode{Vector3Df(0.0f, 0.0f, 0.0f), Vector3Df(0.0f, 1.0f, 0.0f), Matrix4x4f()});
}

void RibbonSpine::Extend(Float start, Float end)
{
    m_start = start;
    m_end = end;
    // Written as a negation so that NaN is refused too. The upper bound is 2 to the power 31.
    if (m_pPath == nullptr || !(end >= 0.0f && end < 2147483648.0f))
        return;
    // The node at the truncated end must exist: an end of 17.9 needs node 17 and so 18 nodes.
    Int64 needed = Int64(std::trunc(Float64(end))) + 1;
    if (needed > Int64(s_nMaxNodes))
        needed = Int64(s_nMaxNodes);
    while (Int64(m_nodes.GetSize()) < needed)
    {
        // A copy, so that Next can move it on without changing the stored node.
        Vector3Df p = m_nodes[m_nodes.GetSize() - 1].position;
        m_pPath->Next(p);
        m_nodes.PushBack(SpineNode{p, Vector3Df(0.0f, 1.0f, 0.0f), Matrix4x4f()});
    }
}

// Rounds the start down and keeps it inside the list: 12.7 gives 12, a negative start or NaN gives
// 0, and a start past the end gives the last node.
Int32U RibbonSpine::FirstNeeded() const
{
    const Float64 first = std::floor(Float64(m_start));
    if (!(first > 0.0))
        return 0;
    const Int32U last = m_nodes.GetSize() - 1;
    return first >= Float64(last) ? last : Int32U(first);
}

void RibbonSpine::UpdateFrames(Float64 phase)
{
    const Int32U k0 = FirstNeeded();
    const Int32U count = m_nodes.GetSize();
    // The up vector is carried from node to node, which keeps the frames from flipping. The one
    // stored in k0 by an earlier call lets the work begin there instead of at node 0.
    Vector3Df up = m_nodes[k0].up;
    const SpineNode* prev = k0 > 0 ? &m_nodes[k0 - 1] : nullptr;
    // A node repeated in place (a path restarted at a point it had reached) has no direction of
    // its own: it keeps the one before it, the previous frame's z axis, or +z at the very start.
    Vector3Df direction(0.0f, 0.0f, 1.0f);
    if (prev != nullptr)
    {
        // Column 2 is the path direction; the twist about z leaves it unchanged.
        const Vector4Df z = prev->frame.GetColumn(2);
        const Vector3Df previous(z.x, z.y, z.z);
        if (!(previous.Norm() < g_f32Epsilon))
            direction = previous / previous.Norm();
    }
    for (Int32U i = k0; i < count; ++i)
    {
        SpineNode& node = m_nodes[i];
        const SpineNode* next = i + 1 < count ? &m_nodes[i + 1] : nullptr;
        // Between two neighbours this is the line from the previous node to the next. At either
        // end of the list the node itself stands in for the missing one, and a lone node gives
        // zero.
        Vector3Df d =
            (next ? next->position : node.position) - (prev ? prev->position : node.position);
        if (d.Norm() < g_f32Epsilon)
            d = direction;
        else
            d.Normalize();
        direction = d;
        // Zero when the path runs along up; tilting up towards x then gives a usable side.
        Vector3Df side = Cross(up, d);
        if (side.Norm() < g_f32Epsilon)
            side = Cross(up + Vector3Df(1.0f, 0.0f, 0.0f), d);
        // up + x can only be parallel to d when up is -x itself; z then gives a side.
        if (side.Norm() < g_f32Epsilon)
            side = Cross(up + Vector3Df(0.0f, 0.0f, 1.0f), d);
        side.Normalize();
        // With up +y and d +z, side is +x and this gives +y again, so a straight path along z is
        // not turned.
        Vector3Df newUp = -Cross(side, d);
        newUp.Normalize();

        Matrix4x4f m;
        m.SetColumn(0, Vector4Df(side.x, side.y, side.z, 0.0f));
        m.SetColumn(1, Vector4Df(newUp.x, newUp.y, newUp.z, 0.0f));
        m.SetColumn(2, Vector4Df(d.x, d.y, d.z, 0.0f));
        m.SetColumn(3, Vector4Df(node.position.x, node.position.y, node.position.z, 1.0f));
        // The twist is one radian per node, a full turn about every 6.28 nodes, plus the phase.
        // node.up keeps the untwisted vector, so the twist does not build up from call to call.
        node.frame = m * Matrix4x4f::ROT_Z(Float(Float64(Float(i)) + phase));
        node.up = newUp;
        up = newUp;
        prev = &node;
    }
}

Float RibbonSpine::Distance(const Vector3Df& point) const
{
    // Means none found yet, as a distance cannot be negative.
    Float best = -1.0f;
    for (Int32U i = FirstNeeded(), n = m_nodes.GetSize(); i < n; ++i)
    {
        const Float d = (point - m_nodes[i].position).Norm();
        if (best < 0.0f || d < best)
            best = d;
    }
    return best;
}

// The same point lies at z f in the frame of node k and at f - 1 in that of node k + 1. The two
// results are mixed by 1 - f and f, so f 0.25 takes three quarters from node k. Node k + 1 must
// exist when f is above 0, which the callers ensure by setting f to 0 at the last node.
inline Vector4Df RibbonSpine::BendPoint(Int32 k, Float f, Float x, Float y, Float w) const
{
    const Vector4Df a = m_nodes[Int32U(k)].frame * Vector4Df(x, y, f, w);
    if (!(f > 0.0f))
        return a;
    const Vector4Df b = m_nodes[Int32U(k + 1)].frame * Vector4Df(x, y, f - 1.0f, w);
    const Float g = 1.0f - f, sum = g + f;
    return Vector4Df((a.x * g + b.x * f) / sum, (a.y * g + b.y * f) / sum,
                     (a.z * g + b.z * f) / sum, (a.w * g + b.w * f) / sum);
}

void RibbonSpine::Bend(const IndexedMesh32& model, IndexedMesh32& output, Float scroll) const
{
    IndexedMesh32& out = output;
    // Must come before the vertices are added: the size at this point is the offset of the model's
    // first vertex in the output.
    out.AppendIndicesFrom(model, out.Vertices().GetSize());

    const Int32U n = model.Vertices().GetSize();
    // Normals are bent only when the model has one for each vertex.
    const bool normals = model.Normals().GetSize() == n;
    const Vector4Df* from = model.Vertices().Data();
    const Vector4Df* fromNormals = model.Normals().Data();
    Vector4Df* to = out.Vertices().Extend(n);
    Vector4Df* toNormals = normals ? out.Normals().Extend(n) : nullptr;
    // Positions outside the spine are bent by its first or last node.
    const Int32 last = Int32(m_nodes.GetSize()) - 1;
    for (Int32U i = 0; i < n; ++i)
    {
        const Vector4Df& v = from[i];
        const Float z = v.z + scroll;
        Float64 kf = std::floor(Float64(z));
        // Clamped before the cast, so that it stays in range. For z 12.75 k is 12 and f 0.75. For
        // z -0.5 k is 0 and f is raised to 0, which flattens the vertex onto the plane of node 0.
        Int32 k = kf < 0.0 ? 0 : kf > Float64(last) ? last : Int32(kf);
        Float f = z - Float(k);
        if (k == last && f > 0.0f)
            f = 0.0f;
        if (f < 0.0f)
            f = 0.0f;
        to[i] = BendPoint(k, f, v.x, v.y, v.w);
        if (normals)
        {
            const Vector4Df& nv = fromNormals[i];
            const Vector4Df na = m_nodes[Int32U(k)].frame * nv;
            if (f > 0.0f)
            {
                const Vector4Df nb = m_nodes[Int32U(k + 1)].frame * nv;
                const Float g = 1.0f - f, sum = g + f;
                toNormals[i] = Vector4Df((na.x * g + nb.x * f) / sum, (na.y * g + nb.y * f) / sum,
                                         (na.z * g + nb.z * f) / sum, (na.w * g + nb.w * f) / sum);
            }
            else
                toNormals[i] = na;
        }
    }
    out.AppendColoursFrom(model);
}

// Adds three line strands over 6.28 spine points in steps of 0.02, about 314 steps with one vertex
// per strand.
void RibbonSpine::BendSpiral(IndexedMesh32& output, Float s) const
{
    static const Float weights[3] = {0.83f, 0.93f, 1.03f};
    const PackedColour orange = PackColour(254, 94, 8, 0), white = PackColour(255, 255, 255, 0);
    const Int32 last = Int32(m_nodes.GetSize()) - 1;
    MeshArray<Vector4Df>& vertices = output.Vertices();
    MeshArray<Int32U>& indices = output.Indices();
    MeshArray<PackedColour>& colours = output.Colours();
    bool first = true;
    const Float end = s + 6.28f;
    for (Float a = s; a < end;)
    {
        const Float g = 1.0f + 0.2f * std::cos(10.0f * a) * std::cos(60.0f * a);
        // The sine is 0 at a = s and close to 0 at the far end, with its peak halfway, so the
        // strands start and finish on the axis. g varies the radius between 0.8 and 1.2.
        const Float rho = std::sin((a - s) * 0.5f) * g;
        const Float px = std::sin(10.0f * a) * rho, py = std::cos(10.0f * a) * rho;
        const Float64 kf = std::floor(Float64(a));
        const Int32 k = kf < 0.0 ? 0 : kf > Float64(last) ? last : Int32(kf);
        Float f = a - Float(k);
        if (f < 0.0f || (k == last && f > 0.0f))
            f = 0.0f;
        const Vector4Df p = BendPoint(k, f, px, py, 1.0f);
        // The bent axis point. Mixing it with p by r scales the radius about the axis, so weight
        // 1.03 lands just outside p.
        const Vector4Df c = BendPoint(k, f, 0.0f, 0.0f, 1.0f);
        for (int j = 0; j < 3; ++j)
        {
            const Float r = weights[j];
            vertices.PushBack(p * r + c * (1.0f - r));
            const Int32U count = vertices.GetSize();
            if (!first)
            {
                // Each step adds three vertices, so count - 4 is the same strand one step earlier.
                // The first step has no such vertex and is skipped.
                indices.PushBack(count - 1);
                indices.PushBack(count - 4);
            }
            colours.PushBack(j == 1 ? white : orange);
        }
        first = false;
        // Far along the spine a float no longer moves by 0.02: stop rather than spin.
        const Float next = a + 0.02f;
        if (!(next > a))
            break;
        a = next;
    }
}
