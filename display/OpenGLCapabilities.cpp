/*
 * Probes OpenGL by building a throwaway window and context, reading what they report, and putting
 * the previously current context back. The constructor runs in a fixed order: window, library,
 * pixel format, context, then the queries, which need that context current. ProbeResources undoes
 * whichever steps were reached, on success and on a throw alike. What remains is the object's own
 * format list, which SelectPixelFormat searches, and the shared GLCaps record.
 */
#include "display/OpenGLCapabilities.h"

#include "core/Exception.h"
#include "display/Platform.h"
#include "display/Window.h"
#include "display/WindowConfiguration.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace
{
// Colour channels deeper than the primary display's cannot be shown; 0 when unknown.
Int32U DisplayChannelBits()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    int bpp = 0;
    Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    // A format without a red mask, such as an indexed one, counts as unknown.
    if (!SDL_PixelFormatEnumToMasks(mode.format, &bpp, &red, &green, &blue, &alpha) || !red)
        return 0;
    // Counts the set bits of the red mask, which stands for every channel: 0x00FF0000 gives 8, and
    // 0xF800 of a 5-6-5 format gives 5.
    Int32U bits = 0;
    for (Uint32 mask = red; mask; mask >>= 1)
        bits += mask & 1u;
    return bits;
}

String GLText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    // glGetString returns null on an error, which becomes an empty string here.
    return text ? String(reinterpret_cast<const char*>(text)) : String();
}

// The loader's flags are taken once, from the first probe's context, and serve the whole run.
void InitializeGLCaps()
{
    GLCaps& caps = GetMutableGLCaps();
    if (caps.initialized)
        return;
    const int version = epoxy_gl_version();
    // epoxy packs the version as major x 10 + minor, so 46 splits into 4 and 6.
    caps.majorVersion = version / 10;
    caps.minorVersion = version % 10;
    caps.vendor = GLText(GL_VENDOR);
    caps.renderer = GLText(GL_RENDERER);
    caps.version = GLText(GL_VERSION);
    caps.framebufferObject = epoxy_has_gl_extension("GL_EXT_framebuffer_object");
    caps.shaderObjects = epoxy_has_gl_extension("GL_ARB_shader_objects");
    caps.vertexShader = epoxy_has_gl_extension("GL_ARB_vertex_shader");
    caps.fragmentShader = epoxy_has_gl_extension("GL_ARB_fragment_shader");
    caps.multisample = epoxy_has_gl_extension("GL_ARB_multisample") || version >= 13;
    caps.drawRangeElements = epoxy_has_gl_extension("GL_EXT_draw_range_elements") || version >= 12;
    caps.textureRectangle = epoxy_has_gl_extension("GL_ARB_texture_rectangle") ||
                            epoxy_has_gl_extension("GL_EXT_texture_rectangle") ||
                            epoxy_has_gl_extension("GL_NV_texture_rectangle");
    caps.swapControl = PlatformHasSwapControl();
    caps.initialized = true;
}

// Everything the probe took, given back in reverse order whatever way it leaves.
struct ProbeResources
{
    Window window;
    bool library = false;
    SDL_GLContext context = nullptr;
    SDL_Window* previousWindow = nullptr;
    SDL_GLContext previousContext = nullptr;

    explicit ProbeResources(DisplayDevice* device) : window(device) {}
    ~ProbeResources()
    {
        // The earlier context comes back before the probe's is deleted, so the deleted one is not
        // current at that moment. If none was current, both saved pointers are null and the thread
        // ends up with none.
        if (context)
        {
            SDL_GL_MakeCurrent(previousWindow, previousContext);
            SDL_GL_DeleteContext(context);
        }
        if (library)
            SDL_GL_UnloadLibrary();
        // An exception escaping a destructor would end the program, and this one may already be
        // running because of a throw.
        try
        {
            window.Destroy();
        }
        catch (...)
        {
        }
    }
};
} // namespace

