// Reference3D: local and world conversions along parent chains, moves, LookAt, inverses.
#include "math/Reference3D.h"

#include "MathTestSupport.h"

namespace
{

// Gives a turn about Z whose results can be checked by hand: a quarter turn takes X to Y and Y to
// -X.
Quaternionf AboutZ(float angle)
{
    return Quaternionf(Vector3Df(0, 0, 1), angle);
}

// A three-level chain with translations and rotations about different axes.
struct Chain : ::testing::Test
{
    // The rotation axes differ from level to level, so the rotations do not commute and a product
    // taken in the wrong order shows up in the results.
    Reference3Df root{Vector3Df(1, -2, 0.5f), Quaternionf(Vector3Df(0, 0, 1), 0.7f)};
    Reference3Df middle{Vector3Df(0, 3, 1), Quaternionf(Vector3Df(1, 0, 0), -0.4f)};
    Reference3Df leaf{Vector3Df(2, 0, -1), Quaternionf(Vector3Df(1, 1, 0), 1.2f)};
    // Stays without a parent and outside the chain, so conversions between it and leaf have no
    // common ancestor and must agree with a route through world space.
    Reference3Df other{Vector3Df(-1, 0, 4), Quaternionf(Vector3Df(0, 1, 0), 0.3f)};

    void SetUp() override
    {
        // The links are plain pointers to sibling members. They stay valid because the fixture
        // owns all the frames and each test gets a fresh fixture.
        middle.SetParent(&root);
        leaf.SetParent(&middle);
    }

    // The leaf's world transform composed by hand.
    Vector3Df LeafToWorld(const Vector3Df& p) const
    {
        // The innermost call runs first: leaf to middle, middle to root, root to world. It uses
        // only the one-level conversions and never the parent pointers, so it can serve as a
        // reference for the methods that walk the chain.
        return root.LocalInverseCoordinatesOf(
            middle.LocalInverseCoordinatesOf(leaf.LocalInverseCoordinatesOf(p)));
    }
};

// The origin isolates the translations, as rotations leave it in place. The other points bring the
// rotations in as well.
const Vector3Df kPoints[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 2}};

} // namespace

TEST(Reference3D, LocalConversions)
{
    const Reference3Df f(Vector3Df(1, 0, 0), AboutZ(g_fHalfPi));
    // The inverse direction leads out of the frame: rotate, then translate. (1, 0, 0) turns into
    // (0, 1, 0), and adding the translation (1, 0, 0) gives (1, 1, 0).
    EXPECT_TRUE(f.LocalInverseCoordinatesOf(Vector3Df(1, 0, 0)) == Vector3Df(1, 1, 0));
    EXPECT_TRUE(f.LocalCoordinatesOf(Vector3Df(1, 1, 0)) == Vector3Df(1, 0, 0));
    // The Transform methods take vectors rather than points, so the frame's translation plays no
    // part and only the quarter turn shows.
    EXPECT_TRUE(f.LocalInverseTransformOf(Vector3Df(1, 0, 0)) == Vector3Df(0, 1, 0));
    EXPECT_TRUE(f.LocalTransformOf(Vector3Df(0, 1, 0)) == Vector3Df(1, 0, 0));

    Reference3Df child(Vector3Df(1, 0, 0), Quaternionf());
    // The parent is taken as a non-const pointer. f was declared const, so nothing may write to it
    // through this link.
    child.SetParent(const_cast<Reference3Df*>(&f));
    EXPECT_TRUE(Near(child.Position(), Vector3Df(1, 1, 0)));
    float x, y, z, w;
    // Position and orientation are world values that include the parent. Translation and rotation,
    // read further down, are the child's own stored values and stay (1, 0, 0) and the identity.
    child.GetPosition(x, y, z);
    EXPECT_TRUE(Near(Vector3Df(x, y, z), Vector3Df(1, 1, 0)));
    child.GetOrientation(x, y, z, w);
    EXPECT_TRUE(Near(Quaternionf(x, y, z, w), AboutZ(g_fHalfPi)));
    child.GetTranslation(x, y, z);
    EXPECT_TRUE(Near(Vector3Df(x, y, z), Vector3Df(1, 0, 0), 0));
    child.GetRotation(x, y, z, w);
    EXPECT_TRUE(Near(Quaternionf(x, y, z, w), Quaternionf(), 0));
}

