// Timer and DisplayContext for scripts. A timer is made with no argument or with its start flag
// (the engine's constructor over another time source is not offered); its elapsed time comes back
// as a Time object the script owns. No context object reaches scripts in this program, so the
// DisplayContext functions only ever see what a script passes them.
#include "display/DisplayContext.h"
#include "script/wrap/Binding.h"
#include "time/Time.h"
#include "time/Timer.h"

namespace
{
using D = DisplayContext;

const lw::ModuleFunction g_timer[] = {
    LW_NEW_OVERLOADED(Timer,
        LW_FN([] { return Timer(); }),
        LW_FN([](bool start) { return Timer(start); })),
    LW_DELETE(Timer, Timer),
    LW_METHOD(Timer, Start, [](Timer& t) { t.Start(); }),
    LW_METHOD(Timer, Stop, [](Timer& t) { t.Stop(); }),
    LW_METHOD(Timer, Pause, [](Timer& t) { t.Pause(); }),
    LW_METHOD(Timer, Resume, [](Timer& t) { t.Resume(); }),
    LW_METHOD(Timer, IsPaused, [](const Timer& t) { return t.IsPaused(); }),
    LW_METHOD(Timer, GetElapsedTime, [](const Timer& t) { return t.GetElapsedTime(); }),
};

const lw::ModuleFunction g_displayContext[] = {
    LW_DELETE(DisplayContext, DisplayContext),
    LW_METHOD(DisplayContext, Initialize, [](D& d) { d.Initialize(); }),
    LW_METHOD(DisplayContext, Release, [](D& d) { d.Release(); }),
    LW_METHOD(DisplayContext, MakeCurrent, [](D& d) { d.MakeCurrent(); }),
    LW_METHOD(DisplayContext, Lock, [](D& d) { d.Lock(); }),
    LW_METHOD(DisplayContext, Unlock, [](D& d) { d.Unlock(); }),
    LW_METHOD(DisplayContext, SwapBuffers, [](D& d) { d.SwapBuffers(); }),
    LW_METHOD(DisplayContext, EnableVSync, [](D& d, bool enable) { d.EnableVSync(enable); }),
    LW_METHOD(DisplayContext, EnableMultisample, [](D& d, bool enable) { d.EnableMultisample(enable); }),
    LW_METHOD(DisplayContext, GetWindow, [](const D& d) { return d.GetWindow(); }),
    LW_METHOD(DisplayContext, GetCurrentPixelFormat, [](D& d) { return d.GetCurrentPixelFormat(); }),
};
} // namespace

namespace lw
{
LW_SECTION(g_timerSection, "Timer", TypeOf<Timer>::Get(), g_timer);
LW_SECTION(g_displayContextSection, "DisplayContext", TypeOf<DisplayContext>::Get(), g_displayContext);
} // namespace lw
