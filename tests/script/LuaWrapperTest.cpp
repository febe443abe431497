// LuaWrapper inside the engine's host: the module's function table, the Lua test scripts, engine
// errors that no pcall can swallow, and ownership across collection and closing.
#include "core/Exception.h"
#include "core/Memory.h"
#include "display/DisplayContext.h"
#include "script/LuaWrapper.h"
#include "script/ScriptHost.h"
#include "script/wrap/Binding.h"
#include "support/Process.h"
#include "support/RunChunk.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The module functions in the order they must be registered.
const char* const kModuleFunctions = R"(
new_String delete_String String___add String_ExtractFromTo String_Extract String_Left String_Right
String_GetCapacity String_GetBuffer String_Lower String_Upper String_Capitalize String_Find
String_ReverseFind String_Replace String___eq String_ToInt String_GetLength String_Format
String_RemoveCharAt String_InsertCharAt String___tostring String___concat
new_Vector2Df delete_Vector2Df Vector2Df_Set Vector2Df_X Vector2Df_Y Vector2Df_Address
Vector2Df_SquaredNorm Vector2Df_Norm Vector2Df_Normalize Vector2Df___eq Vector2Df___add
Vector2Df___sub Vector2Df___mul Vector2Df___div
new_Vector3Df delete_Vector3Df Vector3Df_Set Vector3Df_X Vector3Df_Y Vector3Df_Z Vector3Df_Address
Cross Vector3Df_SquaredNorm Vector3Df_Norm Vector3Df_Normalize Vector3Df___eq Vector3Df___add
Vector3Df___sub Vector3Df___mul Vector3Df___div
new_Vector4Df delete_Vector4Df Vector4Df_Set Vector4Df_X Vector4Df_Y Vector4Df_Z Vector4Df_W
Vector4Df_Address Vector4Df_SquaredNorm Vector4Df_Norm Vector4Df_Normalize Vector4Df___eq
Vector4Df___add Vector4Df___sub Vector4Df___mul Vector4Df___div
new_Quaternionf delete_Quaternionf Quaternionf_SetAxisAngle Quaternionf_SetValue
Quaternionf_GetAxis Quaternionf_GetAngle Quaternionf_GetAxisAngle Quaternionf_InverseRotate
Quaternionf_Rotate Quaternionf_Inverse Quaternionf_Invert Quaternionf_Negate Quaternionf_Normalize
Quaternionf_Slerp Quaternionf_Squad Quaternionf_Dot Quaternionf_Log Quaternionf_Exp
Quaternionf_LnDif Quaternionf_SquadTangent Quaternionf___eq Quaternionf___mul
new_Matrix4x4f delete_Matrix4x4f Matrix4x4f_ROT_X Matrix4x4f_ROT_Y Matrix4x4f_ROT_Z Matrix4x4f_PYR
Matrix4x4f_GetColumn Matrix4x4f_GetColumn0 Matrix4x4f_GetColumn1 Matrix4x4f_GetColumn2
Matrix4x4f_GetTrans Matrix4x4f_SetColumn Matrix4x4f_SetColumn0 Matrix4x4f_SetColumn1
Matrix4x4f_SetColumn2 Matrix4x4f_SetTrans Matrix4x4f_GetScale Matrix4x4f_SetScale Matrix4x4f_Set
Matrix4x4f_Scale Matrix4x4f_MakeZero Matrix4x4f_MakeIdentity Matrix4x4f_MakeRotX
Matrix4x4f_MakeRotY Matrix4x4f_MakeRotZ Matrix4x4f_MakePYR Matrix4x4f_FromEuler
Matrix4x4f_Transpose Matrix4x4f_Invert Matrix4x4f_Normalize Matrix4x4f_OrhtoNormalize
Matrix4x4f___call Matrix4x4f_Trace Matrix4x4f_IsIdentity Matrix4x4f_GetEuler Matrix4x4f_CoFactor
Matrix4x4f_Determinant Matrix4x4f___eq Matrix4x4f___add Matrix4x4f___sub Matrix4x4f___mul
Matrix4x4f___div
new_Reference3Df delete_Reference3Df Reference3Df_GetParent Reference3Df_SetParent
Reference3Df_SetPosition Reference3Df_SetOrientation Reference3Df_SetOrientationAxisAngle
Reference3Df_SetPositionAndOrientation Reference3Df_Position Reference3Df_GetPosition
Reference3Df_Orientation Reference3Df_GetOrientation Reference3Df_SetTranslation
Reference3Df_SetRotation Reference3Df_SetRotationAxisAngle Reference3Df_SetTranslationAndRotation
Reference3Df_GetTranslation Reference3Df_Translation Reference3Df_GetRotation Reference3Df_Rotation
Reference3Df_Translate Reference3Df_LocalTranslate Reference3Df_Rotate Reference3Df_RotateAroundPoint
Reference3Df_LookAt Reference3Df_LookAtHPTrickyStuff Reference3Df_CoordinatesOf
Reference3Df_InverseCoordinatesOf Reference3Df_LocalCoordinatesOf
Reference3Df_LocalInverseCoordinatesOf Reference3Df_CoordinatesOfIn Reference3Df_CoordinatesOfFrom
Reference3Df_TransformOf Reference3Df_InverseTransformOf Reference3Df_LocalTransformOf
Reference3Df_LocalInverseTransformOf Reference3Df_TransformOfIn Reference3Df_TransformOfFrom
Reference3Df_Inverse Reference3Df_Invert Reference3Df_WorldInverse Reference3Df_WorldInvert
g_f32Epsilon_get g_f64Epsilon_get g_fMinFloat32_get g_fMaxFloat32_get g_fMinFloat64_get
g_fMaxFloat64_get g_nMinInt32_get g_nMaxInt32_get g_nMinInt32U_get g_nMaxInt32U_get
g_nMinInt16_get g_nMaxInt16_get g_nMinInt16U_get g_nMaxInt16U_get g_nMinInt8_get g_nMaxInt8_get
g_nMinInt8U_get g_nMaxInt8U_get
EnableFloatingPointExceptions IsPowerOfTwo CeilPowerOfTwo FloorPowerOfTwo DegToRad RadToDeg Absf
Sqrtf Ceilf Floorf Fmodf Expf Lnf Logf Signf SignOrZerof Lerpf LerpVec2D LerpVec3D LerpVec4D
BezierCurveVec2D BezierCurveVec3D BezierCurveVec4D HermiteCurveVec2D HermiteCurveVec3D
HermiteCurveVec4D TCBCurvef TCBCurveVec2D TCBCurveVec3D TCBCurveVec4D Cosf Sinf Tanf Minf Maxf
Stepf LerpStepf SmoothStepf
new_Timer delete_Timer Timer_Start Timer_Stop Timer_Pause Timer_Resume Timer_IsPaused
Timer_GetElapsedTime
delete_DisplayContext DisplayContext_Initialize DisplayContext_Release DisplayContext_MakeCurrent
DisplayContext_Lock DisplayContext_Unlock DisplayContext_SwapBuffers DisplayContext_EnableVSync
DisplayContext_EnableMultisample DisplayContext_GetWindow DisplayContext_GetCurrentPixelFormat
)";