TEST(Reference3D, ConstructorsAndSetters)
{
    const Reference3Df a;
    EXPECT_TRUE(Near(a.Translation(), Vector3Df(), 0));
    EXPECT_TRUE(Near(a.Rotation(), Quaternionf(), 0));
    EXPECT_EQ(a.GetParent(), nullptr);
    // The axis has length 5 and is normalised on the way in, so only the angle of 0.5 counts.
    const Reference3Df b(Vector3Df(1, 2, 3), Vector3Df(0, 0, 5), 0.5f);
    EXPECT_TRUE(Near(b.Rotation(), AboutZ(0.5f)));

    Reference3Df c;
    c.SetTranslation(1, 2, 3);
    c.SetRotationAxisAngle(0, 0, 1, 0.5f);
    EXPECT_TRUE(Near(c.Translation(), Vector3Df(1, 2, 3), 0));
    EXPECT_TRUE(Near(c.Rotation(), AboutZ(0.5f)));
    // The raw setter does not normalise, so callers are responsible for passing a unit quaternion.
    c.SetRotation(0, 0, 0, 2); // stored as given
    EXPECT_EQ(c.Rotation().w, 2.0f);
    c.SetTranslationAndRotation(Vector3Df(4, 5, 6), AboutZ(1));
    EXPECT_TRUE(Near(c.Translation(), Vector3Df(4, 5, 6), 0));

    // Copies share the parent pointer.
    Reference3Df child;
    child.SetParent(&c);
    // Copying does not clone the ancestors: both frames refer to c, which has to outlive them as
    // long as the link is used.
    const Reference3Df copy(child);
    EXPECT_EQ(copy.GetParent(), &c);
}

TEST_F(Chain, WorldConversionsWalkTheWholeChain)
{
    for (const Vector3Df& p : kPoints)
    {
        const Vector3Df world = LeafToWorld(p);
        EXPECT_TRUE(Near(leaf.InverseCoordinatesOf(p), world));
        EXPECT_TRUE(Near(leaf.CoordinatesOf(world), p, 2e-5f));
        // The difference of two converted points cancels every translation in the chain and leaves
        // the purely rotated vector.
        const Vector3Df worldVector = LeafToWorld(p) - LeafToWorld(Vector3Df());
        EXPECT_TRUE(Near(leaf.InverseTransformOf(p), worldVector, 2e-5f));
        EXPECT_TRUE(Near(leaf.TransformOf(worldVector), p, 2e-5f));
    }
    EXPECT_TRUE(Near(leaf.Position(), LeafToWorld(Vector3Df())));
    const Quaternionf o = leaf.Orientation();
    // The outermost frame stands on the left because the right-hand factor of a product acts
    // first.
    EXPECT_TRUE(Near(o, root.Rotation() * middle.Rotation() * leaf.Rotation()));
    EXPECT_TRUE(
        Near(o.Rotate(Vector3Df(1, 2, 3)), leaf.InverseTransformOf(Vector3Df(1, 2, 3)), 2e-5f));
}

TEST_F(Chain, InAndFromOtherFrames)
{
    for (const Vector3Df& p : kPoints)
    {
        const Vector3Df world = leaf.InverseCoordinatesOf(p);
        // middle is the direct parent of leaf, so one local step is enough. For root the result
        // must equal the full trip through world space.
        EXPECT_TRUE(Near(leaf.CoordinatesOfIn(p, &middle), leaf.LocalInverseCoordinatesOf(p)));
        EXPECT_TRUE(Near(leaf.CoordinatesOfIn(p, &root), root.CoordinatesOf(world), 2e-5f));
        // Asking for the frame itself gives the point back untouched, which is why the tolerance
        // is 0.
        EXPECT_TRUE(Near(leaf.CoordinatesOfIn(p, &leaf), p, 0));
        // A null frame stands for world space, here and in the From and Transform variants.
        EXPECT_TRUE(Near(leaf.CoordinatesOfIn(p, nullptr), world));
        EXPECT_TRUE(Near(leaf.CoordinatesOfIn(p, &other), other.CoordinatesOf(world), 2e-5f));

        EXPECT_TRUE(Near(leaf.CoordinatesOfFrom(p, &leaf), p, 0));
        // From runs the opposite way to In: p is given in other's coordinates and comes out in
        // leaf's.
        EXPECT_TRUE(Near(leaf.CoordinatesOfFrom(p, &other),
                         leaf.CoordinatesOf(other.InverseCoordinatesOf(p)), 2e-5f));
        EXPECT_TRUE(Near(leaf.CoordinatesOfFrom(p, &middle), leaf.LocalCoordinatesOf(p), 2e-5f));
        EXPECT_TRUE(Near(leaf.CoordinatesOfFrom(p, nullptr), leaf.CoordinatesOf(p), 2e-5f));
        // A frame's point expressed back in the frame it came from.
        EXPECT_TRUE(Near(other.CoordinatesOfFrom(leaf.CoordinatesOfIn(p, &other), &other),
                         leaf.CoordinatesOfIn(p, &other), 0));
        // A full round trip collects the rounding of several rotations, hence the slightly wider
        // tolerance.
        EXPECT_TRUE(
            Near(leaf.CoordinatesOfFrom(leaf.CoordinatesOfIn(p, &other), &other), p, 3e-5f));

        // The same routes for vectors, where only the rotations along the chain matter.
        EXPECT_TRUE(Near(leaf.TransformOfIn(p, &root), root.TransformOf(leaf.InverseTransformOf(p)),
                         2e-5f));
        EXPECT_TRUE(Near(leaf.TransformOfIn(p, nullptr), leaf.InverseTransformOf(p)));
        EXPECT_TRUE(Near(leaf.TransformOfIn(p, &other),
                         other.TransformOf(leaf.InverseTransformOf(p)), 2e-5f));
        EXPECT_TRUE(Near(leaf.TransformOfFrom(p, &other),
                         leaf.TransformOf(other.InverseTransformOf(p)), 2e-5f));
        EXPECT_TRUE(Near(leaf.TransformOfFrom(p, &leaf), p, 0));
        EXPECT_TRUE(Near(leaf.TransformOfFrom(p, nullptr), leaf.TransformOf(p), 2e-5f));
    }
}

