/*
 * Runs the built corvalis-intro with RunProcess and checks its exit code and what it writes to
 * each stream. No X server is started, so every run here has to end before it needs a window. The
 * expected exit code is 1 even when the option did its work, so only the text tells success from
 * failure.
 */
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// Compared byte for byte, so the leading \r\n and the tabs count.
const char* kHelp = "\r\ncorvalis-intro command syntax\r\n"
                    "\t-h, --help : Display this help\r\n"
                    "\t-di, --devicesinfos : Display informations about devices\r\n"
                    "\t-os, --os : Display informations about the OS\r\n"
                    "\t-v, --version : Display the version\r\n";

TEST(IntroCommandLine, HelpPrintsTheSyntaxAndExitsWithOne)
{
    // Help counts at any position, after an unknown word or another option, and before one too.
    const std::vector<std::vector<std::string>> lines = {
        {"-h"}, {"--help"}, {"foo", "--help"}, {"-di", "-h", "bar"}};
    for (const auto& args : lines)
    {
        ProcessResult r = RunProcess(BinaryPath("corvalis-intro"), args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_EQ(r.out, kHelp) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
}

// The project's version and the commit of the build; help wins when both are asked. No data and
// no display are needed for either.
TEST(IntroCommandLine, VersionPrintsTheProjectVersionAndTheCommit)
{
    const std::string line =
        std::string("corvalis-intro ") + CORVALIS_PROJECT_VERSION + " (commit ";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"-v"}, {"-di", "-os", "--version"}})
    {
        ProcessResult r = RunProcess(BinaryPath("corvalis-intro"), args, {"DISPLAY="}, "/");
        EXPECT_EQ(r.exitCode, 1) << args[0];
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(r.out.rfind(line, 0), 0u) << r.out;
        // The commit is not known here, only its shape: a size more than 8 above the prefix, less
        // the closing ")\n", leaves at least 7 characters for it.
        EXPECT_TRUE(r.out.size() > line.size() + 8 && r.out.substr(r.out.size() - 2) == ")\n")
            << r.out;
        EXPECT_EQ(r.out.find("unknown"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "") << args[0];
    }
    EXPECT_EQ(RunProcess(BinaryPath("corvalis-intro"), {"--version", "-h"}).out, kHelp);
}

// Started where no data/ is, from a build tree (no install beside it): one message naming both
// places looked at, and the start ends before the launcher.
TEST(IntroCommandLine, WithoutDataItSaysWhereItLookedAndEnds)
{
    ProcessResult r = RunProcess(BinaryPath("corvalis-intro"), {},
                                 {"DISPLAY=", "CORVALIS_NO_MESSAGE_BOX=1"}, "/");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // The message shows a path with ".." folded away: /src/build/../share becomes /src/share, so
    // the expected text is folded the same way.
    const std::string installed =
        std::filesystem::path(CORVALIS_BINARY_DIR "/../share/corvalis-qmx/data").lexically_normal();
    EXPECT_EQ(r.err, "corvalis-intro: no data found: data.wdt is neither in /data (the working "
                     "directory's data/) nor in " +
                         installed + " (installed with the program)\n");
}

TEST(IntroCommandLine, MemoryReportOnlyWhenDebugging)
{
    // The run without the variable shows that the report is absent by default. The counts may
    // change with any edit, so only their labels are looked for.
    ProcessResult quiet = RunProcess(BinaryPath("corvalis-intro"), {"-h"});
    EXPECT_EQ(quiet.err, "");
    ProcessResult debug = RunProcess(BinaryPath("corvalis-intro"), {"-h"}, {"CORVALIS_DEBUG=1"});
    EXPECT_EQ(debug.exitCode, 1);
    EXPECT_NE(debug.err.find("Number of Alloc : "), std::string::npos) << debug.err;
    EXPECT_NE(debug.err.find("Number of Free  : "), std::string::npos) << debug.err;
}

} // namespace
