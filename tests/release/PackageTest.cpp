// The Debian package as a user gets it: scripts/package.sh built it from this tree (the
// release.BuildPackage fixture, which also fails on lintian errors); here it is only unpacked
// (dpkg-deb -x) into a scratch folder, never installed on the machine, and its programs run from
// an unrelated working directory.
#include "support/FileFixtures.h"
#include "support/PngImage.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace
{

namespace fs = std::filesystem;

// Put together from two build macros, so with project version 1.2.3 the name ends in
// corvalis-qmx_1.2.3_amd64.deb. A package left from an earlier version has another name and is not
// picked up by mistake.
const std::string kDeb =
    std::string(CORVALIS_BINARY_DIR) + "/corvalis-qmx_" + CORVALIS_PROJECT_VERSION + "_amd64.deb";

// GoogleTest makes a new fixture object for each test, so each one unpacks the package again and
// cannot see files another test left behind. Field reads the .deb itself, while the tests look at
// the unpacked tree under m_root.
class Package : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef CORVALIS_SANITIZE
        // The skip returns from SetUp and GoogleTest then leaves out the test body, so no test
        // runs with m_root still empty. The ASSERT lines below stop a test in the same way.
        GTEST_SKIP() << "the package is made from the normal build only";
#endif
        ASSERT_TRUE(fs::is_regular_file(kDeb)) << kDeb << " is missing (scripts/package.sh)";
        m_scratch = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/release");
        // The folder is not made here: dpkg-deb -x creates the last folder of the path itself, but
        // needs its parent, m_scratch, to exist.
        m_root = m_scratch + "/root";
        const ProcessResult x = RunProcess("/usr/bin/dpkg-deb", {"-x", kDeb, m_root});
        ASSERT_EQ(x.exitCode, 0) << x.err;
        // Working directory for the programs under test. It stays empty, so a program that looked
        // for its data relative to where it is started would find none.
        fs::create_directories(m_scratch + "/elsewhere");
    }

    // Asked for a single field, dpkg-deb -f prints the bare value and a newline, without the
    // field's name. The exit code is not looked at, so a failed call shows up as text that does
    // not match.
    std::string Field(const std::string& name)
    {
        return RunProcess("/usr/bin/dpkg-deb", {"-f", kDeb, name}).out;
    }

    std::string m_scratch;
    std::string m_root;
};

