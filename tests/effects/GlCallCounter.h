// Counts the GL and GLU calls the effects make: the entry points the layers use are wrapped
// from the first reset on, so the effects' calls land here first and are forwarded to the driver.
#pragma once

long GlCallCount();
void ResetGlCallCount();
