// The installed intro as a user meets it: `cmake --install` into a scratch prefix, the prefix then
// moved elsewhere as a whole, the program started from an unrelated folder. It finds its data
// beside itself (../share/corvalis-qmx/data) and shows the launcher; with the data gone as well,
// it says where it looked and ends with exit code 1.
#include "IntroScreen.h"
#include "support/FileFixtures.h"
#include "support/Process.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{

namespace fs = std::filesystem;

const char* const kLauncherTitle = "Corvalis QMX Art Party #1";

// The steps build on each other: the second run uses the same moved tree as the first, less one
// file, so a failure there comes from the missing data and not from a different install.
TEST(InstalledIntro, StartsFromAnyFolderAfterAMoveAndSaysWhenItsDataIsGone)
{
    XServer x("800x600x24");
    ASSERT_TRUE(x.IsRunning()) << "Xvfb did not start";
    const std::string scratch = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-scratch");
    // The build tree must already be built, since the install step only copies from it. Its output
    // goes into the failure message.
    const ProcessResult install =
        RunProcess(CORVALIS_CMAKE_COMMAND,
                   {"--install", CORVALIS_BINARY_DIR, "--prefix", scratch + "/prefix"});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    // After the rename the path given to the install step no longer exists, so a program or script
    // that remembered that path would fail from here on.
    fs::rename(scratch + "/prefix", scratch + "/moved");
    const std::string prefix = scratch + "/moved";
    // These are expectations and not assertions, so one run names every missing file.
    for (const char* file :
         {"bin/corvalis-intro", "bin/corvalis-render", "bin/corvalis-preview",
          "share/corvalis-qmx/data/data.wdt", "share/corvalis-qmx/data/demo.luac",
          "share/applications/corvalis-qmx.desktop",
          "share/icons/hicolor/16x16/apps/corvalis-qmx.png",
          "share/icons/hicolor/256x256/apps/corvalis-qmx.png", "share/man/man1/corvalis-intro.1.gz",
          "share/man/man1/corvalis-render.1.gz", "share/doc/corvalis-qmx/README.md",
          "share/doc/corvalis-qmx/copyright"})
        EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
    fs::create_directories(scratch + "/elsewhere");

    const std::vector<std::string> env = {"DISPLAY=" + x.GetDisplay(), "CORVALIS_NO_MESSAGE_BOX=1",
                                          "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    {
        // env changes the folder and then becomes the program, so the exit code read below is the
        // intro's own.
        ChildProcess intro("/usr/bin/env",
                           {"-C", scratch + "/elsewhere", prefix + "/bin/corvalis-intro"}, env);
        unsigned long launcher = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Wait(0) gives -1000 while the program still runs. The loop therefore ends on a window,
        // on the deadline or on an early exit, and a program that dies at start fails at once
        // instead of after 60 seconds.
        while (!(launcher = FindShownWindow(x.GetDisplay(), kLauncherTitle)) &&
               std::chrono::steady_clock::now() < deadline && intro.Wait(0) == -1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(launcher, 0u) << "no launcher from the moved install";
        Screenshot shot;
        fs::create_directories(CORVALIS_BINARY_DIR "/e2e-shots");
        // The picture is for people to look at: a failed capture or save does not fail the test.
        if (CaptureWindow(x.GetDisplay(), launcher, shot))
            SavePng(shot, CORVALIS_BINARY_DIR "/e2e-shots/installed-launcher.png");
        int code = -1000;
        // A key sent too early can be lost, so Escape is repeated, with up to a second for the
        // program to end after each. If it never ends, code stays -1000 and the check below fails.
        for (int attempt = 0; attempt < 30 && code == -1000; ++attempt)
        {
            RunProcess("/usr/bin/timeout",
                       {"10", "xdotool", "windowfocus", "--sync", std::to_string(launcher), "key",
                        "Escape"},
                       {"DISPLAY=" + x.GetDisplay()});
            code = intro.Wait(1000);
        }
        EXPECT_EQ(code, 1);
    }

    // The first ChildProcess is gone by now, as its block has closed. The rest of the data folder
    // stays, so a folder without data.wdt must count as no data.
    fs::remove(prefix + "/share/corvalis-qmx/data/data.wdt");
    const ProcessResult none =
        RunProcess(prefix + "/bin/corvalis-intro", {}, env, scratch + "/elsewhere");
    EXPECT_EQ(none.exitCode, 1);
    // The order is part of the check: the working directory first, then the installed folder,
    // whose path must come out without any ".." from bin.
    EXPECT_EQ(none.err, "corvalis-intro: no data found: data.wdt is neither in " + scratch +
                            "/elsewhere/data (the working directory's data/) nor in " + prefix +
                            "/share/corvalis-qmx/data (installed with the program)\n");
    EXPECT_FALSE(WindowExists(x.GetDisplay(), kLauncherTitle));
}

} // namespace