TEST_F(Chain, WorldSettersGoThroughTheParent)
{
    const Vector3Df p(3, -1, 2);
    const Quaternionf q(Vector3Df(1, 2, 3), 0.8f);
    // World values are converted into middle's frame before they are stored, so reading them back
    // through the whole chain has to return p and q.
    leaf.SetPositionAndOrientation(p, q);
    EXPECT_TRUE(Near(leaf.Position(), p, 2e-5f));
    EXPECT_TRUE(Near(leaf.Orientation(), q));
    leaf.SetPosition(1, 1, 1);
    EXPECT_TRUE(Near(leaf.Position(), Vector3Df(1, 1, 1), 2e-5f));
    // The orientation is also meant in world axes, so the rotations of root and middle must be
    // cancelled out of the stored value.
    leaf.SetOrientationAxisAngle(0, 1, 0, 0.5f);
    EXPECT_TRUE(Near(leaf.Orientation(), Quaternionf(Vector3Df(0, 1, 0), 0.5f)));
    leaf.SetOrientation(0, 0, 0, 1);
    EXPECT_TRUE(Near(leaf.Orientation(), Quaternionf()));

    Reference3Df free;
    free.SetPosition(Vector3Df(1, 2, 3));
    // With no parent there is nothing to convert, and the value is stored as it comes, including
    // its length of 3.
    free.SetOrientation(Quaternionf(0, 0, 0, 3)); // not normalised without a parent
    EXPECT_TRUE(Near(free.Translation(), Vector3Df(1, 2, 3), 0));
    EXPECT_EQ(free.Rotation().w, 3.0f);
}

TEST(Reference3D, TranslateAndRotate)
{
    Reference3Df f(Vector3Df(1, 0, 0), AboutZ(g_fHalfPi));
    // Translate adds along the parent's axes whatever the frame's own rotation: (1, 0, 0) becomes
    // (2, 1, 1), and the next call brings it to (0, 1, 1).
    f.Translate(1, 1, 1);
    EXPECT_TRUE(Near(f.Translation(), Vector3Df(2, 1, 1)));
    f.Translate(Vector3Df(-2, 0, 0));
    f.LocalTranslate(Vector3Df(1, 0, 0)); // along the frame's own X, which is world Y
    EXPECT_TRUE(Near(f.Translation(), Vector3Df(0, 2, 1)));

    Reference3Df r;
    r.SetRotation(0, 0, 0, 2);
    // The product with the stored w of 2 has length 2. Without normalising, that factor would
    // carry over into later conversions.
    r.Rotate(AboutZ(0.5f)); // normalised after the product
    EXPECT_TRUE(Near(r.Rotation(), AboutZ(0.5f)));
    // The axis of length 3 is reduced to unit, and the turn adds to the first one: 0.5 + 0.25 =
    // 0.75.
    r.Rotate(0, 0, 3, 0.25f);
    EXPECT_TRUE(Near(r.Rotation(), AboutZ(0.75f)));
}

