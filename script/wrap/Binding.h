// The templates every LuaWrapper binding is made of. A bound function is a stateless lambda over
// engine types; from its parameter and result types the templates derive the argument tests and
// object conversions (all tests first, then the conversions, in argument order), how the result
// reaches the script, and the exception boundary. Dispatch<> tries overloads in the order given.
//
// The module also runs inside the plain lua5.1 interpreter, whose errors are longjmps: an error is
// only raised from a frame that holds nothing with a destructor (argument errors before any engine
// call, engine errors after the catch block has ended).
//
// The parts: BindingArguments.h (argument tests and conversions), BindingResults.h (results),
// BindingBoundaries.h (engine exceptions), BindingDispatch.h (one bound function, overloads,
// delete_<class>); ObjectHolding.h says which script object keeps which engine object alive.
// This header adds the registration records and the LW_ macros.
#pragma once

#include "script/wrap/BindingArguments.h"
#include "script/wrap/BindingBoundaries.h"
#include "script/wrap/BindingDispatch.h"
#include "script/wrap/BindingResults.h"
#include "script/wrap/ObjectHolding.h"
#include "script/wrap/TypeDescriptors.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>

namespace lw
{
// One module function: its name in the module table and, for a method, its name in the class's
// ".fn" table (operators "__x" also go into the class metatable).
struct ModuleFunction
{
    const char* name;
    const char* method;
    lua_CFunction function;
};

// A run of module functions in registration order; the class name is set for a bound class.
struct ModuleSection
{
    const char* className;
    const TypeDescriptor* type;
    const ModuleFunction* functions;
    int count;
};

// The sections, one per file of script/wrap, in registration order.
extern const ModuleSection g_stringSection, g_vector2Section, g_vector3Section, g_vector4Section,
    g_quaternionSection, g_matrixSection, g_referenceSection, g_variableSection, g_scalarSection,
    g_timerSection, g_displayContextSection;
} // namespace lw

// One line per bound function. Lambdas name the engine call; their parameter and result types
// say how arguments are checked and results pushed.
#define LW_FN(...) decltype(__VA_ARGS__)
#define LW_METHOD(cls, m, ...)                                                                     \
    {                                                                                              \
#cls "_" #m, #m, &lw::Wrap < #cls "_" #m, LW_FN(__VA_ARGS__)> ::Call                       \
    }
#define LW_METHOD_OVERLOADED(cls, m, ...)                                                          \
    {                                                                                              \
#cls "_" #m, #m, &lw::Dispatch < #cls "_" #m, __VA_ARGS__> ::Call                          \
    }
#define LW_METHOD_CONVERTING(cls, m, boundary, ...)                                                \
    {                                                                                              \
#cls "_" #m, #m, &lw::Wrap < #cls "_" #m, LW_FN(__VA_ARGS__), boundary> ::Call             \
    }
#define LW_STATIC(name, ...)                                                                       \
    {                                                                                              \
#name, nullptr, &lw::Wrap < #name, LW_FN(__VA_ARGS__)> ::Call                              \
    }
#define LW_STATIC_OVERLOADED(name, ...)                                                            \
    {                                                                                              \
#name, nullptr, &lw::Dispatch < #name, __VA_ARGS__> ::Call                                 \
    }
#define LW_STATIC_CONVERTING(name, boundary, ...)                                                  \
    {                                                                                              \
#name, nullptr, &lw::Wrap < #name, LW_FN(__VA_ARGS__), boundary> ::Call                    \
    }
#define LW_NEW(cls, ...)                                                                           \
    {                                                                                              \
        "new_" #cls, nullptr, &lw::Wrap<"new_" #cls, LW_FN(__VA_ARGS__)>::Call                     \
    }
#define LW_NEW_OVERLOADED(cls, ...)                                                                \
    {                                                                                              \
        "new_" #cls, nullptr, &lw::Dispatch<"new_" #cls, __VA_ARGS__>::Call                        \
    }
#define LW_DELETE(cls, type)                                                                       \
    {                                                                                              \
        "delete_" #cls, nullptr, &lw::Delete<"delete_" #cls, type>::Call                           \
    }
#define LW_SECTION(var, cls, type, table)                                                          \
    const lw::ModuleSection var = {cls, type, table,                                               \
                                   static_cast<int>(sizeof(table) / sizeof(table[0]))}
