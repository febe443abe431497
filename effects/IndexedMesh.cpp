/*
 * Collects vertices, indices and optional colours, normals and texture coordinates, and hands them
 * to OpenGL as client-side arrays. The Add methods and AppendTransformed extend the arrays at
 * their end, number new indices from the vertex count before the call and report the highest one
 * to NoteAppendedIndices. Submit compares that highest index with the vertex count before an
 * indexed draw, and a full scan is needed only when the bookkeeping has lost track. Draw uses an
 * optional array only if its size fits the vertex count.
 */
#include "effects/IndexedMesh.h"

#include "core/Exception.h"
#include "display/OpenGL.h"
#include "effects/CheckOpenGLError.h"

#include <cmath>

namespace
{
template <class Index>
constexpr GLenum IndexType()
{
    return sizeof(Index) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

// GL primitive of a kind, or 0 for a kind that draws nothing.
GLenum PrimitiveMode(Int32 kind)
{
    switch (kind)
    {
    case g_nMeshQuads:
        return GL_QUADS;
    case g_nMeshTriangles:
        return GL_TRIANGLES;
    case g_nMeshLineStrip:
        return GL_LINE_STRIP;
    case g_nMeshLines:
        return GL_LINES;
    default:
        return 0;
    }
}

// A zero vector comes back as zero in place of a division by 0; w is cleared either way, as these
// are directions.
Vector4Df UnitOrZero(const Vector4Df& v)
{
    const Float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (n == 0.0f)
        return Vector4Df(0.0f, 0.0f, 0.0f, 0.0f);
    return Vector4Df(v.x / n, v.y / n, v.z / n, 0.0f);
}

// The corners of the subdivided octahedron, three per triangle in drawing order, each of
// length 1. Every sphere of a level shares them, so each level is built once. Levels run from
// 1 to 8 (eight already gives 393 216 corners, past what one mesh can index).
const MeshArray<Vector4Df>& SphereCorners(int levels)
{
    // A fixed array whose entries do not move, so a returned reference stays usable while other
    // levels are built.
    static const int kLevels = 8;
    static MeshArray<Vector4Df> cache[kLevels];
    levels = levels < 1 ? 1 : levels > kLevels ? kLevels : levels;
    MeshArray<Vector4Df>& corners = cache[levels - 1];
    if (!corners.IsEmpty())
        return corners;

    const Vector4Df px(1, 0, 0, 0), nx(-1, 0, 0, 0), py(0, 1, 0, 0), ny(0, -1, 0, 0),
        pz(0, 0, 1, 0), nz(0, 0, -1, 0);
    // Eight faces with corners clockwise seen from outside; AddGeodesicSphere reverses them.
    const Vector4Df octahedron[24] = {px, pz, py, py, pz, nx, nx, pz, ny, ny, pz, px,
                                      px, py, nz, py, nx, nz, nx, ny, nz, ny, px, nz};
    MeshArray<Vector4Df> from, to;
    for (const Vector4Df& corner : octahedron)
        from.PushBack(corner);
    // Level 1 is the bare octahedron with 24 corners. Each pass turns a triangle into four, so
    // level 3 has 24 * 16 = 384.
    for (int level = 1; level < levels; ++level)
    {
        to.Clear();
        for (Int32U t = 0; t < from.GetSize(); t += 3)
        {
            const Vector4Df p = from[t], q = from[t + 1], r = from[t + 2];
            // Midpoints of unit vectors fall inside the sphere, so they are pushed back out to
            // length 1.
            const Vector4Df pq = UnitOrZero((p + q) * 0.5f), pr = UnitOrZero((p + r) * 0.5f),
                            qr = UnitOrZero((q + r) * 0.5f);
            const Vector4Df split[12] = {p, pq, pr, pq, q, qr, pr, pq, qr, pr, qr, r};
            for (const Vector4Df& corner : split)
                to.PushBack(corner);
        }
        from.Swap(to);
    }
    corners = from;
    return corners;
}
} // namespace

template <class Index>
void IndexedMesh<Index>::Clear()
{
    m_indices.Clear();
    m_nHighestIndex = 0;
    m_bIndexRangeKnown = true;
    m_vertices.Clear();
    m_normals.Clear();
    m_colours.Clear();
    m_texCoords.Clear();
}

// Takes the highest index in 64 bits, before it is cut to Index. With 16-bit indices, a box whose
// vertices start at 65530 reports 65537, past 65535: its last two corners wrapped to 0 and 1, and
// the stored maximum no longer describes the array.
template <class Index>
void IndexedMesh<Index>::NoteAppendedIndices(Int64U highest)
{
    // Indices past the type's range have wrapped: only a scan knows the highest one now.
    if (highest > Int64U(Index(~Index(0))))
        m_bIndexRangeKnown = false;
    else if (m_bIndexRangeKnown && Index(highest) > m_nHighestIndex)
        m_nHighestIndex = Index(highest);
}

// Const, yet after a wrap it scans once and stores the result for later draws. An empty index
// array gives 0, the same as a lone index 0, so callers test for emptiness themselves.
template <class Index>
Index IndexedMesh<Index>::GetHighestIndex() const
{
    if (!m_bIndexRangeKnown)
    {
        Index highest = 0;
        const Index* p = m_indices.Data();
        for (Int32U i = 0, n = m_indices.GetSize(); i < n; ++i)
            highest = p[i] > highest ? p[i] : highest;
        m_nHighestIndex = highest;
        m_bIndexRangeKnown = true;
    }
    return m_nHighestIndex;
}

template <class Index>
void IndexedMesh<Index>::Submit(unsigned int mode) const
{
    const Int32U nVertices = m_vertices.GetSize();
    const Int32U nIndices = m_indices.GetSize();
    if (nIndices == 0)
    {
        glDrawArrays(mode, 0, GLsizei(nVertices));
        return;
    }
    // The range covers the vertices the indices name; an index past the arrays would make GL
    // read outside them, so such a mesh is not drawn.
    const Index highest = GetHighestIndex();
    if (highest >= nVertices)
        return;
    // The indices are read from client memory, so no element array buffer may be bound; GL would
    // take the pointer as an offset into it.
    glDrawRangeElements(mode, 0, highest, GLsizei(nIndices), IndexType<Index>(), m_indices.Data());
}

template <class Index>
void IndexedMesh<Index>::Draw() const
{
    const Int32U nVertices = m_vertices.GetSize();
    if (nVertices == 0)
        return;
    // Colours or normals of another count are left disabled, and GL then uses its current colour
    // or normal for the whole mesh.
    const bool colours = m_colours.GetSize() == nVertices;
    const bool normals = m_normals.GetSize() == nVertices;
    // At least one per vertex: GL reads one for every vertex drawn.
    const bool texCoords = !m_texCoords.IsEmpty() && m_texCoords.GetSize() >= nVertices;
    if (colours)
    {
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colours.Data());
        glEnableClientState(GL_COLOR_ARRAY);
    }
    if (normals)
    {
        glNormalPointer(GL_FLOAT, sizeof(Vector4Df), m_normals.Data());
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (texCoords)
    {
        glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords.Data());
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glVertexPointer(3, GL_FLOAT, sizeof(Vector4Df), m_vertices.Data());
    glEnableClientState(GL_VERTEX_ARRAY);

    // A kind without a mode skips the drawing but still passes through the disabling below.
    if (const GLenum mode = PrimitiveMode(m_nPrimitiveKind))
        Submit(mode);

    if (texCoords)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (colours)
        glDisableClientState(GL_COLOR_ARRAY);
    if (normals)
        glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    CheckOpenGLError();
}

// Culls the front faces and draws the back ones as offset black lines, so what shows is the rim
// around a closed shape. glCullFace just picks the side; the effect depends on culling being
// enabled already.
template <class Index>
void IndexedMesh<Index>::DrawOutline(Float lineWidth, Float offset) const
{
    if (m_vertices.IsEmpty())
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(offset, offset);
    glPolygonMode(GL_BACK, GL_LINE);
    glCullFace(GL_FRONT);
    glLineWidth(lineWidth);
    glColor3f(0.0f, 0.0f, 0.0f);
    // Four components here, so w takes part, where Draw reads three.
    glVertexPointer(4, GL_FLOAT, 0, m_vertices.Data());
    glEnableClientState(GL_VERTEX_ARRAY);
    if (m_nPrimitiveKind == g_nMeshQuads || m_nPrimitiveKind == g_nMeshTriangles)
        Submit(PrimitiveMode(m_nPrimitiveKind));
    glCullFace(GL_BACK);
    // glPushAttrib does not cover client arrays, so this one is switched off by hand.
    glDisableClientState(GL_VERTEX_ARRAY);
    // The state comes back before the check, so an error does not leave it changed.
    glPopAttrib();
    CheckOpenGLError();
}

// Sums face normals at the vertices the faces share. The cross product's length is twice the area
// of the triangle it spans, so keepFaceWeights lets large faces count more. A quad's normal comes
// from its first three corners. Kinds other than quads and triangles leave the normals as they
// were.
template <class Index>
void IndexedMesh<Index>::ComputeNormals(bool keepFaceWeights, bool normalize)
{
    const Int32U faceSize = m_nPrimitiveKind == g_nMeshQuads       ? 4
                            : m_nPrimitiveKind == g_nMeshTriangles ? 3
                                                                   : 0;
    if (faceSize == 0)
        return;
    const Int32U nVertices = m_vertices.GetSize();
    m_normals.Clear();
    m_normals.Resize(nVertices, Vector4Df(0.0f, 0.0f, 0.0f, 0.0f));
    // An empty mesh reports highest index 0 with 0 vertices, so the empty test keeps it from
    // throwing.
    if (GetHighestIndex() >= nVertices && !m_indices.IsEmpty())
        throw OutOfRangeException("IndexedMesh - an index names a missing vertex");

    const Index* indices = m_indices.Data();
    const Vector4Df* v = m_vertices.Data();
    Vector4Df* normals = m_normals.Data();
    const Int32U nFaces = m_indices.GetSize() / faceSize;
    for (Int32U f = 0; f < nFaces; ++f)
    {
        const Index* face = indices + f * faceSize;
        const Vector4Df a = v[face[0]] - v[face[1]];
        const Vector4Df b = v[face[2]] - v[face[1]];
        Vector4Df n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
        if (!keepFaceWeights)
            n.Normalize();
        for (Int32U k = 0; k < faceSize; ++k)
            normals[face[k]] += n;
    }
    if (normalize)
        for (Int32U i = 0; i < nVertices; ++i)
        {
            const Vector4Df& n = normals[i];
            // Opposite faces can cancel to almost nothing; such a sum becomes zero rather than a
            // direction made of rounding noise.
            if (n.Norm() < g_f32Epsilon)
                normals[i] = Vector4Df(0.0f, 0.0f, 0.0f, 0.0f);
            else
                normals[i].Normalize();
        }
}

// Returns false on an empty mesh and leaves both outputs untouched; a null pointer skips that
// output. w is bounded like the other components.
template <class Index>
bool IndexedMesh<Index>::GetBounds(Vector4Df* min, Vector4Df* max) const
{
    const Int32U n = m_vertices.GetSize();
    if (n == 0)
        return false;
    Vector4Df lo = m_vertices[0], hi = m_vertices[0];
    for (Int32U i = 1; i < n; ++i)
    {
        const Vector4Df& v = m_vertices[i];
        lo.x = v.x < lo.x ? v.x : lo.x;
        lo.y = v.y < lo.y ? v.y : lo.y;
        lo.z = v.z < lo.z ? v.z : lo.z;
        lo.w = v.w < lo.w ? v.w : lo.w;
        hi.x = v.x > hi.x ? v.x : hi.x;
        hi.y = v.y > hi.y ? v.y : hi.y;
        hi.z = v.z > hi.z ? v.z : hi.z;
        hi.w = v.w > hi.w ? v.w : hi.w;
    }
    if (min != nullptr)
        *min = lo;
    if (max != nullptr)
        *max = hi;
    return true;
}

// Triangles share no vertices: a level 3 sphere adds 384 vertices and 384 indices, so 42 of them
// reach 16128, well within 16 bits.
template <class Index>
void IndexedMesh<Index>::AddGeodesicSphere(const Vector4Df& centre, Float radius, int levels,
                                           PackedColour colour)
{
    const MeshArray<Vector4Df>& corners = SphereCorners(levels);
    const Int32U n = corners.GetSize();
    const Int32U base = m_vertices.GetSize();
    Vector4Df* vertices = m_vertices.Extend(n);
    PackedColour* colours = m_colours.Extend(n);
    Index* indices = m_indices.Extend(n);
    if (n != 0)
        NoteAppendedIndices(Int64U(base) + n - 1);
    const Vector4Df* c = corners.Data();
    for (Int32U i = 0; i < n; ++i)
    {
        vertices[i] = Vector4Df(centre.x + c[i].x * radius, centre.y + c[i].y * radius,
                                centre.z + c[i].z * radius, centre.w);
        colours[i] = colour;
    }
    // Each triangle's corners in reverse order: counter-clockwise from outside.
    for (Int32U t = 0; t < n; t += 3)
    {
        indices[t] = Index(base + t + 2);
        indices[t + 1] = Index(base + t + 1);
        indices[t + 2] = Index(base + t);
    }
}

// Corner k holds its signs in three bits, 4 for x, 2 for y and 1 for z: corner 5 is (+x, -y, +z).
// The size is the full edge, hence the halves.
template <class Index>
void IndexedMesh<Index>::AddBox(const Vector4Df& centre, const Vector4Df& size, PackedColour colour)
{
    const Float hx = size.x * 0.5f, hy = size.y * 0.5f, hz = size.z * 0.5f;
    const Int32U base = m_vertices.GetSize();
    Vector4Df* vertices = m_vertices.Extend(8);
    for (int k = 0; k < 8; ++k)
        vertices[k] = Vector4Df(centre.x + ((k & 4) ? hx : -hx), centre.y + ((k & 2) ? hy : -hy),
                                centre.z + ((k & 1) ? hz : -hz), centre.w);
    PackedColour* colours = m_colours.Extend(8);
    for (int k = 0; k < 8; ++k)
        colours[k] = colour;
    // Four corners per face, counter-clockwise from outside. 7, 3, 1, 5 are the odd corners, the
    // +z face.
    static const Byte quads[24] = {7, 3, 1, 5, 6, 4, 0, 2, 7, 5, 4, 6,
                                   3, 2, 0, 1, 2, 3, 7, 6, 0, 4, 5, 1};
    Index* indices = m_indices.Extend(24);
    NoteAppendedIndices(Int64U(base) + 7);
    for (int i = 0; i < 24; ++i)
        indices[i] = Index(base + quads[i]);
}

// The indices go first because their base is the vertex count before the new vertices arrive.
// Normals are not copied, so once vertices are added Draw leaves out normals that matched before,
// until ComputeNormals runs again.
template <class Index>
void IndexedMesh<Index>::AppendTransformed(const IndexedMesh& other, const Matrix4x4f& m)
{
    AppendIndicesFrom(other, Index(m_vertices.GetSize()));
    const Int32U n = other.m_vertices.GetSize();
    Vector4Df* vertices = m_vertices.Extend(n);
    for (Int32U i = 0; i < n; ++i)
        vertices[i] = m * other.m_vertices[i];
    AppendColoursFrom(other);
}

template <class Index>
void IndexedMesh<Index>::AppendIndicesFrom(const IndexedMesh& other, Index base)
{
    const Int32U n = other.m_indices.GetSize();
    if (n == 0)
        return;
    Index* indices = m_indices.Extend(n);
    const Index* from = other.m_indices.Data();
    for (Int32U i = 0; i < n; ++i)
        indices[i] = Index(from[i] + base);
    // other's highest index is known once and for all when other does not change (a ribbon's
    // template), so the draws need not scan these.
    NoteAppendedIndices(Int64U(other.GetHighestIndex()) + base);
}

// If other has vertices but no colours, the count here falls behind the vertices and Draw stops
// using colours for the whole mesh.
template <class Index>
void IndexedMesh<Index>::AppendColoursFrom(const IndexedMesh& other)
{
    const Int32U n = other.m_colours.GetSize();
    if (n != 0)
        std::memcpy(m_colours.Extend(n), other.m_colours.Data(),
                    std::size_t(n) * sizeof(PackedColour));
}

// The method bodies live here and not in the header, so another index type needs its own line,
// placed after the definitions.
template class IndexedMesh<Int16U>;
template class IndexedMesh<Int32U>;