TEST(Reference3D, RotateAroundPoint)
{
    Reference3Df f(Vector3Df(2, 0, 0), Quaternionf());
    // The offset from the point is (1, 0, 0). A quarter turn makes it (0, 1, 0), and adding the
    // point back gives (1, 1, 0).
    f.RotateAroundPoint(AboutZ(g_fHalfPi), Vector3Df(1, 0, 0));
    EXPECT_TRUE(Near(f.Position(), Vector3Df(1, 1, 0)));
    EXPECT_TRUE(Near(f.Orientation(), AboutZ(g_fHalfPi)));

    // The axis is in the frame's own axes: a frame turned about X sees its Z as world -Y, and a
    // quarter turn about -Y takes (0, 0, 1) to (-1, 0, 0).
    Reference3Df g(Vector3Df(0, 0, 1), Quaternionf(Vector3Df(1, 0, 0), g_fHalfPi));
    g.RotateAroundPoint(AboutZ(g_fHalfPi), Vector3Df(0, 0, 0));
    EXPECT_TRUE(Near(g.Position(), Vector3Df(-1, 0, 0)));

    // Under a moved and turned parent the point is still a world point and the frame still
    // ends where the world rotation takes it.
    Reference3Df parent(Vector3Df(5, 0, 0), Quaternionf(Vector3Df(0, 1, 0), 0.6f));
    Reference3Df child(Vector3Df(0, 0, 2), Quaternionf(Vector3Df(1, 0, 0), 0.3f));
    child.SetParent(&parent);
    const Vector3Df point(4, 1, 0);
    const Quaternionf q(Vector3Df(0, 1, 1), 0.9f);
    // Conjugating by the orientation re-expresses the local turn q in world axes. All expected
    // values are taken before the call, because the call changes the child they are computed from.
    const Quaternionf worldTurn = child.Orientation() * q * child.Orientation().Inverse();
    const Vector3Df expected = point + worldTurn.Rotate(child.Position() - point);
    // The world turn applied to the old orientation is (o * q * o^-1) * o, which reduces to o * q.
    const Quaternionf expectedOrientation = child.Orientation() * q;
    child.RotateAroundPoint(q, point);
    EXPECT_TRUE(Near(child.Position(), expected, 2e-5f));
    EXPECT_TRUE(Near(child.Orientation(), expectedOrientation, 2e-5f));
}

TEST(Reference3D, LookAtPointsZAlongTheDirection)
{
    Reference3Df f;
    // The direction has length 2, and only where it points matters. Up is already perpendicular to
    // it, so Y can stay exactly where it is.
    f.LookAt(Vector3Df(2, 0, 0), Vector3Df(0, 1, 0));
    EXPECT_TRUE(Near(f.InverseTransformOf(Vector3Df(0, 0, 1)), Vector3Df(1, 0, 0)));
    EXPECT_TRUE(Near(f.InverseTransformOf(Vector3Df(0, 1, 0)), Vector3Df(0, 1, 0)));

    // Up opposite to the frame's Y: a half turn about Z, Z kept.
    Reference3Df g;
    g.LookAt(Vector3Df(0, 0, 1), Vector3Df(0, -1, 0));
    EXPECT_TRUE(Near(g.InverseTransformOf(Vector3Df(0, 0, 1)), Vector3Df(0, 0, 1)));
    EXPECT_TRUE(Near(g.InverseTransformOf(Vector3Df(0, 1, 0)), Vector3Df(0, -1, 0)));

    // Already turned, under a turned parent: direction and up are world vectors, and a second
    // identical call changes nothing.
    Reference3Df parent(Vector3Df(1, 2, 3), Quaternionf(Vector3Df(1, 1, 0), 0.8f));
    Reference3Df h(Vector3Df(0, 1, 0), Quaternionf(Vector3Df(0, 1, 2), 2.0f));
    h.SetParent(&parent);
    // Up is deliberately not perpendicular to dir, so the frame's Y cannot match it exactly.
    const Vector3Df dir(1, -1, 2), up(0, 0, 1);
    h.LookAt(dir, up);
    Vector3Df unitDir = dir;
    unitDir.Normalize();
    const Vector3Df z = h.InverseTransformOf(Vector3Df(0, 0, 1));
    const Vector3Df y = h.InverseTransformOf(Vector3Df(0, 1, 0));
    EXPECT_TRUE(Near(z, unitDir, 2e-5f));
    // Y is up with its part along Z removed.
    Vector3Df expectedY = up - unitDir * (up * unitDir);
    expectedY.Normalize();
    EXPECT_TRUE(Near(y, expectedY, 2e-5f));
    const Quaternionf once = h.Rotation();
    h.LookAt(dir, up);
    // The second call may yield the negated quaternion, which is the same rotation, so both signs
    // are accepted.
    EXPECT_TRUE(Near(h.Rotation(), once, 2e-5f) ||
                Near(h.Rotation(), Quaternionf(-once.x, -once.y, -once.z, -once.w), 2e-5f));

    // The constructor does the same as LookAt on a fresh frame.
    const Reference3Df built(Vector3Df(1, 2, 3), dir, up);
    Reference3Df fresh;
    fresh.SetTranslation(Vector3Df(1, 2, 3));
    fresh.LookAt(dir, up);
    EXPECT_TRUE(Near(built.Rotation(), fresh.Rotation(), 1e-6f));
    EXPECT_TRUE(Near(built.InverseTransformOf(Vector3Df(0, 0, 1)), unitDir, 2e-5f));
    EXPECT_TRUE(Near(built.Translation(), Vector3Df(1, 2, 3), 0));
}

