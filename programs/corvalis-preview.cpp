// corvalis-preview: the show in a window for its makers: seek and loop on the beat, live
// reload of the script and the content, errors on screen, an on-screen display (see -h).
#include "BuildCommit.h"
#include "application/Version.h"
#include "preview/PreviewApp.h"
#include "preview/PreviewOptions.h"
#include "render/DamagedTextures.h"

#include <cstdio>

int main(int argc, char** argv)
{
    SetBuildCommit(CORVALIS_BUILD_COMMIT);
    PreviewOptions options;
    const std::string error = ParsePreviewOptions(argc, argv, options);
    if (!error.empty())
    {
        std::fprintf(stderr, "corvalis-preview: %s\nTry 'corvalis-preview -h' for the options.\n",
                     error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(GetPreviewHelp(), stdout);
        return 0;
    }
    if (options.version)
    {
        std::printf("%s\n", GetVersionLine("corvalis-preview").c_str());
        return 0;
    }
    WarnAboutDamagedTextures("corvalis-preview");
    return RunPreviewProgram(options);
}
