// Building an outline font's 128 glyphs (FreeType outlines, flattening, GLU tessellation,
// display lists), which runs inside the loading step, and drawing a 40-character string from
// its lists. Runs in an engine window (SDL's offscreen driver when there is no X display).
#include "application/EngineApplication.h"
#include "application/Entry.h"
#include "display/OpenGL.h"
#include "display/VideoSubsystem.h"
#include "effects/Font.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
const char kFontFile[] = CORVALIS_FONT_FILE;

class FontBenchApplication : public EngineApplication
{
public:
    explicit FontBenchApplication(ArgumentList* arguments) : EngineApplication(arguments) {}

    void GetWindowConfiguration(WindowConfiguration& configuration) override
    {
        EngineApplication::GetWindowConfiguration(configuration);
        configuration.SetTitle("Font benchmark");
        configuration.SetSize(800, 600);
    }
};

// One started application for the whole program, with its context current.
bool Started()
{
    static bool started = [] {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            RequestVideoDriver("offscreen");
        static ArgumentList arguments;
        auto* app = new FontBenchApplication(&arguments);
        g_pRunningApplication = app;
        return app->Parse();
    }();
    return started;
}

void BM_BuildGlyphs(benchmark::State& state)
{
    if (!Started())
    {
        state.SkipWithError("no engine window");
        return;
    }
    const Float depth = static_cast<Float>(state.range(0)) / 10.0f;
    for (auto _ : state)
    {
        Font font;
        font.BuildGlyphs(kFontFile, "DejaVu Sans", depth);
        glFinish();
        benchmark::DoNotOptimize(font.GetListBase());
    }
}
// Depth 0 (front faces only) and the show's 0.2.
BENCHMARK(BM_BuildGlyphs)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawString40(benchmark::State& state)
{
    if (!Started())
    {
        state.SkipWithError("no engine window");
        return;
    }
    Font font;
    font.BuildGlyphs(kFontFile, "DejaVu Sans", 0.2f);
    const String text("CORVALIS QMX ART PARTY #01 - JOIN US NOW");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 30.0, -10.0, 10.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        font.DrawString(text);
        glFinish();
    }
}
BENCHMARK(BM_DrawString40)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
