// The size effects draw for: the running engine window's client size, or, in a process without
// one, the current GL viewport.
#pragma once

// width / height as doubles; 1 when either is 0.
double GetViewAspect();
