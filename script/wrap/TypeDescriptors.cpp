// The module's type table.
#include "script/wrap/TypeDescriptors.h"

#include "core/Exception.h"
#include "core/String.h"
#include "display/DisplayContext.h"
#include "math/Math.h"
#include "time/Time.h"
#include "time/Timer.h"

#include <cstring>

namespace
{
template <class T>
void Destroy(void* p)
{
    // The void pointer carries no type, so the caller must pair the object with its own
    // descriptor. Deleting null does nothing.
    delete static_cast<T*>(p);
}
} // namespace

// Entries must stand in the order of TypeId, because TypeOf<T>::Get() finds them by index alone:
// Time is 9 and must be the tenth row.
const TypeDescriptor g_moduleTypes[static_cast<int>(TypeId::Count)] = {
    {"_p_String", "String *", "String", &Destroy<String>},
    {"_p_Vector2DTfloat_t", "Vector2D< float > *|Vector2Df *", "Vector2Df", &Destroy<Vector2Df>},
    {"_p_Vector3DTfloat_t", "Vector3D< float > *|Vector3Df *", "Vector3Df", &Destroy<Vector3Df>},
    {"_p_Vector4DTfloat_t", "Vector4D< float > *|Vector4Df *", "Vector4Df", &Destroy<Vector4Df>},
    {"_p_QuaternionTfloat_t", "Quaternion< float > *|Quaternionf *", "Quaternionf",
     &Destroy<Quaternionf>},
    {"_p_Matrix4x4Tfloat_t", "Matrix4x4< float > *|Matrix4x4f *", "Matrix4x4f",
     &Destroy<Matrix4x4f>},
    {"_p_Reference3DTfloat_t", "Reference3D< float > *|Reference3Df *", "Reference3Df",
     &Destroy<Reference3Df>},
    {"_p_Timer", "Timer *", "Timer", &Destroy<Timer>},
    {"_p_DisplayContext", "DisplayContext *", "DisplayContext", &Destroy<DisplayContext>},
    {"_p_Time", "Time *", nullptr, &Destroy<Time>},
    {"_p_InvalidArgumentException", "InvalidArgumentException *", nullptr,
     &Destroy<InvalidArgumentException>},
    {"_p_DivideByZeroException", "DivideByZeroException *", nullptr,
     &Destroy<DivideByZeroException>},
    {"_p_float", "float *", nullptr, nullptr},
    {"_p_Int64", "Int64 *", nullptr, nullptr},
    {"_p_Int64U", "Int64U *", nullptr, nullptr},
    {"_p_Window", "Window *", nullptr, nullptr},
    {"_p_PixelFormatConfiguration", "PixelFormatConfiguration *", nullptr, nullptr},
};

// TypeOf<T>::Get() and IsModuleType read this pointer at each call, so changing it redirects both.
const TypeDescriptor* g_pModuleTypes = g_moduleTypes;

// The result points into static text and must not be freed.
const char* PrettyTypeName(const TypeDescriptor* type)
{
    if (type == nullptr)
        return "void*";
    // "Vector2D< float > *|Vector2Df *" gives "Vector2Df *"; "Timer *" has no bar and is returned
    // whole.
    const char* bar = std::strrchr(type->readable, '|');
    return bar ? bar + 1 : type->readable;
}
