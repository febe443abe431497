// The geometry container of the procedural effects (ribbons, grape clusters): parallel
// per-vertex arrays, a primitive kind and an index list, drawn straight from the arrays with
// one call. Rebuilt every frame by its effect, so its arrays keep their blocks when cleared and
// stop allocating once they have reached their working size.
#pragma once

#include "core/Memory.h"
#include "core/Types.h"
#include "math/Matrix4x4.h"
#include "math/Vector2D.h"
#include "math/Vector4D.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A colour as four bytes in memory order red, green, blue, alpha, the layout GL reads with
// GL_UNSIGNED_BYTE.
typedef Int32U PackedColour;

inline PackedColour PackColour(Byte red, Byte green, Byte blue, Byte alpha)
{
    const Byte bytes[4] = {red, green, blue, alpha};
    PackedColour colour;
    std::memcpy(&colour, bytes, sizeof colour);
    return colour;
}

// Contiguous storage for plain values, from the counting allocator. Clear keeps the block;
// element access is unchecked, for the per-vertex loops.
template <class T>
class MeshArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    MeshArray() = default;
    MeshArray(const MeshArray& other) { Assign(other.m_pItems, other.m_nCount); }
    MeshArray& operator=(const MeshArray& other)
    {
        if (this != &other)
            Assign(other.m_pItems, other.m_nCount);
        return *this;
    }
    MeshArray(MeshArray&& other) noexcept { Swap(other); }
    MeshArray& operator=(MeshArray&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~MeshArray() { DefaultAllocator::Release(m_pItems); }

    void Swap(MeshArray& other) noexcept
    {
        std::swap(m_pItems, other.m_pItems);
        std::swap(m_nCount, other.m_nCount);
        std::swap(m_nCapacity, other.m_nCapacity);
    }

    Int32U GetSize() const { return m_nCount; }
    Int32U GetCapacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nCount == 0; }
    T* Data() { return m_pItems; }
    const T* Data() const { return m_pItems; }
    T& operator[](Int32U i) { return m_pItems[i]; }
    const T& operator[](Int32U i) const { return m_pItems[i]; }
    T* begin() { return m_pItems; }
    T* end() { return m_pItems + m_nCount; }
    const T* begin() const { return m_pItems; }
    const T* end() const { return m_pItems + m_nCount; }

    void Clear() { m_nCount = 0; }
    void Reserve(Int32U n)
    {
        if (n > m_nCapacity)
            Reallocate(n);
    }
    void PushBack(const T& value)
    {
        if (m_nCount == m_nCapacity)
        {
            // value may live in this array.
            const T copy = value;
            Grow(m_nCount + 1);
            m_pItems[m_nCount++] = copy;
            return;
        }
        m_pItems[m_nCount++] = value;
    }
    // Adds n elements left for the caller to write; returns the first of them.
    T* Extend(Int32U n)
    {
        if (n > m_nCapacity - m_nCount)
            Grow(m_nCount + n);
        T* first = m_pItems + m_nCount;
        m_nCount += n;
        return first;
    }
    // Count n, new elements set to value.
    void Resize(Int32U n, const T& value)
    {
        if (n > m_nCount)
        {
            T* p = Extend(n - m_nCount);
            for (T* e = m_pItems + n; p != e; ++p)
                *p = value;
        }
        m_nCount = n;
    }

private:
    void Grow(Int64U needed)
    {
        Int64U capacity = m_nCapacity < 16 ? 16 : Int64U(m_nCapacity) * 2;
        if (capacity < needed)
            capacity = needed;
        if (capacity > 0xFFFFFFFFull)
            throw std::bad_alloc();
        Reallocate(Int32U(capacity));
    }
    void Reallocate(Int32U capacity)
    {
        T* items = static_cast<T*>(DefaultAllocator::Allocate(std::size_t(capacity) * sizeof(T)));
        if (m_nCount != 0)
            std::memcpy(static_cast<void*>(items), m_pItems, std::size_t(m_nCount) * sizeof(T));
        DefaultAllocator::Release(m_pItems);
        m_pItems = items;
        m_nCapacity = capacity;
    }
    void Assign(const T* items, Int32U n)
    {
        m_nCount = 0;
        Reserve(n);
        if (n != 0)
            std::memcpy(static_cast<void*>(m_pItems), items, std::size_t(n) * sizeof(T));
        m_nCount = n;
    }

    T* m_pItems = nullptr;
    Int32U m_nCount = 0;
    Int32U m_nCapacity = 0;
};

