// Type descriptors of the LuaWrapper module: one per engine type the module mentions, with the
// mangled and readable names scripts and error messages use, the script class name when the
// type is a bound class, and how to destroy an object the script owns.
#pragma once

#include "core/Types.h"
#include "script/ScriptObject.h"

class String;
template <class T>
struct Vector2D;
template <class T>
struct Vector3D;
template <class T>
struct Vector4D;
template <class T>
struct Quaternion;
template <class T>
struct Matrix4x4;
template <class T>
class Reference3D;
class Timer;
class DisplayContext;
class Time;
class Window;
class PixelFormatConfiguration;
class InvalidArgumentException;
class DivideByZeroException;

struct TypeDescriptor
{
    const char* mangled;    // "_p_String"
    const char* readable;   // "String *"; aliases follow a bar, the last one is shown in messages
    const char* className;  // script class name, null for a type without methods
    void (*destroy)(void*); // null when scripts never own an object of the type
};

// Indices into the module's type table. No type converts to another: the module has no
// inheritance, so an object argument fits exactly one descriptor.
enum class TypeId : int
{
    String,
    Vector2Df,
    Vector3Df,
    Vector4Df,
    Quaternionf,
    Matrix4x4f,
    Reference3Df,
    Timer,
    DisplayContext,
    Time,
    InvalidArgumentException,
    DivideByZeroException,
    Float,
    Int64,
    Int64U,
    Window,
    PixelFormatConfiguration,
    Count
};

extern const TypeDescriptor g_moduleTypes[static_cast<int>(TypeId::Count)];
// The type table this copy of the module works with: its own, or the one a copy opened earlier in
// the same state registered, so that objects pass from one copy to the other (set when opening).
extern const TypeDescriptor* g_pModuleTypes;

// True when p is one of the module's descriptors (a userdata of the right size made by anyone
// else holds arbitrary bytes where a module object keeps its descriptor).
inline bool IsModuleType(const TypeDescriptor* p)
{
    return p >= g_pModuleTypes && p < g_pModuleTypes + static_cast<int>(TypeId::Count);
}

// The part of a readable name shown in messages: the last alias.
const char* PrettyTypeName(const TypeDescriptor* type);

// Which descriptor a C++ type travels under; unmapped types are not script objects.
template <class T>
struct TypeOf
{
    static constexpr bool known = false;
};

#define CORVALIS_SCRIPT_TYPE(cpp, id)                                                              \
    template <>                                                                                    \
    struct TypeOf<cpp>                                                                             \
    {                                                                                              \
        static constexpr bool known = true;                                                        \
        static const TypeDescriptor* Get()                                                         \
        {                                                                                          \
            return g_pModuleTypes + static_cast<int>(TypeId::id);                                  \
        }                                                                                          \
    };

CORVALIS_SCRIPT_TYPE(String, String)
CORVALIS_SCRIPT_TYPE(Vector2D<Float>, Vector2Df)
CORVALIS_SCRIPT_TYPE(Vector3D<Float>, Vector3Df)
CORVALIS_SCRIPT_TYPE(Vector4D<Float>, Vector4Df)
CORVALIS_SCRIPT_TYPE(Quaternion<Float>, Quaternionf)
CORVALIS_SCRIPT_TYPE(Matrix4x4<Float>, Matrix4x4f)
CORVALIS_SCRIPT_TYPE(Reference3D<Float>, Reference3Df)
CORVALIS_SCRIPT_TYPE(Timer, Timer)
CORVALIS_SCRIPT_TYPE(DisplayContext, DisplayContext)
CORVALIS_SCRIPT_TYPE(Time, Time)
CORVALIS_SCRIPT_TYPE(InvalidArgumentException, InvalidArgumentException)
CORVALIS_SCRIPT_TYPE(DivideByZeroException, DivideByZeroException)
CORVALIS_SCRIPT_TYPE(Float, Float)
CORVALIS_SCRIPT_TYPE(Int64, Int64)
CORVALIS_SCRIPT_TYPE(Int64U, Int64U)
CORVALIS_SCRIPT_TYPE(Window, Window)
CORVALIS_SCRIPT_TYPE(PixelFormatConfiguration, PixelFormatConfiguration)

#undef CORVALIS_SCRIPT_TYPE