OpenGLCapabilities::OpenGLCapabilities(DisplayDevice* device,
                                       const PixelFormatConfiguration& minimum)
    : m_nMaxSamples(0)
{
    // Declared before the first step that can fail, so every throw below runs its destructor.
    ProbeResources probe(device);
    WindowConfiguration configuration;
    configuration.SetSize(10, 10);
    probe.window.Create(configuration);
    if (!probe.window.GetHandle() || SDL_GL_LoadLibrary(nullptr) != 0)
        throw RunTimeException("OpenGL initialization failed");
    // Set only after the load succeeded, so that a failed load is not followed by an unload.
    probe.library = true;

    if (!probe.window.SetPixelFormat(GetPlainPixelFormat()))
        throw RunTimeException("can't set the pixel format");
    // Saved before SDL_GL_CreateContext, which makes the new context current and would hide the
    // earlier one.
    probe.previousWindow = SDL_GL_GetCurrentWindow();
    probe.previousContext = SDL_GL_GetCurrentContext();
    // The handle is fetched again because the window may have made its native window anew while
    // taking the format.
    probe.context = SDL_GL_CreateContext(probe.window.GetHandle());
    if (!probe.context)
        throw RunTimeException("can't create an OpenGL rendering context");
    if (SDL_GL_MakeCurrent(probe.window.GetHandle(), probe.context) != 0)
        throw RunTimeException("can't activate the OpenGL rendering context");

    // Needs the context made current just above: the version, strings and extensions are read from
    // it.
    InitializeGLCaps();

    bool samplesKnown = false;
    Vector<PixelFormatDescription> formats;
    const bool listed =
        ListFramebufferConfigs(minimum, DisplayChannelBits(), formats, samplesKnown);
    if (listed)
    {
        m_formats = formats;
    }
    else
    {
        // No config query: the only format known is the probe context's own.
        int red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0, doubled = 0;
        SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
        SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
        SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
        SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
        SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubled);
        // Alpha counts as colour here, so 8 + 8 + 8 + 8 gives 32, and the same channels without
        // alpha give 24. A format below the minimum, or without double buffering, leaves the list
        // empty.
        const Int32U colour = Int32U(red + green + blue + alpha);
        if (doubled && colour >= minimum.GetColorBits() &&
            Int32U(depth) >= minimum.GetDepthBits() && Int32U(stencil) >= minimum.GetStencilBits())
        {
            PixelFormatDescription own(colour, Int32U(alpha), Int32U(depth), Int32U(stencil), 0, 0);
            own.redBits = Int32U(red);
            own.greenBits = Int32U(green);
            own.blueBits = Int32U(blue);
            m_formats.PushBack(own);
        }
        samplesKnown = false;
    }
    GLCaps& caps = GetMutableGLCaps();
    // These two flags are rewritten by every probe, unlike the ones InitializeGLCaps takes once.
    caps.formatQuery = listed;
    caps.sampleQuery = listed && samplesKnown;

    for (const PixelFormatDescription& format : m_formats)
        if (format.samples > m_nMaxSamples)
            m_nMaxSamples = format.samples;
}

const PixelFormatDescription* OpenGLCapabilities::SelectPixelFormat(Int32 samples) const
{
    return SelectPixelFormat(m_formats, samples);
}

// The result points into the given vector, so it is valid only while that vector lives and is not
// changed.
const PixelFormatDescription*
OpenGLCapabilities::SelectPixelFormat(const Vector<PixelFormatDescription>& formats, Int32 samples)
{
    if (formats.GetSize() == 0)
        return nullptr;
    // Stands as the answer when no count matches; a negative count skips the loop altogether.
    const PixelFormatDescription* chosen = &formats[0];
    Int32U bestColor = 0;
    Int32U bestDepth = 0;
    bool found = false;
    // With 4 asked for and formats of 0 and 2 samples listed, 4 and 3 find nothing, 2 matches, and
    // 0 is not tried.
    for (Int32 n = samples; n >= 0 && !found; --n)
    {
        for (Int32U i = 0; i < formats.GetSize(); ++i)
        {
            const PixelFormatDescription& format = formats[i];
            // Both depths must hold up, so list order matters: after 32 colour and 16 depth bits,
            // a 24/24 format is passed over but a 32/24 one takes its place. The bests start at 0,
            // so the first format with the right count is accepted.
            if (format.samples == Int32U(n) && format.colorBits >= bestColor &&
                format.depthBits >= bestDepth)
            {
                chosen = &format;
                bestColor = format.colorBits;
                bestDepth = format.depthBits;
                found = true;
            }
        }
    }
    return chosen;
}
