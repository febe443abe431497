// The camera's matrices, the transforms, the GL error check and the window-relative mouse.
#include "EffectsFixture.h"

#include "effects/Camera.h"
#include "effects/CheckOpenGLError.h"
#include "effects/Transform.h"
#include "math/Matrix4x4.h"

#include <cmath>

namespace
{
// The expected matrices are built from these doubles alone, sharing no code with the engine's
// vector and matrix types, so an error there cannot cancel itself out in the comparison.
struct V3
{
    double x, y, z;
};
V3 Sub(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Needs a non-zero vector: a zero length divides by zero and fills the result with NaN. For LookAt
// this means that eye and target must differ and up must not be parallel to the view direction.
V3 Normalized(V3 a)
{
    const double l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// Column-major, as GL reports them: element (row r, column c) at 4c + r.
struct Matrix
{
    double m[16] = {};
    double& operator()(int r, int c) { return m[4 * c + r]; }
};

// The field of view is the full vertical angle, so dividing by 360 halves it and converts it to
// radians in one step: 45 degrees gives f = 1 / tan(22.5 degrees), about 2.414.
Matrix Perspective(double fovDegrees, double aspect, double zNear, double zFar)
{
    const double f = 1.0 / std::tan(fovDegrees * M_PI / 360.0);
    Matrix p;
    p(0, 0) = f / aspect;
    p(1, 1) = f;
    p(2, 2) = (zFar + zNear) / (zNear - zFar);
    // With planes 0.1 and 100 the two depth terms are about -1.002 and -0.2002. A point at z =
    // -0.1 gets depth -0.1 and w 0.1, which is -1 after the divide, the near end of the clip
    // range.
    p(2, 3) = 2.0 * zFar * zNear / (zNear - zFar);
    p(3, 2) = -1.0;
    return p;
}

Matrix LookAt(V3 eye, V3 target, V3 up)
{
    const V3 f = Normalized(Sub(target, eye));
    const V3 s = Normalized(Cross(f, up));
    // No normalising here: s and f are already unit length and perpendicular. The cross product of
    // f and up above does need it, since up may lean towards the view direction.
    const V3 u = Cross(s, f);
    Matrix v;
    const V3 rows[3] = {s, u, {-f.x, -f.y, -f.z}};
    for (int r = 0; r < 3; ++r)
    {
        v(r, 0) = rows[r].x, v(r, 1) = rows[r].y, v(r, 2) = rows[r].z;
        // Moves the eye to the origin. For eye (5, 2, 5) looking at the origin, the last row's
        // value is -sqrt(54), about -7.35, so the target lies that far down the negative z axis.
        v(r, 3) = -Dot(rows[r], eye);
    }
    v(3, 3) = 1.0;
    return v;
}

void ExpectMatrix(GLenum which, const Matrix& expected)
{
    GLfloat got[16];
    glGetFloatv(which, got);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], expected.m[i], 1e-4) << "element " << i;
}

// The client size the window reports, which is what the camera must use.
double WindowAspect()
{
    const Window* window = RunningTestApplication()->GetWindow();
    return double(window->GetWidth()) / double(window->GetHeight());
}

using CameraTest = ScriptedEffectsFixture;

TEST_F(CameraTest, FreshCameraLooksFromFiveTwoFiveAtTheOriginOverTheWindowAspect)
{
    // A viewport unlike the window: the aspect comes from the window.
    glViewport(0, 0, 100, 100);
    // The viewport's aspect is 1, so a square window would let a camera that wrongly reads the
    // viewport pass.
    ASSERT_NE(WindowAspect(), 1.0);
    Camera camera;
    camera.Apply();
    ExpectMatrix(GL_PROJECTION_MATRIX, Perspective(45.0, WindowAspect(), 0.1, 100.0));
    ExpectMatrix(GL_MODELVIEW_MATRIX, LookAt({5, 2, 5}, {0, 0, 0}, {0, 1, 0}));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(CameraTest, ScriptKeysChangeOnlyWhatTheyName)
{
    // Each row gives the whole expected state, so a key that also changed another value would
    // fail. A missing value, different case or a trailing space leaves the defaults, and a
    // four-component vector's w is dropped.
    const struct
    {
        const char* chunk;
        double fov;
        V3 eye, target, top;
    } cases[] = {
        {"camera:set('fov', 60)", 60, {5, 2, 5}, {0, 0, 0}, {0, 1, 0}},
        {"camera:set('fov', '30')", 30, {5, 2, 5}, {0, 0, 0}, {0, 1, 0}}, // a numeric string
        {"camera:set('eye', V(1, 2, 3))", 45, {1, 2, 3}, {0, 0, 0}, {0, 1, 0}},
        {"camera:set('target', LuaWrapper.Vector4Df(1, 1, -1, 7))",
         45,
         {5, 2, 5},
         {1, 1, -1},
         {0, 1, 0}},
        {"camera:set('top', V(1, 0, 0))", 45, {5, 2, 5}, {0, 0, 0}, {1, 0, 0}},
        {"camera:set('fov')", 45, {5, 2, 5}, {0, 0, 0}, {0, 1, 0}},
        {"camera:set('FOV', 60)", 45, {5, 2, 5}, {0, 0, 0}, {0, 1, 0}},
        {"camera:set('Eye', V(1, 2, 3))", 45, {5, 2, 5}, {0, 0, 0}, {0, 1, 0}},
        {"camera:set('fov ', 60)", 45, {5, 2, 5}, {0, 0, 0}, {0, 1, 0}},
        {"camera:set()", 45, {5, 2, 5}, {0, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        // A new camera for each case keeps one case's settings out of the next. The select call
        // counts what display returns, which must be nothing.
        Run(std::string("V = LuaWrapper.Vector3Df ; camera = EffectFactory():create('Camera') ; ") +
            c.chunk + " ; results = select('#', camera:display(ctx))");
        EXPECT_EQ(Number("results"), 0);
        ExpectMatrix(GL_PROJECTION_MATRIX, Perspective(c.fov, WindowAspect(), 0.1, 100.0));
        ExpectMatrix(GL_MODELVIEW_MATRIX, LookAt(c.eye, c.target, c.top));
    }
}

TEST_F(CameraTest, WrongValuesEndTheProgramWithTheHostsMessage)
{
    Run("camera = EffectFactory():create('Camera')");
    // The pcall rows show that a script cannot catch these failures: the message must still reach
    // EngineError.
    const struct
    {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"camera:set('eye', 3)", "Verif lua_isuserdata(m_pState, nIndex) failed."},
        {"pcall(camera.set, camera, 'target', 'x')",
         "Verif lua_isuserdata(m_pState, nIndex) failed."},
        {"camera:set('top', ctx)", "Verif lua_isuserdata(m_pState, nIndex) failed."},
        {"camera:set('fov', LuaWrapper.Vector3Df(1, 2, 3))",
         "Verif lua_isnumber(m_pState, nIndex) failed."},
        {"pcall(function() camera:set('fov', 'x') end)",
         "Verif lua_isnumber(m_pState, nIndex) failed."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineError(c.chunk), c.message) << c.chunk;
    // A module object that is no vector is an ordinary script error.
    Run("ok, message = pcall(camera.set, camera, 'eye', LuaWrapper.String('x'))");
    lua_getglobal(L, "message");
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("Vector3Df or Vector4Df expected"),
              std::string::npos);
    lua_pop(L, 1);
    Camera* camera = EffectAt<Camera>("camera");
    ASSERT_NE(camera, nullptr);
    // The same camera took every failed call above, so the defaults here show that none stored a
    // partial value.
    EXPECT_EQ(camera->GetFov(), 45.0f);
    EXPECT_EQ(camera->GetEye().x, 5.0f);
}

TEST_F(CameraTest, MouseIsAFractionOfTheWindowWithYUp)
{
    const Window* window = RunningTestApplication()->GetWindow();
    const float width = float(window->GetWidth()), height = float(window->GetHeight());
    const struct
    {
        float x, y;
        double fx, fy;
    } cases[] = {
        {0, 0, 0.0, 1.0},
        {width, height, 1.0, 0.0},
        {width / 2, height / 4, 0.5, 0.75},
    };
    // Window y grows downwards and the script's upwards: a quarter of the height from the top
    // becomes 1 - 0.25 = 0.75.
    for (const auto& c : cases)
    {
        context.SetMouse(c.x, c.y);
        Run("x, y = ctx:getMouseX(), ctx:getMouseY()");
        EXPECT_DOUBLE_EQ(Number("x"), c.fx);
        EXPECT_DOUBLE_EQ(Number("y"), c.fy);
    }
}

TEST_F(CameraTest, PendingGlErrorBecomesAnOpenglExceptionWithGluText)
{
    EXPECT_NO_THROW(CheckOpenGLError());
    glEnable(0x1234);
    try
    {
        CheckOpenGLError();
        FAIL() << "no exception";
    }
    catch (const OpenglException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetBuffer(), "invalid enumerant");
    }
    // GL holds an error until it is read, so this passes only if the throwing check also cleared
    // it.
    EXPECT_NO_THROW(CheckOpenGLError());
}

TEST(TranslationRotationXyz, TranslationMovesPointsAfterTheRotation)
{
    Graphics::TranslationRotationXyz none(Vector3Df(0, 0, 0), Vector3Df(0, 0, 0));
    EXPECT_FALSE(none.IsValid());
    none.ComputeMatrix();
    EXPECT_TRUE(none.IsValid());
    EXPECT_TRUE(none.GetMatrix().IsIdentity());

    const Vector3Df rotation(0.3f, -1.1f, 2.0f);
    Graphics::TranslationRotationXyz moved(Vector3Df(1, 2, 3), rotation);
    moved.ComputeMatrix();
    const Matrix4x4f turn = Matrix4x4f().FromEuler(rotation);
    // The origin is unmoved by rotation and so must land exactly on (1, 2, 3). The second point
    // tells the orders apart, as translating first would rotate the offset too.
    const Vector4Df points[] = {Vector4Df(0, 0, 0, 1), Vector4Df(1, -2, 0.5f, 1)};
    for (const Vector4Df& p : points)
    {
        const Vector4Df got = moved.GetMatrix() * p;
        const Vector4Df want = turn * p;
        EXPECT_NEAR(got.x, want.x + 1, 1e-5);
        EXPECT_NEAR(got.y, want.y + 2, 1e-5);
        EXPECT_NEAR(got.z, want.z + 3, 1e-5);
        EXPECT_NEAR(got.w, 1, 1e-6);
    }
}

} // namespace
