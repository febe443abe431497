// The random source, the four movement paths and the ribbon spine, on the processor.
#include "effects/MersenneTwister.h"
#include "effects/MovementIterator.h"
#include "effects/RibbonSpine.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
TEST(MersenneTwisterTest, ReferenceSequences)
{
    // The single-seed procedure is the standard engine's.
    MersenneTwister mt(5489u);
    std::mt19937 reference(5489u);
    // The engine's state holds 624 words, so 2000 draws pass through several refills of the state
    // and check those as well as the seeding.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(mt.Next(), reference()) << i;
    // The reference implementation's published output for its seeding-by-array example.
    const Int32U key[4] = {0x123, 0x234, 0x345, 0x456};
    // The generator has already been drawn from 2000 times. Getting the start of the published
    // sequence shows that seeding again leaves nothing of the old position behind.
    mt.SeedByArray(key, 4);
    EXPECT_EQ(mt.Next(), 1067595299u);
    EXPECT_EQ(mt.Next(), 955945823u);
    // Reals span [0, 1] by dividing by 2^32 - 1.
    MersenneTwister copy(7u);
    MersenneTwister same(7u);
    // Equal seeds let one generator give the raw draw behind the other's real. With this divisor
    // the largest draw, 4294967295, gives exactly 1.0, so the upper end is included.
    EXPECT_DOUBLE_EQ(copy.NextReal(), same.Next() / 4294967295.0);
}

TEST(MovementPaths, CurvesAtTZero)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<MovementIterator> path;
        Vector3Df first;
    };
    Case cases[] = {{"LissajouPath1", std::make_unique<LissajouPath1>(), Vector3Df(0, 1, 0)},
                    {"LissajouPath2", std::make_unique<LissajouPath2>(), Vector3Df(0, 0.5f, 0)},
                    {"BackgroundPath", std::make_unique<BackgroundPath>(), Vector3Df(0, 1, 0)}};
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3Df p(9, 9, 9); // ignored
        c.path->Next(p);
        EXPECT_EQ(p, c.first);
        c.path->SetCenter(Vector3Df(3, 3, 3)); // no effect on the curves
        Vector3Df q(9, 9, 9), r(0, 0, 0);
        c.path->Next(q);
        // Next moved t on after the first point, so the second call lands elsewhere on the curve,
        // even with the same input and a new centre.
        EXPECT_FALSE(q == c.first);
    }
    LissajouPath1 path;
    Vector3Df p;
    path.Next(p);
    // Next evaluates the curve at the current t and only then adds the step of 0.05. The first
    // point therefore belongs to t = 0 and the one below to t = 0.05.
    EXPECT_FLOAT_EQ(path.GetT(), 0.05f);
    // t = 0.05: (2 sin 0.03 + 0.5 sin 1.6, 4 sin 0.045 + cos 1.6, 4 sin 0.033 + sin 1.76).
    path.Next(p);
    // The arguments are t times fixed rates: 0.6 * 0.05 = 0.03 and 32 * 0.05 = 1.6. The point
    // comes to about (0.56, 0.15, 1.11); at t = 0 the same formula gives (0, 1, 0), as in the
    // table above.
    EXPECT_NEAR(p.x, 2 * std::sin(0.03) + 0.5 * std::sin(1.6), 1e-5);
    EXPECT_NEAR(p.y, 4 * std::sin(0.045) + std::cos(1.6), 1e-5);
    EXPECT_NEAR(p.z, 4 * std::sin(0.033) + std::sin(1.76), 1e-5);
}

