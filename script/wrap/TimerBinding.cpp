// Timer for scripts: made with no argument or with its start flag (the engine's constructor over
// another time source is not offered); the elapsed time comes back as a Time object the script
// owns.
#include "script/wrap/Binding.h"
#include "time/Time.h"
#include "time/Timer.h"

namespace
{
const lw::ModuleFunction g_timerFunctions[] = {
    LW_NEW_OVERLOADED(Timer, LW_FN([] { return Timer(); }),
                      LW_FN([](bool start) { return Timer(start); })),
    LW_DELETE(Timer, Timer),
    LW_METHOD(Timer, Start, [](Timer& t) { t.Start(); }),
    LW_METHOD(Timer, Stop, [](Timer& t) { t.Stop(); }),
    LW_METHOD(Timer, Pause, [](Timer& t) { t.Pause(); }),
    LW_METHOD(Timer, Resume, [](Timer& t) { t.Resume(); }),
    LW_METHOD(Timer, IsPaused, [](const Timer& t) { return t.IsPaused(); }),
    LW_METHOD(Timer, GetElapsedTime, [](const Timer& t) { return t.GetElapsedTime(); }),
};
} // namespace

namespace lw
{
LW_SECTION(g_timerSection, "Timer", TypeOf<Timer>::Get(), g_timerFunctions);
} // namespace lw