TEST_F(Package, ControlFieldsAndFiles)
{
    // Compared whole, with the newline that dpkg-deb adds.
    EXPECT_EQ(Field("Package"), "corvalis-qmx\n");
    EXPECT_EQ(Field("Version"), std::string(CORVALIS_PROJECT_VERSION) + "\n");
    EXPECT_EQ(Field("Architecture"), "amd64\n");
    EXPECT_EQ(Field("Section"), "video\n");
    EXPECT_NE(Field("Description").find("invitation"), std::string::npos);
    // From dpkg-shlibdeps on the programs, plus the font the data links to.
    const std::string depends = Field("Depends");
    // Searched as substrings, because entries usually carry a version condition, as in "libc6 (>=
    // 2.34)", and their order does not matter.
    for (const char* package : {"libc6", "libsdl2-2.0-0", "libgtk-3-0", "libmpg123-0", "libepoxy0",
                                "liblua5.1-0", "libpng16-16", "fonts-dejavu-core"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;

    for (const char* file :
         {"usr/bin/corvalis-intro", "usr/bin/corvalis-render", "usr/bin/corvalis-preview",
          "usr/share/corvalis-qmx/data/data.wdt", "usr/share/corvalis-qmx/data/demo.luac",
          "usr/share/corvalis-qmx/data/banner.png",
          "usr/share/corvalis-qmx/data/tarnok-corvalis_art_party.mp3",
          "usr/share/applications/corvalis-qmx.desktop", "usr/share/man/man1/corvalis-intro.1.gz",
          "usr/share/man/man1/corvalis-render.1.gz", "usr/share/man/man1/corvalis-preview.1.gz",
          "usr/share/doc/corvalis-qmx/copyright", "usr/share/doc/corvalis-qmx/changelog.gz",
          "usr/share/doc/corvalis-qmx/README.md"})
        EXPECT_TRUE(fs::is_regular_file(m_root + "/" + file)) << file;
    // The folder name promises a size, so the picture is opened and measured too: the file in
    // 48x48 must be 48 by 48 pixels.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        const std::string icon = m_root + "/usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/corvalis-qmx.png";
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        const RgbImage image = ReadRgbPng(icon);
        EXPECT_EQ(image.width, unsigned(size));
        EXPECT_EQ(image.height, unsigned(size));
    }
    // The font is the system's, by a link relative to where the data lands.
    const fs::path font = m_root + "/usr/share/corvalis-qmx/data/DejaVuSans-Bold.ttf";
    // is_symlink looks at the link and not at its target, so this holds on a machine without the
    // font installed.
    ASSERT_TRUE(fs::is_symlink(font));
    // The link's text is resolved from the installed folder, not the scratch one, and by text
    // alone: "../../fonts/x.ttf" seen from /usr/share/corvalis-qmx/data becomes
    // /usr/share/fonts/x.ttf.
    EXPECT_EQ(
        (fs::path("/usr/share/corvalis-qmx/data") / fs::read_symlink(font)).lexically_normal(),
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

TEST_F(Package, ExtractedProgramsRunFromAnUnrelatedFolder)
{
    const std::string bin = m_root + "/usr/bin/";
    const std::string frames = m_scratch + "/frames";
    // No --data is given, so the program has to find the packaged data by itself. The empty
    // DISPLAY keeps it off any X server.
    const ProcessResult render =
        RunProcess(bin + "corvalis-render", {"--end", "1", "--frames", frames}, {"DISPLAY="},
                   m_scratch + "/elsewhere");
    ASSERT_EQ(render.exitCode, 0) << render.err;
    int count = 0;
    // One second at the default 60 frames per second gives frames 0 to 59. The comparison adds 1
    // for a PNG and 0 for other files.
    for (const auto& entry : fs::directory_iterator(frames))
        count += entry.path().extension() == ".png";
    EXPECT_EQ(count, 60);
    const RgbImage last = ReadRgbPng(frames + "/frame-000059.png");
    EXPECT_EQ(last.width, 800u);
    EXPECT_EQ(last.height, 600u);

    const ProcessResult help =
        RunProcess(bin + "corvalis-intro", {"-h"}, {"DISPLAY="}, m_scratch + "/elsewhere");
    // The intro's help exits with 1, unlike that of corvalis-render, and its lines end in \r\n;
    // both are pinned here.
    EXPECT_EQ(help.exitCode, 1);
    EXPECT_NE(help.out.find("corvalis-intro command syntax"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\t-v, --version : Display the version\r\n"), std::string::npos)
        << help.out;
    for (const char* program : {"corvalis-intro", "corvalis-render", "corvalis-preview"})
    {
        const ProcessResult version =
            RunProcess(bin + program, {"--version"}, {"DISPLAY="}, m_scratch + "/elsewhere");
        // regex_match must cover the whole output, so an extra line fails. The commit is 12 hex
        // digits, with -dirty allowed after them.
        EXPECT_TRUE(std::regex_match(
            version.out, std::regex(std::string(program) + " " + CORVALIS_PROJECT_VERSION +
                                    " \\(commit [0-9a-f]{12}(-dirty)?\\)\n")))
            << version.out;
    }
}

TEST_F(Package, DesktopEntryAndManualPages)
{
    const std::string entry = m_root + "/usr/share/applications/corvalis-qmx.desktop";
    const ProcessResult valid = RunProcess("/usr/bin/desktop-file-validate", {entry});
    EXPECT_EQ(valid.exitCode, 0);
    // desktop-file-validate can print warnings or hints and still exit with 0, so silence is
    // required as well.
    EXPECT_EQ(valid.out + valid.err, "");
    const std::string text = ReadBytes(entry);
    // The newlines on both sides pin the whole line: "Exec=corvalis-intro %f" would not match.
    EXPECT_NE(text.find("\nExec=corvalis-intro\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=corvalis-qmx\n"), std::string::npos) << text;

    const struct
    {
        const char* page;
        std::vector<const char*> shown;
    } pages[] = {
        {"corvalis-intro.1.gz",
         {"NAME", "SYNOPSIS", "-h, --help", "-di, --devicesinfos", "-os, --os", "-v, --version",
          "share/corvalis-qmx/data"}},
        {"corvalis-render.1.gz",
         {"NAME", "SYNOPSIS", "--frames DIR", "--video FILE", "--bench", "--data DIR", "--version",
          "Exit status", "share/corvalis-qmx/data"}},
        {"corvalis-preview.1.gz",
         {"NAME", "SYNOPSIS", "--script FILE", "--loop A B", "--version",
          "share/corvalis-qmx/data"}},
    };
    for (const auto& page : pages)
    {
        // MANWIDTH fixes the line width, so the searched phrases do not wrap differently from one
        // terminal to another. An empty MAN_KEEP_FORMATTING counts as unset and drops the bold and
        // underline codes that would split words.
        const ProcessResult man =
            RunProcess("/usr/bin/man", {"-l", m_root + "/usr/share/man/man1/" + page.page},
                       {"MANWIDTH=100", "MAN_KEEP_FORMATTING=", "LANG=C.UTF-8"});
        EXPECT_EQ(man.exitCode, 0) << man.err;
        for (const char* shown : page.shown)
            EXPECT_NE(man.out.find(shown), std::string::npos) << page.page << ": " << shown << "\n"
                                                              << man.out;
    }
}

} // namespace
