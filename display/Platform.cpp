// Xlib, GLX and EGL behind SDL: framebuffer config listing, visual lookup, class hints.
#include "display/Platform.h"

#include "display/VideoSubsystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include <cstring>
#include <vector>

namespace
{
// Both listing loops test this against the size of the caller's vector, so entries already in it
// use up the room: with 10 present, at most 246 are added.
const Int32U g_nMaxListedFormats = 256;

// False while video is down as well, since the driver name is then an empty string.
bool IsX11Driver()
{
    return std::strcmp(GetVideoDriverName(), "x11") == 0;
}

// The outputs are meaningful only when this returns true. The display connection is SDL's own, so
// callers use it but must not close it.
bool GetX11Window(SDL_Window* window, Display*& display, ::Window& xwindow)
{
    if (!window || !IsX11Driver())
        return false;
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller was built with, so
    // it must be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr && xwindow != 0;
}

// The minimum is a floor on the totals, while maxChannelBits is a ceiling on red, green and blue
// separately; alpha is not held to it. With a minimum of 32/24/8 and a ceiling of 8, an 8/8/8
// config with buffer 32, depth 24 and stencil 8 passes, but a 10/10/10 one with the same totals
// fails.
bool Accepts(const PixelFormatConfiguration& minimum, Int32U maxChannelBits, int red, int green,
             int blue, int buffer, int depth, int stencil)
{
    if (maxChannelBits &&
        (red > int(maxChannelBits) || green > int(maxChannelBits) || blue > int(maxChannelBits)))
        return false;
    return buffer >= int(minimum.GetColorBits()) && depth >= int(minimum.GetDepthBits()) &&
           stencil >= int(minimum.GetStencilBits());
}

PixelFormatDescription Describe(int red, int green, int blue, int alpha, int buffer, int depth,
                                int stencil, int samples, int id)
{
    PixelFormatDescription format(Int32U(buffer), Int32U(alpha), Int32U(depth), Int32U(stencil),
                                  Int32U(samples), id);
    // The channel sizes are kept because the total alone cannot give back an uneven split: 5/6/5
    // has a buffer size of 16, which divided evenly would come out as 5 bits each.
    format.redBits = Int32U(red);
    format.greenBits = Int32U(green);
    format.blueBits = Int32U(blue);
    return format;
}

// False means the configs cannot be listed at all; true with nothing appended means that none
// exist or none qualified.
bool ListGlxConfigs(const PixelFormatConfiguration& minimum, Int32U maxChannelBits,
                    Vector<PixelFormatDescription>& formats, bool& samplesKnown)
{
    Display* display = glXGetCurrentDisplay();
    if (!display)
        return false;
    int major = 0, minor = 0;
    if (!glXQueryVersion(display, &major, &minor) || (major == 1 && minor < 3))
        return false; // no FBConfigs before GLX 1.3
    const int screen = DefaultScreen(display);
    const char* extensions = glXQueryExtensionsString(display, screen);
    // Sample attributes came into GLX with version 1.4 or the multisample extension. Without them
    // each format reports 0 samples, and this flag lets the caller tell that from a real zero.
    samplesKnown = minor >= 4 || (extensions && std::strstr(extensions, "GLX_ARB_multisample"));

    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, screen, &count);
    if (!configs)
        return true;
    for (int i = 0; i < count && formats.GetSize() < g_nMaxListedFormats; ++i)
    {
        // A failed query leaves 0, which the tests below treat as a missing capability.
        auto attribute = [&](int name) {
            int value = 0;
            glXGetFBConfigAttrib(display, configs[i], name, &value);
            return value;
        };
        // A window needs an X visual; slow configs (llvmpipe's accumulation buffers) are out.
        if (!(attribute(GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !(attribute(GLX_RENDER_TYPE) & GLX_RGBA_BIT) || !attribute(GLX_DOUBLEBUFFER) ||
            attribute(GLX_X_VISUAL_TYPE) != GLX_TRUE_COLOR || attribute(GLX_VISUAL_ID) == 0 ||
            attribute(GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG)
            continue;
        // Deeper (ARGB) visuals would make the window see-through under a compositor.
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
        // The comparison is stored before the visual is freed; a config that yields no visual is
        // rejected too.
        const bool screenDepth = visual && visual->depth == DefaultDepth(display, screen);
        if (visual)
            XFree(visual);
        if (!screenDepth)
            continue;
        const int red = attribute(GLX_RED_SIZE), green = attribute(GLX_GREEN_SIZE),
                  blue = attribute(GLX_BLUE_SIZE), buffer = attribute(GLX_BUFFER_SIZE),
                  depth = attribute(GLX_DEPTH_SIZE), stencil = attribute(GLX_STENCIL_SIZE);
        if (!Accepts(minimum, maxChannelBits, red, green, blue, buffer, depth, stencil))
            continue;
        int samples = 0;
        if (samplesKnown && attribute(GLX_SAMPLE_BUFFERS) > 0)
            samples = attribute(GLX_SAMPLES);
        formats.PushBack(Describe(red, green, blue, attribute(GLX_ALPHA_SIZE), buffer, depth,
                                  stencil, samples, attribute(GLX_FBCONFIG_ID)));
    }
    // The array is one Xlib allocation, released after the loop; the handles in it must not be
    // used beyond this point.
    XFree(configs);
    return true;
}

// Follows the same contract as ListGlxConfigs, but has no visual to check, and picks configs by
// the kind of surface SDL creates under the current driver.
bool ListEglConfigs(const PixelFormatConfiguration& minimum, Int32U maxChannelBits,
                    Vector<PixelFormatDescription>& formats, bool& samplesKnown)
{
    EGLDisplay display = eglGetCurrentDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    // SDL's offscreen windows are pbuffers; elsewhere EGL windows are real window surfaces.
    const EGLint surfaceBit =
        std::strcmp(GetVideoDriverName(), "offscreen") == 0 ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT;
    // The first call only asks how many configs there are, to size the array. The second fills it
    // and rewrites count with the number actually returned, which then bounds the loop.
    EGLint count = 0;
    if (!eglGetConfigs(display, nullptr, 0, &count) || count <= 0)
        return true;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglGetConfigs(display, configs.data(), count, &count))
        return true;
    // Set only once a list is in hand; the earlier returns leave the caller's value as it was.
    samplesKnown = true;
    for (EGLint i = 0; i < count && formats.GetSize() < g_nMaxListedFormats; ++i)
    {
        auto attribute = [&](EGLint name) {
            EGLint value = 0;
            eglGetConfigAttrib(display, configs[static_cast<size_t>(i)], name, &value);
            return int(value);
        };
        // EGL also lists configs that serve OpenGL ES alone, so the desktop OpenGL bit is required
        // here.
        if (!(attribute(EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) ||
            attribute(EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER ||
            !(attribute(EGL_SURFACE_TYPE) & surfaceBit) ||
            attribute(EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG)
            continue;
        const int red = attribute(EGL_RED_SIZE), green = attribute(EGL_GREEN_SIZE),
                  blue = attribute(EGL_BLUE_SIZE), buffer = attribute(EGL_BUFFER_SIZE),
                  depth = attribute(EGL_DEPTH_SIZE), stencil = attribute(EGL_STENCIL_SIZE);
        if (!Accepts(minimum, maxChannelBits, red, green, blue, buffer, depth, stencil))
            continue;
        const int samples = attribute(EGL_SAMPLE_BUFFERS) > 0 ? attribute(EGL_SAMPLES) : 0;
        formats.PushBack(Describe(red, green, blue, attribute(EGL_ALPHA_SIZE), buffer, depth,
                                  stencil, samples, attribute(EGL_CONFIG_ID)));
    }
    return true;
}

// The driver is tested first, so no GLX call is made outside X11. An EGL context under X11 also
// gives false, which sends callers on to their EGL branch.
bool GlxIsCurrent()
{
    return IsX11Driver() && glXGetCurrentContext() != nullptr;
}
} // namespace

// Reads the visual from the X server, so it reports what the window really has;
// Window::SetPixelFormat compares it with FindConfigVisual to decide whether the window can stay.
Int32U GetWindowVisual(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow))
        return 0;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes) || !attributes.visual)
        return 0;
    return Int32U(XVisualIDFromVisual(attributes.visual));
}

