/*
 * Picks three or four components by the module object's type descriptor and returns its floats in
 * place, uncopied.
 */
#include "script/ScriptBinding.h"

#include "script/wrap/TypeDescriptors.h"

const float* GetVectorArgument(lua_State* L, int index, int* components)
{
    const void* object = HostOf(L).GetUserdata(index);
    if (object == nullptr)
        return nullptr;
    // GetUserdata has checked the block is large enough to be a module object.
    const auto* block = static_cast<const ScriptObject*>(lua_touserdata(L, index));
    // The caller never receives 0, since luaL_argerror does not return.
    int count = 0;
    if (block->type == TypeOf<Vector3D<Float>>::Get())
        count = 3;
    else if (block->type == TypeOf<Vector4D<Float>>::Get())
        count = 4;
    else
        luaL_argerror(L, index, "Vector3Df or Vector4Df expected");
    // Left unwritten when the object was null.
    if (components != nullptr)
        *components = count;
    return static_cast<const float*>(object);
}
