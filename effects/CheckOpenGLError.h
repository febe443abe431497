// Effects call this after building GL objects and after drawing: a pending GL error becomes an
// OpenglException carrying GLU's text for it. One error code is taken per call.
#pragma once

void CheckOpenGLError();
