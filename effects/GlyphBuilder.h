// Our own outline-glyph builder over FreeType: outlines flattened to polygons, tessellated with
// the GLU tessellator and extruded into display lists. FreeType and fontconfig stay inside
// GlyphBuilder.cpp.
#pragma once

#include "core/Types.h"

struct GlyphMetrics;

// Compiles the glyphs of codes 0 .. count-1 into the display lists listBase .. listBase+count-1
// and fills metrics[0 .. count-1], all in em-square units. The face comes from fontFile; when
// that is no readable scalable font, fontconfig's best match for faceName is used. Each list
// holds the front faces (z = 0, facing +z), and when depth > 0 the back faces (z = -depth) and
// the side walls, then moves the modelview by the advance. Codes the face has no glyph for get
// a list that only advances by 0. Returns false, leaving lists and metrics untouched, when no
// face could be loaded. Needs a current GL context.
bool BuildOutlineGlyphs(const char* fontFile, const char* faceName, Float depth, Int32U listBase,
                        int count, GlyphMetrics* metrics);