// Primitive kinds; any other value draws nothing.
const Int32 g_nMeshLines = 1;
const Int32 g_nMeshLineStrip = 2;
const Int32 g_nMeshTriangles = 3;
const Int32 g_nMeshQuads = 4;

// Index is Int16U (grape clusters) or Int32U (ribbons).
template <class Index>
class IndexedMesh
{
    static_assert(std::is_same_v<Index, Int16U> || std::is_same_v<Index, Int32U>);

public:
    explicit IndexedMesh(Int32 primitiveKind = g_nMeshTriangles) : m_nPrimitiveKind(primitiveKind)
    {
    }

    // Empties every array and keeps the primitive kind (and the arrays' blocks).
    void Clear();

    // Draws with the colours and normals when there is one per vertex, the texture coordinates
    // when there is at least one per vertex; one indexed call when there are indices (drawing
    // nothing when one of them names a vertex the mesh does not have), else one array call.
    void Draw() const;
    // The silhouette of the back faces as black lines of lineWidth pixels pushed back in depth
    // by offset, under the filled faces drawn later or earlier. Needs face culling enabled.
    // Triangle and quad meshes only.
    void DrawOutline(Float lineWidth, Float offset) const;

    // One normal per vertex: the sum of the normals of the faces it belongs to, each face's
    // weighted by its area when keepFaceWeights, and normalised when normalize (a zero sum
    // stays zero). Triangle and quad meshes only; others are left unchanged.
    void ComputeNormals(bool keepFaceWeights, bool normalize);

    // Component-wise extent of the vertices, all four components; false (nothing written) for
    // an empty mesh.
    bool GetBounds(Vector4Df* min, Vector4Df* max) const;

    // Octahedron subdivided levels - 1 times, each triangle wound counter-clockwise seen from
    // outside; 24 vertices at level 1, 384 at level 3.
    void AddGeodesicSphere(const Vector4Df& centre, Float radius, int levels, PackedColour colour);
    // Eight corners (bit 2 of the corner number selects +x, bit 1 +y, bit 0 +z) and six quads.
    void AddBox(const Vector4Df& centre, const Vector4Df& size, PackedColour colour);
    // other's indices moved past this mesh's vertices, its vertices under m, its colours.
    void AppendTransformed(const IndexedMesh& other, const Matrix4x4f& m);
    void AppendIndicesFrom(const IndexedMesh& other, Index base);
    void AppendColoursFrom(const IndexedMesh& other);

    Int32 GetPrimitiveKind() const { return m_nPrimitiveKind; }
    void SetPrimitiveKind(Int32 kind) { m_nPrimitiveKind = kind; }

    MeshArray<Vector4Df>& Vertices() { return m_vertices; }
    const MeshArray<Vector4Df>& Vertices() const { return m_vertices; }
    MeshArray<Vector4Df>& Normals() { return m_normals; }
    const MeshArray<Vector4Df>& Normals() const { return m_normals; }
    MeshArray<PackedColour>& Colours() { return m_colours; }
    const MeshArray<PackedColour>& Colours() const { return m_colours; }
    MeshArray<Vector2Df>& TextureCoordinates() { return m_texCoords; }
    const MeshArray<Vector2Df>& TextureCoordinates() const { return m_texCoords; }
    // Writable access forgets the highest index the draws remember.
    MeshArray<Index>& Indices()
    {
        m_bIndexRangeKnown = false;
        return m_indices;
    }
    const MeshArray<Index>& Indices() const { return m_indices; }

    // The highest index (0 without indices), scanned once after the indices last changed.
    Index GetHighestIndex() const;

private:
    // Keeps the remembered highest index up to date after appending indices up to highest.
    void NoteAppendedIndices(Int64U highest);
    // The indexed or array draw call of Draw and DrawOutline; mode is a GL primitive.
    void Submit(unsigned int mode) const;

    MeshArray<Vector4Df> m_vertices;
    MeshArray<Vector4Df> m_normals;
    MeshArray<PackedColour> m_colours;
    MeshArray<Vector2Df> m_texCoords;
    Int32 m_nPrimitiveKind;
    MeshArray<Index> m_indices;
    mutable Index m_nHighestIndex = 0;
    mutable bool m_bIndexRangeKnown = true;
};

typedef IndexedMesh<Int16U> IndexedMesh16;
typedef IndexedMesh<Int32U> IndexedMesh32;
