// The engine's one way into OpenGL: libepoxy's entry points, resolved on first use for the
// context display/ made current (core and extension calls alike, no prototypes switched on by
// hand). Include this instead of <GL/gl.h> and <GL/glext.h>; <GL/glu.h> may follow it.
#pragma once

#include <epoxy/gl.h>