TEST(MovementPaths, RandomWalkTakesUnitStepsInsideItsSphere)
{
    MersenneTwister seed(42u);
    // Both walks are built from one generator and must agree, so building the first may not
    // advance the state that the second starts from.
    RandomRibbonPath walk(seed);
    RandomRibbonPath twin(seed);
    Vector3Df p(0, 0, 0), q(0, 0, 0);
    bool bounced = false;
    for (int i = 0; i < 2000; ++i)
    {
        const Vector3Df before = p;
        // Taken before the step, because Next may replace the direction; the bounce test below
        // compares the two.
        const Vector3Df direction = walk.GetDirection();
        walk.Next(p);
        twin.Next(q);
        ASSERT_EQ(p, q) << "the same seed walks the same way";
        ASSERT_LE(p.Norm(), 5.0f + 1e-4f) << i;
        ASSERT_LE((p - before).Norm(), 1.0f + 1e-4f) << i;
        EXPECT_NEAR(walk.GetDirection().Norm(), 1.0f, 1e-5f);
        // For unit vectors a product below -0.5 means a turn of more than 120 degrees in one step,
        // which is counted as a bounce.
        bounced = bounced || walk.GetDirection() * direction < -0.5f;
    }
    EXPECT_TRUE(bounced);

    // A new centre moves the sphere the walk keeps to.
    walk.SetCenter(Vector3Df(100, 0, 0));
    // p starts within 5 of the origin, so at least 95 from the new centre. Only the place after
    // 300 steps is checked, which leaves the walk time to get there.
    for (int i = 0; i < 300; ++i)
        walk.Next(p);
    EXPECT_LE((p - Vector3Df(100, 0, 0)).Norm(), 5.0f + 1e-4f);

    // Seeded from the system: two walks differ.
    RandomRibbonPath a, b;
    Vector3Df pa, pb;
    a.Next(pa);
    b.Next(pb);
    EXPECT_FALSE(pa == pb);
}

TEST(MovementPaths, KindsZeroToThreeOnly)
{
    for (Int32 kind : {-1, 4, 100})
        EXPECT_EQ(NewMovementIterator(kind), nullptr) << kind;
    // The factory returns a plain pointer that the caller owns, hence the unique_ptr around each
    // result.
    std::unique_ptr<MovementIterator> p0(NewMovementIterator(0)), p1(NewMovementIterator(1)),
        p2(NewMovementIterator(2)), p3(NewMovementIterator(3));
    EXPECT_NE(dynamic_cast<RandomRibbonPath*>(p0.get()), nullptr);
    EXPECT_NE(dynamic_cast<LissajouPath1*>(p1.get()), nullptr);
    EXPECT_NE(dynamic_cast<LissajouPath2*>(p2.get()), nullptr);
    EXPECT_NE(dynamic_cast<BackgroundPath*>(p3.get()), nullptr);
}