// Splits on any white space, so the line breaks and leading newline of the raw string literal
// yield no empty words. A name may therefore be wrapped onto another line of the list freely, but
// its place in the sequence matters.
std::vector<std::string> Words(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    // The extraction itself is the loop condition: it fails at the end of the text, before an
    // empty word could be added.
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Handed to ScriptHost as the function that fills a new state. The module's opener is called
// directly as a C++ function, not through lua_call, so what it pushes lands on this stack and has
// to be removed here.
void OpenLibraries(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    lua_pop(L, 1);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own Lua
// state and globals set by one script cannot reach another test.
struct WrapperFixture : ::testing::Test
{
    // Must stay declared above L: members are initialised in declaration order, and L is read from
    // the host.
    ScriptHost host{OpenLibraries};
    // Borrowed from the host and valid only as long as the host lives.
    lua_State* L = host.GetState();
};
} // namespace

// Checks the module twice: first the registration list, where order counts, then the Lua table,
// whose traversal order is undefined and where fields can therefore only be sorted by kind and
// counted.
TEST_F(WrapperFixture, ModuleTableHoldsTheFunctionsInRegistrationOrder)
{
    const std::vector<std::string> expected = Words(kModuleFunctions);
    // Guards the list itself. A name dropped from both the list and the module would still compare
    // equal below; the fixed count catches that.
    ASSERT_EQ(expected.size(), 250u);
    std::vector<std::string> registered;
    for (int i = 0; i < lw::GetModuleFunctionCount(); ++i)
        registered.push_back(lw::GetModuleFunctionName(i));
    EXPECT_EQ(registered, expected);

    // The table itself: those 250 functions, the constructors under the class names, the six
    // constants, and nothing else.
    const std::vector<std::string> classes = {"String",       "Vector2Df",   "Vector3Df",
                                              "Vector4Df",    "Quaternionf", "Matrix4x4f",
                                              "Reference3Df", "Timer"};
    const std::vector<std::string> constants = {"_2PI_", "_PI_",  "_PI2_",
                                                "_PI3_", "_PI4_", "_INV_PI_"};
    int functions = 0, constructors = 0, numbers = 0;
    // Leaves the module table on the stack with a nil key above it, which is how lua_next is told
    // to begin at the first field.
    lua_getglobal(L, "LuaWrapper");
    lua_pushnil(L);
    // Each call pops the old key and pushes the next key and its value, so the table is at -2
    // before the call, and the key at -2 and the value at -1 after it. At the end it pushes
    // nothing and only the table remains.
    while (lua_next(L, -2))
    {
        // Relies on the keys being strings: lua_tostring converts a number key in place, and
        // lua_next would then be given a key it does not know.
        const std::string key = lua_tostring(L, -2);
        if (lua_isfunction(L, -1) &&
            std::find(expected.begin(), expected.end(), key) != expected.end())
            ++functions;
        else if (lua_isfunction(L, -1) &&
                 std::find(classes.begin(), classes.end(), key) != classes.end())
            ++constructors;
        else if (lua_type(L, -1) == LUA_TNUMBER &&
                 std::find(constants.begin(), constants.end(), key) != constants.end())
            ++numbers;
        else
            ADD_FAILURE() << "unexpected field " << key;
        // Drops the value but keeps the key, which the next lua_next needs to find its place.
        lua_pop(L, 1);
    }
    // The totals catch fields that are absent, as the failure branch above catches extra ones.
    // DisplayContext has no constructor among the eight, so a field of that name would be reported
    // as unexpected.
    EXPECT_EQ(functions, 250);
    EXPECT_EQ(constructors, 8);
    EXPECT_EQ(numbers, 6);
}

// Where the module keeps its state, and opening it a second time in the same state.
TEST_F(WrapperFixture, OpeningAgainSharesTypesAndKeepsObjects)
{
    // v and types are globals on purpose: they carry an object and the type table's userdata over
    // to the second script, which runs after the module has been opened again. r is local and has
    // to be fetched anew there.
    EXPECT_EQ(host.RunString("v = LuaWrapper.Vector3Df(3, 4, 0)\n"
                             "local r = debug.getregistry()\n"
                             "assert(type(r.swig_runtime_data_type_pointer3) == 'userdata')\n"
                             "assert(r.SWIG.Vector3Df == getmetatable(v))\n"
                             "assert(require 'LuaWrapper' == LuaWrapper)\n"
                             "types = r.swig_runtime_data_type_pointer3",
                             "test"),
              0);
    // Opens the module again over the live one; clearing the stack afterwards discards whatever
    // the opener left.
    luaopen_LuaWrapper(L);
    lua_settop(L, 0);
    // v was made before the second opening, so its methods and operators must still work: the norm
    // of (3, 4, 0) is sqrt(9 + 16) = 5, and v + v has X = 3 + 3 = 6. The streamed lua_tostring is
    // evaluated only when the check fails, when the error message is on top of the stack.
    EXPECT_EQ(
        host.RunString(
            "assert(v:Norm() == 5 and (v + v):X() == 6)\n"
            "assert(debug.getregistry().swig_runtime_data_type_pointer3 == types)\n"
            "assert(LuaWrapper.String_Left(LuaWrapper.String('abc'), 1) == LuaWrapper.String('ab'):Left(1))",
            "test"),
        0)
        << lua_tostring(L, -1);
}

namespace
{
// A context that records what scripts ask of it.
struct RecordingContext : DisplayContext
{
    // The base class gets a null pointer here, and the script below expects GetWindow to give nil.
    RecordingContext() : DisplayContext(nullptr) {}
    void Update(Window*, void*) override {}
    // Every recorded call appends its name and a space to one string, so a single comparison
    // checks which calls arrived, how often and in what order.
    void Initialize() override { calls += "Initialize "; }
    void Release() override { calls += "Release "; }
    void MakeCurrent() override { calls += "MakeCurrent "; }
    void Lock() override { calls += "Lock "; }
    void Unlock() override { calls += "Unlock "; }
    void SwapBuffers() override { calls += "SwapBuffers "; }
    // Records the argument too, so a flag lost or inverted on its way from Lua would show.
    void EnableVSync(bool enable) override { calls += enable ? "VSync(on) " : "VSync(off) "; }
    void EnableMultisample(bool enable) override
    {
        calls += enable ? "Multisample(on) " : "Multisample(off) ";
    }
    void UnlockAll() {} // an engine addition scripts do not see
    std::string calls;
};
} // namespace

// No context reaches scripts in the program itself; one handed over by the engine, not owned,
// answers every method, and deleting it from a script only empties the script object.
TEST_F(WrapperFixture, DisplayContextMethodsReachTheEngineObject)
{
    // A local of the test body, destroyed before the fixture closes the Lua state. The script
    // object must therefore not own it: deleting it on collection would free memory that was never
    // on the heap.
    RecordingContext context;
    // Pushed under the base type, so the script's calls reach the recording overrides by virtual
    // dispatch.
    lw::NewScriptObject(L, TypeOf<DisplayContext>::Get(), &context, false);
    lua_setglobal(L, "context");
    // The number 1 is refused where a boolean is required; select(2, ...) skips pcall's false and
    // yields the message. The final collection makes Lua drop the script object while the C++
    // context still exists.
    ASSERT_EQ(
        host.RunString(
            "context:Initialize() context:MakeCurrent() context:Lock() context:Unlock()\n"
            "context:SwapBuffers() context:EnableVSync(true) context:EnableMultisample(false)\n"
            "context:Release()\n"
            "assert(context:GetWindow() == nil)\n"
            "local format = context:GetCurrentPixelFormat()\n"
            "assert(swig_type(format) == '_p_PixelFormatConfiguration')\n"
            "assert(getmetatable(format) == nil)\n"
            "assert(select(2, pcall(context.EnableVSync, context, 1)) == 'argument 2 incorrect/missing')\n"
            "LuaWrapper.delete_DisplayContext(context)\n"
            "assert(not pcall(context.SwapBuffers, context))\n"
            "context = nil collectgarbage()",
            "test"),
        0)
        << lua_tostring(L, -1);
    // Neither the refused EnableVSync nor the SwapBuffers after deletion may leave a trace: each
    // appears once, and Release stays last.
    EXPECT_EQ(context.calls,
              "Initialize MakeCurrent Lock Unlock SwapBuffers VSync(on) Multisample(off) Release ");
}

// The first two candidates of new_String take engine integers by pointer; no module function makes
// such objects, so the engine pushes them here.
TEST_F(WrapperFixture, NewStringTakes64BitIntegersByPointerFirst)
{
    Int64 negative = -9000000000000000000;
    // This is 2^64 - 1, which a double cannot hold: as a Lua number it would round to 2^64.
    // Getting the exact digits back shows that the value was read through the pointer.
    Int64U large = 18446744073709551615u;
    // Not owned, since both integers are locals of this test and the state that refers to them
    // closes later.
    lw::NewScriptObject(L, TypeOf<Int64>::Get(), &negative, false);
    lua_setglobal(L, "negative");
    lw::NewScriptObject(L, TypeOf<Int64U>::Get(), &large, false);
    lua_setglobal(L, "large");
    EXPECT_EQ(host.RunString(
                  "assert(tostring(LuaWrapper.new_String(negative)) == '-9000000000000000000')\n"
                  "assert(tostring(LuaWrapper.new_String(large)) == '18446744073709551615')\n"
                  "assert(swig_type(negative) == '_p_Int64' and swig_type(large) == '_p_Int64U')",
                  "test"),
              0)
        << lua_tostring(L, -1);
}

// The same scripts CTest runs through lua5.1, here inside the engine's host.
TEST_F(WrapperFixture, LuaScriptsPassInsideTheHost)
{
    const std::string dir = std::string(CORVALIS_SOURCE_DIR) + "/tests/script/lua/";
    // Putting the folder first makes require look there before the default places. The chunk runs
    // in the same state as the scripts, so both see the changed path and the CORVALIS_HOST global.
    const std::string setPath =
        "package.path = '" + dir + "?.lua;' .. package.path\nCORVALIS_HOST = true";
    ASSERT_EQ(host.RunString(setPath.c_str(), "path"), 0);
    for (const char* name : {"edges.lua", "roundtrips.lua"})
    {
        const int status = host.RunFile((dir + name).c_str());
        // An error value need not be a string, hence the lua_isstring test before it is printed.
        // EXPECT rather than ASSERT lets the second script run even if the first fails.
        EXPECT_EQ(status, 0) << name << ": " << (lua_isstring(L, -1) ? lua_tostring(L, -1) : "");
        // Clears the stack only after the message has been read, so the next script's report
        // cannot pick up an old value.
        lua_settop(L, 0);
    }
}

// Engine errors other than the five converted ones are not script errors: pcall does not catch
// them, the host rethrows them.
TEST_F(WrapperFixture, EngineErrorsEndTheScriptEvenInsidePcall)
{
    // Each chunk ends by setting done, which can happen only if control returns to the script
    // after the engine error. The last case has no pcall and shows that a plain call ends the same
    // way: column 4 is just past the range 0 to 3.
    const struct
    {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"pcall(LuaWrapper.Matrix4x4f_Invert, LuaWrapper.Matrix4x4f()) done = true",
         "Matrix is not invertible!"},
        {"local s = LuaWrapper.String('abc') pcall(s.Left, s, 10) done = true",
         "Wrong length for extraction"},
        {"pcall(LuaWrapper.Vector2Df_Normalize, LuaWrapper.Vector2Df()) done = true",
         "Vector2D - Norm of vector is null"},
        {"LuaWrapper.Matrix4x4f():GetColumn(4) done = true",
         "Matrix4x4 - row or column index out of range [0, 3]"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(EngineErrorOf(host, c.chunk), c.message) << c.chunk;
        // All cases share one state, so done must still be nil each time; once set, it would make
        // the later cases fail too.
        lua_getglobal(L, "done");
        EXPECT_TRUE(lua_isnil(L, -1)) << c.chunk << ": the script went on";
        lua_pop(L, 1);
    }
    // The converted ones stay catchable script errors.
    EXPECT_EQ(host.RunString("local ok, e = pcall(LuaWrapper.Sqrtf, -1)\n"
                             "assert(not ok and swig_type(e) == '_p_InvalidArgumentException')",
                             "test"),
              0);
}

// Every String the scripts own is released exactly once: by delete_String, by collection or
// when the state closes, never twice.
TEST(WrapperOwnership, OwnedObjectsAreDestroyedOnce)
{
    // The counters belong to one manager shared by the whole process, so the test compares
    // increases from this starting point, not absolute values.
    MainMemoryManagerContent& memory = MainMemoryManager::Instance();
    const Int32 allocs = memory.GetAllocCount(), frees = memory.GetFreeCount();
    {
        // The inner block ends the host's life, and with it the Lua state, before the counts are
        // compared.
        ScriptHost host(OpenLibraries);
        // Covers each way out: collectgarbage can take the loop's temporaries, delete_String takes
        // d, and closing the state takes survivor. The table kept is still a live local during the
        // collection, so its strings outlast it. The second delete_String on d must neither raise
        // an error nor release again.
        ASSERT_EQ(host.RunString("local W = LuaWrapper\n"
                                 "local kept = {}\n"
                                 "for i = 1, 50 do\n"
                                 "  local s = W.String('text ' .. i) .. '!'\n"
                                 "  kept[i] = W.String('kept') + W.String('x' .. i)\n"
                                 "end\n"
                                 "local d = W.String('deleted')\n"
                                 "W.delete_String(d)\n"
                                 "W.delete_String(d)\n"
                                 "collectgarbage()\n"
                                 "survivor = W.String('closed with the state')\n",
                                 "test"),
                  0);
        // Without this, the comparison below would also hold if the strings never went through
        // this memory manager, as 0 == 0.
        EXPECT_GT(memory.GetAllocCount(), allocs);
    }
    // A leaked block would leave more allocations than frees, a double release more frees than
    // allocations.
    EXPECT_EQ(memory.GetAllocCount() - allocs, memory.GetFreeCount() - frees);
}

// Runs in a child process because the expected outcome is the end of the program, which would take
// the test runner with it.
TEST(WrapperProcess, EngineErrorInsidePcallEndsTheProgramWithItsMessage)
{
    ProcessResult r =
        RunProcess(BinaryPath("script-fatal-probe"), {}, {"CORVALIS_NO_MESSAGE_BOX=1"});
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.err, "Unhandled exception: Matrix is not invertible!\n");
    // The probe's script prints a line as soon as its pcall returns, so empty output shows that it
    // never did.
    EXPECT_EQ(r.out, "");
}
