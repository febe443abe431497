// OpenGL version and extension flags, filled once by the first OpenGLCapabilities probe while
// its context is current, then read by the launcher, the context and the effects.
#pragma once

#include "core/String.h"
#include "core/Types.h"

struct GLCaps
{
    bool initialized = false;
    Int32 majorVersion = 0;
    Int32 minorVersion = 0;
    String vendor;
    String renderer;
    String version;

    bool framebufferObject = false; // GL_EXT_framebuffer_object
    bool shaderObjects = false;     // GL_ARB_shader_objects
    bool vertexShader = false;      // GL_ARB_vertex_shader
    bool fragmentShader = false;    // GL_ARB_fragment_shader
    bool multisample = false;       // GL_ARB_multisample (or OpenGL 1.3)
    bool drawRangeElements = false; // GL_EXT_draw_range_elements (or OpenGL 1.2)
    bool textureRectangle = false;  // GL_ARB/EXT/NV_texture_rectangle
    bool swapControl = false;       // the platform can change the swap interval
    bool formatQuery = false;       // the platform lists its framebuffer configurations
    bool sampleQuery = false;       // ... with their sample counts

    bool HasVersion(Int32 major, Int32 minor) const
    {
        return majorVersion > major || (majorVersion == major && minorVersion >= minor);
    }
};

const GLCaps& GetGLCaps();