// Needs no current context, because the window supplies both the display and the screen. Ids of 0
// or below are refused, as they name no particular config.
Int32U FindConfigVisual(SDL_Window* window, Int32 configId)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (configId <= 0 || !GetX11Window(window, display, xwindow))
        return 0;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes))
        return 0;
    const int screen = XScreenNumberOfScreen(attributes.screen);
    // When an id is given, glXChooseFBConfig ignores other criteria and matches that config alone;
    // None ends the list.
    const int wanted[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, wanted, &count);
    if (!configs)
        return 0;
    // Stays 0 when the config has no X visual, which the caller sees as not found.
    int visual = 0;
    if (count > 0)
        glXGetFBConfigAttrib(display, configs[0], GLX_VISUAL_ID, &visual);
    XFree(configs);
    return Int32U(visual);
}

// Replaces only the class half of WM_CLASS. An instance name already on the window is written
// back, and className stands in for it when there is none.
void SetWindowClassName(SDL_Window* window, const char* className)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!className || !GetX11Window(window, display, xwindow))
        return;
    XClassHint* hint = XAllocClassHint();
    if (!hint)
        return;
    XClassHint previous = {nullptr, nullptr};
    // Xlib allocates both strings in previous. The new hint borrows res_name from it, so they can
    // be freed only after XSetClassHint has run.
    const bool hadHint = XGetClassHint(display, xwindow, &previous) != 0;
    hint->res_name =
        const_cast<char*>(hadHint && previous.res_name ? previous.res_name : className);
    hint->res_class = const_cast<char*>(className);
    XSetClassHint(display, xwindow, hint);
    // Xlib queues requests, so without the flush the change could wait until some later call sends
    // it.
    XFlush(display);
    if (hadHint)
    {
        XFree(previous.res_name);
        XFree(previous.res_class);
    }
    // Frees the structure alone; the strings it points to are released separately or belong to the
    // caller.
    XFree(hint);
}

