// Whether the effects draw. Frames run only to bring the script and the effects to a later
// frame (a catch-up before a render's first written frame or a preview's seek) run with drawing
// off: each display, action and key then does to the effect itself exactly what it does when
// drawing (ribbons move on, clusters draw their random numbers, motion blur switches targets,
// arguments are checked alike) and makes no GL call, so such a frame costs the script's time
// alone. Main thread; on unless switched off.
#pragma once

bool IsDrawing();
void SetDrawing(bool drawing);

// Drawing off for a scope, back to what it was on the way out (also when an error leaves).
class NoDrawingScope
{
public:
    NoDrawingScope() : m_bWas(IsDrawing()) { SetDrawing(false); }
    ~NoDrawingScope() { SetDrawing(m_bWas); }
    NoDrawingScope(const NoDrawingScope&) = delete;
    NoDrawingScope& operator=(const NoDrawingScope&) = delete;

private:
    bool m_bWas;
};
