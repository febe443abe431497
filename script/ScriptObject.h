// The block behind every script object of the LuaWrapper module: which engine type it holds,
// whether collecting it destroys the object, and the object's address. Native layout, so the
// host's GetUserdata and the module agree on where the address lives.
#pragma once

struct TypeDescriptor;

struct ScriptObject
{
    const TypeDescriptor* type;
    int owned;
    void* object;
};
