// Counts the GL and GLU calls the effects make: this test program defines every entry point
// the layers use, so the effects' calls land here first and are forwarded to the driver.
#pragma once

long GlCallCount();
void ResetGlCallCount();
