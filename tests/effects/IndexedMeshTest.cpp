// The indexed mesh: generated shapes, normals and bounds on the processor; drawing and the
// outline read back from a real context.
#include "EffectsFixture.h"

#include "effects/IndexedMesh.h"
#include "support/GlHook.h"

#include <cmath>

namespace
{
// The last ranged draw call's range, seen on its way to the driver.
struct RangeCall
{
    GLuint start = 0, end = 0;
    GLsizei count = 0;
    int calls = 0;
} g_range;
} // namespace

namespace
{
void GLAPIENTRY RecordDrawRange(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                const void* indices)
{
    g_range.start = start, g_range.end = end, g_range.count = count, ++g_range.calls;
    GlHook<epoxy_glDrawRangeElements>::Call(mode, start, end, count, type, indices);
    GlHook<epoxy_glDrawRangeElements>::Keep(&RecordDrawRange);
}
} // namespace

namespace
{
Vector3Df Xyz(const Vector4Df& v)
{
    return Vector3Df(v.x, v.y, v.z);
}

// Face normal of triangle (a, b, c) by the right-hand rule: counter-clockwise seen from where
// it points.
Vector3Df FaceNormal(const Vector4Df& a, const Vector4Df& b, const Vector4Df& c)
{
    return Cross(Xyz(b) - Xyz(a), Xyz(c) - Xyz(a));
}

TEST(IndexedMeshShapes, GeodesicSphereCountsRadiusAndOutwardWinding)
{
    struct Case
    {
        int levels;
        Int32U vertices;
    };
    for (const Case& c : {Case{1, 24}, Case{3, 384}})
    {
        SCOPED_TRACE(c.levels);
        IndexedMesh16 mesh;
        const PackedColour colour = PackColour(1, 2, 3, 4);
        const Vector4Df centre(1.0f, 2.0f, 3.0f, 1.0f);
        mesh.AddBox(centre, Vector4Df(1, 1, 1, 0), 0); // something before: indices start past it
        mesh.AddGeodesicSphere(centre, 0.5f, c.levels, colour);
        ASSERT_EQ(mesh.Vertices().GetSize(), 8 + c.vertices);
        ASSERT_EQ(mesh.Colours().GetSize(), 8 + c.vertices);
        ASSERT_EQ(mesh.Indices().GetSize(), 24 + c.vertices);
        for (Int32U i = 8; i < 8 + c.vertices; ++i)
        {
            EXPECT_NEAR((Xyz(mesh.Vertices()[i]) - Xyz(centre)).Norm(), 0.5f, 1e-5f);
            EXPECT_EQ(mesh.Vertices()[i].w, 1.0f);
            EXPECT_EQ(mesh.Colours()[i], colour);
        }
        for (Int32U t = 24; t < mesh.Indices().GetSize(); t += 3)
        {
            const Int16U* f = &mesh.Indices()[t];
            ASSERT_GE(f[0], 8);
            ASSERT_LT(f[0], 8 + c.vertices);
            const Vector4Df& a = mesh.Vertices()[f[0]];
            const Vector3Df n = FaceNormal(a, mesh.Vertices()[f[1]], mesh.Vertices()[f[2]]);
            EXPECT_GT(n * (Xyz(a) - Xyz(centre)), 0.0f) << "triangle " << (t - 24) / 3;
        }
    }
}

TEST(IndexedMeshShapes, BoxCornersAndOutwardFaces)
{
    IndexedMesh16 mesh(g_nMeshQuads);
    mesh.AddBox(Vector4Df(0, 0, 0, 1), Vector4Df(2, 2, 2, 0), PackColour(9, 9, 9, 9));
    ASSERT_EQ(mesh.Vertices().GetSize(), 8u);
    EXPECT_EQ(mesh.Vertices()[0], Vector4Df(-1, -1, -1, 1));
    EXPECT_EQ(mesh.Vertices()[4], Vector4Df(1, -1, -1, 1));
    EXPECT_EQ(mesh.Vertices()[2], Vector4Df(-1, 1, -1, 1));
    EXPECT_EQ(mesh.Vertices()[1], Vector4Df(-1, -1, 1, 1));
    EXPECT_EQ(mesh.Vertices()[7], Vector4Df(1, 1, 1, 1));
    // The six quads face +z, -z, +x, -x, +y, -y in that order, wound counter-clockwise from
    // outside.
    const Vector3Df outward[6] = {{0, 0, 1},  {0, 0, -1}, {1, 0, 0},
                                  {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}};
    ASSERT_EQ(mesh.Indices().GetSize(), 24u);
    for (int q = 0; q < 6; ++q)
    {
        const Int16U* f = &mesh.Indices()[4 * q];
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(Xyz(mesh.Vertices()[f[k]]) * outward[q], 1.0f, 1e-6f) << "quad " << q;
        const Vector3Df n =
            FaceNormal(mesh.Vertices()[f[0]], mesh.Vertices()[f[1]], mesh.Vertices()[f[2]]);
        EXPECT_GT(n * outward[q], 0.0f) << "quad " << q;
    }
}

TEST(IndexedMeshNormals, OneTriangleAndDegenerateFaces)
{
    IndexedMesh32 mesh(g_nMeshTriangles);
    mesh.Vertices().PushBack(Vector4Df(0, 0, 0, 1));
    mesh.Vertices().PushBack(Vector4Df(1, 0, 0, 1));
    mesh.Vertices().PushBack(Vector4Df(0, 1, 0, 1));
    for (Int32U i : {0u, 1u, 2u})
        mesh.Indices().PushBack(i);
    mesh.ComputeNormals(true, true);
    ASSERT_EQ(mesh.Normals().GetSize(), 3u);
    for (const Vector4Df& n : mesh.Normals())
        EXPECT_EQ(n, Vector4Df(0, 0, -1, 0));

    // A face with no area: a null sum stays null when normalised, and a face normal that
    // must itself be normalised is an error.
    mesh.Vertices()[2] = Vector4Df(2, 0, 0, 1);
    mesh.ComputeNormals(true, true);
    for (const Vector4Df& n : mesh.Normals())
        EXPECT_EQ(n, Vector4Df(0, 0, 0, 0));
    EXPECT_THROW(mesh.ComputeNormals(false, false), DivideByZeroException);

    // Lines have no faces: normals untouched.
    IndexedMesh32 lines(g_nMeshLines);
    lines.Vertices().PushBack(Vector4Df(0, 0, 0, 1));
    lines.ComputeNormals(true, true);
    EXPECT_TRUE(lines.Normals().IsEmpty());
}

TEST(IndexedMeshBounds, EmptyWritesNothingOtherwiseAllFourComponents)
{
    IndexedMesh16 mesh;
    Vector4Df lo(7, 7, 7, 7), hi(8, 8, 8, 8);
    EXPECT_FALSE(mesh.GetBounds(&lo, &hi));
    EXPECT_EQ(lo, Vector4Df(7, 7, 7, 7));
    EXPECT_EQ(hi, Vector4Df(8, 8, 8, 8));
    mesh.Vertices().PushBack(Vector4Df(1, -2, 3, 1));
    mesh.Vertices().PushBack(Vector4Df(-1, 2, 0, 0));
    EXPECT_TRUE(mesh.GetBounds(&lo, nullptr));
    EXPECT_EQ(lo, Vector4Df(-1, -2, 0, 0));
    EXPECT_TRUE(mesh.GetBounds(nullptr, &hi));
    EXPECT_EQ(hi, Vector4Df(1, 2, 3, 1));
}

TEST(IndexedMeshAppend, TransformedIndicesColoursAndClear)
{
    IndexedMesh16 part;
    part.AddGeodesicSphere(Vector4Df(0, 0, 0, 1), 1.0f, 1, PackColour(1, 0, 0, 0));
    part.ComputeNormals(true, true);
    IndexedMesh16 mesh;
    mesh.AddBox(Vector4Df(0, 0, 0, 1), Vector4Df(1, 1, 1, 0), PackColour(0, 1, 0, 0));
    Matrix4x4f move;
    move.MakeIdentity();
    move.SetTrans(Vector3Df(10, 0, 0));
    mesh.AppendTransformed(part, move);
    ASSERT_EQ(mesh.Vertices().GetSize(), 32u);
    ASSERT_EQ(mesh.Indices().GetSize(), 48u);
    EXPECT_EQ(mesh.Indices()[24], part.Indices()[0] + 8);
    EXPECT_EQ(mesh.Vertices()[8], part.Vertices()[0] + Vector4Df(10, 0, 0, 0));
    EXPECT_EQ(mesh.Colours()[31], PackColour(1, 0, 0, 0));
    EXPECT_TRUE(mesh.Normals().IsEmpty());

    IndexedMesh32 a, b;
    b.Indices().PushBack(0);
    b.Indices().PushBack(2);
    b.Colours().PushBack(5);
    a.AppendIndicesFrom(b, 100);
    a.AppendColoursFrom(b);
    EXPECT_EQ(a.Indices()[1], 102u);
    EXPECT_EQ(a.Colours()[0], 5u);

    // The highest index the draws use is the true one after every kind of append, also when
    // 16-bit indices wrap.
    auto scanned = [](const auto& m) {
        Int32U highest = 0;
        for (auto i : m.Indices())
            highest = i > highest ? i : highest;
        return highest;
    };
    EXPECT_EQ(mesh.GetHighestIndex(), scanned(mesh));
    EXPECT_EQ(a.GetHighestIndex(), 102u);
    IndexedMesh16 wrapping;
    wrapping.Vertices().Resize(65532, Vector4Df());
    wrapping.AddBox(Vector4Df(0, 0, 0, 1), Vector4Df(1, 1, 1, 0), 0); // corners 65532..65539
    EXPECT_EQ(wrapping.GetHighestIndex(), 65535u);
    EXPECT_EQ(wrapping.GetHighestIndex(), scanned(wrapping));
    wrapping.AppendTransformed(part, move);
    EXPECT_EQ(wrapping.GetHighestIndex(), scanned(wrapping));

    const Int32U capacity = mesh.Vertices().GetCapacity();
    mesh.SetPrimitiveKind(g_nMeshQuads);
    mesh.Clear();
    EXPECT_TRUE(mesh.Vertices().IsEmpty() && mesh.Indices().IsEmpty() && mesh.Colours().IsEmpty());
    EXPECT_EQ(mesh.Vertices().GetCapacity(), capacity);
    EXPECT_EQ(mesh.GetPrimitiveKind(), g_nMeshQuads);
}

// Two quads side by side in an orthographic view of [-1, 1]²; the left one red, the right one
// green when the colours are used.
IndexedMesh32 TwoQuads()
{
    IndexedMesh32 mesh(g_nMeshQuads);
    const Float xs[3] = {-1.0f, 0.0f, 1.0f};
    for (int q = 0; q < 2; ++q)
    {
        const Int32U base = mesh.Vertices().GetSize();
        mesh.Vertices().PushBack(Vector4Df(xs[q], -1, 0, 1));
        mesh.Vertices().PushBack(Vector4Df(xs[q + 1], -1, 0, 1));
        mesh.Vertices().PushBack(Vector4Df(xs[q + 1], 1, 0, 1));
        mesh.Vertices().PushBack(Vector4Df(xs[q], 1, 0, 1));
        for (Int32U k = 0; k < 4; ++k)
        {
            mesh.Indices().PushBack(base + k);
            mesh.Colours().PushBack(q == 0 ? PackColour(255, 0, 0, 255)
                                           : PackColour(0, 255, 0, 255));
        }
    }
    return mesh;
}

using IndexedMeshDraw = EffectsFixture;

TEST_F(IndexedMeshDraw, ColoursOnlyWhenOnePerVertex)
{
    IndexedMesh32 mesh = TwoQuads();
    const Int32U cx = kWindowWidth / 4, y = kWindowHeight / 2;
    Clear({0, 0, 255});
    glColor3f(1, 1, 1);
    mesh.Draw();
    std::vector<Rgb> frame = ReadFrame();
    EXPECT_TRUE(Near(At(frame, cx, y), {255, 0, 0})) << At(frame, cx, y);
    EXPECT_TRUE(Near(At(frame, 3 * cx, y), {0, 255, 0})) << At(frame, 3 * cx, y);

    // Seven colours for eight vertices: no colour array, the current colour draws.
    MeshArray<PackedColour> seven;
    for (Int32U i = 0; i < 7; ++i)
        seven.PushBack(mesh.Colours()[i]);
    mesh.Colours() = seven;
    Clear({0, 0, 255});
    glColor3f(1, 1, 1);
    mesh.Draw();
    frame = ReadFrame();
    EXPECT_TRUE(Near(At(frame, cx, y), {255, 255, 255})) << At(frame, cx, y);
    EXPECT_TRUE(Near(At(frame, 3 * cx, y), {255, 255, 255})) << At(frame, 3 * cx, y);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(IndexedMeshDraw, RangeCoversIndicesAboveTheIndexCount)
{
    // 4 indices naming vertices 96..99: an upper bound of 4 would leave them out of the range.
    IndexedMesh32 mesh(g_nMeshQuads);
    for (int i = 0; i < 96; ++i)
        mesh.Vertices().PushBack(Vector4Df(5, 5, 0, 1)); // off screen, never indexed
    const Vector4Df corners[4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};
    for (Int32U k = 0; k < 4; ++k)
    {
        mesh.Vertices().PushBack(corners[k]);
        mesh.Indices().PushBack(96 + k);
    }
    mesh.Colours().Resize(100, PackColour(255, 0, 0, 255));
    Clear({0, 0, 0});
    g_range = RangeCall();
    GlHook<epoxy_glDrawRangeElements>::Install(&RecordDrawRange);
    mesh.Draw();
    std::vector<Rgb> frame = ReadFrame();
    EXPECT_EQ(Count(frame, {255, 0, 0}), int(kWindowWidth * kWindowHeight));
    EXPECT_EQ(g_range.calls, 1);
    EXPECT_EQ(g_range.count, 4);
    EXPECT_EQ(g_range.start, 0u);
    EXPECT_EQ(g_range.end, 99u);
    // The same for the outline, and again after the indices change.
    mesh.Indices()[3] = 98;
    mesh.DrawOutline(1.0f, 1.0f);
    EXPECT_EQ(g_range.calls, 2);
    EXPECT_EQ(g_range.end, 98u);

    // An index naming a vertex the mesh lacks: nothing is drawn, nothing read out of bounds.
    mesh.Indices()[0] = 100;
    Clear({0, 0, 0});
    mesh.Draw();
    mesh.DrawOutline(2.0f, 5.5f);
    EXPECT_EQ(g_range.calls, 2);
    EXPECT_EQ(Count(ReadFrame(), {0, 0, 0}), int(kWindowWidth * kWindowHeight));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(IndexedMeshDraw, NonIndexedKindsAndUnsupportedKinds)
{
    struct Case
    {
        Int32 kind;
        bool drawsRed;
    };
    for (const Case& c :
         {Case{g_nMeshQuads, true}, Case{g_nMeshLines, true}, Case{0, false}, Case{7, false}})
    {
        SCOPED_TRACE(c.kind);
        IndexedMesh16 mesh(c.kind);
        // No indices: drawn in array order (as lines: two horizontal lines).
        const Vector4Df corners[4] = {
            {-1, -0.5f, 0, 1}, {1, -0.5f, 0, 1}, {1, 0.5f, 0, 1}, {-1, 0.5f, 0, 1}};
        for (const Vector4Df& v : corners)
        {
            mesh.Vertices().PushBack(v);
            mesh.Colours().PushBack(PackColour(255, 0, 0, 255));
        }
        Clear({0, 0, 0});
        mesh.Draw();
        EXPECT_EQ(Count(ReadFrame(), {255, 0, 0}) > 0, c.drawsRed);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLboolean vertexArray = GL_TRUE;
        glGetBooleanv(GL_VERTEX_ARRAY, &vertexArray);
        EXPECT_FALSE(vertexArray);
    }
    IndexedMesh16 empty;
    empty.Draw();
    empty.DrawOutline(2.0f, 5.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
