// The spine of a ribbon: the points its path has produced so far, each with an orthonormal
// frame (side, up, direction of travel) twisted about the direction, and the range of spine
// positions the current frame needs. It only grows; bending maps ribbon space (x, y across,
// z along in spine points) through the frames.
#pragma once

#include "core/Types.h"
#include "effects/IndexedMesh.h"
#include "math/Matrix4x4.h"
#include "math/Vector3D.h"

class MovementIterator;

struct SpineNode
{
    Vector3Df position;
    Vector3Df up;
    Matrix4x4f frame;
};

class RibbonSpine
{
public:
    // The spine never holds more nodes than this (about 92 MB; 14 hours at the default speed),
    // whatever a ribbon asks for: positions beyond its last node are bent by that node.
    static constexpr Int32U s_nMaxNodes = 1u << 20;

    // One node at the origin with up +y and a zero frame.
    RibbonSpine();

    // The generator that grows the spine; not owned.
    void SetPath(MovementIterator* path) { m_pPath = path; }
    MovementIterator* GetPath() const { return m_pPath; }

    // Stores the range and grows the spine until it has a node at trunc(end). Without a
    // generator it cannot grow.
    void Extend(Float start, Float end);
    // Frames of the nodes from floor(start) on, twisted by i + phase about the direction.
    void UpdateFrames(Float64 phase);
    // Distance from point to the nearest node at or after floor(start).
    Float Distance(const Vector3Df& point) const;

    // Appends the template's indices, its vertices (and normals, when it has one per vertex)
    // bent along the spine from scroll on, and its colours to output.
    void Bend(const IndexedMesh32& model, IndexedMesh32& output, Float scroll) const;
    // Three line strands (orange, white, orange) winding around the spine from scroll over one
    // turn of 6.28 spine points.
    void BendSpiral(IndexedMesh32& output, Float scroll) const;

    Int32U GetNodeCount() const { return m_nodes.GetSize(); }
    const SpineNode& GetNode(Int32U i) const { return m_nodes[i]; }
    Float GetStart() const { return m_start; }
    Float GetEnd() const { return m_end; }

private:
    // The frame blend at spine position k + f of the ribbon-space point (x, y, ., w).
    Vector4Df BendPoint(Int32 k, Float f, Float x, Float y, Float w) const;
    // floor(start), kept within the nodes.
    Int32U FirstNeeded() const;

    MovementIterator* m_pPath;
    MeshArray<SpineNode> m_nodes;
    Float m_start;
    Float m_end;
};
