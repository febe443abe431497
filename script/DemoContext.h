// What a script's frame function receives: the demo's time, the mouse and the edit mode,
// filled by the demo before every frame, plus a start and a stop mark kept for the script
// alone. The demo owns the one instance; scripts cannot make one.
#pragma once

#include "core/Types.h"
#include "script/ScriptBinding.h"

struct lua_State;

class DemoContext
{
public:
    DemoContext();
    // Scripts calling DemoContext() or DemoContext.new() get an error and no object.
    explicit DemoContext(lua_State* L);

    void SetElapsedTime(Float64 seconds) { m_elapsedTime = seconds; }
    void SetDeltaTime(Float64 seconds) { m_deltaTime = seconds; }
    void SetElapsedSamples(Int32 samples) { m_elapsedSamples = samples; }
    // Window pixels, y from the top row down.
    void SetMouse(Float x, Float y) { m_mouseX = x, m_mouseY = y; }
    void SetEditMode(bool editMode) { m_bEditMode = editMode; }

    Float64 GetElapsedTime() const { return m_elapsedTime; }
    Float64 GetDeltaTime() const { return m_deltaTime; }
    Int32 GetElapsedSamples() const { return m_elapsedSamples; }
    Int32 GetStart() const { return m_start; }
    Int32 GetStop() const { return m_stop; }

    // Script methods.
    int log(lua_State* L);
    int getElapsedSamples(lua_State* L);
    int getElapsedTime(lua_State* L);
    int getDeltaTime(lua_State* L);
    int getMouseX(lua_State* L);
    int getMouseY(lua_State* L);
    int isEditMode(lua_State* L);
    int setStart(lua_State* L);
    int getStart(lua_State* L);
    int setStop(lua_State* L);
    int getStop(lua_State* L);

    static const char s_className[];
    static const ScriptMethod<DemoContext> s_methods[];
    static constexpr bool s_bScriptConstructible = true;

private:
    Float64 m_elapsedTime = 0.0;
    Float64 m_deltaTime = 0.0;
    Int32 m_elapsedSamples = 0;
    Float m_mouseX = 0.0f;
    Float m_mouseY = 0.0f;
    bool m_bEditMode = false;
    Int32 m_start = 0;
    Int32 m_stop = 0;
};
