// corvalis-render: the intro drawn without a screen at a fixed frame rate, to PNG frames, to a
// video through ffmpeg, or timed (see -h).
#include "BuildCommit.h"
#include "application/Version.h"
#include "demo/DemoScripting.h"
#include "render/KindReference.h"
#include "render/RenderApp.h"
#include "render/RenderOptions.h"

#include <cstdio>

int main(int argc, char** argv)
{
    SetBuildCommit(CORVALIS_BUILD_COMMIT);
    RenderOptions options;
    const std::string error = ParseRenderOptions(argc, argv, options);
    if (!error.empty())
    {
        std::fprintf(stderr, "corvalis-render: %s\nTry 'corvalis-render -h' for the options.\n",
                     error.c_str());
        return kRenderBadOptions;
    }
    if (options.help)
    {
        std::fputs(GetRenderHelp(), stdout);
        return kRenderOk;
    }
    if (options.version)
    {
        std::printf("%s\n", GetVersionLine("corvalis-render").c_str());
        return kRenderOk;
    }
    if (options.listKinds)
    {
        RegisterDemoEffectKinds();
        std::fputs(DescribeEffectKinds().c_str(), stdout);
        return kRenderOk;
    }
    return RunRender(options);
}
