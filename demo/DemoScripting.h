// What the demo plugs into the scripting and effects layers: the script state's libraries,
// the effect kinds of the factory, the texture factory of the resource loader, and the
// program's window icon.
#pragma once

#include "display/WindowConfiguration.h"
#include "resources/TextureLoader.h"

struct lua_State;

// The standard libraries, then the engine module LuaWrapper, and the global string SiteHost:
// the event site's host the launcher links to.
void OpenDemoLibraries(lua_State* L);
// Registers every effect kind in the factory (once per process).
void RegisterDemoEffectKinds();
// Builds and uploads textures for the resource manager's texture loader.
TextureFactory GetDemoTextureFactory();
// The window icon, drawn by the program itself (kept for the life of the process).
const WindowIcon* GetProgramIcon();