TEST(RibbonSpineTest, GrowsFramesAndDistance)
{
    RibbonSpine spine;
    ASSERT_EQ(spine.GetNodeCount(), 1u);
    spine.Extend(0.0f, 10.0f);
    EXPECT_EQ(spine.GetNodeCount(), 1u) << "no generator, no growth";

    LissajouPath1 path;
    // The spine borrows the path and does not delete it: this one is a local, and it must live as
    // long as the spine is extended from it.
    spine.SetPath(&path);
    spine.Extend(2.5f, 10.7f);
    // The end of 10.7 needs nodes 0 to 10. Node 0 was there from the start, so the path's first
    // point goes to node 1.
    ASSERT_EQ(spine.GetNodeCount(), 11u);
    spine.Extend(0.0f, 3.0f);
    EXPECT_EQ(spine.GetNodeCount(), 11u) << "never trimmed";
    EXPECT_EQ(spine.GetNode(1).position, Vector3Df(0, 1, 0));

    // Adds no nodes but puts the start back to 2.5, which the call with 0.0 had replaced.
    // Otherwise the frames would be updated from node 0 and node 1 would not keep its own.
    spine.Extend(2.5f, 10.7f);
    spine.UpdateFrames(0.0);
    EXPECT_EQ(spine.GetNode(1).frame, Matrix4x4f()) << "nodes before floor(start) keep theirs";
    // Begins at floor(2.5) = 2, the first node whose frame was updated.
    for (Int32U i = 2; i < spine.GetNodeCount(); ++i)
    {
        const Matrix4x4f& m = spine.GetNode(i).frame;
        const Vector4Df side = m.GetColumn(0), up = m.GetColumn(1), d = m.GetColumn(2);
        EXPECT_NEAR(side.Norm(), 1.0f, 1e-5f);
        EXPECT_NEAR(up.Norm(), 1.0f, 1e-5f);
        EXPECT_NEAR(side * up, 0.0f, 1e-5f);
        EXPECT_NEAR(side * d, 0.0f, 1e-5f);
        EXPECT_NEAR(up * d, 0.0f, 1e-5f);
        const Vector3Df& p = spine.GetNode(i).position;
        EXPECT_EQ(m.GetTrans(), Vector4Df(p.x, p.y, p.z, 1));
        // The direction runs from the previous node to the next one.
        const Vector3Df& prev = spine.GetNode(i - 1).position;
        // The last node has no successor and stands in for it, so its direction runs from node 9
        // to node 10.
        const Vector3Df& next = spine.GetNode(i + 1 < spine.GetNodeCount() ? i + 1 : i).position;
        Vector3Df expected = next - prev;
        expected.Normalize();
        EXPECT_EQ(Vector3Df(d.x, d.y, d.z), expected);
    }

    // On a node the distance is 0; nodes before floor(start) do not count.
    EXPECT_FLOAT_EQ(spine.Distance(spine.GetNode(5).position), 0.0f);
    // Node 1 lies before floor(2.5) = 2, so its own position is measured against later nodes only
    // and the distance is not 0.
    const Vector3Df early = spine.GetNode(1).position;
    EXPECT_GT(spine.Distance(early), 0.0f);
}

TEST(RibbonSpineTest, BendMapsRibbonSpaceThroughTheFrames)
{
    RibbonSpine spine;
    LissajouPath2 path;
    spine.SetPath(&path);
    // A start of 0 lets the update below give every node its frame, among them nodes 3 and 4,
    // which the vertices are bent through.
    spine.Extend(0.0f, 6.0f);
    spine.UpdateFrames(0.25);

    IndexedMesh32 model, output;
    // A model vertex's z is its place along the spine, counted in nodes. With the scroll of 2
    // added, z = 1, 2 and 1.5 land at 3, 4 and 3.5.
    model.Vertices().PushBack(Vector4Df(0, 0, 1, 1));    // on node 1 + scroll
    model.Vertices().PushBack(Vector4Df(0.5f, 0, 2, 1)); // across, on a node
    model.Vertices().PushBack(Vector4Df(0, 0, 1.5f, 1)); // half way between nodes
    model.Indices().PushBack(2);
    model.Colours().Resize(3, 7);
    output.Vertices().PushBack(Vector4Df()); // output already holds one vertex
    spine.Bend(model, output, 2.0f);
    ASSERT_EQ(output.Vertices().GetSize(), 4u);
    EXPECT_EQ(output.Indices()[0], 3u) << "indices based past the output's vertices";
    EXPECT_EQ(output.Colours().GetSize(), 3u);

    const Matrix4x4f& f3 = spine.GetNode(3).frame;
    const Matrix4x4f& f4 = spine.GetNode(4).frame;
    EXPECT_EQ(output.Vertices()[1], f3 * Vector4Df(0, 0, 0, 1));
    EXPECT_EQ(output.Vertices()[2], f4 * Vector4Df(0.5f, 0, 0, 1));
    // At 3.5 the vertex is half a node past node 3 and half a node before node 4. Each frame
    // places it with that local z, 0.5 or -0.5, and the two results are blended half and half.
    const Vector4Df mid =
        (f3 * Vector4Df(0, 0, 0.5f, 1)) * 0.5f + (f4 * Vector4Df(0, 0, -0.5f, 1)) * 0.5f;
    EXPECT_EQ(output.Vertices()[3], mid);
}
} // namespace