TEST(Reference3D, LookAtHPTrickyStuffAddsAHalfTurnAboutZ)
{
    Reference3Df f;
    // Z already points along the direction, so no aligning turn is needed and the half turn is all
    // that remains. It takes X to -X.
    f.LookAtHPTrickyStuff(Vector3Df(0, 0, 3));
    EXPECT_TRUE(Near(f.Rotation(), AboutZ(g_fPi), 1e-6f));
    EXPECT_TRUE(Near(f.InverseTransformOf(Vector3Df(1, 0, 0)), Vector3Df(-1, 0, 0)));

    Reference3Df g(Vector3Df(), Quaternionf(Vector3Df(1, 0, 0), 0.5f));
    // From a tilted start Z still ends on the direction, since a half turn about Z cannot move Z
    // itself.
    g.LookAtHPTrickyStuff(Vector3Df(0, 1, 0));
    EXPECT_TRUE(Near(g.InverseTransformOf(Vector3Df(0, 0, 1)), Vector3Df(0, 1, 0)));
}

TEST_F(Chain, Inverses)
{
    Reference3Df f = leaf;
    // Inverts only the frame's own translation and rotation. The parent link is kept, and a second
    // call restores the original values within rounding.
    f.Invert();
    EXPECT_EQ(f.GetParent(), &middle);
    f.Invert();
    EXPECT_TRUE(Near(f.Translation(), leaf.Translation(), 2e-6f));
    EXPECT_TRUE(Near(f.Rotation(), leaf.Rotation()));

    // Undoes just the step between leaf and middle, so it is checked with the one-level
    // conversions.
    const Reference3Df inv = leaf.Inverse();
    for (const Vector3Df& p : kPoints)
        EXPECT_TRUE(
            Near(inv.LocalInverseCoordinatesOf(leaf.LocalInverseCoordinatesOf(p)), p, 2e-5f));

    // Without a parent WorldInverse is Inverse.
    const Reference3Df wi = other.WorldInverse();
    EXPECT_TRUE(Near(wi.Translation(), other.Inverse().Translation()));
    EXPECT_TRUE(Near(wi.Rotation(), other.Inverse().Rotation()));
    EXPECT_EQ(wi.GetParent(), nullptr);

    // With one it undoes the whole chain.
    const Reference3Df wl = leaf.WorldInverse();
    // The result already contains the whole chain. Keeping middle as its parent would apply those
    // ancestors a second time.
    EXPECT_EQ(wl.GetParent(), nullptr);
    for (const Vector3Df& p : kPoints)
        EXPECT_TRUE(Near(wl.InverseCoordinatesOf(leaf.InverseCoordinatesOf(p)), p, 3e-5f));
    Reference3Df w = leaf;
    // The in-place form drops the parent too, unlike Invert, and must match WorldInverse exactly.
    w.WorldInvert();
    EXPECT_EQ(w.GetParent(), nullptr);
    EXPECT_TRUE(Near(w.Translation(), wl.Translation(), 0));
}

TEST_F(Chain, SetParentRefusesACycle)
{
    const char* message = "Reference3D - parent chain would loop back to this frame";
    // leaf already reaches root through middle, so this link would close a loop and a walk up the
    // parents would never reach null.
    ExpectThrowExactly<InvalidArgumentException>([&] { root.SetParent(&leaf); }, message);
    ExpectThrowExactly<InvalidArgumentException>([&] { root.SetParent(&root); }, message);
    // A refused call leaves the previous parent in place, here none.
    EXPECT_EQ(root.GetParent(), nullptr);
    leaf.SetParent(&other); // re-parenting elsewhere is fine
    EXPECT_EQ(leaf.GetParent(), &other);
    // Null is accepted and detaches the frame, making its local values its world values.
    leaf.SetParent(nullptr);
    EXPECT_EQ(leaf.GetParent(), nullptr);
}
