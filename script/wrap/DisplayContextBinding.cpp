// DisplayContext for scripts. No context object reaches scripts in this program (the class has no
// constructor here), so these functions only ever see what a script passes them; the window and
// the pixel format record come back not owned.
#include "display/DisplayContext.h"
#include "script/wrap/Binding.h"

namespace
{
using D = DisplayContext;

const lw::ModuleFunction g_displayContextFunctions[] = {
    LW_DELETE(DisplayContext, DisplayContext),
    LW_METHOD(DisplayContext, Initialize, [](D& d) { d.Initialize(); }),
    LW_METHOD(DisplayContext, Release, [](D& d) { d.Release(); }),
    LW_METHOD(DisplayContext, MakeCurrent, [](D& d) { d.MakeCurrent(); }),
    LW_METHOD(DisplayContext, Lock, [](D& d) { d.Lock(); }),
    LW_METHOD(DisplayContext, Unlock, [](D& d) { d.Unlock(); }),
    LW_METHOD(DisplayContext, SwapBuffers, [](D& d) { d.SwapBuffers(); }),
    LW_METHOD(DisplayContext, EnableVSync, [](D& d, bool enable) { d.EnableVSync(enable); }),
    LW_METHOD(DisplayContext, EnableMultisample,
              [](D& d, bool enable) { d.EnableMultisample(enable); }),
    LW_METHOD(DisplayContext, GetWindow, [](const D& d) { return d.GetWindow(); }),
    LW_METHOD(DisplayContext, GetCurrentPixelFormat,
              [](D& d) { return d.GetCurrentPixelFormat(); }),
};
} // namespace

namespace lw
{
LW_SECTION(g_displayContextSection, "DisplayContext", TypeOf<DisplayContext>::Get(),
           g_displayContextFunctions);
} // namespace lw
