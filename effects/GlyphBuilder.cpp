// Glyph outlines come from FreeType unscaled (font units, no hinting) and are divided by the
// em size, so every figure here is in em-square units. Curves are flattened by their own
// flatness, so small serifs stay cheap and large bowls stay round.
#include "effects/GlyphBuilder.h"

#include "display/OpenGL.h"
#include "effects/Font.h"

#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace
{
// Largest distance, in em units, between a curve and the chords that replace it.
const double kFlatness = 0.0008;
// The flatness bound holds up to a deviation of 32 * 32 * 0.0008 = 0.8192 em; a curve bulging
// further gets 32 chords and a coarser fit.
const int kMaxCurveSteps = 32;

struct Point
{
    double x, y;
};

typedef std::vector<Point> Contour;

// --- Outline flattening ---------------------------------------------------------------------

struct Flattener
{
    // Em units per font unit. It has no default, so BuildGlyph sets it before the outline is
    // decomposed.
    double scale;
    std::vector<Contour> contours;
    // FreeType's callbacks pass the control and end points of a segment but not its start, so the
    // end of the previous one is kept here.
    Point current{0.0, 0.0};

    Point ToEm(const FT_Vector* v) const { return {v->x * scale, v->y * scale}; }

    // Appends to the newest contour, so a MoveTo must have come first: back() on an empty vector
    // is undefined.
    void Add(const Point& p)
    {
        Contour& c = contours.back();
        // Repeated points give the tessellator degenerate edges and the walls zero normals.
        if (c.empty() || std::abs(c.back().x - p.x) > 1e-9 || std::abs(c.back().y - p.y) > 1e-9)
            c.push_back(p);
        current = p;
    }

    // Splitting a curve into n equal parameter steps divides its deviation from the chords by n *
    // n, hence the square root. A deviation of 0.018 em gives 0.018 / 0.0008 = 22.5, whose root
    // 4.74 rounds up to 5 chords; a straight segment with even control points gives 0 and is
    // clamped to 1, so its end point is still added.
    static int Steps(double deviation)
    {
        const int n = static_cast<int>(std::ceil(std::sqrt(deviation / kFlatness)));
        return std::clamp(n, 1, kMaxCurveSteps);
    }

    // The static callbacks match FreeType's C signatures and get the Flattener back through user.
    // Returning 0 lets FT_Outline_Decompose go on; another value would stop it.
    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        self->contours.emplace_back();
        self->Add(self->ToEm(to));
        return 0;
    }

    static int LineTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        self->Add(self->ToEm(to));
        return 0;
    }

    // A quadratic strays from its chord by at most a quarter of |p0 - 2 p1 + p2|, reached at t =
    // 0.5; that is the deviation given to Steps.
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        const Point p0 = self->current, p1 = self->ToEm(control), p2 = self->ToEm(to);
        const double dx = p0.x - 2 * p1.x + p2.x, dy = p0.y - 2 * p1.y + p2.y;
        const int n = Steps(0.25 * std::hypot(dx, dy));
        // Starts at 1 as p0 is already in the contour; at i = n, t is 1 and the formula yields p2
        // itself.
        for (int i = 1; i <= n; ++i)
        {
            const double t = double(i) / n, u = 1 - t;
            self->Add({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                       u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
        }
        return 0;
    }

    // The second derivative of a cubic is at most 6 times the larger of the two control-point
    // differences, and a chord's error is at most an eighth of that, hence the factor 0.75.
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        const Point p0 = self->current, p1 = self->ToEm(c1), p2 = self->ToEm(c2),
                    p3 = self->ToEm(to);
        const double d1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
        const double d2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
        const int n = Steps(0.75 * std::max(d1, d2));
        for (int i = 1; i <= n; ++i)
        {
            const double t = double(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            self->Add({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                       a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
        return 0;
    }

    // Closed contours without their repeated closing point; slivers of fewer than three
    // points enclose nothing.
    void Finish()
    {
        // FreeType closes a contour with a line back to its start, so a square arrives as five
        // points and leaves as four. The pop comes before the size test, so a line drawn out and
        // back (A, B, A) counts as two points and is removed.
        for (Contour& c : contours)
            if (c.size() > 1 && std::abs(c.front().x - c.back().x) < 1e-9 &&
                std::abs(c.front().y - c.back().y) < 1e-9)
                c.pop_back();
        contours.erase(std::remove_if(contours.begin(), contours.end(),
                                      [](const Contour& c) { return c.size() < 3; }),
                       contours.end());
    }
};

// --- Tessellation ---------------------------------------------------------------------------

struct Tessellation
{
    // The tessellator keeps vertex pointers until the polygon ends: a deque never moves them.
    std::deque<std::array<GLdouble, 3>> storage;
    std::vector<Point> triangles; // three points per triangle, counter-clockwise seen from +z
    std::vector<Point> pending;
    // Set by Error and read after gluTessEndPolygon. BuildGlyph makes a fresh Tessellation per
    // glyph, so one refusal does not affect the next.
    bool failed = false;

    GLdouble* NewVertex(double x, double y)
    {
        storage.push_back({x, y, 0.0});
        return storage.back().data();
    }

    // Collects three corners, then fixes their order by the sign of twice the area. For a (0,0), b
    // (0,1), c (1,0) it is 0*0 - 1*1 = -1, clockwise, so a, c, b is stored; the front normal and
    // the reversed back faces in EmitList rely on this.
    static void GLAPIENTRY Vertex(void* vertex, void* user)
    {
        auto* self = static_cast<Tessellation*>(user);
        const auto* v = static_cast<const GLdouble*>(vertex);
        self->pending.push_back({v[0], v[1]});
        if (self->pending.size() == 3)
        {
            const Point a = self->pending[0], b = self->pending[1], c = self->pending[2];
            const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            if (area >= 0)
                self->triangles.insert(self->triangles.end(), {a, b, c});
            else
                self->triangles.insert(self->triangles.end(), {a, c, b});
            self->pending.clear();
        }
    }

    // Registering an edge-flag callback makes the tessellator emit plain triangles only.
    static void GLAPIENTRY EdgeFlag(GLboolean, void*) {}

    // Called where edges cross or vertices coincide. The new point goes into the same storage, so
    // its pointer lasts as long as the others; the weights are ignored as a vertex carries just
    // its position.
    static void GLAPIENTRY Combine(GLdouble coords[3], void* [4], GLfloat[4], void** out,
                                   void* user)
    {
        *out = static_cast<Tessellation*>(user)->NewVertex(coords[0], coords[1]);
    }

    static void GLAPIENTRY Error(GLenum, void* user)
    {
        static_cast<Tessellation*>(user)->failed = true;
    }
};

// gluTessCallback takes one generic function pointer type and calls it with the signature its enum
// implies, so a callback's parameters must match the enum it is registered with.
template <class F>
_GLUfuncptr Callback(F f)
{
    return reinterpret_cast<_GLUfuncptr>(f);
}

// Nonzero winding fills both TrueType (clockwise) and PostScript (counter-clockwise) outer
// contours and leaves their reversed holes open; overlapping contours merge.
bool Tessellate(GLUtesselator* tess, const std::vector<Contour>& contours, Tessellation& out)
{
    gluTessBeginPolygon(tess, &out);
    for (const Contour& c : contours)
    {
        gluTessBeginContour(tess);
        for (const Point& p : c)
        {
            GLdouble* v = out.NewVertex(p.x, p.y);
            gluTessVertex(tess, v, v);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    return !out.failed;
}

// --- Display lists --------------------------------------------------------------------------

void EmitList(GLuint list, const std::vector<Point>& triangles,
              const std::vector<Contour>& contours, bool fillsRight, float depth, float advanceX,
              float advanceY)
{
    // GL_COMPILE records without executing, so building a list leaves the current modelview matrix
    // alone.
    glNewList(list, GL_COMPILE);
    const float back = -depth;
    if (!triangles.empty())
    {
        glBegin(GL_TRIANGLES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        for (const Point& p : triangles)
            glVertex3f(float(p.x), float(p.y), 0.0f);
        if (depth > 0.0f)
        {
            // Reversed, so the back faces are counter-clockwise seen from -z.
            glNormal3f(0.0f, 0.0f, -1.0f);
            for (std::size_t i = triangles.size(); i > 0; --i)
                glVertex3f(float(triangles[i - 1].x), float(triangles[i - 1].y), back);
        }
        glEnd();
    }
    if (depth > 0.0f && !contours.empty())
    {
        glBegin(GL_QUADS);
        for (const Contour& c : contours)
        {
            for (std::size_t i = 0; i < c.size(); ++i)
            {
                // Walk each edge so the filled side is on the right: the wall then faces out.
                Point a = c[i], b = c[(i + 1) % c.size()];
                // Holes run opposite to outer contours, so one flag suits both. The swap also
                // keeps the quad's corners counter-clockwise seen from outside.
                if (!fillsRight)
                    std::swap(a, b);
                const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
                if (length <= 0.0)
                    continue;
                // The edge direction turned left by 90 degrees. An edge going up, (0,0) to (0,1),
                // with the fill on its right gets the normal (-1, 0), away from the fill.
                glNormal3f(float(-dy / length), float(dx / length), 0.0f);
                glVertex3f(float(a.x), float(a.y), 0.0f);
                glVertex3f(float(b.x), float(b.y), 0.0f);
                glVertex3f(float(b.x), float(b.y), back);
                glVertex3f(float(a.x), float(a.y), back);
            }
        }
        glEnd();
    }
    glTranslatef(advanceX, advanceY, 0.0f);
    glEndList();
}

// --- Faces ----------------------------------------------------------------------------------

bool IsUsable(FT_Face face)
{
    // The null test has to come first, as the macro dereferences the face. units_per_EM is checked
    // because BuildGlyph divides by it.
    return face != nullptr && FT_IS_SCALABLE(face) && face->units_per_EM > 0;
}

// Returns a face the caller must release with FT_Done_Face, or null when the path is empty, the
// file cannot be opened or the face fails IsUsable.
FT_Face OpenFile(FT_Library library, const char* path, FT_Long index)
{
    FT_Face face = nullptr;
    if (path == nullptr || *path == '\0' || FT_New_Face(library, path, index, &face) != 0)
        return nullptr;
    if (!IsUsable(face))
    {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// fontconfig's best scalable match for the family, as the platform substitutes a face for a
// name it does not know.
FT_Face OpenByName(FT_Library library, const char* faceName)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    if (faceName != nullptr && *faceName != '\0')
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FT_Face face = nullptr;
    // fontconfig requires both substitutions, configuration first and defaults second, before a
    // pattern is matched.
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern))
    {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match != nullptr)
        {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // The path belongs to match, so the face is opened before the match is destroyed.
                face = OpenFile(library, reinterpret_cast<const char*>(file), index);
            }
            FcPatternDestroy(match);
        }
    }
    FcPatternDestroy(pattern);
    return face;
}

// Sets the map that FT_Get_Char_Index consults, so it runs before the glyph loop.
void SelectCharacterMap(FT_Face face)
{
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
        return;
    // Symbol fonts carry only their own map; its first codes are what scripts can reach.
    if (face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
}

// Loads one glyph, flattens its outline, tessellates it and compiles the list. A glyph that fails
// along the way still gets a list and metrics, so list numbers stay aligned with the codes.
void BuildGlyph(FT_Face face, GLUtesselator* tess, int code, float depth, GLuint list,
                GlyphMetrics& metrics)
{
    metrics = GlyphMetrics{};
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0)
    {
        EmitList(list, {}, {}, true, depth, 0.0f, 0.0f);
        return;
    }
    const double scale = 1.0 / face->units_per_EM;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    // FT_LOAD_NO_SCALE leaves the metrics in font units too, so they take the same factor as the
    // outline.
    metrics.blackBoxX = float(m.width * scale);
    metrics.blackBoxY = float(m.height * scale);
    metrics.originX = float(m.horiBearingX * scale);
    metrics.originY = float(m.horiBearingY * scale);
    metrics.cellIncX = float(m.horiAdvance * scale);
    metrics.cellIncY = 0.0f;

    Flattener flattener;
    flattener.scale = scale;
    bool fillsRight = true;
    // A space has an advance but no contours: it skips this block and its list holds just the
    // translation.
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours > 0)
    {
        FT_Outline& outline = face->glyph->outline;
        // Zero-initialised so that shift and delta stay 0 and FreeType passes the coordinates on
        // unchanged.
        FT_Outline_Funcs funcs{};
        funcs.move_to = &Flattener::MoveTo;
        funcs.line_to = &Flattener::LineTo;
        funcs.conic_to = &Flattener::ConicTo;
        funcs.cubic_to = &Flattener::CubicTo;
        // A decomposition that stops midway leaves partial contours, which would be drawn as a
        // wrong shape.
        if (FT_Outline_Decompose(&outline, &funcs, &flattener) != 0)
            flattener.contours.clear();
        flattener.Finish();
        // An outline whose orientation FreeType cannot tell counts as filled on the right, like
        // TrueType.
        fillsRight = FT_Outline_Get_Orientation(&outline) != FT_ORIENTATION_POSTSCRIPT;
    }

    Tessellation tessellation;
    if (!flattener.contours.empty() && !Tessellate(tess, flattener.contours, tessellation))
    {
        // A self-intersecting outline the tessellator refuses: keep the metrics, draw nothing.
        tessellation.triangles.clear();
        flattener.contours.clear();
    }
    EmitList(list, tessellation.triangles, flattener.contours, fillsRight, depth, metrics.cellIncX,
             metrics.cellIncY);
}
} // namespace

bool BuildOutlineGlyphs(const char* fontFile, const char* faceName, Float depth, Int32U listBase,
                        int count, GlyphMetrics* metrics)
{
    // Written as !(depth >= 0) so that NaN is refused too; infinity passes that test and is caught
    // by isfinite. Nothing has been allocated or compiled yet.
    if (listBase == 0 || count <= 0 || !(depth >= 0.0f) || !std::isfinite(depth))
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = OpenFile(library, fontFile, 0);
    if (face == nullptr)
        face = OpenByName(library, faceName);
    GLUtesselator* tess = face != nullptr ? gluNewTess() : nullptr;
    if (tess == nullptr)
    {
        if (face != nullptr)
            FT_Done_Face(face);
        // The face goes before the library, since FT_Done_FreeType releases faces still open.
        FT_Done_FreeType(library);
        return false;
    }

    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Giving the plane's normal saves GLU from estimating it per polygon and fixes the sense of
    // the winding numbers.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&Tessellation::Vertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(&Tessellation::EdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&Tessellation::Combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&Tessellation::Error));

    SelectCharacterMap(face);
    for (int code = 0; code < count; ++code)
        BuildGlyph(face, tess, code, depth, listBase + code, metrics[code]);

    gluDeleteTess(tess);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}
