/*
 * Turns the preview's command line into a PreviewOptions, one argument after another, and holds
 * the help text. ParsePreviewOptions splits an argument at its equals sign when it starts with two
 * dashes, then matches the name and takes its values through the local function next. Sizes are
 * checked by ParseSize and times are read by ParseRenderTime before they are compared with the
 * show's stop. The first mistake ends the parse with a message and leaves options partly filled,
 * so a caller uses them only when the returned string is empty.
 */
#include "preview/PreviewOptions.h"

#include "demo/IntroInvitApp.h"
#include "render/RenderOptions.h"

#include <cstdlib>

namespace
{

// Accepts digits, one x and digits: 800x600 splits at index 3 into 800 and 600. At most five
// digits a side keep strtoul's results below 100000, well inside 32 bits. The range test comes
// after the assignments, so width and height can change even when the answer is false.
bool ParseSize(const std::string& text, Int32U& width, Int32U& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 ||
        text.size() - x - 1 > 5 || text.find_first_not_of("0123456789x") != std::string::npos ||
        text.find('x', x + 1) != std::string::npos)
        return false;
    width = Int32U(std::strtoul(text.substr(0, x).c_str(), nullptr, 10));
    height = Int32U(std::strtoul(text.substr(x + 1).c_str(), nullptr, 10));
    return width >= 16 && height >= 16 && width <= 8192 && height <= 8192;
}

} // namespace

std::string ParsePreviewOptions(int argc, const char* const* argv, PreviewOptions& options)
{
    const Int64 stop = IntroInvitApp::s_nStopSamples;
    for (int i = 1; i < argc; ++i)
    {
        std::string name = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only the first equals sign splits, so --data=a=b names the path a=b.
        const size_t equals = name.find('=');
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos)
        {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        // Takes the value after the equals sign, or else the following argument, moving i past it
        // so that the loop does not read it as an option.
        auto next = [&](std::string& into) {
            if (inlineValue)
            {
                into = value;
                return true;
            }
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (name == "-h" || name == "--help")
            options.help = true;
        else if (name == "--version" && !inlineValue)
            options.version = true;
        else if (name == "--no-music")
            options.music = false;
        else if (name == "--data" || name == "--script" || name == "--content")
        {
            // An inline value can be empty, as in --data=, so it is not enough that next succeeds.
            std::string text;
            if (!next(text) || text.empty())
                return name + " wants a path";
            (name == "--data"     ? options.dataDir
             : name == "--script" ? options.script
                                  : options.content) = text;
        }
        else if (name == "--size")
        {
            std::string text;
            if (!next(text) || !ParseSize(text, options.width, options.height))
                return "--size wants WIDTHxHEIGHT, each 16 to 8192 (for example 800x600)";
        }
        else if (name == "--start")
        {
            std::string text;
            if (!next(text) || !ParseRenderTime(text, options.startSample))
                return "--start wants seconds (12.5) or samples (551250s)";
            if (options.startSample >= stop)
                return "--start must come before the show's stop (166.480 s)";
        }
        else if (name == "--loop")
        {
            // One equals sign cannot carry two times, so the inline form is refused. A is read
            // before B because the tests run left to right.
            std::string a, b;
            if (inlineValue || !next(a) || !next(b) || !ParseRenderTime(a, options.loopStart) ||
                !ParseRenderTime(b, options.loopEnd))
                return "--loop wants two times, A and B, in seconds (12.5) or samples (551250s)";
            if (options.loopEnd <= options.loopStart)
                return "--loop B must come after A";
            if (options.loopStart >= stop)
                return "--loop A must come before the show's stop (166.480 s)";
            // Set last: after a successful parse, loop being true means that loopStart lies before
            // both loopEnd and the stop.
            options.loop = true;
        }
        else
            return "unknown option " + name;
    }
    return "";
}

// A string literal, so there is nothing to free. Its 800x600 repeats the defaults in
// PreviewOptions and must change with them.
const char* GetPreviewHelp()
{
    return "Usage: corvalis-preview [options]\n"
           "The show in a window for its makers: seek and loop on the beat, the script and the\n"
           "content reloaded when saved, errors on screen, an on-screen display.\n"
           "\n"
           "  --data DIR       the folder that holds data/ (default: the working folder)\n"
           "  --script FILE    the script to run (default: content/demo.lua of the source tree\n"
           "                   when run from a build tree, else data/demo.luac)\n"
           "  --content DIR    watch DIR/archive/ (shaders, textures), read before the archive\n"
           "                   (default: the source tree's content/ when run from a build tree)\n"
           "  --size WxH       the window's size (default 800x600)\n"
           "  --start T        start at T: seconds (12.5) or samples (551250s)\n"
           "  --loop A B       play A to B over and over\n"
           "  --no-music       no soundtrack; the picture runs on its own clock\n"
           "  -h, --help       this text\n"
           "  --version        the version and the commit it was built from\n"
           "\n"
           "Keys: Space pause/play; Left/Right one beat (Shift: one bar, Ctrl: 10 s);\n"
           "Page Up/Page Down previous/next section; Home the start; L loop start, end, off;\n"
           "F1 on-screen display; F5 reload; F12 screenshot (PNG named by its sample);\n"
           "Escape quits. Every action is one line on standard output.\n";
}
