// The authoring tools' word on damaged textures: one warning on standard error per PNG that
// gives a texture without its picture, naming the file and why. (The intro stays silent.)
#pragma once

// From now on, each damaged texture prints "<program>: warning: ..." on standard error.
void WarnAboutDamagedTextures(const char* program);