// Goes by the context current on the calling thread, trying GLX before EGL. The flag is cleared
// first so that it is defined on every path, including those that list nothing.
bool ListFramebufferConfigs(const PixelFormatConfiguration& minimum, Int32U maxChannelBits,
                            Vector<PixelFormatDescription>& formats, bool& samplesKnown)
{
    samplesKnown = false;
    if (GlxIsCurrent())
        return ListGlxConfigs(minimum, maxChannelBits, formats, samplesKnown);
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        return ListEglConfigs(minimum, maxChannelBits, formats, samplesKnown);
    return false;
}

bool PlatformHasSwapControl()
{
    if (GlxIsCurrent())
    {
        Display* display = glXGetCurrentDisplay();
        const char* extensions =
            display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
        // One of these extensions is enough, as each brings its own call for setting the interval.
        return extensions && (std::strstr(extensions, "GLX_EXT_swap_control") ||
                              std::strstr(extensions, "GLX_MESA_swap_control") ||
                              std::strstr(extensions, "GLX_SGI_swap_control"));
    }
    // eglSwapInterval only acts on window surfaces, and offscreen windows are pbuffers.
    return eglGetCurrentContext() != EGL_NO_CONTEXT &&
           std::strcmp(GetVideoDriverName(), "offscreen") != 0;
}
