#include "support/Process.h"

#include <gtest/gtest.h>

namespace {

const char* kHelp = "\r\ncorvalis-intro command syntax\r\n"
                    "\t-h, --help : Display this help\r\n"
                    "\t-di, --devicesinfos : Display informations about devices\r\n"
                    "\t-os, --os : Display informations about the OS\r\n";

TEST(IntroCommandLine, HelpPrintsTheSyntaxAndExitsWithOne)
{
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

TEST(IntroCommandLine, MemoryReportOnlyWhenDebugging)
{
    ProcessResult quiet = RunProcess(BinaryPath("corvalis-intro"), {"-h"});
    EXPECT_EQ(quiet.err, "");
    ProcessResult debug = RunProcess(BinaryPath("corvalis-intro"), {"-h"}, {"CORVALIS_DEBUG=1"});
    EXPECT_EQ(debug.exitCode, 1);
    EXPECT_NE(debug.err.find("Number of Alloc : "), std::string::npos) << debug.err;
    EXPECT_NE(debug.err.find("Number of Free  : "), std::string::npos) << debug.err;
}

} // namespace
